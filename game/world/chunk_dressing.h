#pragma once
// The dressing of a terrain chunk once its ground exists: the lake plane, grass blades, glowing
// trees, rocks and crystal clusters drawn in code, and models of one of the two nature packs, with
// collision cylinders for trunks and large rocks. Every placement is drawn from generators seeded
// by the planet seed, the chunk and a salt, so a chunk is dressed the same way every time it loads;
// shapes shared by all chunks are built once, with fixed seeds. The chunk streamer owns one
// dressing and calls water (step 1), grass (step 2) and decor (step 3) for each chunk.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/rng.h"
#include "engine/math/math.h"
#include "engine/render/impostor.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "game/world/terrain.h"

namespace eng {
class MultiMeshInstance3D;
class Node3D;
}

namespace tv {

class ChunkDressing {
public:
    // What the dressing asks of the ground (the planet's Terrain, through GroundOf).
    class Ground {
    public:
        virtual ~Ground() = default;
        virtual float height_at(float x, float z) const = 0;
        virtual float slope_at(float x, float z) const = 0;
        // Biome weights (forest, glass, brine) of the nearest built vertex.
        virtual std::array<float, 3> weights_fast(float x, float z) const = 0;
        virtual float chunk_min_height(int cx, int cz) const = 0;
        virtual int64_t world_seed() const = 0;
    };
    // Any terrain with these members, seen as a Ground.
    template <class T>
    class GroundOf : public Ground {
    public:
        explicit GroundOf(const T& terrain) : _t(terrain) {}
        float height_at(float x, float z) const override { return float(_t.height_at(x, z)); }
        float slope_at(float x, float z) const override { return float(_t.slope_at(x, z)); }
        std::array<float, 3> weights_fast(float x, float z) const override {
            auto w = _t.weights_fast(x, z);
            return {float(w[0]), float(w[1]), float(w[2])};
        }
        float chunk_min_height(int cx, int cz) const override { return float(_t.chunk_min_height(cx, cz)); }
        int64_t world_seed() const override { return int64_t(_t.world_seed); }

    private:
        const T& _t;
    };

    struct NatureRow {
        int biome;
        std::string_view model;
        int tries;
        float min_scale, max_scale;
        float trunk;  // collision cylinder radius per unit of scale; 0 = none
    };
    struct CrystalRow {
        eng::Vec3 colour;
        float emissive;
        int tries;
        float size;
    };

    static constexpr float CHUNK = Terrain::CHUNK;
    static constexpr float LAKE_LEVEL = Terrain::LAKE_LEVEL;
    static constexpr uint64_t SALT_GRASS = 1, SALT_DECOR = 2, SALT_NATURE = 7;
    static constexpr int GRASS_TARGET = 1100, GRASS_TARGET_MOBILE = 450;
    // Distances from the camera (to the nearest point of a chunk's group) beyond which small things
    // are no longer drawn: grass and the models without a trunk (flowers, ferns, bushes), then
    // rocks and crystals. Trees and trunked models have no limit. The view on foot never looks
    // that far; from the ship they are a few pixels there.
    static constexpr float SMALL_RANGE = 100.0f, DECOR_RANGE = 160.0f;
    // Beyond this distance the glowing trees are drawn as their shadow stand-in, and beyond
    // MODEL_FAR_RANGE each part of a trunked model as a coarse copy (FAR_CELLS cells along each
    // axis of a part). Their shadows keep their near rule: the sun's shadow ends well before.
    static constexpr float FAR_RANGE = 140.0f;
    static constexpr float MODEL_FAR_RANGE = 70.0f;
    static constexpr int FAR_CELLS = 6;
    // Beyond this distance the trunked models are drawn as impostors (one camera-facing picture
    // per placement, casting no shadow): a tree there is a few dozen pixels tall at the outside
    // view's field of view, about the size of its picture.
    static constexpr float IMPOSTOR_RANGE = 100.0f;
    // The models without a trunk turn to their impostor from here to SMALL_RANGE (past the
    // farthest ground the view on foot shows).
    static constexpr float SMALL_FAR_RANGE = 70.0f;
    // Small things are grouped by cells of this size (a quarter of a chunk), so the cut follows
    // their distance more closely than a whole chunk's.
    static constexpr float SMALL_CELL = CHUNK / 2;
    static const std::array<eng::Vec3, 3> ROCK_COLOURS;
    static const std::array<CrystalRow, 3> CRYSTAL_TABLE;
    static const std::vector<NatureRow> NATURE_TABLE;
    static const std::vector<NatureRow> MEGA_TABLE;

