/*
 * Paints an icon in layers, from back to front. draw() lays a tinted rounded background unless the
 * icon is plain, then either a cropped picture or a shape chosen by kind, then the cover of a wipe
 * still under way. Shapes are given in units of u, 0.3 of the icon's shorter side, around its
 * centre, so they scale with the control. set_reveal_animated() only moves the reveal field and
 * queues redraws; draw() reads the field each time.
 */
#include "game/ui/ui_icon.h"

#include <cmath>

#include "engine/core/tween.h"
#include "engine/ui/font.h"

namespace tv {

using eng::Color;
using eng::Rect2;
using eng::Vec2;

namespace {

constexpr float PI = 3.14159265358979f;

std::vector<Vec2> at(Vec2 c, float u, std::initializer_list<Vec2> offsets) {
    std::vector<Vec2> out;
    for (Vec2 o : offsets) out.push_back(c + o * u);
    return out;
}

}  // namespace

// The icon ignores the mouse, so clicks go to the control it decorates.
UIIcon::UIIcon(std::string kind_, Color color_, Vec2 min_size)
    : Control("UIIcon"), kind(std::move(kind_)), color(color_) {
    set_custom_minimum_size(min_size);
    mouse_filter = eng::MouseFilter::Ignore;
}

void UIIcon::set_reveal_animated(double duration) {
    reveal = 0.0f;
    queue_redraw();
    // A wipe still running is killed first, or two tweens would both write reveal.
    if (eng::Tween* old = _wipe.get()) old->kill();
    eng::Tween* t = create_tween();
    if (!t) {
        // Nothing would ever run the wipe: show the icon rather than leave it covered.
        reveal = 1.0f;
        return;
    }
    _wipe = t;
    t->tween_property([this] { return reveal; },
                      [this](float r) {
                          reveal = r;
                          queue_redraw();
                      },
                      1.0f, duration);
}

Rect2 UIIcon::cover_window(Vec2 icon_size, Vec2 picture_size) {
    if (picture_size.x <= 0 || picture_size.y <= 0 || icon_size.x <= 0 || icon_size.y <= 0) return {};
    // The larger ratio makes the picture cover the icon on both axes, and the excess is cut
    // equally from both sides. A 64 x 64 icon and a 200 x 100 picture give k = 0.64, a window of
    // 100 x 100 and an offset of (50, 0).
    float k = std::max(icon_size.x / picture_size.x, icon_size.y / picture_size.y);
    Vec2 window = icon_size / k;
    return {(picture_size - window) * 0.5f, window};
}

void UIIcon::draw() {
    Vec2 sz = size();
    if (!plain) {
        Color bg = UITheme::BG.with_alpha(0.9f).lerp(color, 0.1f);
        draw_style_box(UITheme::box(bg, UITheme::TRANSPARENT, int(std::lround(radius)), 0), Rect2({0, 0}, sz));
    }
    Vec2 c = sz * 0.5f;
    float s = std::min(sz.x, sz.y);
    // A silhouette hides the picture too: the entry gets the dark shape of its kind and the
    // question mark instead.
    if (texture && !silhouette) {
        Rect2 window = cover_window(sz, Vec2(float(texture->width()), float(texture->height())));
        draw_texture_rect_region(texture, Rect2({0, 0}, sz), window);
    } else {
        draw_shape(c, 0.3f * s, silhouette ? SILHOUETTE : color);
        if (silhouette) {
            int font_size = int(std::floor(0.36f * s));
            draw_string(get_theme_font(), {0, c.y + 0.12f * s}, "?", eng::HAlign::Center, sz.x, font_size,
                        UITheme::MUTED.with_alpha(0.5f));
        }
    }
    if (reveal < 1.0f) draw_reveal_cover();
}

void UIIcon::draw_reveal_cover() {
    Vec2 sz = size();
    // At reveal 0.5 on a 64-pixel icon x is 32: the cover hides 32 to 64, the bright edge spans 30
    // to 33 and the faint glow 18 to 30.
    float x = sz.x * std::max(reveal, 0.0f);
    draw_rect(Rect2(x, 0, sz.x - x, sz.y), UITheme::BG);
    draw_rect(Rect2(x - 14, 0, 12, sz.y), UITheme::CYAN.with_alpha(0.18f));
    draw_rect(Rect2(x - 2, 0, 3, sz.y), UITheme::CYAN);
}

void UIIcon::draw_hexagon(Vec2 c, float u, Color col, float start_deg) {
    std::vector<Vec2> v;
    for (int i = 0; i < 6; ++i) {
        float a = (start_deg + 60.0f * float(i)) * PI / 180.0f;
        v.push_back(c + Vec2(std::cos(a), std::sin(a)) * 1.15f * u);
    }
    draw_colored_polygon(v, col);
    Color facet = UITheme::BG.with_alpha(0.45f);
    // Lines from the centre to alternate corners split the hexagon into three faces, so it reads
    // as a solid.
    draw_polyline({v[0], c, v[2]}, facet, 2.0f);
    draw_line(c, v[4], facet, 2.0f);
}

void UIIcon::draw_shape(Vec2 c, float u, Color col) {
    auto rect = [&](Vec2 top_left, Vec2 extent) { draw_rect(Rect2(c + top_left * u, extent * u), col); };
    auto disc = [&](Vec2 centre, float r, Color dc) { draw_circle(c + centre * u, r * u, dc); };
    if (kind == "fauna") {
        disc({0, 0.2f}, 0.85f, col);
        disc({0.8f, -0.5f}, 0.45f, col);
        rect({-0.5f, 0.8f}, {0.25f, 0.7f});
        rect({0.4f, 0.8f}, {0.25f, 0.7f});
    } else if (kind == "flora") {
        rect({-0.06f, -0.2f}, {0.12f, 1.3f});
        for (float side : {-1.0f, 1.0f})
            draw_colored_polygon(at(c, u, {{0, 0.6f}, {side * 1.2f, -0.1f}, {side * 0.3f, -0.9f}}), col);
        disc({0, -0.9f}, 0.3f, col);
    } else if (kind == "minerals") {
        // The 30 degree turn puts a corner straight above and below the centre; at 0 degrees, as
        // for materials, corners lie left and right, which tells the two kinds apart.
        draw_hexagon(c, u, col, 30.0f);
    } else if (kind == "materials") {
        draw_hexagon(c, u, col, 0.0f);
    } else if (kind == "biomes") {
        draw_colored_polygon(at(c, u, {{-1.3f, 1}, {-0.4f, -0.6f}, {0.1f, 0.2f}, {0.7f, -0.9f}, {1.4f, 1}}), col);
        disc({-0.7f, -0.9f}, 0.3f, col);
    } else if (kind == "anomalies") {
        draw_arc(c, 1.1f * u, 0, 2 * PI, 41, col, std::max(2.0f, 0.18f * u));
        draw_arc(c, 0.6f * u, 0, 2 * PI, 33, col, std::max(2.0f, 0.12f * u));
        disc({0, 0}, 0.2f, col);
    } else if (kind == "structures") {
        draw_colored_polygon(at(c, u, {{0, -1.3f}, {1.1f, 1}, {-1.1f, 1}}), col);
        draw_line(c + Vec2(0, -1.3f) * u, c + Vec2(0, 1) * u, UITheme::BG.with_alpha(0.4f), 2.0f);
    } else if (kind == "recipes") {
        rect({-0.25f, -1.2f}, {0.5f, 0.8f});
        draw_colored_polygon(at(c, u, {{-0.25f, -0.4f}, {0.25f, -0.4f}, {0.9f, 0.9f}, {-0.9f, 0.9f}}), col);
    } else if (kind == "technologies") {
        disc({0, 0}, 0.8f, col);
        for (int i = 0; i < 8; ++i) {
            float a = 45.0f * float(i) * PI / 180.0f;
            disc(Vec2(std::cos(a), std::sin(a)) * 0.95f, 0.2f, col);
        }
        disc({0, 0}, 0.3f, UITheme::BG);
    } else {
        // Any other kind, the default "item" included, ends here as a diamond with a lighter part
        // laid over it.
        draw_colored_polygon(at(c, u, {{0, -1.2f}, {1, 0}, {0, 1.2f}, {-1, 0}}), col);
        draw_colored_polygon(at(c, u, {{0, -1.2f}, {1, 0}, {0, 0}, {-0.3f, -0.5f}}), col.lightened(0.25f));
    }
}

}  // namespace tv
