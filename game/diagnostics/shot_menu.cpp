#include "game/diagnostics/shot_menu.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "engine/app/app.h"
#include "engine/core/fs.h"
#include "engine/core/scene_tree.h"
#include "game/core/game_manager.h"
#include "game/core/upward_hooks.h"

namespace tv {

std::string MenuCapture::target_path(const std::vector<std::string>& user_args) {
    const std::string option = "--tv-shot-path=";
    std::string path;
    for (const std::string& a : user_args)
        if (a.rfind(option, 0) == 0) path = a.substr(option.size());
    if (!path.empty()) return path;
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::absolute(eng::fs::user_path(FILE_NAME), ec);
    return ec ? eng::fs::user_path(FILE_NAME) : p.string();
}

void MenuCapture::enter_tree() { set_process_mode(eng::ProcessMode::Always); }

void MenuCapture::process(double dt) {
    if (_done) return;
    if (_due) {
        // The frame that was due when the time ran out has been drawn since.
        finish();
        return;
    }
    _waited += dt;
    if (_waited >= DELAY) _due = true;
}

void MenuCapture::finish() {
    _done = true;
    auto* gm = GameManager::get();
    const std::string path = target_path(gm ? gm->user_args : std::vector<std::string>{});
    eng::App* app = eng::App::current();
    const eng::Image img = app ? app->capture_frame() : eng::Image();
    const bool ok = !img.empty() && img.save_png(path);
    if (ok) {
        std::printf("SCREENSHOT %s\n", path.c_str());
    } else {
        std::fprintf(stderr, "Capture du menu impossible à écrire : %s\n", path.c_str());
    }
    std::fflush(stdout);
    if (tree()) tree()->quit(ok ? 0 : 1);
}

void register_menu_capture() {
    UpwardHooks::get().make_menu_capture = [] { return std::make_unique<MenuCapture>(); };
}

}  // namespace tv
