/*
 * Builds low-poly meshes in memory and exports them as scene files. The shape functions append to
 * the GenMesh they are given, so several shapes can share one mesh; they add corners through vert
 * and pass the indices to tri, which settles the winding from the normals. write_model copies a
 * finished GenModel into an assimp scene, with one node per mesh under the root, then adds clips
 * and embedded pictures and exports it. For ASCII FBX it also overwrites the time stamp in the
 * written file.
 */
#include "tools/assetgen/nature/mesh_kit.h"

#include <assimp/Exporter.hpp>
#include <assimp/material.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/core/noise.h"

namespace assetgen {

namespace {

constexpr float TAU = 6.28318530718f;

// Switches the reference axis when dir is nearly vertical, since the cross product of
// near-parallel vectors is too short to normalise well. dir must have unit length for the 0.9 test
// to work.
Vec3 any_side(const Vec3& dir) {
    Vec3 ref = std::abs(dir.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0);
    return glm::normalize(glm::cross(dir, ref));
}

}  // namespace

uint32_t GenMesh::vert(const Vec3& p, const Vec3& n, const Vec2& t, const Vec4& c) {
    pos.push_back(p);
    nrm.push_back(n);
    uv.push_back(t);
    col.push_back(c);
    return uint32_t(pos.size() - 1);
}

void GenMesh::tri(uint32_t a, uint32_t b, uint32_t c) {
    Vec3 face = glm::cross(pos[b] - pos[a], pos[c] - pos[a]);
    // The cross product points the way a counter-clockwise triangle faces. If it opposes the
    // corners' summed normals, two corners swap; callers may pass either order but must store
    // outward normals first.
    if (glm::dot(face, nrm[a] + nrm[b] + nrm[c]) < 0) std::swap(b, c);
    idx.insert(idx.end(), {a, b, c});
}

// Shared corners are split: a quad of 4 corners and 6 indices becomes 6 corners and 6 indices.
// Corners that no triangle uses are dropped. Shapes appended afterwards keep their own normals, so
// call this last.
void GenMesh::facet() {
    GenMesh flat;
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
        uint32_t k[3] = {idx[i], idx[i + 1], idx[i + 2]};
        Vec3 n = eng::safe_normalize(glm::cross(pos[k[1]] - pos[k[0]], pos[k[2]] - pos[k[0]]));
        for (uint32_t c : k) flat.idx.push_back(flat.vert(pos[c], n, uv[c], col[c]));
    }
    pos = std::move(flat.pos);
    nrm = std::move(flat.nrm);
    uv = std::move(flat.uv);
    col = std::move(flat.col);
    idx = std::move(flat.idx);
}

void box(GenMesh& m, const Vec3& centre, const Vec3& size, const Vec4& colour) {
    const Vec3 h = size * 0.5f;
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {-1.0f, 1.0f}) {
            Vec3 n(0.0f);
            n[axis] = sign;
            // The two axes spanning the face: 1 and 2 for axis 0, 0 and 1 for axis 2. Corners 0 to
            // 3 walk round the square, so both triangles below share the diagonal from 0 to 2.
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            uint32_t c[4];
            for (int k = 0; k < 4; ++k) {
                Vec3 p = centre;
                p[axis] += sign * h[axis];
                p[u] += ((k == 1 || k == 2) ? 1.0f : -1.0f) * h[u];
                p[v] += (k >= 2 ? 1.0f : -1.0f) * h[v];
                c[k] = m.vert(p, n, {k == 1 || k == 2 ? 1.0f : 0.0f, k >= 2 ? 1.0f : 0.0f}, colour);
            }
            m.tri(c[0], c[1], c[2]);
            m.tri(c[0], c[2], c[3]);
        }
}

