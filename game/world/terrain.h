#pragma once
// The planet's ground: an endless height field over XZ in 64 m chunks, covered by three biomes
// (0 "forest", 1 "glass", 2 "brine") laid out by biome sites. Everything follows from the seed and
// the manifest's regions. Built chunks keep their vertex heights and biome weights, so queries
// inside them are one interpolation or one look-up.
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/noise.h"
#include "engine/core/variant.h"
#include "engine/math/math.h"
#include "game/core/platform.h"
#include "game/core/world_host.h"
#include "game/discovery/spawn_tables.h"

namespace eng {
class Mesh;
class Material;
}  // namespace eng

namespace tv {

class BiomeData;

class Terrain {
public:
    using Weights = std::array<float, 3>;
    using ChunkKey = std::pair<int, int>;
    struct Site {
        eng::Vec2 center;
        int biome = 0;
    };

    static constexpr float CHUNK = 64.0f;
    static constexpr float LAKE_LEVEL = WorldHost::LAKE_LEVEL;
    static constexpr float GRID_CELL = 150.0f;
    static constexpr float CORE_RADIUS = 130.0f;
    static inline const eng::Vec2 LAKE_CENTER{-62.0f, 8.0f};
    static constexpr const auto& BIOME_CODES = spawn::BIOME_CODES;

    Terrain();

    std::vector<std::shared_ptr<const BiomeData>> biomes;
    std::vector<Site> sites{{{0, 0}, 0}, {{80, 0}, 1}, {{-80, 0}, 2}};
    eng::Vec2 lake_center = LAKE_CENTER;
    eng::Vec2 hill_center{12.0f, -58.0f};
    bool has_lake = true;
    int64_t world_seed = 7;
    int chunk_res = MOBILE_PLATFORM ? 24 : 32;
    eng::Noise noise;
    eng::Noise detail;

    // Seed, sites, lake and hill from a planet manifest; once, before any chunk is built.
    void configure(const eng::Variant& manifest);

    Weights biome_weights(float x, float z) const;
    Weights weights_fast(float x, float z) const;
    int biome_index(float x, float z) const;
    static int dominant(const Weights& w);
    // Biome index of a manifest region's "terrain" text (the universe's TERRAIN_STYLE); 0 when unknown.
    static int terrain_style(std::string_view text);
    float raw_height(float x, float z) const;
    float height_at(float x, float z) const;
    float slope_at(float x, float z) const;

    std::shared_ptr<eng::Mesh> build_chunk_mesh(int cx, int cz);
    // The ground seen from far away: every other vertex of a chunk's mesh (a quarter of its
    // triangles), with a skirt under each edge spanning the chunk's own edge heights and the
    // coarse edge's, so the seam to a neighbour drawn either way stays closed. For drawing only:
    // heights and collision keep the fine grid.
    static std::shared_ptr<eng::Mesh> far_chunk_mesh(const eng::Mesh& near, int res);
    // Beyond this distance from the camera (to the nearest point of a chunk), its far mesh is drawn.
    static constexpr float FAR_GROUND_RANGE = 150.0f;
    static constexpr float SKIRT_DEPTH = 0.5f;  // below the lower of the two edges
    float chunk_min_height(int cx, int cz) const;
    void drop_chunk(int cx, int cz);
    bool has_chunk(int cx, int cz) const;
    static ChunkKey chunk_of(float x, float z);
    float cell() const { return CHUNK / float(chunk_res); }

private:
    friend struct AccessKey;
    friend class ChunkManager;  // the chunk's collision height field is its mesh's heights

    std::map<ChunkKey, std::vector<float>> _chunk_heights;
    std::map<ChunkKey, std::vector<Weights>> _chunk_weights;
    // Grows from const queries: one random site (or none) per grid cell.
    mutable std::map<ChunkKey, std::optional<Site>> _grid_sites;
    std::shared_ptr<eng::Material> _terrain_mat;

    double _hash01(int64_t a, int64_t b, int64_t salt) const;
    std::optional<Site> _grid_site(int i, int j) const;
    float _height_with(float x, float z, const Weights& w) const;
};

}  // namespace tv
