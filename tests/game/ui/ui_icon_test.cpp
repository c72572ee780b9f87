/*
 * Records icons into draw lists and inspects the vertices, colours and textures there, with no
 * pixels rendered. Tests set an icon's fields and then call drawn(), which records the icon afresh
 * and returns a reference to the icon's own list. A second call on the same icon therefore
 * replaces what an earlier reference shows, so anything to be compared later is copied out first.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/scene_tree.h"
#include "engine/render/texture.h"
#include "game/ui/ui_icon.h"

namespace {

using eng::Color;
using eng::DrawList;
using eng::Rect2;
using eng::Vec2;
using tv::UIIcon;
using tv::UITheme;

const DrawList& drawn(UIIcon& icon, Vec2 size = {64, 64}) {
    icon.set_size(size);
    // Requested on every call, so that fields assigned directly since the last recording, such as
    // plain or reveal, show in the new one.
    icon.queue_redraw();
    icon.update_draw_list();
    return icon.recorded();
}

// Compares the hex forms with alpha: tiny float differences vanish, but the same colour at another
// opacity does not match.
bool has_colour(const DrawList& list, Color c) {
    for (const auto& v : list.vertices())
        if (v.color.to_hex(true) == c.to_hex(true)) return true;
    return false;
}

std::vector<Vec2> positions(const DrawList& list) {
    std::vector<Vec2> out;
    for (const auto& v : list.vertices()) out.push_back(v.pos);
    return out;
}

TEST(UIIcon, EveryKindDrawsItsOwnShape) {
    const char* kinds[] = {"fauna", "flora", "minerals", "materials", "biomes",
                           "anomalies", "structures", "recipes", "technologies", "item"};
    std::vector<std::vector<Vec2>> shapes;
    for (const char* kind : kinds) {
        UIIcon icon(kind, UITheme::WARN);
        // Without the background, the vertices counted and compared belong to the shape itself.
        icon.plain = true;
        const DrawList& list = drawn(icon);
        EXPECT_GT(list.vertices().size(), 3u) << kind;
        EXPECT_TRUE(has_colour(list, UITheme::WARN)) << kind;
        // Copied because the list goes away with the icon at the end of each pass.
        shapes.push_back(positions(list));
    }
    for (size_t i = 0; i < shapes.size(); ++i)
        for (size_t j = i + 1; j < shapes.size(); ++j) EXPECT_NE(shapes[i], shapes[j]) << kinds[i] << " " << kinds[j];
}

TEST(UIIcon, UnknownKindsDrawTheGem) {
    UIIcon gem("item");
    auto expected = positions(drawn(gem));
    EXPECT_TRUE(has_colour(gem.recorded(), UITheme::CYAN.lightened(0.25f)));
    // Other category names, a near miss of a known kind and the empty string all fall back to the
    // same shape.
    for (const char* kind : {"resources", "buildings", "equipment", "fanua", ""}) {
        UIIcon icon(kind);
        EXPECT_EQ(positions(drawn(icon)), expected) << kind;
    }
}

TEST(UIIcon, DefaultsAndBackground) {
    UIIcon icon;
    EXPECT_EQ(icon.kind, "item");
    EXPECT_EQ(icon.custom_minimum_size(), Vec2(64, 64));
    EXPECT_EQ(icon.mouse_filter, eng::MouseFilter::Ignore);
    EXPECT_EQ(icon.reveal, 1.0f);
    Color bg = UITheme::BG.with_alpha(0.9f).lerp(UITheme::CYAN, 0.1f);
    EXPECT_TRUE(has_colour(drawn(icon), bg));
    icon.plain = true;
    EXPECT_FALSE(has_colour(drawn(icon), bg));
}

TEST(UIIcon, SilhouetteHidesThePicture) {
    auto picture = std::make_shared<eng::ImageTexture>(eng::Image(32, 32));
    UIIcon icon("fauna", UITheme::WARN);
    icon.texture = picture;
    const DrawList& shown = drawn(icon);
    bool textured = false;
    // Compares the texture pointer, so only this very picture counts.
    for (const auto& cmd : shown.commands()) textured |= cmd.texture == picture;
    EXPECT_TRUE(textured);
    EXPECT_FALSE(has_colour(shown, UITheme::WARN));

    icon.silhouette = true;
    const DrawList& dark = drawn(icon);
    // The silhouette takes precedence even though the texture is still set.
    for (const auto& cmd : dark.commands()) EXPECT_NE(cmd.texture, picture);
    EXPECT_TRUE(has_colour(dark, UIIcon::SILHOUETTE));
    EXPECT_FALSE(has_colour(dark, UITheme::WARN));
}

TEST(UIIcon, PictureCoversAndCrops) {
    struct Case {
        Vec2 icon, picture;
        Rect2 window;
    } cases[] = {
        {{64, 64}, {128, 64}, Rect2(32, 0, 64, 64)},
        {{200, 100}, {100, 100}, Rect2(0, 25, 100, 50)},
        {{64, 64}, {64, 64}, Rect2(0, 0, 64, 64)},
        {{64, 64}, {0, 64}, Rect2()},
    };
    // The window is the largest centred part of the picture with the icon's proportions: a 128 by
    // 64 picture in a square icon keeps 64 of its width, from x = (128 - 64) / 2 = 32. A picture
    // with no width gives an empty window.
    for (const Case& c : cases) EXPECT_EQ(UIIcon::cover_window(c.icon, c.picture), c.window);
}

TEST(UIIcon, RevealWipe) {
    UIIcon icon("item", UITheme::WARN);
    // The icon is tinted WARN so that pure cyan can come only from the wipe.
    EXPECT_FALSE(has_colour(drawn(icon), UITheme::CYAN));
    icon.reveal = 0.5f;
    const DrawList& half = drawn(icon);
    EXPECT_TRUE(has_colour(half, UITheme::CYAN));
    EXPECT_TRUE(has_colour(half, UITheme::CYAN.with_alpha(0.18f)));
    icon.reveal = 0.0f;
    const DrawList& none = drawn(icon);
    // The cover spans the whole icon.
    bool full_cover = false;
    for (size_t i = 0; i + 3 < none.vertices().size(); ++i) {
        const auto& v = none.vertices()[i];
        if (v.color.to_hex(true) == UITheme::BG.to_hex(true) && v.pos == Vec2(0, 0)) full_cover = true;
    }
    EXPECT_TRUE(full_cover);
}

TEST(UIIcon, AnimatedRevealRunsToTheEnd) {
    eng::SceneTree tree;
    auto* icon = tree.root()->add_new_child<UIIcon>("flora");
    icon->set_reveal_animated(1.0);
    EXPECT_EQ(icon->reveal, 0.0f);
    tree.step_process(0.5);
    EXPECT_NEAR(icon->reveal, 0.5f, 0.05f);
    EXPECT_TRUE(icon->redraw_pending());
    // These steps go half a second past the end, and reveal must stop at exactly 1.
    for (int i = 0; i < 10; ++i) tree.step_process(0.1);
    EXPECT_EQ(icon->reveal, 1.0f);
}

TEST(UIIcon, SmallAnomalyKeepsTwoPixelRings) {
    UIIcon icon("anomalies", UITheme::CYAN, {14, 14});
    icon.plain = true;
    // The size is passed again because drawn() would otherwise resize the icon to 64 by 64.
    const DrawList& list = drawn(icon, {14, 14});
    const float u = 4.2f;
    float outer = 0;
    for (const auto& v : list.vertices()) outer = std::max(outer, glm::length(v.pos - Vec2(7, 7)));
    // Ring of radius 1.1 u, 2 px wide (0.18 u would be thinner), plus the one-pixel feather at most.
    EXPECT_GE(outer, 1.1f * u + 1.0f - 0.05f);
    EXPECT_LE(outer, 1.1f * u + 2.0f);
}

}  // namespace
