/*
 * Drives App through whole frames, mostly on the headless display at 64 x 48, and checks what
 * comes out: pixels read back after the frame, the order of callbacks, the handling of quit events
 * and a few platform helpers. Tests that need an App build their own and call init before using
 * it, then hand step_frame or run a SceneTree that the test owns. System events are injected
 * through SDL's own queue, so they take the same path as real ones.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include <SDL2/SDL.h>

#include "engine/app/app.h"
#include "engine/core/node.h"
#include "engine/render/primitives.h"
#include "engine/scene/camera_3d.h"
#include "engine/scene/mesh_instance_3d.h"
#include "engine/scene/sub_viewport.h"
#include "tests/support/test_support.h"

namespace {

using eng::App;
using eng::SceneTree;

// Builds the options shared by most tests; a caller may still change the copy, as the camera test
// does with msaa, before the App is constructed.
App::Options headless(int w = 64, int h = 48) {
    App::Options o;
    o.width = w;
    o.height = h;
    o.display = App::Display::Headless;
    return o;
}

TEST(App, HeadlessFrameReadsBackTheBackgroundColour) {
    App app(headless());
    ASSERT_TRUE(app.init());
    ASSERT_TRUE(app.has_gl());
    SceneTree tree;
    app.step_frame(tree, 1.0 / 60.0);
    eng::Image img = app.capture_frame();
    ASSERT_EQ(img.width(), 64);
    ASSERT_EQ(img.height(), 48);
    // With an empty tree nothing covers the background, so both opposite corners and the centre
    // must show it. (63, 47) is the last valid pixel of a 64 x 48 image.
    for (auto [x, y] : {std::pair{0, 0}, {63, 47}, {32, 24}})
        EXPECT_EQ(img.get_pixel(x, y), (eng::Rgba8{5, 8, 13, 255})) << x << "," << y;
    EXPECT_TRUE(img.save_png(tvtest::output_dir("app") + "/bg.png"));
}

TEST(App, WindowShowsTheTreeThroughItsCurrentCamera) {
    App::Options o = headless();
    o.msaa = 4;
    App app(o);
    ASSERT_TRUE(app.init());
    SceneTree tree;
    auto mat = std::make_shared<eng::StandardMaterial>();
    // Unshaded material shows its albedo without any light in the tree, which lets the test expect
    // an exact yellow.
    mat->unshaded = true;
    mat->albedo = {1, 1, 0, 1};
    auto* quad = tree.root()->add_new_child<eng::MeshInstance3D>("Quad", eng::quad_mesh(eng::Vec2(1)));
    quad->material_override = mat;
    auto* cam = tree.root()->add_new_child<eng::Camera3D>();
    // The 1 x 1 quad stays at the origin and the camera looks at it from 3 units away, so the quad
    // covers the middle of the image but leaves the corners to the background.
    cam->set_position({0, 0, 3});
    app.step_frame(tree, 1.0 / 60.0);
    eng::Image img = app.capture_frame();
    img.save_png(tvtest::output_dir("app") + "/camera.png");
    EXPECT_EQ(img.get_pixel(32, 24), (eng::Rgba8{255, 255, 0, 255}));
    // The corner lies outside the quad; one step of difference per channel is tolerated here,
    // unlike in the plain background test.
    eng::Rgba8 corner = img.get_pixel(0, 0);
    EXPECT_NEAR(corner.r, 5, 1);
    EXPECT_NEAR(corner.g, 8, 1);
    EXPECT_NEAR(corner.b, 13, 1);
    // The camera takes its viewport size from the window it was drawn in, not from a value set by
    // the test.
    EXPECT_EQ(cam->viewport_size(), eng::Vec2(64, 48));
}

// Only one frame is stepped, so the order shows in the picture: if the window were drawn before
// the view, the view's texture would not hold the blue quad yet and the centre pixel would not be
// blue.
TEST(App, ViewsInTheTreeRenderBeforeTheWindowThatShowsThem) {
    App app(headless());
    ASSERT_TRUE(app.init());
    SceneTree tree;
    auto* view = tree.root()->add_new_child<eng::SubViewport>();
    view->size = {8, 8};
    auto blue = std::make_shared<eng::StandardMaterial>();
    blue->unshaded = true;
    blue->albedo = {0, 0, 1, 1};
    // A 4 x 4 quad seen from 1 unit away is meant to fill the small view, so that the texture is
    // blue where the window samples it.
    view->add_new_child<eng::MeshInstance3D>("Inside", eng::quad_mesh(eng::Vec2(4)))->material_override = blue;
    view->add_new_child<eng::Camera3D>()->set_position({0, 0, 1});
    auto screen = std::make_shared<eng::StandardMaterial>();
    screen->unshaded = true;
    // The outer quad is textured with the view's output, which links the two renders; its own
    // camera is a child of the root and not of the view.
    screen->albedo_texture = view->get_texture();
    tree.root()->add_new_child<eng::MeshInstance3D>("Screen", eng::quad_mesh(eng::Vec2(1)))->material_override = screen;
    tree.root()->add_new_child<eng::Camera3D>()->set_position({0, 0, 2});
    app.step_frame(tree, 1.0 / 60.0);
    eng::Image img = app.capture_frame();
    img.save_png(tvtest::output_dir("app") + "/view_in_window.png");
    EXPECT_EQ(img.get_pixel(32, 24), (eng::Rgba8{0, 0, 255, 255}));
    EXPECT_EQ(img.width(), 64) << "the window's own size, not the view's";
}

// Node that writes its callbacks into a log borrowed from the test. The App callbacks push into
// the same vector, so one sequence shows how tree and App steps interleave. The vector must
// outlive the last frame stepped.
struct Order : eng::Node {
    std::vector<std::string>* log;
    explicit Order(std::vector<std::string>* l) : Node("Order"), log(l) {}
    void physics_process(double) override { log->push_back("physics"); }
    void process(double) override { log->push_back("process"); }
};

TEST(App, FrameRunsPhysicsProcessRenderUiThenEndOfFrame) {
    App app(headless());
    ASSERT_TRUE(app.init());
    SceneTree tree;
    std::vector<std::string> log;
    tree.root()->add_new_child<Order>(&log);
    app.render_3d = [&](SceneTree&, int w, int h) {
        log.push_back("render " + std::to_string(w) + "x" + std::to_string(h));
    };
    app.draw_ui = [&](SceneTree&, int, int) { log.push_back("ui"); };
    app.input_end_frame = [&] { log.push_back("input end"); };
    // Queued before the frame starts, yet expected after the UI: deferred calls wait for the end
    // of the frame instead of running at its start.
    tree.call_deferred([&] { log.push_back("deferred"); });
    // A long frame owes two physics ticks: the delta is not clamped.
    app.step_frame(tree, 2.0 / 60.0 + 1e-6);
    // Both ticks run before the single process call. The extra 1e-6 s in the delta keeps rounding
    // from leaving the second 1/60 s tick just short of due.
    EXPECT_EQ(log, (std::vector<std::string>{"physics", "physics", "process", "render 64x48", "ui", "deferred",
                                             "input end"}));
}

TEST(App, NoDisplayRunsWithoutGlAndReturnsTheExitCode) {
    App::Options o;
    o.display = App::Display::None;
    // A cap of 1000 frames per second allows frames of about 1 ms, so pacing hardly slows the
    // test.
    o.max_fps = 1000;
    App app(o);
    ASSERT_TRUE(app.init());
    EXPECT_FALSE(app.has_gl());
    SceneTree tree;
    int frames = 0;
    tree.frame_hooks.push_back([&](double) {
        // The third hook call asks to quit with code 7. run must then return that 7 without
        // starting a fourth frame, which the count of 3 confirms.
        if (++frames == 3) tree.quit(7);
    });
    EXPECT_EQ(app.run(tree), 7);
    EXPECT_EQ(frames, 3);
    // Without GL there is no picture to read back, and the result is an empty image rather than a
    // failure.
    EXPECT_TRUE(app.capture_frame().empty());
    app.set_clipboard("texte copié");
    EXPECT_EQ(app.clipboard(), "texte copié");
}

TEST(App, ClipboardRoundTripsUnderTheOffscreenDriver) {
    App app(headless());
    ASSERT_TRUE(app.init());
    // Accented letters take more than one byte in UTF-8, so a conversion to a narrower encoding
    // would show up here. Each text also has to replace the one before it.
    for (const char* text : {"texte copié : é è à ç œ", "", "deuxième"}) {
        app.set_clipboard(text);
        EXPECT_EQ(app.clipboard(), text);
    }
}

TEST(App, CloseRequestQuitsUnlessTheGameInterceptsIt) {
    for (bool quit_on_close : {true, false}) {
        App app(headless());
        ASSERT_TRUE(app.init());
        app.quit_on_close_request = quit_on_close;
        // Counts the signal, which must fire once in both runs; the flag decides only whether the
        // tree is also asked to quit.
        int asked = 0;
        app.close_requested.connect([&] { ++asked; });
        SceneTree tree;
        SDL_Event e{};
        e.type = SDL_QUIT;
        // SDL copies the event into its queue, and it stays there until step_frame polls it.
        SDL_PushEvent(&e);
        app.step_frame(tree, 0.016);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(tree.quit_requested(), quit_on_close);
    }
}

TEST(App, WindowCloseGoesThroughTheTreeAndBackgroundPausesIt) {
    App app(headless());
    ASSERT_TRUE(app.init());
    SceneTree tree;
    // The App's own close flag keeps its default in this test, so the tree's setting alone has to
    // stop the quit.
    tree.auto_accept_quit = false;  // a service that saves first holds the quit back
    int closes = 0, pauses = 0;
    tree.close_requested.connect([&] { ++closes; });
    tree.application_paused.connect([&] { ++pauses; });
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    // The same event variable can be reused because the first push already copied it; both events
    // are then handled within one frame.
    e.type = SDL_APP_WILLENTERBACKGROUND;
    SDL_PushEvent(&e);
    app.step_frame(tree, 0.016);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(pauses, 1);
    EXPECT_FALSE(tree.quit_requested());
}

TEST(App, PlatformFacts) {
    App app(headless(100, 50));
    ASSERT_TRUE(app.init());
    EXPECT_FALSE(app.is_mobile());
    EXPECT_EQ(app.window_size(), eng::IVec2(100, 50));
    // On this display nothing cuts into the window, so the safe area is as large as the window
    // itself.
    eng::SafeArea area = app.safe_area();
    EXPECT_EQ(area.width, 100);
    EXPECT_EQ(area.height, 50);
    EXPECT_GT(app.screen_scale(), 0.0f);
    // The loopback address must be in the list; other addresses depend on the machine and are not
    // checked.
    auto addresses = App::local_addresses();
    EXPECT_NE(std::find(addresses.begin(), addresses.end(), "127.0.0.1"), addresses.end());
    // Requests that cannot be met report false instead of throwing.
    EXPECT_FALSE(app.open_url(""));
    EXPECT_FALSE(app.show_in_file_manager(tvtest::user_dir() + "/no/such/file"));
}

TEST(App, MakeExecutableAddsExecuteWhereReadIsAllowed) {
    std::string path = tvtest::make_temp_dir("exec") + "/tool";
    FILE* f = std::fopen(path.c_str(), "w");
    std::fputs("#!/bin/sh\n", f);
    std::fclose(f);
    // The mode is set explicitly because the one fopen gives depends on the process umask.
    chmod(path.c_str(), 0640);
    ASSERT_TRUE(App::make_executable(path));
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // Execute follows read for each class: 0640 has read for owner and group (0440), shifted right
    // by two that is 0110, and 0640 | 0110 = 0750. Others cannot read, so they get no execute bit.
    // The mask drops the file type bits of st_mode.
    EXPECT_EQ(st.st_mode & 0777, 0750u);
    EXPECT_FALSE(App::make_executable(path + ".missing"));
}

}  // namespace
