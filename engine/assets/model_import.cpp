/*
 * Reads a model file with assimp and copies it into ModelData, so nothing points into assimp's
 * scene once the importer is gone. load_model converts the materials first, then the file's
 * meshes, which look up their material by index, then the node tree, which looks up its meshes by
 * index, and last the animations, which refer to nodes by name. The converted material and mesh
 * lists therefore have to keep the file's order. Nodes append to ModelData::meshes as the tree is
 * walked, so their mesh numbers can differ from the file's.
 */
#include "engine/assets/model_import.h"

#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <filesystem>

#include "engine/render/material.h"

namespace eng {

// The first match wins. The pointer leads into animations, so it holds only while that vector is
// unchanged.
const ModelAnimation* ModelData::find_animation(const std::string& name) const {
    for (auto& a : animations)
        if (a.name == name) return &a;
    return nullptr;
}

namespace {

Vec3 vec3(const aiVector3D& v) { return {v.x, v.y, v.z}; }

Transform3D transform_of(const aiMatrix4x4& m) {
    Mat4 out;
    // assimp indexes by row first and Mat4 by column first, so the indices swap: the translation,
    // m[0][3] to m[2][3], lands in out[3][0] to out[3][2].
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out[c][r] = m[r][c];
    return Transform3D::from_mat4(out);
}

std::shared_ptr<Texture> load_texture(const aiScene* scene, const aiMaterial* mat, const std::string& dir) {
    aiString path;
    // The base colour texture is preferred and the diffuse one tried only when it is absent; with
    // neither, the material goes without a texture.
    if (mat->GetTexture(aiTextureType_BASE_COLOR, 0, &path) != AI_SUCCESS &&
        mat->GetTexture(aiTextureType_DIFFUSE, 0, &path) != AI_SUCCESS)
        return nullptr;
    Image img;
    if (const aiTexture* embedded = scene->GetEmbeddedTexture(path.C_Str())) {
        // A height of 0 marks an image still in its file format, with mWidth as its length in
        // bytes; otherwise pcData holds plain texels.
        if (embedded->mHeight == 0) {
            img.load_from_memory(reinterpret_cast<const uint8_t*>(embedded->pcData), embedded->mWidth);
        } else {
            img = Image(int(embedded->mWidth), int(embedded->mHeight));
            for (unsigned i = 0; i < embedded->mWidth * embedded->mHeight; ++i) {
                const aiTexel& t = embedded->pcData[i];
                // Texels lie row by row: with width 4, texel 6 is at x 2, y 1.
                img.set_pixel(int(i % embedded->mWidth), int(i / embedded->mWidth), {t.r, t.g, t.b, t.a});
            }
        }
    } else {
        // A relative path is taken from the model's folder; joining an absolute one drops dir.
        img.load((std::filesystem::path(dir) / path.C_Str()).string());
    }
    return img.empty() ? nullptr : std::make_shared<ImageTexture>(std::move(img));
}

std::shared_ptr<Material> convert_material(const aiScene* scene, const aiMaterial* mat, const std::string& dir) {
    auto m = std::make_shared<StandardMaterial>();
    aiColor4D c;
    if (mat->Get(AI_MATKEY_BASE_COLOR, c) == AI_SUCCESS || mat->Get(AI_MATKEY_COLOR_DIFFUSE, c) == AI_SUCCESS)
        m->albedo = {c.r, c.g, c.b, c.a};
    float opacity = 1;
    if (mat->Get(AI_MATKEY_OPACITY, opacity) == AI_SUCCESS && opacity < 1) m->albedo.a *= opacity;
    // The margin below 1 keeps a small rounding error in the alpha from turning a solid material
    // transparent.
    if (m->albedo.a < 0.999f) m->transparency = Transparency::Alpha;
    float v = 0;
    if (mat->Get(AI_MATKEY_METALLIC_FACTOR, v) == AI_SUCCESS) m->metallic = v;
    if (mat->Get(AI_MATKEY_ROUGHNESS_FACTOR, v) == AI_SUCCESS) m->roughness = v;
    aiColor3D e;
    if (mat->Get(AI_MATKEY_COLOR_EMISSIVE, e) == AI_SUCCESS && (e.r > 0 || e.g > 0 || e.b > 0)) {
        m->emission_enabled = true;
        m->emission = {e.r, e.g, e.b, 1};
    }
    int two_sided = 0;
    if (mat->Get(AI_MATKEY_TWOSIDED, two_sided) == AI_SUCCESS && two_sided) m->cull_mode = CullMode::Disabled;
    m->albedo_texture = load_texture(scene, mat, dir);
    return m;
}

std::shared_ptr<Mesh> convert_mesh(const aiMesh* am, std::shared_ptr<Material> material) {
    Surface s;
    s.primitive = (am->mPrimitiveTypes & aiPrimitiveType_TRIANGLE) ? PrimitiveType::Triangles : PrimitiveType::Lines;
    s.material = material;
    for (unsigned i = 0; i < am->mNumVertices; ++i) {
        s.positions.push_back(vec3(am->mVertices[i]));
        // Each optional attribute is present for the whole mesh or not at all, so its list ends up
        // empty or as long as positions.
        if (am->HasNormals()) s.normals.push_back(vec3(am->mNormals[i]));
        if (am->HasTextureCoords(0)) s.uvs.push_back({am->mTextureCoords[0][i].x, am->mTextureCoords[0][i].y});
        if (am->HasVertexColors(0)) {
            const aiColor4D& c = am->mColors[0][i];
            s.colors.push_back({c.r, c.g, c.b, c.a});
        }
    }
    unsigned per_face = s.primitive == PrimitiveType::Triangles ? 3 : 2;
    for (unsigned f = 0; f < am->mNumFaces; ++f) {
        const aiFace& face = am->mFaces[f];
        if (face.mNumIndices != per_face) continue;  // points and stray lines of a triangle mesh
        for (unsigned k = 0; k < face.mNumIndices; ++k) s.indices.push_back(face.mIndices[k]);
    }
    if (s.primitive == PrimitiveType::Triangles) {
        // Winding is turned before normals are made, so generate_normals works on the same
        // clockwise triangles as the engine's other meshes.
        s.flip_winding();
        if (s.normals.empty()) s.generate_normals();
    }
    if (!s.colors.empty()) {
        // The cast gives null for a missing material. The material is shared, so meshes with the
        // same material index get the flag too.
        if (auto* sm = dynamic_cast<StandardMaterial*>(material.get())) sm->vertex_color = true;
    }
    auto mesh = std::make_shared<Mesh>();
    mesh->add_surface(std::move(s));
    return mesh;
}

// A node's meshes (one per material in the file) become the surfaces of one mesh.
ModelNode convert_node(const aiNode* n, const std::vector<std::shared_ptr<Mesh>>& file_meshes, ModelData& model) {
    ModelNode out;
    out.name = n->mName.C_Str();
    out.transform = transform_of(n->mTransformation);
    if (n->mNumMeshes == 1 && n->mMeshes[0] < file_meshes.size()) {
        // A mesh used alone by two nodes gets two entries here, both sharing one Mesh.
        model.meshes.push_back(file_meshes[n->mMeshes[0]]);
        out.mesh = int(model.meshes.size() - 1);
    } else if (n->mNumMeshes > 1) {
        // A new mesh is needed, as adding surfaces to a file mesh would change it for other nodes
        // that use it.
        auto joined = std::make_shared<Mesh>();
        for (unsigned i = 0; i < n->mNumMeshes; ++i)
            if (n->mMeshes[i] < file_meshes.size())
                for (auto& s : file_meshes[n->mMeshes[i]]->surfaces()) joined->add_surface(s);
        model.meshes.push_back(joined);
        out.mesh = int(model.meshes.size() - 1);
    }
    for (unsigned i = 0; i < n->mNumChildren; ++i) out.children.push_back(convert_node(n->mChildren[i], file_meshes, model));
    return out;
}

ModelAnimation convert_animation(const aiAnimation* a) {
    ModelAnimation out;
    out.name = a->mName.C_Str();
    // assimp gives 0 when the file states no rate; a tick then counts as a second. At 24 ticks per
    // second, a duration of 48 becomes 2 seconds.
    double tps = a->mTicksPerSecond > 0 ? a->mTicksPerSecond : 1.0;
    out.length = a->mDuration / tps;
    for (unsigned c = 0; c < a->mNumChannels; ++c) {
        const aiNodeAnim* ch = a->mChannels[c];
        NodeTrack t;
        t.node = ch->mNodeName.C_Str();
        for (unsigned k = 0; k < ch->mNumPositionKeys; ++k)
            t.positions.push_back({ch->mPositionKeys[k].mTime / tps, vec3(ch->mPositionKeys[k].mValue)});
        for (unsigned k = 0; k < ch->mNumRotationKeys; ++k) {
            const aiQuaternion& q = ch->mRotationKeys[k].mValue;
            t.rotations.push_back({ch->mRotationKeys[k].mTime / tps, Quat(q.w, q.x, q.y, q.z)});
        }
        for (unsigned k = 0; k < ch->mNumScalingKeys; ++k)
            t.scales.push_back({ch->mScalingKeys[k].mTime / tps, vec3(ch->mScalingKeys[k].mValue)});
        out.tracks.push_back(std::move(t));
    }
    return out;
}

}  // namespace

ModelLoadResult load_model(const std::string& path) {
    ModelLoadResult result;
    std::error_code ec;
    // With ec, a failed lookup gives false instead of throwing. A folder also counts as Missing.
    if (!std::filesystem::is_regular_file(path, ec)) {
        result.error = ModelLoadError::Missing;
        result.message = "no model file at " + path;
        return result;
    }
    Assimp::Importer importer;
    // No helper nodes for FBX pivots: the tree keeps the names the artist gave.
    importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_PRESERVE_PIVOTS, false);
    // GenSmoothNormals makes normals only for meshes that lack them, and Triangulate leaves points
    // and lines as they are, which convert_mesh sorts out.
    const aiScene* scene = importer.ReadFile(path, aiProcess_Triangulate | aiProcess_JoinIdenticalVertices |
                                                       aiProcess_GenSmoothNormals | aiProcess_ValidateDataStructure);
    if (!scene || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE) || !scene->mRootNode) {
        result.error = ModelLoadError::NotAScene;
        result.message = path + " is not a readable scene: " + importer.GetErrorString();
        return result;
    }
    std::string dir = std::filesystem::path(path).parent_path().string();
    auto model = std::make_shared<ModelData>();
    std::vector<std::shared_ptr<Material>> materials;
    for (unsigned i = 0; i < scene->mNumMaterials; ++i)
        materials.push_back(convert_material(scene, scene->mMaterials[i], dir));
    std::vector<std::shared_ptr<Mesh>> file_meshes;
    for (unsigned i = 0; i < scene->mNumMeshes; ++i) {
        const aiMesh* am = scene->mMeshes[i];
        // An index out of range leaves the mesh with a null material rather than reading past the
        // list.
        auto mat = am->mMaterialIndex < materials.size() ? materials[am->mMaterialIndex] : nullptr;
        file_meshes.push_back(convert_mesh(am, mat));
    }
    model->root = convert_node(scene->mRootNode, file_meshes, *model);
    for (unsigned i = 0; i < scene->mNumAnimations; ++i)
        model->animations.push_back(convert_animation(scene->mAnimations[i]));
    result.model = std::move(model);
    return result;
}

}  // namespace eng
