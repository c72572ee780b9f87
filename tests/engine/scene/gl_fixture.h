#pragma once
// A headless GL context (SDL's offscreen driver) for the render tests, and a helper that renders a
// world through a SubViewport and reads the picture back.
#include <gtest/gtest.h>

#include <string>

#include "engine/render/image.h"
#include "engine/scene/sub_viewport.h"

namespace tvtest {

class GlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    // A view of this size (its world is empty until the test fills it).
    eng::SubViewport& make_view(int width = 64, int height = 64);
    // Renders the view and writes its picture to test-output/render/<name>.png.
    eng::Image render(eng::SubViewport& view, const std::string& name);

    std::unique_ptr<eng::Node> root = std::make_unique<eng::Node>("root");
};

// Channels within tolerance.
bool near_color(eng::Rgba8 a, eng::Rgba8 b, int tolerance = 2);
std::string describe(eng::Rgba8 c);

}  // namespace tvtest
