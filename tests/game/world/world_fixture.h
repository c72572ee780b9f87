/*
 * Builds the services, universe and world that streaming tests run in. A StreamingWorld is made
 * first with no world; start() then puts a TestWorld in the tree, loads its biomes and adds a
 * ChunkManager under it. The manager reaches back through the WorldHost methods for the player,
 * heights, objects and buildings, and TestWorld answers from plain fields that a test can set.
 * FakeUniverse stands beside the tree and shows the calls waiting in its queue.
 */
#pragma once
// A planet world for the streaming tests: the exploration services with packaged content, a
// terrain, and a host that spawns scannable objects and buildings as the planet scene does.
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/physics_world_3d.h"
#include "game/diagnostics/access_key.h"
#include "game/core/world_host.h"
#include "game/discovery/discovery_manager.h"
#include "game/networking/network_manager.h"
#include "game/universe/universe_manager.h"
#include "game/scanner/scannable_object.h"
#include "game/world/chunk_content.h"
#include "game/world/chunk_manager.h"
#include "game/world/terrain.h"
#include "tests/game/exploration_fixture.h"
#include "game/core/upward_hooks.h"

namespace tvtest {

// A universe client and a web service client out of the tree: the tests set the universe's
// facts, and the web service client keeps its calls queued (nothing is sent).
struct FakeUniverse {
    std::unique_ptr<tv::UniverseManager> um = std::make_unique<tv::UniverseManager>();
    std::unique_ptr<tv::NetworkManager> nm = std::make_unique<tv::NetworkManager>();
    // This reference and the next point into the objects above, so they must stay declared after
    // um and nm: members are initialised in declaration order.
    eng::Signal<std::string, int, eng::Variant>& universe_response = nm->universe_response;
    int& displayed = um->displayed_planet;

    FakeUniverse() { displayed = 0; }
    // Sets the same id as the universe's planet and the displayed one, and gives the client a
    // token and a manifest.
    void online(int id) {
        um->planet_id = displayed = id;
        um->manifest = {{"name", "Planète du test"}};
        nm->token = "token-of-the-test";
    }
    // Lists the queued calls in order, each as method, path and tag separated by spaces.
    std::vector<std::string> calls() const {
        std::vector<std::string> out;
        for (const auto& q : tv::AccessKey::_queue(*nm))
            out.push_back(eng::get_string(q.item, "method") + " " + eng::get_string(q.item, "path") + " " +
                          eng::get_string(q.item, "tag"));
        return out;
    }
};

class TestWorld : public eng::PhysicsWorld3D, public tv::WorldHost {
public:
    TestWorld() : eng::PhysicsWorld3D("World") {}
    tv::Terrain terrain;
    bool has_player = false;  // frames build chunks only once a player exists
    eng::Vec3 player{0.0f};
    int spawn_index = 0;

    // The position is written even when there is no player; the return value alone says whether it
    // counts.
    bool player_position(eng::Vec3& out) const override {
        out = player;
        return has_player;
    }
    float height_at(float x, float z) const override { return terrain.height_at(x, z); }
    // Only the code is used for the lookup. An unknown code gives null.
    std::shared_ptr<const tv::ScannableData> data_for(const std::string& code, const std::string&,
                                                      const std::string&, const std::string&) override {
        auto* dm = tv::DiscoveryManager::get();
        auto it = dm->local_data.find(code);
        return it == dm->local_data.end() ? nullptr : it->second;
    }
    tv::ScannableObject* spawn(std::shared_ptr<const tv::ScannableData> data, const eng::Vec3& position,
                               const std::string& id, eng::Node* parent) override {
        auto obj = std::make_unique<tv::ScannableObject>();
        obj->data = std::move(data);
        // The index also counts objects that bring their own id: spawning "", "a" and "" gives n0,
        // a and n2.
        obj->node_id = id.empty() ? "n" + std::to_string(spawn_index) : id;
        ++spawn_index;
        obj->set_position(position);
        // Added last, so the object already has its data, id and position when it enters the tree.
        // Without a parent it goes under the world itself.
        return static_cast<tv::ScannableObject*>((parent ? parent : this)->add_child(std::move(obj)));
    }
    eng::Node* spawn_building(const eng::Variant& entry) override {
        // The chunk manager decides whether and where the building is placed; this only supplies
        // the node. The entry is captured by copy, so the maker does not depend on the caller's
        // reference. It needs a pos of three numbers.
        return chunks->spawn_building_at(entry, [entry] {
            auto n = std::make_unique<eng::Node3D>("Building");
            n->set_position({entry["pos"][0].get<float>(), entry["pos"][1].get<float>(), entry["pos"][2].get<float>()});
            n->set_meta("entry_id", entry["id"]);
            return n;
        });
    }

    bool has_creatures() const override { return creatures_on; }
    void try_attach(tv::ScannableObject& obj) override {
        // Marks the object and records its id, so a test can see which ones were offered and in
        // what order.
        obj.creature = true;
        attached.push_back(obj.node_id);
    }

    tv::ChunkManager* chunks = nullptr;
    bool creatures_on = false;
    std::vector<std::string> attached;
};

// Exploration services, a fake universe, and a world with its chunk manager in the tree.
struct StreamingWorld {
    ExplorationWorld services;
    FakeUniverse universe;
    TestWorld* world = nullptr;
    tv::ChunkManager* chunks = nullptr;

    StreamingWorld() {
        services.gm->world = eng::Ref<eng::Node>(nullptr);
    }
    // Call once, before using world or chunks. The manager gets its world and terrain before it is
    // added to the tree, and the biomes are loaded before that.
    void start() {
        world = services.tree.root()->add_new_child<TestWorld>();
        load_biomes(world->terrain);
        services.gm->world = eng::Ref<eng::Node>(world);
        auto cm = std::make_unique<tv::ChunkManager>();
        cm->world = world;
        cm->terrain = &world->terrain;
        chunks = static_cast<tv::ChunkManager*>(world->add_child(std::move(cm)));
        world->chunks = chunks;
    }
    static void load_biomes(tv::Terrain& t) {
        auto* dm = tv::DiscoveryManager::get();
        // Appends one entry for each code, null when the data is absent or of another type, so
        // positions in biomes keep matching BIOME_CODES.
        for (auto code : tv::Terrain::BIOME_CODES) {
            auto it = dm->local_data.find(std::string(code));
            t.biomes.push_back(it == dm->local_data.end()
                                   ? nullptr
                                   : std::dynamic_pointer_cast<const tv::BiomeData>(it->second));
        }
    }
    // Every scannable object under the chunks.
    std::vector<tv::ScannableObject*> objects() const {
        std::vector<tv::ScannableObject*> out;
        chunks->walk([&](eng::Node* n) {
            // Objects waiting for deletion are left out, as are those whose direct parent is
            // waiting, since they are still in the tree until it is flushed.
            if (auto* o = dynamic_cast<tv::ScannableObject*>(n); o && !o->is_queued_for_deletion() &&
                                                                !o->parent()->is_queued_for_deletion())
                out.push_back(o);
        });
        return out;
    }
    void frames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) {
            // Each frame is a process step followed by the end-of-frame flush, in that order.
            services.tree.step_process(dt);
            services.tree.flush_end_of_frame();
        }
    }
};

}  // namespace tvtest
