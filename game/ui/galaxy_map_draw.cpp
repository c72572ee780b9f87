// The galaxy map's pictures: the backdrop computed once from the density, and the drawing of the
// grid, the systems, the player's place with its jump range, the route, the selection, the
// advised step and the help line.
#include <algorithm>
#include <cmath>

#include "engine/core/format.h"
#include "engine/render/texture.h"
#include "engine/ui/font.h"
#include "game/ui/galaxy_map.h"
#include "game/ui/ui_theme.h"
#include "game/universe/universe_manager.h"

namespace tv {

namespace {

constexpr float TAU = 6.28318530718f;
const eng::Color HOP{0.3f, 1.0f, 0.5f, 1.0f};

eng::Color alpha(eng::Color c, float a) {
    c.a = a;
    return c;
}

uint8_t byte(double v) { return uint8_t(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); }

// Passes one point more than segments, 49 for the default 48, since a closed circle needs its
// starting point again at the end.
void ring(eng::CanvasItem& c, eng::Vec2 at, float r, eng::Color colour, float width, int segments = 48) {
    c.draw_arc(at, r, 0.0f, TAU, segments + 1, colour, width);
}

void dashed(eng::CanvasItem& c, eng::Vec2 from, eng::Vec2 to, eng::Color colour) {
    c.draw_dashed_line(from, to, colour, 1.5f, 8.0f, 6.0f);
}

eng::Vec2 flat(const eng::Vec3& p) { return {p.x, p.y}; }

}  // namespace

// Pixel (0, 0) is the galaxy's corner (-RADIUS, -RADIUS) and rows follow y; draw() relies on this
// when it lays the picture out from that corner. Dividing by n - 1 puts the outer pixels exactly
// on the edges: i = 0 gives -3000 ly and i = 159 gives 3000 ly.
eng::Image GalaxyMap::backdrop_image() {
    const int n = BACKDROP_PX;
    eng::Image image(n, n);
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            const double x = (double(i) / (n - 1) * 2.0 - 1.0) * RADIUS;
            const double y = (double(j) / (n - 1) * 2.0 - 1.0) * RADIUS;
            // warm is 1 at the centre and 0 from 750 ly outwards, and blends the bluish disc
            // colour into a warmer core. At 375 ly it is 0.5, so red becomes 0.725, stored as 185.
            const double warm = std::clamp(1.0 - std::sqrt(x * x + y * y) / (0.25 * RADIUS), 0.0, 1.0);
            const double a = std::clamp(0.75 * density(x, y), 0.0, 0.75);
            image.set_pixel(i, j, {byte(0.45 + (1.0 - 0.45) * warm), byte(0.55 + (0.85 - 0.55) * warm),
                                   byte(1.0 + (0.6 - 1.0) * warm), byte(a)});
        }
    }
    return image;
}

// A soft white disc: each cached system is one quad of it, tinted, instead of a polygon.
eng::Image GalaxyMap::dot_image() {
    const int n = DOT_PX;
    eng::Image image(n, n);
    const double c = (n - 1) * 0.5;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            // Opacity is full up to r = 0.75, six pixels from the centre, and falls to zero at
            // eight. The corners, where r is about 1.33, are clamped to transparent.
            const double r = std::hypot(i - c, j - c) / (n * 0.5);
            image.set_pixel(i, j, {255, 255, 255, byte(std::clamp((1.0 - r) * 4.0, 0.0, 1.0))});
        }
    return image;
}

