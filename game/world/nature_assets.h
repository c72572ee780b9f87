#pragma once
// The two packs of vegetation and rock models the chunk dressing scatters over the ground:
// "fantasy" (FBX scenes painted with a PNG skin chosen per biome) and "mega" (glTF scenes with their
// own textured materials). A model is flattened into its mesh parts with their transforms, so that
// each part can be drawn as one instanced multi-mesh. Models, parts and skins are loaded once per run.
#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/rng.h"
#include "engine/math/color.h"
#include "engine/math/math.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace tv {

class NatureAssets {
public:
    NatureAssets() = delete;

    struct Part {
        std::shared_ptr<eng::Mesh> mesh;
        eng::Transform3D xf;  // relative to the model's root
    };

    static constexpr std::string_view MEGA_DIR = "assets/nature_mega/";
    static constexpr std::string_view FANTASY_DIR = "assets/nature/";
    static constexpr std::array<std::array<std::string_view, 3>, 3> BIOME_SKINS{{
        {"Tree3", "Tree5", "Tree4"},
        {"Tree", "Tree2", "Tree6"},
        {"Tree4", "Tree6", "Tree7"},
    }};
    static constexpr std::array<std::string_view, 3> FLOWER_TEX{"Flower", "Flower2", "Flower3"};

    // The model's mesh parts (empty for a model found in neither pack or that does not load).
    static const std::vector<Part>& parts(const std::string& model);
    static bool available(const std::string& model);
    // The skin material of a texture and tint, or none when the texture does not exist.
    static std::shared_ptr<eng::Material> material(const std::string& texture,
                                                   const eng::Color& tint = eng::Color{1, 1, 1, 1});
    // The skin of one placement: "" for a glTF model; may draw once from the generator.
    static std::string skin_for(const std::string& model, int biome, eng::Rng& rng);

    static std::string gltf_path(const std::string& model);
    static std::string fbx_path(const std::string& model);

private:
    friend struct AccessKey;

    static std::map<std::string, std::vector<Part>> _parts;
    static std::map<std::string, std::shared_ptr<eng::Material>> _materials;
};

}  // namespace tv