    explicit ChunkDressing(const Ground& ground, bool mobile = false);
    // A dressing that keeps its own view of the terrain.
    template <class T>
    static std::shared_ptr<ChunkDressing> for_terrain(const T& terrain, bool mobile) {
        auto ground = std::make_shared<GroundOf<T>>(terrain);
        auto dressing = std::make_shared<ChunkDressing>(*ground, mobile);
        dressing->_owned_ground = std::move(ground);
        return dressing;
    }

    // Step 1: the lake plane "Brine" of a chunk whose lowest ground is below LAKE_LEVEL + 0.1.
    eng::Node3D* water(int cx, int cz, eng::Node& chunk);
    // Step 2.
    void grass(int cx, int cz, eng::Node& chunk);
    // Step 3: nature models, then glowing trees, rocks and crystals.
    void decor(int cx, int cz, eng::Node& chunk);

    // "fantasy" or "mega": the pack a planet of that seed uses.
    static std::string nature_pack(int64_t seed);

    bool mobile = false;

private:
    friend struct AccessKey;

    // True when the planet's pack had at least one model of its table.
    bool _nature(int cx, int cz, eng::Node& chunk);
    // A random spot of the chunk in the biome (any when < 0), not steeper than max_slope, not
    // lower than min_height, at least 6 m from the world origin; nothing after the tries.
    std::optional<eng::Vec3> _point(int cx, int cz, eng::Rng& rng, int biome, float max_slope = 0.5f,
                                    float min_height = LAKE_LEVEL + 0.4f, int tries = 12) const;
    // Only: drawn into the sun's shadow alone (a coarse stand-in for a mesh that casts none).
    enum class Shadow { Cast, None, Only };
    // Drawn from `from` (0: the camera) to `to` (0: no limit) metres away.
    struct Reach {
        float from = 0.0f, to = 0.0f;
    };
    static constexpr Reach NEAR_FORM{0.0f, FAR_RANGE}, FAR_FORM{FAR_RANGE, 0.0f};
    eng::MultiMeshInstance3D* _multimesh(eng::Node& chunk, const std::shared_ptr<eng::Mesh>& mesh,
                                         const std::vector<eng::Transform3D>& transforms, Reach reach,
                                         Shadow shadow = Shadow::Cast,
                                         std::shared_ptr<eng::Material> material = nullptr) const;
    // The far form of a model part (built once per part).
    std::shared_ptr<eng::Mesh> _far_form(const std::shared_ptr<eng::Mesh>& part);
    // The impostor of a model in a skin (built once per model and skin); null when it has no triangles.
    std::shared_ptr<eng::Impostor> _impostor(const std::string& model, const std::string& skin);
    // One impostor per placement (none without an impostor), casting no shadow.
    void _impostors(eng::Node& chunk, const eng::Impostor* impostor, const std::vector<eng::Transform3D>& placements,
                    Reach reach) const;
    // Placements grouped by cells of SMALL_CELL.
    static std::map<std::pair<int, int>, std::vector<eng::Transform3D>> _cells(
        const std::vector<eng::Transform3D>& transforms);
    void _cylinder(eng::Node& chunk, const eng::Vec3& position, float radius, float height) const;
    std::shared_ptr<eng::Mesh> _shared_mesh(const std::string& key,
                                            const std::function<std::shared_ptr<eng::Mesh>()>& maker);
    static eng::Rng _fixed_rng(uint64_t seed);
    // The chunk's generator for one purpose (the salts above).
    eng::Rng _rng(int cx, int cz, uint64_t salt) const;

    const Ground& _ground;
    std::shared_ptr<const Ground> _owned_ground;
    std::map<std::string, std::shared_ptr<eng::Mesh>> _shared;
    std::map<const eng::Mesh*, std::shared_ptr<eng::Mesh>> _far_forms;  // model parts live for the run
    std::map<std::string, std::shared_ptr<eng::Impostor>> _impostor_of;  // by model "|" skin
    std::shared_ptr<eng::ShaderMaterial> _water_mat;
};

}  // namespace tv
