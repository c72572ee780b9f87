// The world capture's plan from the command line, and the picture it writes: the report on success,
// a warning and a failure (never the report) when the file cannot be written.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/app/app.h"
#include "engine/core/fs.h"
#include "engine/core/scene_tree.h"
#include "engine/render/image.h"
#include "game/diagnostics/screenshot.h"
#include "tests/support/test_support.h"

namespace {

using tv::Screenshot;

TEST(Screenshot, PlanFromTheOptions) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> panels;
        std::string staging, path;
    };
    const std::string fallback = std::filesystem::absolute(eng::fs::user_path("screenshot.png")).string();
    const Case cases[] = {
        {{"--tv-shot"}, {}, "pulse", fallback},
        {{"--tv-shot", "--tv-shot-panel=codex", "--tv-shot-panel=network"}, {"codex", "network"}, "pulse", fallback},
        {{"--tv-shot", "--tv-shot-cockpit", "--tv-shot-space"}, {}, "cockpit", fallback},
        {{"--tv-shot", "--tv-shot-space", "--tv-shot-flight"}, {}, "flight", fallback},
        {{"--tv-shot", "--tv-shot-space"}, {}, "space", fallback},
        {{"--tv-shot-path=a.png", "--tv-shot", "--tv-shot-path=rel/b.png"}, {}, "pulse", "rel/b.png"},
    };
    for (const Case& c : cases) {
        Screenshot::Plan plan = Screenshot::plan_of(c.args);
        EXPECT_EQ(plan.panels, c.panels);
        EXPECT_EQ(plan.staging, c.staging);
        EXPECT_EQ(plan.path, c.path);
        EXPECT_EQ(plan.report_path, c.path);
    }
}

TEST(Screenshot, APictureThatCannotBeWrittenFails) {
    Screenshot::Plan plan = Screenshot::plan_of({"--tv-shot"});
    // Without a window there is no picture at all.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(Screenshot::write_picture(plan));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    eng::App::Options options;
    options.display = eng::App::Display::Headless;
    options.width = 64;
    options.height = 48;
    eng::App app(options);
    if (!app.init()) GTEST_SKIP() << "no GL context";
    eng::SceneTree tree;
    app.step_frame(tree, 1.0 / 60.0);
    struct Case {
        std::string path;
        bool written;
    };
    const std::string dir = tvtest::make_temp_dir("shot");
    const Case cases[] = {{dir + "/shot.png", true}, {dir + "/missing/folder/shot.png", false}, {"/proc/shot.png", false}};
    for (const Case& c : cases) {
        plan.path = plan.report_path = c.path;
        testing::internal::CaptureStdout();
        EXPECT_EQ(Screenshot::write_picture(plan), c.written) << c.path;
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, c.written ? "SCREENSHOT " + c.path + "\n" : "");
        EXPECT_EQ(std::filesystem::exists(c.path), c.written);
    }
}

}  // namespace
