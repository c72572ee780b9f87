#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/render/impostor.h"
#include "engine/render/material.h"
#include "engine/render/primitives.h"

namespace {

using namespace eng;

std::shared_ptr<StandardMaterial> coloured(Vec4 c) {
    auto m = std::make_shared<StandardMaterial>();
    m->albedo = c;
    return m;
}

// A red post 4 m tall with a blue block sticking out toward +x, 1 m up.
std::vector<ImpostorPart> post_with_block() {
    return {{box_mesh(Vec3(1, 4, 1)), Transform3D(Vec3(0, 2, 0)), coloured({1, 0, 0, 1})},
            {box_mesh(Vec3(1, 1, 1)), Transform3D(Vec3(2, 1, 0)), coloured({0, 0, 1, 1})}};
}

// The pixel of a view at a point of the model's picture: across (-1 left edge .. 1 right edge of
// the reach) and height in metres.
Rgba8 seen(const Impostor& imp, int view, float across, float height) {
    const int x = view * Impostor::TILE + int((across * 0.5f + 0.5f) * Impostor::TILE);
    const int y = int((imp.top - height) / (imp.top - imp.bottom) * Impostor::TILE);
    return imp.atlas->image().get_pixel(std::clamp(x, 0, imp.atlas->width() - 1), std::clamp(y, 0, Impostor::TILE - 1));
}

// Each column is the model seen from its own side, with the part nearest that side in front, its
// own colours, and holes around it; the reach holds the model from every side.
TEST(Impostor, EachViewShowsTheModelFromItsSide) {
    auto imp = make_impostor(post_with_block());
    ASSERT_TRUE(imp);
    EXPECT_EQ(imp->atlas->width(), Impostor::VIEWS * Impostor::TILE);
    EXPECT_EQ(imp->atlas->height(), Impostor::TILE);
    EXPECT_NEAR(imp->half_width, std::sqrt(2.5f * 2.5f + 0.5f * 0.5f), 1e-4);
    EXPECT_NEAR(imp->bottom, 0.0f, 1e-4);
    EXPECT_NEAR(imp->top, 4.0f, 1e-4);
    const float block = 2.0f / imp->half_width;  // the block's centre, across
    struct Case { const char* side; int view; float across; bool blue; };
    const Case cases[] = {
        {"from +z the block is on the right", 0, block, true},
        {"from -z it is on the left", Impostor::VIEWS / 2, -block, true},
        {"from +x it hides the post", Impostor::VIEWS / 4, 0.0f, true},
        {"from -x the post hides it", 3 * Impostor::VIEWS / 4, 0.0f, false},
        {"from +z the post stands in the middle", 0, 0.0f, false},
    };
    for (const Case& c : cases) {
        const Rgba8 px = seen(*imp, c.view, c.across, 1.0f);
        EXPECT_EQ(px.a, 255) << c.side;
        EXPECT_EQ(px.b > 100 && px.r < 40, c.blue) << c.side << ": " << int(px.r) << "," << int(px.b);
        EXPECT_EQ(px.r > 100 && px.b < 40, !c.blue) << c.side << ": " << int(px.r) << "," << int(px.b);
    }
    for (int view = 0; view < Impostor::VIEWS; ++view) {
        EXPECT_EQ(seen(*imp, view, 0.0f, 3.5f).a, 255) << "the post's top, view " << view;
        EXPECT_EQ(seen(*imp, view, -0.95f, 3.5f).a, 0) << "beside the post's top, view " << view;
    }
}

TEST(Impostor, NoneForAModelWithoutTriangles) {
    EXPECT_FALSE(make_impostor({}));
    auto lines = std::make_shared<Mesh>();
    Surface s;
    s.primitive = PrimitiveType::Lines;
    s.positions = {{0, 0, 0}, {0, 1, 0}};
    lines->add_surface(s);
    EXPECT_FALSE(make_impostor({{lines, Transform3D(), nullptr}}));
}

// The box of the quads holds each placement's reach, scaled, whichever way the quad turns.
TEST(Impostor, BoundsHoldEveryPlacementsQuad) {
    auto imp = make_impostor(post_with_block());
    ASSERT_TRUE(imp);
    Vec3 lo, hi;
    imp->bounds({Transform3D(Vec3(10, 0, 0)), Transform3D(Mat3(2.0f), Vec3(-10, 1, 5))}, lo, hi);
    const float r = imp->half_width;
    EXPECT_NEAR(lo.x, -10 - 2 * r, 1e-3);
    EXPECT_NEAR(hi.x, 10 + r, 1e-3);
    EXPECT_NEAR(lo.y, 0.0f, 1e-3);
    EXPECT_NEAR(hi.y, 1 + 2 * imp->top, 1e-3);
    EXPECT_NEAR(lo.z, -r, 1e-3);
    EXPECT_NEAR(hi.z, 5 + 2 * r, 1e-3);
}

}  // namespace