void tube(GenMesh& m, const std::vector<Vec3>& path, const std::vector<float>& radii, int segments,
          const UvRect& uv, const Vec4& colour) {
    const size_t n = path.size();
    // One point gives no direction, so nothing is added. radii needs an entry for each point, and
    // the points a tangent is taken from must differ.
    if (n < 2) return;
    Vec3 side = any_side(glm::normalize(path[1] - path[0]));
    uint32_t first = uint32_t(m.pos.size());
    for (size_t i = 0; i < n; ++i) {
        Vec3 tangent = glm::normalize(path[std::min(i + 1, n - 1)] - path[i == 0 ? 0 : i - 1]);
        // Carries side on from ring to ring, removing only its part along the new tangent. A fresh
        // side at each point could turn neighbouring rings against each other and twist the walls.
        side = glm::normalize(side - tangent * glm::dot(side, tangent));
        Vec3 other = glm::cross(tangent, side);
        float t = float(i) / float(n - 1);
        // One corner more than segments: the last sits where the first does but has the far u, so
        // the texture doesn't run backwards across the closing strip.
        for (int j = 0; j <= segments; ++j) {
            float a = TAU * float(j) / float(segments);
            Vec3 radial = side * std::cos(a) + other * std::sin(a);
            m.vert(path[i] + radial * radii[i], radial, uv.at(float(j) / float(segments), t), colour);
        }
    }
    const uint32_t row = uint32_t(segments + 1);
    for (uint32_t i = 0; i + 1 < n; ++i)
        for (uint32_t j = 0; j < uint32_t(segments); ++j) {
            uint32_t a = first + i * row + j, b = a + 1, c = a + row, d = c + 1;
            m.tri(a, b, c);
            m.tri(b, d, c);
        }
    // Only the start gets a cap; the far end stays open unless its radius is 0. The rim corners
    // are duplicated because the cap needs normals along the path, not the walls' radial ones.
    if (radii.front() > 0) {
        Vec3 down = glm::normalize(path[0] - path[1]);
        uint32_t centre = m.vert(path[0], down, uv.at(0.5f, 0), colour);
        uint32_t ring = uint32_t(m.pos.size());
        for (int j = 0; j <= segments; ++j) m.vert(m.pos[first + j], down, m.uv[first + j], colour);
        for (uint32_t j = 0; j < uint32_t(segments); ++j) m.tri(centre, ring + j, ring + j + 1);
    }
}

void blob(GenMesh& m, const Vec3& centre, const Vec3& radii, int segments, int rings, float lumps, int seed,
          const UvRect& uv, const Vec4& bottom, const Vec4& top) {
    eng::Noise noise;
    noise.seed = seed;
    noise.frequency = 1.7f;
    uint32_t first = uint32_t(m.pos.size());
    for (int r = 0; r <= rings; ++r) {
        float polar = eng::PI * float(r) / float(rings);
        for (int s = 0; s <= segments; ++s) {
            // The modulo sends the last column back to angle 0 exactly, so it gets the same bump
            // as the first and the seam stays closed.
            float a = TAU * float(s % segments) / float(segments);
            Vec3 dir(std::sin(polar) * std::cos(a), std::cos(polar), std::sin(polar) * std::sin(a));
            float bump = 1.0f + lumps * noise.get3(dir.x * 1.5f, dir.y * 1.5f, dir.z * 1.5f);
            Vec3 p = centre + dir * radii * bump;
            float t = 1.0f - float(r) / float(rings);
            // This is the normal of the smooth ellipsoid; lumps move the surface but leave the
            // normals as they are.
            m.vert(p, glm::normalize(dir / radii), uv.at(float(s) / float(segments), t), glm::mix(bottom, top, t));
        }
    }
    const uint32_t row = uint32_t(segments + 1);
    for (uint32_t r = 0; r < uint32_t(rings); ++r)
        for (uint32_t s = 0; s < uint32_t(segments); ++s) {
            uint32_t a = first + r * row + s, b = a + 1, c = a + row, d = c + 1;
            // At each pole one edge of the quad shrinks to a point, so the triangle on that edge
            // is skipped. With 8 segments and 5 rings, 64 triangles remain of 80.
            if (r > 0) m.tri(a, b, c);
            if (r + 1 < uint32_t(rings)) m.tri(b, d, c);
        }
}

void cone(GenMesh& m, const Vec3& base, float radius, float height, int segments, float jag, float droop,
          const UvRect& uv, const Vec4& colour, bool underside) {
    uint32_t apex = m.vert(base + Vec3(0, height, 0), Vec3(0, 1, 0), uv.at(0.5f, 1), colour);
    uint32_t ring = uint32_t(m.pos.size());
    const int n = segments * 2;
    for (int j = 0; j <= n; ++j) {
        float a = TAU * float(j % n) / float(n);
        // Even corners reach the full radius; odd ones fall short by jag and droop less in
        // proportion. Radius 2, jag 0.2 and droop 0.5 put tips 2 out and 0.5 down, notches 1.6 out
        // and 0.4 down. radius must not be 0.
        float r = radius * (j % 2 ? 1.0f - jag : 1.0f);
        Vec3 rim = base + Vec3(std::cos(a) * r, -droop * (r / radius), std::sin(a) * r);
        Vec3 out = glm::normalize(Vec3(std::cos(a) * height, radius, std::sin(a) * height));
        m.vert(rim, out, uv.at(float(j) / float(n), 0), colour * Vec4(0.8f, 0.8f, 0.8f, 1));
    }
    for (uint32_t j = 0; j < uint32_t(n); ++j) m.tri(apex, ring + j, ring + j + 1);
    if (!underside) return;
    // Raised by a quarter of the height, so the underside is hollow; its rim corners are copies
    // because they face down.
    uint32_t centre = m.vert(base + Vec3(0, height * 0.25f, 0), Vec3(0, -1, 0), uv.at(0.5f, 0.1f), colour * 0.6f);
    uint32_t under = uint32_t(m.pos.size());
    for (int j = 0; j <= n; ++j) m.vert(m.pos[ring + j], Vec3(0, -1, 0), m.uv[ring + j], colour * 0.6f);
    for (uint32_t j = 0; j < uint32_t(n); ++j) m.tri(centre, under + j, under + j + 1);
}

