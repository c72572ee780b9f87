/*
 * Exercises the game manager's state on a bare scene tree: building entries and their ids, the
 * solo and shared lists, the dictionary form used for saves, story mode, and the choices made at
 * start. The surrounding game is replaced by functions put in UpwardHooks, which answer questions
 * such as the current planet or record that they were called. Those hooks are reached through a
 * global accessor, so a test installs the ones it depends on before it calls the manager. Tests
 * that save also need the fixture's planet scene loaded first.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/config_file.h"
#include "game/diagnostics/access_key.h"
#include "tests/game/core/core_fixture.h"
#include "game/core/upward_hooks.h"

namespace {

using tvtest::CoreFixture;

class GameManagerTest : public CoreFixture {
protected:
    // A universe with a current planet and, optionally, its manifest.
    void set_universe(int planet_id, bool manifest, int displayed = 0) {
        // The hooks run after this helper has returned, so they capture its arguments by value.
        tv::UpwardHooks::get().planet_id = [planet_id] { return planet_id; };
        // Planet 0 is the local world and has no manifest, whatever the flag says.
        tv::UpwardHooks::get().has_manifest = [planet_id, manifest] { return manifest && planet_id > 0; };
        tv::UpwardHooks::get().displayed_planet = [displayed] { return displayed; };
    }
    // The type is "lab" whatever the id, and there is no "planet" key. Tests tell entries apart by
    // id alone.
    eng::Variant entry(const std::string& id) { return {{"id", id}, {"type", "lab"}, {"pos", {0, 0, 0}}, {"rot", 0}}; }
};

TEST_F(GameManagerTest, BuildingIdsAreDistinctEvenWithinOneMicrosecond) {
    std::set<std::string> ids;
    // A tight loop makes many ids on nearly the same clock reading. The set drops duplicates, so a
    // size of 500 means that none was repeated.
    for (int i = 0; i < 500; ++i) ids.insert(gm->add_building("lab", {1, 2, 3}, 0.5f)["id"].get<std::string>());
    EXPECT_EQ(ids.size(), 500u);
    const eng::Variant& e = gm->buildings[0];
    std::string id = e["id"].get<std::string>();
    // An id is the type, an underscore and decimal digits. rfind with position 0 is a prefix test,
    // and index 4 is the first character after "lab_".
    EXPECT_EQ(id.rfind("lab_", 0), 0u);
    EXPECT_GT(id.size(), 4u);
    EXPECT_EQ(id.find_first_not_of("0123456789", 4), std::string::npos) << id;
    EXPECT_EQ(e["type"], "lab");
    EXPECT_EQ(e["pos"], eng::Variant({1.0, 2.0, 3.0}));
    EXPECT_FLOAT_EQ(e["rot"].get<float>(), 0.5f);
    EXPECT_EQ(e["planet"], 0);  // the local world
    EXPECT_TRUE(gm->has_building("lab"));
    EXPECT_FALSE(gm->has_building("storage"));
}

TEST_F(GameManagerTest, NewIdNeverRepeatsAKeptEntry) {
    std::string next = gm->make_building_id("lab");
    // The number after "lab_" is the tick the id was made from. If it were 1000, the loop below
    // would fill the list with lab_1001 to lab_3000, the very ids the next calls would reach.
    int64_t tick = std::stoll(next.substr(4));
    // Entries kept from an earlier run, whose ticks lie just ahead of the clock.
    for (int64_t t = tick + 1; t <= tick + 2000; ++t) gm->buildings.push_back(entry("lab_" + std::to_string(t)));
    std::set<std::string> kept;
    for (auto& e : gm->buildings) kept.insert(e["id"].get<std::string>());
    // make_building_id is called without adding an entry, so the list stays as filled above and
    // each call has to step past the same kept ids.
    for (int i = 0; i < 100; ++i) EXPECT_EQ(kept.count(gm->make_building_id("lab")), 0u);
}

TEST_F(GameManagerTest, AddBuildingTakesDisplayedPlanetAndSignals) {
    set_universe(12, true, 12);
    int n = 0;
    gm->buildings_changed.connect([&n] { ++n; });
    eng::Variant e = gm->add_building("storage", {0, 0, 0}, 0);
    EXPECT_EQ(e["planet"], 12);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(gm->buildings.size(), 1u);
}

TEST_F(GameManagerTest, SharedWorldKeepsSoloListApart) {
    int n = 0;
    gm->buildings_changed.connect([&n] { ++n; });
    gm->buildings.push_back(entry("solo_1"));
    gm->enter_shared_world();
    gm->enter_shared_world();  // a second call changes nothing
    EXPECT_TRUE(gm->shared_world);
    EXPECT_TRUE(gm->buildings.empty());
    // Entering swaps the visible list for an empty one without a signal. The count reaches 1 with
    // the load and 2 with the first leave.
    EXPECT_EQ(n, 0);
    gm->buildings.push_back(entry("shared_1"));
    // While shared, to_dict writes the solo list that was set aside, so buildings of the shared
    // world do not end up in the player's own save.
    EXPECT_EQ(gm->to_dict()["buildings"], eng::Variant({entry("solo_1")}));

    // A load while shared puts the loaded list aside and keeps the shared one.
    gm->from_dict({{"buildings", {entry("loaded_1")}}});
    EXPECT_EQ(gm->buildings, eng::Variant({entry("shared_1")}));
    EXPECT_EQ(tv::AccessKey::_solo_buildings(*gm), eng::Variant({entry("loaded_1")}));
    EXPECT_EQ(n, 1);

    gm->leave_shared_world();
    EXPECT_FALSE(gm->shared_world);
    EXPECT_EQ(gm->buildings, eng::Variant({entry("loaded_1")}));
    // Leaving moves the set-aside list back into buildings, which leaves nothing aside. The second
    // leave below finds the mode already off and emits no signal.
    EXPECT_TRUE(tv::AccessKey::_solo_buildings(*gm).empty());
    EXPECT_EQ(n, 2);
    gm->leave_shared_world();
    EXPECT_EQ(n, 2);
}

TEST_F(GameManagerTest, SavedPositionIsRestoredOnlyOnTheSamePlanet) {
    struct Case {
        const char* name;
        // JSON text rather than a built value, so that 12.0 reaches from_dict as a real, as it
        // would from a file.
        const char* player;
        int planet_id;
        bool manifest;
        bool restored;
    };
    // A position is restored when it is three numbers and its planet, 0 if missing, matches the
    // current one. A planet other than 0 also needs its manifest: in the second row both ids are
    // 12, yet nothing is restored.
    const Case cases[] = {
        {"planet 12 with its manifest", R"({"pos": [1, 2, 3], "yaw": 0.5, "planet": 12})", 12, true, true},
        {"planet 12 without manifest", R"({"pos": [1, 2, 3], "yaw": 0.5, "planet": 12})", 12, false, false},
        {"local world", R"({"pos": [1, 2, 3], "yaw": 0.5, "planet": 0})", 0, false, true},
        {"planet read back as a real", R"({"pos": [1, 2, 3], "yaw": 0.5, "planet": 12.0})", 12, true, true},
        {"no planet means the local world", R"({"pos": [1, 2, 3], "yaw": 0.5})", 0, false, true},
        {"local save on a manifest planet", R"({"pos": [1, 2, 3], "yaw": 0.5, "planet": 0})", 12, true, false},
        {"no position", R"({"yaw": 0.5, "planet": 0})", 0, false, false},
        {"position not three numbers", R"({"pos": [1, "x", 3], "planet": 0})", 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The displayed planet stays 0 here even for planet 12, so the comparison has to use the
        // current planet's id.
        set_universe(c.planet_id, c.manifest);
        auto& ps = *gm->local_player_state;
        // One manager serves all the cases, so the state is set back each time. The values 9, 9, 9
        // and 2.0 occur in no save above, which shows that a refused position leaves the player
        // untouched.
        ps.position = {9, 9, 9};
        ps.yaw = 2.0f;
        ps.restored = false;
        gm->from_dict({{"player", eng::parse_json(c.player)}});
        EXPECT_EQ(ps.restored, c.restored);
        EXPECT_EQ(ps.position, c.restored ? eng::Vec3(1, 2, 3) : eng::Vec3(9, 9, 9));
        EXPECT_FLOAT_EQ(ps.yaw, c.restored ? 0.5f : 2.0f);
    }
}

TEST_F(GameManagerTest, ToDictNamesDisplayedPlanetOnlyWhileAPlanetSceneExists) {
    // The two ids differ on purpose: 7 is the current planet, written while there is no planet
    // scene, and 3 the displayed one, written once load_planet has set gm->world.
    set_universe(7, true, 3);
    gm->local_player_state->update_motion({1, 2, 3}, 0.25f, {});
    gm->depleted["k0:1:2:a"] = 1700000000.5;
    eng::Variant d = gm->to_dict();
    EXPECT_EQ(d["player"], (eng::Variant{{"pos", {1.0, 2.0, 3.0}}, {"yaw", 0.25}, {"planet", 7}}));
    EXPECT_EQ(d["depleted"], gm->depleted);
    load_planet();
    EXPECT_EQ(gm->to_dict()["player"]["planet"], 3);
}

TEST_F(GameManagerTest, FromDictToleratesMissingAndDamagedKeys) {
    gm->buildings.push_back(entry("old"));
    gm->depleted["old"] = 5;
    int n = 0;
    gm->buildings_changed.connect([&n] { ++n; });
    // Damaged items are dropped one by one and the good ones kept: 3 and "b" are not objects, and
    // "soon" is not a number. The lists are replaced, not merged, so "old" disappears from both.
    gm->from_dict({{"buildings", {entry("a"), 3, "b"}}, {"depleted", {{"n1", 10.5}, {"n2", "soon"}}}});
    EXPECT_EQ(gm->buildings, eng::Variant({entry("a")}));
    EXPECT_EQ(gm->depleted, (eng::Variant{{"n1", 10.5}}));
    // A missing key counts as empty, not as unchanged, and buildings_changed is still emitted.
    gm->from_dict(eng::Variant::object());
    EXPECT_TRUE(gm->buildings.empty());
    EXPECT_TRUE(gm->depleted.empty());
    EXPECT_EQ(n, 2);
}

TEST_F(GameManagerTest, ResetClearsStateButNotSharedWorld) {
    gm->buildings.push_back(entry("a"));
    gm->depleted["n"] = 1;
    gm->local_player_state->restored = true;
    gm->enter_shared_world();
    gm->buildings.push_back(entry("shared"));
    gm->reset();
    EXPECT_TRUE(gm->buildings.empty());
    EXPECT_TRUE(gm->depleted.empty());
    EXPECT_FALSE(gm->local_player_state->restored);
    EXPECT_TRUE(gm->shared_world);
    // The reset empties the visible shared list, but the solo entry set aside on entering survives
    // it.
    EXPECT_EQ(tv::AccessKey::_solo_buildings(*gm).size(), 1u);
}

TEST_F(GameManagerTest, ToastEmitsNotify) {
    std::vector<std::pair<std::string, std::string>> seen;
    gm->notify.connect([&](const std::string& t, const std::string& k) { seen.emplace_back(t, k); });
    gm->toast("Bonjour");
    gm->toast("Nouvelle découverte : Fougère", "discovery");
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::string>>{{"Bonjour", "info"},
                                                                     {"Nouvelle découverte : Fougère", "discovery"}}));
}

TEST_F(GameManagerTest, StoryModeSwitch) {
    std::vector<std::string> calls;
    tv::UpwardHooks::get().leave_session = [&] { calls.push_back("leave"); };
    tv::UpwardHooks::get().network_story_mode = [&](bool on) { calls.push_back(on ? "net on" : "net off"); };
    tv::UpwardHooks::get().universe_story_mode = [&](bool on) { calls.push_back(on ? "uni on" : "uni off"); };

    // The second argument asks for a new game. The session is left before the network and the
    // universe change mode.
    gm->set_story_mode(true, true);
    EXPECT_EQ(calls, (std::vector<std::string>{"leave", "net on", "uni on"}));
    EXPECT_TRUE(gm->story_mode);
    ASSERT_TRUE(gm->story);
    EXPECT_TRUE(gm->story->started);
    EXPECT_EQ(save->save_path, "story_save.json");

    // A story game in progress, saved.
    load_planet();
    gm->buildings.push_back(entry("story_lab"));
    gm->story->set_chapter("c5");
    ASSERT_TRUE(save->save_game());
    ASSERT_TRUE(save->save_game());

    // Continuing while in story mode does nothing.
    calls.clear();
    // The address is kept to show that continuing leaves the same director in place instead of
    // building another.
    tv::StoryDirector* director = gm->story.get();
    gm->set_story_mode(true);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(gm->story.get(), director);
    EXPECT_EQ(gm->buildings.size(), 1u);

    // A new game while in story mode starts afresh: save erased, state reset, no mode switch.
    gm->set_story_mode(true, true);
    EXPECT_EQ(calls, (std::vector<std::string>{"leave"}));
    // The next test continues a story from its .bak alone, so erasing a story has to cover the
    // backup as well as the save itself.
    EXPECT_FALSE(save->has_story_save());
    EXPECT_TRUE(gm->buildings.empty());
    EXPECT_EQ(gm->story->chapter, "");
    EXPECT_EQ(save->save_path, "story_save.json");

    calls.clear();
    gm->set_story_mode(false);
    EXPECT_EQ(calls, (std::vector<std::string>{"leave", "net off", "uni off"}));
    EXPECT_FALSE(gm->story_mode);
    EXPECT_EQ(gm->story, nullptr);
    EXPECT_EQ(save->save_path, "tessaroven_save.json");
    gm->set_story_mode(false);
    EXPECT_EQ(calls.size(), 3u);
}

TEST_F(GameManagerTest, ContinuingAStoryLoadsItsSave) {
    load_planet();
    gm->set_story_mode(true, true);
    gm->buildings.push_back(entry("story_lab"));
    gm->story->set_chapter("c2");
    ASSERT_TRUE(save->save_game());
    gm->set_story_mode(false);
    // Leaving story mode clears the story's buildings from memory, so what appears after the
    // switch below can come only from disk.
    EXPECT_TRUE(gm->buildings.empty());

    // Only the backup of the story save is left: it still counts as a save and loads.
    ASSERT_TRUE(eng::fs::rename_file(path("story_save.json"), path("story_save.json.bak")));
    gm->set_story_mode(true);
    EXPECT_EQ(gm->buildings, eng::Variant({entry("story_lab")}));
    EXPECT_EQ(gm->story->chapter, "c2");
    EXPECT_TRUE(gm->story->started);
}

TEST_F(GameManagerTest, ForceTouchOptionFile) {
    EXPECT_FALSE(tv::GameManager::stored_force_touch());
    write("touch_settings.cfg", "garbage [ without = sense");
    // An unreadable option file counts as the option being off, just like a missing one.
    EXPECT_FALSE(tv::GameManager::stored_force_touch());
    gm->set_force_touch(true);
    EXPECT_TRUE(gm->force_touch);
    eng::ConfigFile cfg;
    ASSERT_TRUE(cfg.load(path("touch_settings.cfg")));
    EXPECT_EQ(cfg.get_value("touch", "force"), true);
    EXPECT_TRUE(tv::GameManager::stored_force_touch());
    gm->set_force_touch(false);
    EXPECT_FALSE(tv::GameManager::stored_force_touch());
}

TEST_F(GameManagerTest, StartDecidesTouchAndInterfaceScale) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        bool platform_touch, stored_force;
        bool touch, scaled;
    };
    // Touch is on if the platform, the stored option or --tv-touch asks for it, unless the server
    // is dedicated. The interface is scaled whenever touch is on, except under --tv-test.
    const Case cases[] = {
        {"desktop", {}, false, false, false, false},
        {"stored option on a desktop", {}, false, true, true, true},
        {"touch screen", {}, true, false, true, true},
        {"--tv-touch", {"--tv-touch"}, false, false, true, true},
        {"self-check keeps the scale", {"--tv-touch", "--tv-test"}, false, false, true, false},
        {"dedicated on a touch platform", {"--dedicated"}, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::SceneTree local;
        auto* g = local.root()->add_new_child<tv::GameManager>();
        // The cases share one user folder, so an option file written by an earlier case has to be
        // removed.
        if (c.stored_force) g->set_force_touch(true);
        else eng::fs::remove_file(path("touch_settings.cfg"));
        bool scaled = false;
        tv::UpwardHooks::get().platform_has_touch = [&c] { return c.platform_touch; };
        tv::UpwardHooks::get().scale_interface_for_touch = [&scaled] { scaled = true; };
        g->start(c.args);
        EXPECT_EQ(g->user_args, c.args);
        EXPECT_EQ(g->is_touch, c.touch);
        // In the dedicated case the option was set to true just above, so start itself must turn
        // force_touch off again.
        EXPECT_EQ(g->force_touch, c.stored_force && !g->dedicated);
        EXPECT_EQ(scaled, c.scaled);
    }
}

TEST_F(GameManagerTest, DedicatedStartReplacesFirstSceneAfterStartUp) {
    eng::SceneTree local;
    auto* g = local.root()->add_new_child<tv::GameManager>();
    tv::UpwardHooks::get().make_dedicated_root = [] { return std::make_unique<eng::Node>("DedicatedServer"); };
    g->start({"--dedicated", "--port=7800"});
    EXPECT_TRUE(g->dedicated);
    local.set_current_scene(std::make_unique<eng::Node>("MainMenu"));
    EXPECT_EQ(local.current_scene()->name(), "MainMenu");
    // start does not change the scene at once: the first scene, set after it, would simply take
    // the place of the server's root. The exchange happens on the next advance.
    local.advance(0.016);
    ASSERT_TRUE(local.current_scene());
    EXPECT_EQ(local.current_scene()->name(), "DedicatedServer");
}

TEST_F(GameManagerTest, WorldIsAWeakReference) {
    load_planet();
    EXPECT_TRUE(gm->world);
    tree.set_current_scene(std::make_unique<eng::Node>("Menu"));
    // Nothing here clears gm->world. It turns empty by itself when the new scene replaces the
    // planet's node, so code that holds it must test it before use.
    EXPECT_FALSE(gm->world);
}

}  // namespace
