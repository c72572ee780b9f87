// The window's 3D resolution: how the dynamic scale follows the frame times, how "settings.cfg"
// fixes it, and that a picture drawn smaller still fills the whole window.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <vector>

#include "engine/core/scene_tree.h"
#include "engine/render/gl_util.h"
#include "engine/render/primitives.h"
#include "engine/scene/camera_3d.h"
#include "engine/scene/mesh_instance_3d.h"
#include "engine/scene/resolution_scale.h"
#include "engine/scene/world_renderer.h"
#include "tests/engine/scene/gl_fixture.h"

namespace {

using namespace eng;

TEST(ResolutionScale, FollowsTheFrameTimeTowardTheTargetWithinItsBounds) {
    struct Case { const char* name; bool dynamic; float start; double frame_ms; int decisions; float expected; };
    // One decision at 40 ms, 1.2 times the target, takes the scale from 1 to 0.9. Three at 10 ms
    // raise it from 0.5 to 0.65, which is 0.05 each, and thirty would go past 1 but stop there. A
    // start below the floor is not lifted to it by slow frames.
    const Case cases[] = {
        {"fixed ignores slow frames", false, 1.0f, 200, 5, 1.0f},
        {"a fifth too slow: a step down", true, 1.0f, 40, 1, 0.9f},
        {"twice too slow: down to the floor at most", true, 1.0f, 66.6, 1, ResolutionScale::DYNAMIC_FLOOR},
        {"slow for long: down to the floor", true, 1.0f, 200, 10, ResolutionScale::DYNAMIC_FLOOR},
        {"below the floor and slow: kept, not lowered", true, 0.5f, 200, 3, 0.5f},
        {"fast again: back up a step at a time", true, 0.5f, 10, 3, 0.65f},
        {"fast for long: up to the window's size", true, 0.5f, 10, 30, 1.0f},
        {"near the target: kept", true, 0.75f, 30, 10, 0.75f},
    };
    for (const Case& c : cases) {
        ResolutionScale s;
        s.fix(c.start);
        // fix has set the starting scale and pinned it; follow then lets it move toward a frame
        // time of 33.3 ms.
        if (c.dynamic) s.follow(33.3f);
        // The scale changes once in FRAMES_PER_DECISION frames, so the loop feeds whole decisions.
        for (int i = 0; i < c.decisions * ResolutionScale::FRAMES_PER_DECISION; ++i) s.frame_took(c.frame_ms);
        EXPECT_NEAR(s.scale(), c.expected, 1e-4) << c.name;
    }
}

TEST(ResolutionScale, TheAirEffectsShrinkRatherThanLeaveWhileTheFrameTimeIsShort) {
    struct Case { const char* name; bool dynamic; float scale; int divisor; };
    // The threshold itself still gives 2 and one STEP below it gives 4. A fixed scale keeps 2 even
    // at 0.5, since there it is not the frame time that lowered it.
    const Case cases[] = {
        {"fixed at the window's size", false, 1.0f, 2},
        {"fixed at the floor", false, 0.5f, 2},
        {"dynamic at the window's size", true, 1.0f, 2},
        {"dynamic at the threshold", true, ResolutionScale::EFFECTS_MIN_SCALE, 2},
        {"dynamic a step below it", true, ResolutionScale::EFFECTS_MIN_SCALE - ResolutionScale::STEP, 4},
        {"dynamic at the floor", true, 0.5f, 4},
    };
    for (const Case& c : cases) {
        ResolutionScale s;
        s.fix(c.scale);
        if (c.dynamic) s.follow(33.3f);
        EXPECT_EQ(s.effects_divisor(), c.divisor) << c.name;
    }
}

TEST(ResolutionScale, SettingsFileFixesTheScaleOrLetsItFollow) {
    struct Case { const char* text; bool ok, dynamic; float scale; };
    // A refused value gives false and a message but leaves a usable state, dynamic at 1. A number
    // that is too low is no error: 0.1 becomes 0.5.
    const Case cases[] = {
        {"", true, true, 1.0f},
        {"[graphics]\nresolution_scale=\"auto\"\n", true, true, 1.0f},
        {"[graphics]\nresolution_scale=0.5\n", true, false, 0.5f},
        {"[graphics]\nresolution_scale=0.8\n", true, false, 0.8f},
        {"[graphics]\nresolution_scale=0.1\n", true, false, 0.5f},  // clamped
        {"[graphics]\nresolution_scale=\"demi\"\n", false, true, 1.0f},
        {"[graphics]\nresolution_scale=true\n", false, true, 1.0f},
    };
    for (const Case& c : cases) {
        ConfigFile cfg;
        // The refused values are still well-formed text, so parse must accept them and the refusal
        // has to come from configure.
        ASSERT_TRUE(cfg.parse(c.text)) << c.text;
        ResolutionScale s;
        std::string error;
        EXPECT_EQ(s.configure(cfg, 33.3f, &error), c.ok) << c.text;
        EXPECT_EQ(error.empty(), c.ok) << c.text;
        EXPECT_EQ(s.dynamic(), c.dynamic) << c.text;
        EXPECT_NEAR(s.scale(), c.scale, 1e-4) << c.text;
    }
}

class ScaledWindow : public tvtest::GlTest {};

TEST_F(ScaledWindow, APictureDrawnAtHalfSizeFillsTheWholeWindow) {
    constexpr int W = 64, H = 48;
    unsigned tex = make_texture_2d(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, W, H, GL_NEAREST);
    // This framebuffer plays the part of the window. It is cleared to black before each render and
    // the red quad fills the camera's view, so a pixel the smaller picture does not reach stays
    // black and fails.
    unsigned fbo = make_framebuffer(tex, 0);
    SceneTree tree;
    auto* quad = tree.root()->add_new_child<MeshInstance3D>("Quad", quad_mesh(Vec2(100)));
    auto red = std::make_shared<StandardMaterial>();
    red->albedo = {1, 0, 0, 1};
    red->unshaded = true;
    quad->material_override = red;
    auto* cam = tree.root()->add_new_child<Camera3D>();
    cam->set_position({0, 0, 2});
    cam->make_current();
    for (float scale : {1.0f, 0.5f}) {
        window_resolution().fix(scale);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glViewport(0, 0, W, H);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        render_scene_tree(tree, W, H, {0, 0, 0, 1});
        // Bound again so that the read does not depend on which framebuffer render_scene_tree
        // leaves bound.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
        std::vector<unsigned char> px(W * H * 4);
        glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        for (auto [x, y] : {std::pair{0, 0}, {W - 1, H - 1}, {W / 2, H / 2}, {W - 1, 0}}) {
            // Rows are packed without gaps at 4 bytes a pixel: (63, 0) starts at byte 252 and (0,
            // 1) would start at 256.
            const unsigned char* p = &px[(y * W + x) * 4];
            EXPECT_GT(p[0], 240) << "scale " << scale << " at " << x << "," << y;
            EXPECT_LT(p[1], 10) << "scale " << scale << " at " << x << "," << y;
        }
    }
    // The window's scale is shared by the whole program and would otherwise stay at 0.5 for later
    // tests. The checks above do not end the test when they fail, so this and the deletions below
    // still run.
    window_resolution().fix(1.0f);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &tex);
}

}  // namespace