void leaf(GenMesh& m, const Vec3& base, const Vec3& dir, const Vec3& side, float length, float width, float bend,
          const UvRect& uv, const Vec4& colour, int sections) {
    Vec3 d = glm::normalize(dir);
    // Removes the part of side along d, so the width runs square to the leaf; side must not be
    // parallel to dir.
    Vec3 s = glm::normalize(side - d * glm::dot(side, d));
    Vec3 up = glm::cross(s, d);
    // Each side has its own corners with opposite normals, so the leaf shows from both without a
    // two-sided material. The spines are lifted along those normals, which keeps the two sides
    // apart in the middle.
    for (int face = 0; face < 2; ++face) {
        Vec3 n = face ? -up : up;
        std::vector<uint32_t> spine, left, right;
        for (int i = 0; i <= sections; ++i) {
            float t = float(i) / float(sections);
            Vec3 p = base + d * (length * t) - Vec3(0, bend * t * t * length, 0);
            // The sine peaks at t = 0.4 and is down to about 0 from t = 0.8; the last factor makes
            // the tip exactly 0. With three sections the inner widths are about 0.97 and 0.5 of
            // width.
            float w = width * std::sin(eng::PI * std::min(1.0f, t * 1.25f)) * (i == sections ? 0.0f : 1.0f);
            Vec4 c = colour * (0.75f + 0.25f * t);
            c.a = 1;
            spine.push_back(m.vert(p + n * (0.02f * width), n, uv.at(0.5f, t), c));
            left.push_back(m.vert(p - s * w * 0.5f, n, uv.at(0.0f, t), c));
            right.push_back(m.vert(p + s * w * 0.5f, n, uv.at(1.0f, t), c));
        }
        for (int i = 0; i < sections; ++i) {
            m.tri(spine[i], left[i], left[i + 1]);
            m.tri(spine[i], left[i + 1], spine[i + 1]);
            m.tri(spine[i], right[i + 1], right[i]);
            m.tri(spine[i], spine[i + 1], right[i + 1]);
        }
    }
}

// Draws one tube, then calls itself from the tube's end. Only depth 0 stops it, so depth must not
// be negative. With two or three children per split, depth 2 gives 4 to 9 tips. All calls draw
// from the same rng, so adding or reordering a draw changes whatever grows after it.
void branch(GenMesh& m, eng::Rng& rng, const Vec3& start, const Vec3& dir, float length, float radius, int depth,
            float spread, const UvRect& uv, std::vector<Vec3>* tips, const Vec4& colour) {
    Vec3 d = glm::normalize(dir);
    Vec3 mid = start + d * (length * 0.5f) + any_side(d) * (rng.randf_range(-0.08f, 0.08f) * length);
    Vec3 end = start + d * length;
    float end_radius = depth == 0 ? 0.0f : radius * 0.62f;
    tube(m, {start, mid, end}, {radius, radius * 0.8f, end_radius}, depth > 1 ? 6 : 4, uv, colour);
    if (depth == 0) {
        if (tips) tips->push_back(end);
        return;
    }
    int children = int(rng.randi_range(2, 3));
    for (int c = 0; c < children; ++c) {
        float yaw = TAU * (float(c) + rng.randf_range(-0.2f, 0.2f)) / float(children);
        Vec3 side = any_side(d);
        Vec3 other = glm::cross(d, side);
        Vec3 out = side * std::cos(yaw) + other * std::sin(yaw);
        Vec3 child = glm::normalize(d + out * spread + Vec3(0, 0.25f, 0));
        // The child starts half a radius inside its parent, so the two tubes overlap at the joint,
        // and it takes over the parent's end radius.
        branch(m, rng, end - d * (radius * 0.5f), child, length * rng.randf_range(0.6f, 0.78f), end_radius, depth - 1,
               spread, uv, tips, colour);
    }
}

