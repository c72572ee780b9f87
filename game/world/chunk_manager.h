#pragma once
// Keeps a disc of 64 m chunks built around the player: each new chunk is built in five steps
// (ground mesh, collision and water, grass, decor and buildings, scannable objects) spread over
// frames under a per-frame time budget, nearest first; chunks that fall behind are freed.
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/rng.h"
#include "engine/core/signal.h"
#include "engine/core/variant.h"
#include "engine/scene/node3d.h"
#include "game/core/platform.h"

namespace tv {

class ChunkContent;
class ChunkDressing;
class Terrain;
class WorldHost;

class ChunkManager : public eng::Node3D {
public:
    using ChunkKey = std::pair<int, int>;
    static constexpr int STEPS = 5;
    static constexpr int FRAME_BUDGET_US = MOBILE_PLATFORM ? 3500 : 6000;
    static constexpr int OBJECTS_PER_STEP = 2;
    static constexpr int OBJECTS_PER_STEP_DESKTOP = 5;
    static constexpr int SENTINEL = 1 << 29;

    struct Chunk {
        int cx = 0, cz = 0;
        eng::Node3D* node = nullptr;
        int stage = 0;
        bool requested = false;
        double wait = 0.0;
        std::set<std::string> buildings;
        int obj_i = 0;
        eng::Variant obj_data;  // null when none
        bool done() const { return stage >= STEPS; }
    };

    ChunkManager() : eng::Node3D("Chunks") {}

    int radius = MOBILE_PLATFORM ? 2 : 3;
    WorldHost* world = nullptr;
    Terrain* terrain = nullptr;
    ChunkContent* content = nullptr;
    std::vector<std::unique_ptr<Chunk>> chunks;  // creation order
    ChunkKey center{SENTINEL, SENTINEL};
    bool timing = false;  // --tv-timing: print each step's duration

    eng::Signal<int, int> chunk_loaded;
    eng::Signal<int, int> chunk_unloaded;

    void update_center(ChunkKey c, std::optional<int> r = std::nullopt);
    void load_around(const eng::Vec3& position, int r);
    void unload(Chunk& chunk);
    int loaded_count() const;
    Chunk* find_chunk(int cx, int cz) const;
    eng::Node* spawn_building_at(const eng::Variant& entry, const std::function<std::unique_ptr<eng::Node>()>& maker);
    // The seed of a chunk's generator for one purpose; salt 0 is the chunk content's own.
    static uint64_t chunk_seed(int64_t world_seed, int cx, int cz, int64_t salt = 0);

    std::shared_ptr<ChunkDressing> dressing;
    // "fantasy" or "mega": the nature pack of a planet of that seed.
    static std::string nature_pack(int64_t world_seed);

    void enter_tree() override;
    void process(double dt) override;

private:
    friend struct AccessKey;

    eng::Rng _rng(const Chunk& chunk, int64_t salt) const;
    // One build step of a chunk; true when it finished (stage advanced).
    bool _step(Chunk& chunk, bool force);
    // Runs steps under the frame budget; gives the number of steps run.
    int _build_under_budget();

    // Dressing of a chunk (water plane, grass, decor), made by the dressing on first use.
    eng::Node* _water(Chunk& chunk);
    void _grass(Chunk& chunk);
    void _decor(Chunk& chunk);
    void _ground(Chunk& chunk);
    void _collision(Chunk& chunk);
    void _buildings(Chunk& chunk);
    bool _objects(Chunk& chunk, bool force);
    void _place_item(Chunk& chunk, const eng::Variant& item, bool from_service);
    Chunk* _nearest_unfinished(const std::set<const Chunk*>& blocked) const;
    bool _placing_buildings = false;
};

}  // namespace tv
