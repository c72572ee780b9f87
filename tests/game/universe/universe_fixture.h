#pragma once
// A tree with the game, save and universe services and a web service client that keeps every
// universe call in its queue (it is not in the tree, so nothing is sent): tests read the queued
// requests and hand replies to the client's `universe_response` themselves. The universe's clock
// is the fixture's `now`; a stand-in planet scene with a player can be shown.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/fs.h"
#include "engine/core/scene_tree.h"
#include "engine/core/variant.h"
#include "engine/scene/node3d.h"
#include "game/diagnostics/access_key.h"
#include "game/core/game_manager.h"
#include "game/core/save_manager.h"
#include "game/networking/network_manager.h"
#include "game/universe/universe_manager.h"
#include "tests/support/test_support.h"
#include "game/core/upward_hooks.h"

namespace unitest {

using eng::Variant;

struct Toast {
    std::string text, kind;
};

// A manifest the universe accepts: regions at x = 0, 100, 200 (keys r0, r1, r2).
inline Variant manifest_with_regions(int seed = 42) {
    Variant regions = Variant::array();
    for (int i = 0; i < 3; ++i)
        regions.push_back({{"key", "r" + std::to_string(i)}, {"name", "Région " + std::to_string(i)},
                           {"terrain", "forest"}, {"center", {{"x", 100.0 * i}, {"z", 0}}}});
    return {{"seed", seed}, {"regions", regions}, {"points", Variant::array()}, {"ship", {{"x", 0}, {"z", 0}}}};
}

// Two systems, planets 1 and 2 in system 10, planet 3 in system 20 (no galaxy key, no position).
inline Variant sample_universe() {
    Variant p1 = {{"id", 1}, {"name", "Vuded"}, {"star_system_id", 10}, {"seed", 7}};
    Variant p2 = {{"id", 2}, {"name", "Zuruzid"}, {"star_system_id", 10}};
    Variant p3 = {{"id", 3}, {"name", "Talmis"}, {"star_system_id", 20}};
    return {{"systems", Variant::array({{{"id", 10}, {"name", "Vimel"}, {"x", 30}, {"y", 40},
                                         {"galaxy_position", {10, 0, 0}}, {"galaxy_key", "vimel"},
                                         {"planets", Variant::array({p1, p2})}},
                                        {{"id", 20}, {"name", "Orsane"}, {"galaxy_position", "far"},
                                         {"galaxy_key", nullptr}, {"planets", Variant::array({p3})}}})},
            {"journey", nullptr},
            {"current_planet_id", 1}};
}

class UniverseFixture : public ::testing::Test {
protected:
    void SetUp() override {
        _previous_user_dir = std::getenv("TV_USER_DIR");
        setenv("TV_USER_DIR", tvtest::make_temp_dir("universe").c_str(), 1);
        gm = tree.root()->add_new_child<tv::GameManager>();
        gm->start(args);
        gm->notify.connect([this](std::string text, std::string kind) { toasts.push_back({text, kind}); });
        save = tree.root()->add_new_child<tv::SaveManager>();
        nm = std::make_unique<tv::NetworkManager>();
        nm->token = "token-of-the-test";
        start_universe();
    }
    void TearDown() override { setenv("TV_USER_DIR", _previous_user_dir.c_str(), 1); }

    // A new universe service, as after a restart of the program.
    tv::UniverseManager* start_universe() {
        if (um) tree.root()->remove_child(um);
        um = tree.root()->add_new_child<tv::UniverseManager>();
        um->unix_now = [this] { return now; };
        tv::UpwardHooks::get().scene_player = [this]() -> eng::Node3D* { return player.get(); };
        um->start(args);
        return um;
    }

    // A planet scene built for `planet` with the player at (x, 0, z).
    void show_planet(int planet, float x = 0, float z = 0) {
        eng::Node* world = tree.set_current_scene(std::make_unique<eng::Node>("World"));
        gm->world = world;
        player = world->add_new_child<eng::Node3D>("Player");
        player->set_position({x, 0, z});
        um->displayed_planet = planet;
        um->region_key = "";
    }

    void answer(const std::string& tag, int code, const Variant& data) {
        nm->universe_response.emit(tag, code, Variant{{"data", data}});
    }
    // The universe knows planets 1-3, and planet 1 with its manifest is current.
    void on_planet_one() {
        answer("uni_universe", 200, sample_universe());
        answer("uni_manifest_1", 200, manifest_with_regions());
        tv::AccessKey::_queue(*nm).clear();
    }

    std::vector<Variant> requests() const {
        std::vector<Variant> out;
        for (const auto& q : tv::AccessKey::_queue(*nm)) out.push_back(q.item);
        return out;
    }
    std::vector<std::string> paths() const {
        std::vector<std::string> out;
        for (const auto& q : tv::AccessKey::_queue(*nm)) out.push_back(eng::get_string(q.item, "method") + " " + eng::get_string(q.item, "path"));
        return out;
    }
    std::string user_file(const std::string& name) const { return eng::fs::user_path(name); }
    Variant read_json(const std::string& name) const {
        std::string text;
        eng::fs::read_text(user_file(name), text);
        return eng::parse_json(text);
    }

    std::vector<std::string> args = {"--tv-no-net"};
    eng::SceneTree tree;
    tv::GameManager* gm = nullptr;
    tv::SaveManager* save = nullptr;
    std::unique_ptr<tv::NetworkManager> nm;
    tv::UniverseManager* um = nullptr;
    eng::Ref<eng::Node3D> player;
    double now = 1'800'000'000.0;
    std::vector<Toast> toasts;

private:
    std::string _previous_user_dir;
};

}  // namespace unitest
