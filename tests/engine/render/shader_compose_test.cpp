/*
 * Checks two text-driven helpers of the renderer that need no GL context here: finding, stripping
 * and composing GLSL source, and rasterizing text into an image.
 */
#include <gtest/gtest.h>

#include "engine/render/shader_sources.h"
#include "engine/render/text_raster.h"

namespace {

using namespace eng;

TEST(ShaderCompose, FindsAndStripsOneStageFunction) {
    // The fragment body contains a nested block, so stripping must match braces; stopping at the
    // first closing one would leave a stray brace behind.
    const std::string code =
        "uniform float k;\nvoid vertex() { VERTEX.y += k; }\nvoid fragment() {\n  if (k > 0.0) { ALBEDO = vec3(k); }\n}\n";
    EXPECT_TRUE(has_glsl_function(code, "vertex"));
    EXPECT_TRUE(has_glsl_function(code, "fragment"));
    EXPECT_FALSE(has_glsl_function(code, "sky"));
    // The name has to match as a whole word, not as the tail of a longer identifier.
    EXPECT_FALSE(has_glsl_function("void my_vertex() {}", "vertex"));
    std::string no_fragment = strip_glsl_function(code, "fragment");
    EXPECT_FALSE(has_glsl_function(no_fragment, "fragment"));
    EXPECT_TRUE(has_glsl_function(no_fragment, "vertex"));
    // Lines are kept so the driver's error lines still match the material's code.
    EXPECT_EQ(std::count(no_fragment.begin(), no_fragment.end(), '\n'), std::count(code.begin(), code.end(), '\n'));
    std::string program = glsl::compose("#define X\n", code, "//@USER_CODE\nvoid main() {}\n");
    // Searching backwards from position 0 can only match at the very start, where GLSL requires
    // the version directive to stand before any other code.
    EXPECT_EQ(program.rfind("#version 330 core", 0), 0u);
    EXPECT_NE(program.find("uniform float k;"), std::string::npos);
    EXPECT_NE(program.find("float fbm3("), std::string::npos);
}

TEST(TextRaster, DrawsAccentsAndSymbolsWithAnOutline) {
    TextRasterStyle style;
    style.font_size = 24;
    style.outline_size = 4;
    Image img = rasterize_text("Épave ◆ ◇ × « » —\nsecond", style);
    ASSERT_FALSE(img.empty());
    EXPECT_GT(img.height(), 2 * 24);
    int white = 0, dark = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            Rgba8 p = img.get_pixel(x, y);
            // The strict limits count only nearly opaque pixels of almost pure fill or outline,
            // leaving out blended edges.
            if (p.a > 250 && p.r > 250) ++white;
            if (p.a > 250 && p.r < 5) ++dark;
        }
    EXPECT_GT(white, 100);
    EXPECT_GT(dark, 100);
    EXPECT_TRUE(rasterize_text("", style).empty());
    // A broken UTF-8 byte becomes a replacement character rather than a crash.
    EXPECT_FALSE(rasterize_text("a\xff\xc3", style).empty());
}

}  // namespace
