/*
 * Finds a model by name in the glTF pack, then in the FBX pack, and flattens its node tree into a
 * list of meshes with transforms. Callers ask for the parts and pick a skin name with skin_for,
 * which material turns into a shared material. Both results are kept in static maps, failures
 * included, so a file is tried once and later calls get the same answer.
 */
#include "game/world/nature_assets.h"

#include <algorithm>

#include "engine/assets/model_import.h"
#include "engine/core/fs.h"
#include "engine/core/log.h"
#include "engine/render/image.h"
#include "engine/render/texture.h"

namespace tv {

std::map<std::string, std::vector<NatureAssets::Part>> NatureAssets::_parts;
std::map<std::string, std::shared_ptr<eng::Material>> NatureAssets::_materials;

namespace {

void flatten(const eng::ModelData& model, const eng::ModelNode& node, const eng::Transform3D& parent,
             std::vector<NatureAssets::Part>& out) {
    // Transforms accumulate from the root down, so a part needs no knowledge of its parents. A
    // node without a valid mesh adds no part, yet its transform still reaches its children.
    eng::Transform3D acc = parent * node.transform;
    const int m = node.mesh;
    if (m >= 0 && m < int(model.meshes.size()) && model.meshes[m]) out.push_back({model.meshes[m], acc});
    for (const eng::ModelNode& child : node.children) flatten(model, child, acc, out);
}

}  // namespace

std::string NatureAssets::gltf_path(const std::string& model) {
    return eng::fs::res_path(std::string(MEGA_DIR) + model + ".gltf");
}

std::string NatureAssets::fbx_path(const std::string& model) {
    return eng::fs::res_path(std::string(FANTASY_DIR) + model + ".fbx");
}

const std::vector<NatureAssets::Part>& NatureAssets::parts(const std::string& model) {
    auto found = _parts.find(model);
    if (found != _parts.end()) return found->second;
    // The empty entry is made before loading, so a missing or unreadable model stays cached as
    // empty and is warned about once. Map references survive later insertions, so the returned
    // list stays valid.
    std::vector<Part>& list = _parts[model];
    std::string path = gltf_path(model);
    if (!eng::fs::exists(path)) path = fbx_path(model);
    if (!eng::fs::exists(path)) return list;
    eng::ModelLoadResult loaded = eng::load_model(path);
    if (!loaded.ok()) {
        eng::log_warning("Modèle illisible : " + loaded.message);
        return list;
    }
    flatten(*loaded.model, loaded.model->root, eng::Transform3D(), list);
    return list;
}

bool NatureAssets::available(const std::string& model) { return !parts(model).empty(); }

std::shared_ptr<eng::Material> NatureAssets::material(const std::string& texture, const eng::Color& tint) {
    if (texture.empty()) return nullptr;
    // The tint is part of the key, so one texture in two tints makes two materials. Callers with
    // the same key share one object, and a change to it shows on them all.
    std::string key = texture + "|" + tint.to_hex();
    auto found = _materials.find(key);
    if (found != _materials.end()) return found->second;
    // The null slot is stored before the image is loaded, so a failed load is remembered too.
    std::shared_ptr<eng::Material>& slot = _materials[key];
    eng::Image img;
    if (!img.load(eng::fs::res_path(std::string(FANTASY_DIR) + texture + ".png"))) return slot;
    auto m = std::make_shared<eng::StandardMaterial>();
    m->albedo_texture = std::make_shared<eng::ImageTexture>(std::move(img));
    m->albedo = tint.to_vec4();
    m->roughness = 0.95f;
    // Both faces are drawn, so thin leaves and petals do not vanish when seen from behind.
    m->cull_mode = eng::CullMode::Disabled;
    slot = m;
    return slot;
}

std::string NatureAssets::skin_for(const std::string& model, int biome, eng::Rng& rng) {
    if (eng::fs::exists(gltf_path(model))) return "";
    if (std::find(FLOWER_TEX.begin(), FLOWER_TEX.end(), model) != FLOWER_TEX.end()) return model;
    if (model == "Mushroom") return "Mushroom";
    const auto& skins = BIOME_SKINS[size_t(std::clamp(biome, 0, 2))];
    // The generator advances on this path alone, so which files exist affects the random sequence
    // that follows. With biome 1, a draw of 7 gives 7 % 3 = 1, "Tree2".
    return std::string(skins[rng.randi() % 3]);
}

}  // namespace tv
