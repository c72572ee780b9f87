#pragma once
// The program's frame loop without a window, for tests that take pictures of whole frames (3D
// and interface) at the window's size. Header-only, so only programs that link the app use it.
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/app/app.h"
#include "engine/render/image.h"
#include "engine/ui/ui.h"
#include "tests/support/test_support.h"

namespace tvtest {

// A headless app that draws the interface over each frame; null when no GL context can be had.
inline std::unique_ptr<eng::App> open_headless_app() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    eng::App::Options options;
    options.display = eng::App::Display::Headless;
    auto app = std::make_unique<eng::App>(options);
    if (!app->init()) return nullptr;
    app->draw_ui = [](eng::SceneTree& t, int w, int h) { eng::ui::draw_canvas(t, w, h); };
    return app;
}

// The last frame, saved as test-output/<folder>/<name>.png; false when it is not 1280 x 720 or
// cannot be written.
inline bool save_frame(eng::App& app, const std::string& folder, const std::string& name) {
    eng::Image picture = app.capture_frame();
    return picture.width() == 1280 && picture.height() == 720 &&
           picture.save_png(output_dir(folder) + "/" + name + ".png");
}

}  // namespace tvtest
