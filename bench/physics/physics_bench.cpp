// 50 walking character bodies over a streamed terrain of 7 x 7 heightfield chunks (64 m each),
// 600 physics ticks (10 s of play). Chunks that fall behind the group are dropped and the ones
// ahead are built, as the chunk streamer does.
#include <benchmark/benchmark.h>

#include <cmath>
#include <map>

#include "engine/core/scene_tree.h"
#include "engine/scene/physics_character_body_3d.h"
#include "engine/scene/physics_collision_shape_3d.h"
#include "engine/scene/physics_world_3d.h"
#include "tests/support/walking_body.h"

namespace {

using namespace eng;

// Simulates a crowd walking over terrain that is built and dropped around it, and reports the time
// per physics tick. A height function of world position feeds both the chunk meshes and the
// walkers' starting heights, so the two agree. After each tick the mean position of the walkers is
// handed to the streamer, which keeps a square of chunks around it. The world node owns the
// chunks, and the streamer's map only points at them.
constexpr float CHUNK = 64.0f;
constexpr int VERTS = 33;  // 2 m cells
constexpr int RADIUS = 3;  // 7 x 7 chunks

float ground(float x, float z) {
    return 4.0f * std::sin(0.05f * x) * std::cos(0.04f * z) + 1.5f * std::sin(0.13f * x + 0.7f * std::cos(0.11f * z));
}

// Samples run row by row, z outside and x inside. The 33 samples span 32 cells of 2 m, so the last
// column of one chunk has the same world x as the first of the next and the borders meet without a
// gap.
std::unique_ptr<StaticBody3D> make_chunk(int cx, int cz) {
    std::vector<float> heights;
    heights.reserve(VERTS * VERTS);
    const float cell = CHUNK / float(VERTS - 1);
    for (int r = 0; r < VERTS; ++r)
        for (int c = 0; c < VERTS; ++c)
            heights.push_back(ground(float(cx) * CHUNK + float(c) * cell, float(cz) * CHUNK + float(r) * cell));
    auto body = std::make_unique<StaticBody3D>("Chunk");
    body->set_position(Vec3(float(cx) * CHUNK, 0, float(cz) * CHUNK));
    body->add_new_child<CollisionShape3D>(Shape3D::heightfield(VERTS, VERTS, std::move(heights), cell));
    return body;
}

using Walker = tvtest::WalkingBody;

struct Streamer {
    Node* world;
    std::map<std::pair<int, int>, StaticBody3D*> chunks;
    int built = 0;

    // Drops distant chunks, then fills the holes in the square. The first call builds all 49;
    // moving one chunk along x drops 7 and builds 7.
    void update(Vec3 centre) {
        // Rounding down matters below zero: x = -1 belongs to chunk -1, while a plain cast would
        // give 0.
        int ccx = int(std::floor(centre.x / CHUNK)), ccz = int(std::floor(centre.z / CHUNK));
        for (auto it = chunks.begin(); it != chunks.end();) {
            if (std::abs(it->first.first - ccx) > RADIUS || std::abs(it->first.second - ccz) > RADIUS) {
                // remove_child hands back ownership and reset destroys the body at once. This
                // comes before the erase, which invalidates the iterator holding the pointer.
                world->remove_child(it->second).reset();
                it = chunks.erase(it);
            } else {
                ++it;
            }
        }
        for (int dz = -RADIUS; dz <= RADIUS; ++dz)
            for (int dx = -RADIUS; dx <= RADIUS; ++dx) {
                auto key = std::make_pair(ccx + dx, ccz + dz);
                if (chunks.count(key)) continue;
                chunks[key] = static_cast<StaticBody3D*>(world->add_child(make_chunk(key.first, key.second)));
                ++built;
            }
    }
};

void BM_CharactersOverStreamedTerrain(benchmark::State& state) {
    int chunks_built = 0, on_floor = 0;
    for (auto _ : state) {
        SceneTree tree;
        Node* world = tree.set_current_scene(std::make_unique<PhysicsWorld3D>());
        Streamer streamer{world, {}, 0};
        // The ground is built before the walkers are added, so there is a floor under them on the
        // first tick. The point (32, 32) is the middle of chunk (0, 0).
        streamer.update(Vec3(32, 0, 32));
        std::vector<Walker*> walkers;
        for (int i = 0; i < 50; ++i) {
            auto* w = world->add_new_child<Walker>();
            // Places them in 5 rows of 10, 3 m apart: walker 23 stands at x = 41, z = 38, and
            // starts 0.3 m above the ground.
            float x = 32.0f + float(i % 10) * 3.0f, z = 32.0f + float(i / 10) * 3.0f;
            w->set_position(Vec3(x, ground(x, z) + 0.3f, z));
            float angle = 0.3f * float(i);
            float speed = i % 2 ? 8.5f : 4.5f;
            // Mostly toward +x so that the group crosses chunk borders and the terrain streams.
            w->wish = Vec3(6.0f + speed * std::cos(angle), 0, speed * std::sin(angle));
            walkers.push_back(w);
        }
        for (int step = 0; step < 600; ++step) {
            tree.physics_tick();
            Vec3 centre(0.0f);
            for (Walker* w : walkers) centre += w->position();
            streamer.update(centre / float(walkers.size()));
        }
        // Overwritten on each iteration, so the counters show the last run and not a sum.
        chunks_built = streamer.built;
        on_floor = 0;
        for (Walker* w : walkers) on_floor += w->is_on_floor();
    }
    state.counters["chunks_built"] = chunks_built;
    state.counters["on_floor_at_end"] = on_floor;
    // A rate would be ticks per second; inverted, it is time per tick. The time includes building
    // the world, since setup is inside the timed loop.
    state.counters["ms_per_tick"] = benchmark::Counter(600.0 * double(state.iterations()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CharactersOverStreamedTerrain)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
