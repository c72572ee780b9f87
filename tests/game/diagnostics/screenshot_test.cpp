// The world capture's plan from the command line, and the picture both captures write: the report
// on success; the path and the reason on standard error, and never the report, when the file cannot
// be written.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/app/app.h"
#include "engine/core/fs.h"
#include "engine/core/scene_tree.h"
#include "engine/render/image.h"
#include "game/diagnostics/capture_file.h"
#include "game/diagnostics/screenshot.h"
#include "tests/support/test_support.h"

namespace {

using tv::Screenshot;

// Each case feeds a whole argument list to plan_of and compares the three parts of the plan, so
// one option's effect on another part also shows.
TEST(Screenshot, PlanFromTheOptions) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> panels;
        std::string staging, path;
    };
    // The default path is made absolute, whereas a path given on the command line comes back as
    // typed: "rel/b.png" stays relative.
    const std::string fallback = std::filesystem::absolute(eng::fs::user_path("screenshot.png")).string();
    // When several stagings are given, "cockpit" and "flight" both win over "space", and "pulse"
    // is what remains when none is named. Panels keep their command-line order, and the last
    // --tv-shot-path wins: a.png, then rel/b.png, gives rel/b.png.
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
    }
}

TEST(Screenshot, APictureThatCannotBeWrittenFails) {
    const std::string fallback = Screenshot::plan_of({"--tv-shot"}).path;
    // Without a window there is no picture at all.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // This check has to come before the App below is created, since it needs a process that has no
    // window yet.
    EXPECT_FALSE(tv::write_capture(fallback));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_NE(testing::internal::GetCapturedStderr().find(fallback + " (aucune image"), std::string::npos);

    // The final 0 keeps a video driver already chosen in the environment; "offscreen" only fills
    // the gap.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    eng::App::Options options;
    options.display = eng::App::Display::Headless;
    options.width = 64;
    options.height = 48;
    eng::App app(options);
    if (!app.init()) GTEST_SKIP() << "no GL context";
    eng::SceneTree tree;
    // One frame is stepped first so that there is a drawn picture to read back.
    app.step_frame(tree, 1.0 / 60.0);
    struct Case {
        std::string path;
        std::string failure;  // "" when written
    };
    const std::string dir = tvtest::make_temp_dir("shot");
    const Case cases[] = {{dir + "/shot.png", ""},
                          {dir + "/missing/folder/shot.png", dir + "/missing/folder/shot.png (No such file or directory)"},
                          {dir, dir + " (Is a directory)"}};
    // Both streams are compared whole, so a failure that also printed the report, or a success
    // that also wrote to standard error, fails here. The missing parent folders must not be
    // created by write_capture.
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_EQ(tv::write_capture(c.path), c.failure.empty()) << c.path;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.failure.empty() ? "SCREENSHOT " + c.path + "\n" : "");
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  c.failure.empty() ? "" : "Capture impossible à écrire : " + c.failure + "\n");
    }
    // Reading the file back shows that a real picture was written, at the 64 by 48 asked for in
    // the options.
    eng::Image written;
    ASSERT_TRUE(written.load(dir + "/shot.png"));
    EXPECT_EQ(written.width(), 64);
    EXPECT_EQ(written.height(), 48);
}

}  // namespace