void GalaxyMap::draw() {
    const eng::Vec2 s = size();
    draw_rect({{0.0f, 0.0f}, s}, alpha(UITheme::BG, 0.96f));
    const eng::Vec2 corner = to_screen({float(-RADIUS), float(-RADIUS)});
    const float side = float(2.0 * RADIUS * ppl);
    // Only the part of the backdrop over the map: zoomed in, the disc is many times the map's size.
    const eng::Rect2 over_map = eng::Rect2(corner, {side, side}).intersection({{0.0f, 0.0f}, s});
    if (_backdrop && over_map.has_area()) {
        // Texture pixels per screen pixel, used to turn the visible screen part back into a region
        // of the picture. At ppl 0.5 the disc is 3000 px wide, so 600 px of it read 32 texels.
        const float texels = float(BACKDROP_PX) / side;
        draw_texture_rect_region(_backdrop, over_map, {(over_map.position - corner) * texels, over_map.size * texels});
    }
    if (ppl > 0.35) {
        const eng::Vec2 lo = to_world({0.0f, 0.0f}), hi = to_world(s);
        const eng::Color grid = {1, 1, 1, 0.05f};
        const double step = GalaxyCache::SECTOR;
        // Starts at the first multiple of step inside the left edge: with a step of 100 and lo.x =
        // -130 that is -100. The lines therefore stay fixed to the galaxy while the map is panned.
        for (double x = std::ceil(lo.x / step) * step; x <= hi.x; x += step) {
            const float sx = to_screen({float(x), 0.0f}).x;
            draw_line({sx, 0.0f}, {sx, s.y}, grid, 1.0f);
        }
        for (double y = std::ceil(lo.y / step) * step; y <= hi.y; y += step) {
            const float sy = to_screen({0.0f, float(y)}).y;
            draw_line({0.0f, sy}, {s.x, sy}, grid, 1.0f);
        }
    }
    // Painting order matters from here on: the markers have to lie over the dots and names of the
    // systems.
    _draw_entries(_entries());
    _draw_markers();
    draw_string(get_theme_font(), {12.0f, s.y - 14.0f},
                eng::format("Glisser : déplacer · Molette / + − : zoom · Clic : choisir un système · cercle = portée "
                            "d'un saut (%d al)",
                            int(range_ly)),
                eng::HAlign::Left, s.x - 24.0f, 12, {1, 1, 1, 0.7f});
}

void GalaxyMap::_draw_entries(const std::vector<Entry>& entries) {
    const auto font = get_theme_font();
    // The margin of 40 px on each side keeps a system whose centre is just outside the map, but
    // whose circle or name still reaches into it.
    const eng::Rect2 shown({-40.0f, -40.0f}, size() + eng::Vec2(80.0f));
    // Half the side of a dot's quad in pixels: 1.5 up to ppl 0.75, 2.4 at ppl 1.2, and 3.5 from
    // ppl 1.75 on.
    const float dot = std::clamp(float(2.0 * ppl), 1.5f, 3.5f);
    for (const Entry& e : entries) {
        const eng::Vec2 p = to_screen(e.pos);
        if (!shown.has_point(p)) continue;
        if (e.own) {
            draw_circle(p, 6.0f, alpha(UITheme::TURQ, 0.25f));
            draw_circle(p, 3.5f, UITheme::TURQ);
            draw_string(font, p + eng::Vec2(8.0f, 4.0f), e.name, eng::HAlign::Left, -1.0f, 13, UITheme::TEXT);
        } else {
            draw_texture_rect(_dot, {p - eng::Vec2(dot), eng::Vec2(2.0f * dot)}, false, class_color(e.star_class));
            if (ppl > 1.6)
                draw_string(font, p + eng::Vec2(6.0f, 4.0f), e.name, eng::HAlign::Left, -1.0f, 11,
                            alpha(UITheme::MUTED, 0.9f));
        }
    }
}

void GalaxyMap::_draw_markers() {
    // The range ring, the route and both dashed lines start at the player's place, so none of them
    // is drawn without one. Each other position is tested with is_none before it is converted, as
    // an infinite component has no place on the screen.
    if (!UniverseManager::is_none(here)) {
        const eng::Vec2 h = to_screen(flat(here));
        ring(*this, h, float(range_ly * ppl), alpha(UITheme::CYAN, 0.35f), 1.5f, 96);
        ring(*this, h, 9.0f, UITheme::TURQ, 2.0f);
        draw_string(get_theme_font(), h + eng::Vec2(-40.0f, -14.0f), "Vous", eng::HAlign::Center, 80.0f, 13,
                    UITheme::TURQ);
        if (!UniverseManager::is_none(route_to))
            draw_line(h, to_screen(flat(route_to)), alpha(UITheme::TURQ, 0.8f), 2.0f);
        if (!UniverseManager::is_none(sel_pos)) dashed(*this, h, to_screen(flat(sel_pos)), alpha(UITheme::CYAN, 0.7f));
        if (!UniverseManager::is_none(hop_pos)) {
            const eng::Vec2 hop = to_screen(flat(hop_pos));
            dashed(*this, h, hop, alpha(HOP, 0.9f));
            ring(*this, hop, 10.0f, HOP, 2.0f);
        }
    }
    // Stands outside the block above so that a selected system is ringed even when the player's
    // place is unknown.
    if (!UniverseManager::is_none(sel_pos)) ring(*this, to_screen(flat(sel_pos)), 12.0f, UITheme::CYAN, 2.0f);
}

}  // namespace tv
