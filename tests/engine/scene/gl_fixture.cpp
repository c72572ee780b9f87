/*
 * Implements the render-test fixture: it opens the headless context, adds views under the
 * fixture's root, and renders them to an image that is also saved as a PNG.
 */
#include "tests/engine/scene/gl_fixture.h"

#include <SDL2/SDL.h>

#include <cstdlib>

#include "engine/render/gl_context.h"
#include "engine/scene/world_renderer.h"
#include "tests/support/headless_gl.h"
#include "tests/support/test_support.h"

namespace tvtest {

// The result is ignored here because SetUp asks again before each test and skips it, with SDL's
// error text, when no context can be had.
void GlTest::SetUpTestSuite() { open_headless_gl(); }

void GlTest::TearDownTestSuite() {}

void GlTest::SetUp() {
    if (!open_headless_gl()) GTEST_SKIP() << "no GL context: " << SDL_GetError();
}

eng::SubViewport& GlTest::make_view(int width, int height) {
    auto* v = root->add_new_child<eng::SubViewport>("View");
    v->size = {width, height};
    return *v;
}

eng::Image GlTest::render(eng::SubViewport& view, const std::string& name) {
    view.render(0.0);
    eng::Image img = view.get_image();
    img.save_png(output_dir("render") + "/" + name + ".png");
    return img;
}

// Alpha is not compared, so two colours that differ only in opacity count as near.
bool near_color(eng::Rgba8 a, eng::Rgba8 b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

std::string describe(eng::Rgba8 c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
           std::to_string(c.a) + ")";
}

}  // namespace tvtest
