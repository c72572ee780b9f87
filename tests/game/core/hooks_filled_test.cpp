// The table of upward hooks in the running program: the services started as main() starts them,
// then the planet scene that "Jouer" opens, leave no hook empty except the few that are empty by
// design. A hook that only a test fills is a rule that never runs in play.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene_tree.h"
#include "game/core/upward_hooks.h"
#include "game/diagnostics/ded_probe.h"
#include "game/diagnostics/mp_probe.h"
#include "game/diagnostics/screenshot.h"
#include "game/diagnostics/self_test.h"
#include "game/services.h"
#include "game/world/world.h"

namespace {

using tv::UpwardHooks;

struct Hook {
    const char* name;
    std::function<bool(const UpwardHooks&)> filled;
};

#define HOOK(member) Hook{#member, [](const UpwardHooks& h) { return bool(h.member); }}

// Every member of the table, in its order.
const std::vector<Hook>& every_hook() {
    static const std::vector<Hook> hooks = {
        HOOK(displayed_planet), HOOK(planet_id), HOOK(has_manifest), HOOK(universe_story_mode),
        HOOK(service_entry), HOOK(service_codes), HOOK(content_cache),
        HOOK(network_story_mode), HOOK(leave_session), HOOK(sessions),
        HOOK(make_remote_avatar), HOOK(pack_look), HOOK(own_look),
        HOOK(claim_contains),
        HOOK(scene_exists),
        HOOK(reload_planet_scene), HOOK(scene_player),
        HOOK(own_ship_record), HOOK(make_ghost_ship), HOOK(set_ghost_flame),
        HOOK(ship_third_default), HOOK(make_dedicated_root), HOOK(scale_interface_for_touch), HOOK(make_menu_capture),
        HOOK(current_interior), HOOK(interior_kind), HOOK(lab_building_id), HOOK(enter_lab), HOOK(exit_interior),
        HOOK(analysis_report),
        HOOK(board_cabin), HOOK(set_ship_third_default), HOOK(stand_in_cockpit), HOOK(stand_on_enter),
        HOOK(ship_mode), HOOK(make_space_view), HOOK(is_space_view),
        HOOK(session_active), HOOK(shared_ship), HOOK(is_host), HOOK(ship_phase), HOOK(join_code),
        HOOK(session_name), HOOK(players), HOOK(own_peer_id), HOOK(ping_ms), HOOK(roster_changed),
        HOOK(has_active_character), HOOK(go_home), HOOK(make_customize_screen), HOOK(make_main_menu),
        HOOK(set_fps), HOOK(board_ship), HOOK(open_lab_analysis), HOOK(open_lab_bench), HOOK(open_lab_storage),
        HOOK(platform_has_touch), HOOK(platform_safe_area),
    };
    return hooks;
}

#undef HOOK

// Hooks that stay empty in play, and why.
const std::map<std::string, std::string>& empty_by_design() {
    static const std::map<std::string, std::string> reasons = {
        {"platform_has_touch", "tests replace the platform; empty, the platform itself is asked"},
        {"platform_safe_area", "tests replace the platform; empty, the display itself is asked"},
    };
    return reasons;
}

// Filled when the planet scene is built (it owns them); empty on the main menu before it.
const std::vector<std::string> PLANET_SCENE_HOOKS = {"reload_planet_scene", "scene_player"};

bool is_planet_scene_hook(const std::string& name) {
    return std::find(PLANET_SCENE_HOOKS.begin(), PLANET_SCENE_HOOKS.end(), name) != PLANET_SCENE_HOOKS.end();
}

// The table holds nothing but hooks, all of one size, so its size counts them.
TEST(UpwardHooksInPlay, TheListNamesEveryHook) {
    EXPECT_EQ(every_hook().size(), sizeof(UpwardHooks) / sizeof(std::function<void()>));
}

TEST(UpwardHooksInPlay, StartUpFillsEveryHook) {
    eng::SceneTree tree;
    // As main() does, with a fresh game that makes no start-up calls.
    tv::register_self_test();
    tv::register_screenshot();
    tv::register_dedicated_probe();
    tv::register_session_probe();
    tv::start_services(tree, {"--tv-fresh", "--tv-no-net"});
    const UpwardHooks& hooks = UpwardHooks::get();
    for (const Hook& hook : every_hook()) {
        if (is_planet_scene_hook(hook.name)) continue;
        const bool expected = !empty_by_design().count(hook.name);
        EXPECT_EQ(hook.filled(hooks), expected) << hook.name << (expected ? " is empty after start-up" : " is filled");
    }

    tree.set_current_scene(std::make_unique<tv::World>());
    tree.advance(1.0 / 60.0);
    for (const std::string& name : PLANET_SCENE_HOOKS) {
        auto it = std::find_if(every_hook().begin(), every_hook().end(), [&](const Hook& h) { return h.name == name; });
        ASSERT_NE(it, every_hook().end()) << name;
        EXPECT_TRUE(it->filled(hooks)) << name << " is empty in the planet scene";
    }
    tree.set_current_scene(nullptr);
}

}  // namespace
