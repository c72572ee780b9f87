// Pictures of the laboratory and of every base piece, for the eye (test-output/building/).
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "engine/render/environment.h"
#include "engine/render/gl_context.h"
#include "engine/render/image.h"
#include "engine/scene/camera_3d.h"
#include "engine/scene/light_3d.h"
#include "engine/scene/sub_viewport.h"
#include "engine/scene/world_environment.h"
#include "game/building/base_piece.h"
#include "game/building/laboratory.h"
#include "tests/game/exploration_fixture.h"
#include "tests/support/headless_gl.h"
#include "tests/support/picture_view.h"
#include "tests/support/test_support.h"

namespace {


// Each test fills an offscreen view with models, and shoot turns it into a PNG. The assertions
// look only at the image width, so what the picture shows is judged by eye.
class BuildingPictures : public ::testing::Test {
protected:
    void SetUp() override {
        // Without a GL context the test is skipped before view is set. TearDown still runs then,
        // which is why it checks view for null.
        if (!tvtest::open_headless_gl()) GTEST_SKIP() << "no GL context: " << SDL_GetError();
        view = tvtest::add_picture_view(world.tree.root(), 640, 480, {0.3f, 0.38f, 0.5f, 1}, {0.5f, 0.55f, 0.65f, 1});
        camera = view->add_new_child<eng::Camera3D>();
        camera->fov = 50;
        camera->make_current();
    }
    void TearDown() override {
        if (view) view->queue_free();
        // Runs one frame so that the queued deletion of the view is carried out before the
        // fixture's members go.
        world.tree.advance(1.0 / 60.0);
    }
    eng::Image shoot(const std::string& name, const eng::Vec3& eye, const eng::Vec3& target) {
        // The position comes first because look_at aims from where the camera stands. The frame
        // then brings the scene up to date before the view is rendered and read back.
        camera->set_position(eye);
        camera->look_at(target);
        world.tree.advance(1.0 / 60.0);
        view->render(1.0);
        eng::Image img = view->get_image();
        img.save_png(tvtest::output_dir("building") + "/" + name + ".png");
        return img;
    }

    tvtest::ExplorationWorld world;
    eng::SubViewport* view = nullptr;
    eng::Camera3D* camera = nullptr;
};

TEST_F(BuildingPictures, Laboratory) {
    view->add_new_child<tv::Laboratory>();
    eng::Image img = shoot("laboratory", {9, 5, 11}, {0, 2.2f, 0});
    EXPECT_EQ(img.width(), 640);
}

TEST_F(BuildingPictures, BasePieces) {
    // The fourteen pieces in a row of fives, 7 m apart, the first door open.
    int i = 0;
    for (const auto& record : world.inv->buildings) {
        // Classic buildings are skipped without raising i, so they leave no gap in the grid.
        if (!record->is_modular()) continue;
        auto piece = std::make_unique<tv::BasePiece>();
        piece->setup(*record);
        // Column is i % 5 and row is i / 5 in whole numbers: piece 7 stands in column 2 of row 1,
        // at (14, 0, 8). The columns run from x = 0 to 28, so the camera looks at x = 14.
        piece->set_position({7.0f * float(i % 5), 0, 8.0f * float(i / 5)});
        auto* placed = static_cast<tv::BasePiece*>(view->add_child(std::move(piece)));
        if (record->id == "mod_porte") placed->set_open(true);
        ++i;
    }
    // One second of frames gives the opened door time to swing before the picture is taken.
    for (int k = 0; k < 60; ++k) world.tree.advance(1.0 / 60.0);
    eng::Image img = shoot("base_pieces", {14, 17, 36}, {14, 0, 7});
    EXPECT_EQ(img.width(), 640);
}

}  // namespace
