// The world capture (--tv-shot): the last child of the planet scene. It opens the panels asked for
// with --tv-shot-panel= (recording three discoveries first), stages the cockpit, the flight, the
// travel screen or a scanner pulse, then writes the game window as a PNG file and ends the program.
#include "game/diagnostics/access_key.h"
#include "game/diagnostics/screenshot.h"

#include <cstdio>
#include <algorithm>
#include <filesystem>

#include "engine/app/app.h"
#include "engine/core/fs.h"
#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/core/task.h"
#include "engine/core/text.h"
#include "engine/render/image.h"
#include "game/core/game_manager.h"
#include "game/discovery/discovery_manager.h"
#include "game/player/player_controller.h"
#include "game/scanner/scanner.h"
#include "game/ui/hud/hud.h"
#include "game/core/upward_hooks.h"
#include "game/world/world.h"

namespace tv {

namespace {

const char* const PANEL_OPTION = "--tv-shot-panel=";
const char* const PATH_OPTION = "--tv-shot-path=";

std::vector<std::string> user_args() {
    auto* gm = GameManager::get();
    return gm ? gm->user_args : std::vector<std::string>{};
}

void set_ship_third_default(bool on) {
    if (UpwardHooks::get().set_ship_third_default) UpwardHooks::get().set_ship_third_default(on);
}

}  // namespace

Screenshot::Screenshot() : eng::Node("Screenshot") { set_process_mode(eng::ProcessMode::Always); }

Screenshot::Plan Screenshot::plan_of(const std::vector<std::string>& args) {
    Plan plan;
    for (const std::string& arg : args) {
        if (eng::text::starts_with(arg, PANEL_OPTION)) plan.panels.push_back(arg.substr(std::string(PANEL_OPTION).size()));
        if (eng::text::starts_with(arg, PATH_OPTION)) plan.path = arg.substr(std::string(PATH_OPTION).size());
    }
    auto given = [&args](const char* option) { return GameManager::args_have(args, option); };
    if (given("--tv-shot-cockpit"))
        plan.staging = "cockpit";
    else if (given("--tv-shot-flight"))
        plan.staging = "flight";
    else if (given("--tv-shot-space"))
        plan.staging = "space";
    else
        plan.staging = "pulse";
    if (plan.path.empty())
        plan.report_path = plan.path = std::filesystem::absolute(eng::fs::user_path(DEFAULT_FILE)).string();
    else
        plan.report_path = plan.path;
    return plan;
}

void Screenshot::enter_tree() { start(_run()); }

eng::Task<void> Screenshot::_run() {
    Plan plan = plan_of(user_args());
    co_await eng::wait(1.0, true);
    World* world = World::current();
    Hud* hud = Hud::current();
    for (const std::string& panel : plan.panels) {
        if (auto* dm = DiscoveryManager::get())
            for (const char* code : {"FLO-0001", "MAT-0001", "MIN-0001"}) dm->register_code(code, SOURCE);
        if (hud) {
            hud->select_codex("FLO-0001");
            AccessKey::_toggle(*hud, panel, true);
        }
        co_await eng::wait(1.5, true);
    }
    if (plan.staging == "cockpit" || plan.staging == "flight") {
        // The cabin and the flight stage themselves through the HUD once the ship exists; until then
        // the picture shows what is on screen.
        set_ship_third_default(false);
        eng::Node* cabin = hud ? hud->board_ship() : nullptr;
        if (cabin && UpwardHooks::get().stand_on_enter) UpwardHooks::get().stand_on_enter(cabin);
        co_await eng::wait(plan.staging == "cockpit" ? 4.0 : 2.0, true);
        if (cabin && plan.staging == "flight") co_await eng::wait(8.0, true);
    } else if (plan.staging == "space") {
        if (hud) hud->open_space_view(false);
        co_await eng::wait(3.5, true);
    } else {
        if (world)
            if (auto* p = world->player.get(); p && p->scanner) p->scanner->pulse();
        co_await eng::wait(0.7, true);
    }
    // The picture of the frame drawn since the last step.
    co_await eng::next_frame();
    co_await eng::next_frame();
    int code = write_picture(plan) ? 0 : 1;
    if (tree()) tree()->quit(code);
}

bool Screenshot::write_picture(const Plan& plan) {
    eng::App* app = eng::App::current();
    eng::Image picture = app ? app->capture_frame() : eng::Image();
    if (picture.width() == 0 || picture.height() == 0) {
        eng::log_warning("Capture impossible : aucune image du jeu à enregistrer.");
        return false;
    }
    if (!picture.save_png(plan.path)) {
        eng::log_warning("Capture impossible à enregistrer : " + plan.path);
        return false;
    }
    std::printf("SCREENSHOT %s\n", plan.report_path.c_str());
    std::fflush(stdout);
    return true;
}

void register_screenshot() {
    World::run_modes()["--tv-shot"] = [] { return std::make_unique<Screenshot>(); };
}

}  // namespace tv
