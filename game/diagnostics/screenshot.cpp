/*
 * Reads the command line into a plan and plays it in one coroutine, started when the node enters
 * the tree. Panels are opened before the view is staged, and the file is written last, so the
 * picture shows the result of both.
 */
#include "game/diagnostics/screenshot.h"

#include "engine/core/scene_tree.h"
#include "engine/core/text.h"
#include "game/core/game_manager.h"
#include "game/diagnostics/access_key.h"
#include "game/diagnostics/capture_file.h"
#include "game/diagnostics/capture_stagings.h"
#include "game/discovery/discovery_manager.h"
#include "game/ui/hud/hud.h"
#include "game/world/world.h"

namespace tv {

namespace {

const std::string PANEL_OPTION = "--tv-shot-panel=";

}  // namespace

// The node must keep processing if a panel or a staging pauses the tree.
Screenshot::Screenshot() : eng::Node("Screenshot") { set_process_mode(eng::ProcessMode::Always); }

Screenshot::Plan Screenshot::plan_of(const std::vector<std::string>& args) {
    Plan plan;
    // Each occurrence adds a panel, repeats included: two options ending in "a" and "b" give {"a",
    // "b"}.
    for (const std::string& arg : args)
        if (eng::text::starts_with(arg, PANEL_OPTION)) plan.panels.push_back(arg.substr(PANEL_OPTION.size()));
    // The first staging asked for wins, in this order.
    plan.staging = "pulse";
    // The order of this list decides, not that of the command line: with nav given before cockpit,
    // cockpit is staged.
    for (const char* staging : {"cockpit", "flight", "nav", "space"})
        if (GameManager::args_have(args, std::string("--tv-shot-") + staging)) {
            plan.staging = staging;
            break;
        }
    plan.path = capture_path(args, DEFAULT_FILE);
    return plan;
}

void Screenshot::enter_tree() { start(_run()); }

eng::Task<void> Screenshot::_run() {
    const auto* gm = GameManager::get();
    // Without a game manager the argument list is empty, which leads to no panels and the pulse
    // staging.
    const Plan plan = plan_of(gm ? gm->user_args : std::vector<std::string>{});
    co_await eng::wait(1.0, true);
    for (const std::string& panel : plan.panels) {
        if (auto* dm = DiscoveryManager::get())
            for (const std::string& code : RECORDED) dm->register_code(code, SOURCE);
        // The entries are recorded and one is selected before the toggle, so the panel opens on a
        // codex that already holds them.
        if (Hud* hud = Hud::current()) {
            hud->select_codex("FLO-0001");
            AccessKey::_toggle(*hud, panel, true);
        }
        co_await eng::wait(1.5, true);
    }
    if (plan.staging == "cockpit")
        co_await stage_cockpit(Hud::current());
    else if (plan.staging == "flight")
        co_await stage_flight(Hud::current());
    else if (plan.staging == "nav")
        co_await stage_nav(Hud::current());
    else if (plan.staging == "space")
        co_await stage_space(Hud::current());
    else
        co_await stage_pulse(World::current());
    // A frame drawn after the last step: the one awaited, then the one after it.
    co_await eng::next_frame();
    co_await eng::next_frame();
    // The layout report does not affect the exit code, which depends on the written file alone.
    if (tree()) report_layout(*tree());
    const bool written = write_capture(plan.path);
    if (tree()) tree()->quit(written ? 0 : 1);
}

void register_screenshot() {
    // Only a factory is stored here; the node is built when that factory is called.
    World::run_modes()["--tv-shot"] = [] { return std::make_unique<Screenshot>(); };
}

}  // namespace tv
