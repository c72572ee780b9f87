// The HUD's own work in one frame on the planet scene as the program opens it, without the 3D
// picture: the frame refresh of its read-outs (aiming the scanner at a plant, so the read-out is
// shown), the layout of the interface, and recording what its controls draw.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/scene_tree.h"
#include "engine/input/input.h"
#include "engine/ui/gui.h"
#include "game/diagnostics/access_key.h"
#include "game/player/player_controller.h"
#include "game/scanner/scanner.h"
#include "game/services.h"
#include "game/ui/hud/hud.h"
#include "game/world/world.h"

namespace {

void point_at_packaged_root() {
    if (!std::getenv("TV_RES_DIR")) {
        auto exe = std::filesystem::read_symlink("/proc/self/exe");
        setenv("TV_RES_DIR", (exe.parent_path().parent_path() / "res").c_str(), 1);
    }
    std::string user = (std::filesystem::temp_directory_path() / "tessaroven-bench-hud").string();
    std::filesystem::create_directories(user);
    setenv("TV_USER_DIR", user.c_str(), 1);
}

void BM_HudFrame(benchmark::State& state) {
    point_at_packaged_root();
    eng::SceneTree tree;
    tv::start_services(tree, {"--tv-fresh", "--tv-no-net"});
    auto* world = static_cast<tv::World*>(tree.set_current_scene(std::make_unique<tv::World>()));
    auto* hud = static_cast<tv::Hud*>(world->hud.get());
    eng::Gui& gui = eng::Gui::for_tree(tree);
    gui.set_size({1280, 720});
    eng::Input::get().action_press("aim");
    for (int i = 0; i < 10; ++i) tree.advance(1.0 / 60.0);
    for (auto _ : state) {
        tv::AccessKey::_frame_refresh(*hud);
        gui.layout();
        hud->walk([](eng::Node* n) {
            if (auto* c = dynamic_cast<eng::CanvasItem*>(n); c && c->is_visible_in_tree()) c->update_draw_list();
        });
    }
    state.counters["scanner_shown"] = tv::AccessKey::_scan_panel(*hud)->visible() ? 1 : 0;
    eng::Input::get().action_release("aim");
    tree.set_current_scene(nullptr);
}

BENCHMARK(BM_HudFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