namespace {

// The arrays now belong to the aiMesh, whose destructor frees them. nrm, uv and col must be as
// long as pos.
aiMesh* to_ai(const GenMesh& g) {
    auto* m = new aiMesh();
    m->mName = g.name;
    m->mMaterialIndex = unsigned(g.material);
    m->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
    m->mNumVertices = unsigned(g.pos.size());
    m->mVertices = new aiVector3D[g.pos.size()];
    m->mNormals = new aiVector3D[g.pos.size()];
    m->mTextureCoords[0] = new aiVector3D[g.pos.size()];
    m->mNumUVComponents[0] = 2;
    m->mColors[0] = new aiColor4D[g.pos.size()];
    for (size_t i = 0; i < g.pos.size(); ++i) {
        m->mVertices[i] = {g.pos[i].x, g.pos[i].y, g.pos[i].z};
        m->mNormals[i] = {g.nrm[i].x, g.nrm[i].y, g.nrm[i].z};
        m->mTextureCoords[0][i] = {g.uv[i].x, g.uv[i].y, 0};
        m->mColors[0][i] = {g.col[i].r, g.col[i].g, g.col[i].b, g.col[i].a};
    }
    m->mNumFaces = unsigned(g.idx.size() / 3);
    m->mFaces = new aiFace[m->mNumFaces];
    for (unsigned f = 0; f < m->mNumFaces; ++f) {
        m->mFaces[f].mNumIndices = 3;
        m->mFaces[f].mIndices = new unsigned[3]{g.idx[f * 3], g.idx[f * 3 + 1], g.idx[f * 3 + 2]};
    }
    return m;
}

aiMaterial* to_ai(const GenMaterial& g, int embedded_index) {
    auto* mat = new aiMaterial();
    aiString name(g.name);
    mat->AddProperty(&name, AI_MATKEY_NAME);
    aiColor4D c(g.colour.r, g.colour.g, g.colour.b, g.colour.a);
    mat->AddProperty(&c, 1, AI_MATKEY_COLOR_DIFFUSE);
    mat->AddProperty(&c, 1, AI_MATKEY_BASE_COLOR);
    float rough = 0.9f, metal = 0.0f;
    mat->AddProperty(&rough, 1, AI_MATKEY_ROUGHNESS_FACTOR);
    mat->AddProperty(&metal, 1, AI_MATKEY_METALLIC_FACTOR);
    int two = g.two_sided ? 1 : 0;
    mat->AddProperty(&two, 1, AI_MATKEY_TWOSIDED);
    // An asterisk and a number is assimp's name for an embedded texture. The embedded picture wins
    // over a file name; with neither, no texture property is set.
    aiString tex(embedded_index >= 0 ? "*" + std::to_string(embedded_index) : g.texture);
    if (embedded_index >= 0 || !g.texture.empty()) {
        mat->AddProperty(&tex, AI_MATKEY_TEXTURE_DIFFUSE(0));
        mat->AddProperty(&tex, AI_MATKEY_TEXTURE(aiTextureType_BASE_COLOR, 0));
    }
    return mat;
}

// The FBX writer stamps the hour of the export: a fixed stamp keeps the build deterministic.
bool fix_fbx_time_stamp(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t start = text.find("CreationTimeStamp:");
    // The closing brace itself is kept, which is why the replacement text ends without one. A file
    // that can't be read gives empty text and ends in the error below.
    size_t end = start == std::string::npos ? start : text.find('}', start);
    if (end == std::string::npos) {
        error = "no time stamp in " + path;
        return false;
    }
    text.replace(start, end - start,
                 "CreationTimeStamp:  {\n\t\tVersion: 1000\n\t\tYear: 2026\n\t\tMonth: 1\n\t\tDay: 1\n\t\tHour: 0\n"
                 "\t\tMinute: 0\n\t\tSecond: 0\n\t\tMillisecond: 0\n\t");
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) error = "cannot rewrite " + path;
    return bool(out);
}

}  // namespace

