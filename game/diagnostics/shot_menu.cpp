/*
 * Counts time in process(), then captures the window on a later frame and quits with an exit code
 * that tells whether the file was written.
 */
#include "game/diagnostics/shot_menu.h"

#include <memory>

#include "engine/core/scene_tree.h"
#include "game/core/game_manager.h"
#include "game/diagnostics/capture_file.h"
#include "game/core/upward_hooks.h"

namespace tv {

std::string MenuCapture::target_path(const std::vector<std::string>& user_args) {
    return capture_path(user_args, FILE_NAME);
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
    // Set first, so that frames still processed before the quit takes effect do not write a second
    // picture.
    _done = true;
    auto* gm = GameManager::get();
    if (tree()) report_layout(*tree());
    const bool ok = write_capture(target_path(gm ? gm->user_args : std::vector<std::string>{}));
    if (tree()) tree()->quit(ok ? 0 : 1);
}

void register_menu_capture() {
    UpwardHooks::get().make_menu_capture = [] { return std::make_unique<MenuCapture>(); };
}

}  // namespace tv