namespace {

aiNodeAnim* to_ai(const GenAnimation& a, const Vec3& origin) {
    auto* ch = new aiNodeAnim();
    ch->mNodeName = a.node;
    const unsigned n = unsigned(a.keys.size());
    ch->mNumPositionKeys = ch->mNumRotationKeys = ch->mNumScalingKeys = n;
    ch->mPositionKeys = new aiVectorKey[n];
    ch->mRotationKeys = new aiQuatKey[n];
    ch->mScalingKeys = new aiVectorKey[n];
    for (unsigned k = 0; k < n; ++k) {
        const GenKey& key = a.keys[k];
        // An animation channel replaces the node's transform instead of adding to it, so the
        // origin has to be part of each position key.
        const Vec3 p = origin + key.offset;
        ch->mPositionKeys[k] = aiVectorKey(key.time, aiVector3D(p.x, p.y, p.z));
        ch->mRotationKeys[k] = aiQuatKey(key.time, aiQuaternion(aiVector3D(0, 1, 0), key.yaw));
        ch->mScalingKeys[k] = aiVectorKey(key.time, aiVector3D(1, 1, 1));
    }
    return ch;
}

void add_animations(aiScene& scene, const GenModel& model) {
    if (model.animations.empty()) return;
    scene.mNumAnimations = unsigned(model.animations.size());
    scene.mAnimations = new aiAnimation*[scene.mNumAnimations];
    for (unsigned i = 0; i < scene.mNumAnimations; ++i) {
        const GenAnimation& g = model.animations[i];
        Vec3 origin(0.0f);
        for (const GenMesh& m : model.meshes)
            if (m.name == g.node) origin = m.origin;
        auto* a = new aiAnimation();
        a->mName = g.name;
        a->mTicksPerSecond = 1.0;
        // The last key sets the length, so keys must be in time order; at one tick per second
        // their times are seconds.
        a->mDuration = g.keys.empty() ? 0.0 : g.keys.back().time;
        a->mNumChannels = 1;
        a->mChannels = new aiNodeAnim*[1]{to_ai(g, origin)};
        scene.mAnimations[i] = a;
    }
}

}  // namespace

bool write_model(const GenModel& model, const std::string& path, const std::string& format, std::string& error) {
    // Owns whatever is attached to it below and frees it on return, also when the export fails.
    aiScene scene;
    scene.mRootNode = new aiNode("Root");
    scene.mNumMeshes = unsigned(model.meshes.size());
    scene.mMeshes = new aiMesh*[scene.mNumMeshes];
    scene.mRootNode->mNumChildren = scene.mNumMeshes;
    scene.mRootNode->mChildren = new aiNode*[scene.mNumMeshes];
    for (unsigned i = 0; i < scene.mNumMeshes; ++i) {
        scene.mMeshes[i] = to_ai(model.meshes[i]);
        auto* node = new aiNode(model.meshes[i].name);
        node->mParent = scene.mRootNode;
        node->mNumMeshes = 1;
        node->mMeshes = new unsigned[1]{i};
        const Vec3& o = model.meshes[i].origin;
        node->mTransformation = aiMatrix4x4::Translation(aiVector3D(o.x, o.y, o.z), node->mTransformation);
        scene.mRootNode->mChildren[i] = node;
    }
    add_animations(scene, model);
    std::vector<int> embedded(model.materials.size(), -1);
    std::vector<aiTexture*> textures;
    for (size_t i = 0; i < model.materials.size(); ++i) {
        const GenMaterial& g = model.materials[i];
        if (g.png.empty()) continue;
        auto* t = new aiTexture();
        t->mWidth = unsigned(g.png.size());
        // Height 0 tells assimp that pcData holds a compressed file of mWidth bytes. The buffer is
        // rounded up to whole 4-byte texels: 10 bytes take 3.
        t->mHeight = 0;
        std::strncpy(t->achFormatHint, "png", HINTMAXTEXTURELEN - 1);
        t->pcData = new aiTexel[(g.png.size() + sizeof(aiTexel) - 1) / sizeof(aiTexel)];
        std::memcpy(t->pcData, g.png.data(), g.png.size());
        // Counts only materials with a picture, so it can differ from the material's index: if
        // just the second of two has one, embedded is {-1, 0}.
        embedded[i] = int(textures.size());
        textures.push_back(t);
    }
    scene.mNumTextures = unsigned(textures.size());
    if (!textures.empty()) {
        scene.mTextures = new aiTexture*[textures.size()];
        std::copy(textures.begin(), textures.end(), scene.mTextures);
    }
    scene.mNumMaterials = unsigned(model.materials.size());
    scene.mMaterials = new aiMaterial*[scene.mNumMaterials];
    for (unsigned i = 0; i < scene.mNumMaterials; ++i) scene.mMaterials[i] = to_ai(model.materials[i], embedded[i]);
    Assimp::Exporter exporter;
    if (exporter.Export(&scene, format, path) != AI_SUCCESS) {
        error = exporter.GetErrorString();
        return false;
    }
    return format != "fbxa" || fix_fbx_time_stamp(path, error);
}

}  // namespace assetgen
