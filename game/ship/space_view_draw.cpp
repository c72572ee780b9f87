// The travel screen's drawing: the fading backdrop with its stars, the take-off text, and the
// system map (stars, orbits, planets, the current one and the selection, the journey's route
// with the ship on it), and the clicks that pick a planet on that map.
#include <algorithm>
#include <cmath>
#include <map>

#include "engine/ui/font.h"
#include "game/ship/space_view.h"
#include "game/ui/ui_theme.h"
#include "game/universe/universe_manager.h"

namespace tv {

namespace {

constexpr float TAU = 6.28318530718f;
const eng::Color STAR{1.0f, 0.85f, 0.6f, 1.0f};
const eng::Color STAR_GLOW{1.0f, 0.8f, 0.55f, 0.12f};
const eng::Color PLANET = eng::Color::hex("#7fa8ff");

eng::Color alpha(eng::Color c, float a) {
    c.a = a;
    return c;
}

void ring(eng::CanvasItem& c, eng::Vec2 at, float r, eng::Color colour, float width) {
    c.draw_arc(at, r, 0.0f, TAU, 49, colour, width);
}

void dashed(eng::CanvasItem& c, eng::Vec2 from, eng::Vec2 to, eng::Color colour) {
    c.draw_dashed_line(from, to, colour, 1.5f, 8.0f, 6.0f);
}

double orbit_of(const eng::Variant& planet) { return eng::get_number(planet, "orbit", 1.0); }

}  // namespace

// The largest square that fits left of the panel, less 60 pixels. On a 1920 by 1080 screen the
// free width is 1500, the side 1020, and the corner lies at (250, 30).
eng::Rect2 SpaceView::_map_rect() const {
    const eng::Vec2 screen = size();
    const float w = screen.x - PANEL_SPACE;
    const float side = std::min(w, screen.y) - 60.0f;
    return {{(w - side) * 0.5f + 10.0f, (screen.y - side) * 0.5f}, {side, side}};
}

// Places a planet around its system's centre, at an angle fixed by its seed. Seed 450 gives 90
// degrees and orbit 2 a radius of 3.4, so a system at (50, 50) puts it at (50, 53.4). _estimate
// measures distances between these points, so changing the layout changes the estimated durations.
eng::Vec2 SpaceView::_gpos(const eng::Variant& planet) const {
    const double a = double(eng::get_int(planet, "seed") % 360) * 3.14159265358979323846 / 180.0;
    const double r = 1.2 + 1.1 * orbit_of(planet);
    return {float(eng::get_number(planet, "sx", 50.0) + std::cos(a) * r),
            float(eng::get_number(planet, "sy", 50.0) + std::sin(a) * r)};
}

// One hundred map units span the square, so (50, 50) falls at its centre.
eng::Vec2 SpaceView::_map_point(const eng::Variant& planet) const {
    const eng::Rect2 map = _map_rect();
    return map.position + _gpos(planet) / 100.0f * map.size.x;
}

int SpaceView::_map_pick(eng::Vec2 at) const {
    const UniverseManager* um = UniverseManager::get();
    if (!um) return 0;
    int best = 0;
    // The starting distance doubles as the limit: a planet 26 pixels away or more is not picked,
    // and the result stays 0. Of two planets at the same distance the first is kept.
    float best_d = MAP_PICK_PX;
    for (const eng::Variant& p : um->all_planets()) {
        const float d = glm::length(_map_point(p) - at);
        if (d < best_d) {
            best_d = d;
            best = int(eng::get_int(p, "id"));
        }
    }
    return best;
}

void SpaceView::draw() {
    const eng::Vec2 screen = size();
    const float fade = float(_fade);
    draw_rect({{0.0f, 0.0f}, screen}, alpha(UITheme::BG, fade));
    // Every fifth star is larger, and the brightness cycles through 0.25, 0.40 and 0.55, so the
    // variety needs no stored data.
    for (size_t i = 0; i < _stars.size(); ++i)
        draw_circle(_stars[i] * screen, i % 5 == 0 ? 1.5f : 0.8f, {1, 1, 1, (0.25f + 0.15f * float(i % 3)) * fade});
    if (phase == Phase::TAKEOFF) {
        draw_string(get_theme_font(), screen * eng::Vec2(0.38f, 0.5f), "Décollage…", eng::HAlign::Left, -1.0f, 28,
                    alpha(UITheme::TEXT, fade));
        return;
    }
    // In galaxy mode the map is a child control that draws itself.
    if (!galaxy_mode) _draw_system_map();
}

void SpaceView::_draw_system_map() {
    const UniverseManager* um = UniverseManager::get();
    const eng::Variant planets = um ? um->all_planets() : eng::Variant::array();
    const eng::Rect2 map = _map_rect();
    const float k = map.size.x / 100.0f;
    const auto font = get_theme_font();
    // Shows a single made-up system when no planets are known. A null manager also gives an empty
    // list, so this return is what lets the code below and _draw_route use um without a test.
    if (planets.empty()) {
        const eng::Vec2 c = map.position + map.size * 0.5f;
        draw_circle(c, 8.0f, STAR);
        draw_circle(c + eng::Vec2(70.0f, 0.0f), 6.0f, UITheme::TURQ);
        ring(*this, c, 70.0f, {1, 1, 1, 0.1f}, 1.0f);
        draw_string(font, c + eng::Vec2(80.0f, 4.0f), um ? um->planet_name() : "Monde local", eng::HAlign::Left,
                    -1.0f, 14, UITheme::TEXT);
        return;
    }
    // Systems have no list of their own here, so they are gathered from the planets by name.
    // emplace keeps the first position met for a name, and each system is drawn once.
    std::map<std::string, eng::Vec2> systems;
    for (const eng::Variant& p : planets)
        systems.emplace(eng::get_string(p, "system_name"),
                        eng::Vec2(float(eng::get_number(p, "sx", 50.0)), float(eng::get_number(p, "sy", 50.0))));
    for (const auto& [name, at] : systems) {
        const eng::Vec2 c = map.position + at * k;
        draw_circle(c, 14.0f, STAR_GLOW);
        draw_circle(c, 6.0f, STAR);
        draw_string(font, c + eng::Vec2(-60.0f, -26.0f), name, eng::HAlign::Center, 120.0f, 13, UITheme::MUTED);
    }
    for (const eng::Variant& p : planets) {
        const eng::Vec2 c = map.position + eng::Vec2(float(eng::get_number(p, "sx", 50.0)),
                                                     float(eng::get_number(p, "sy", 50.0))) * k;
        // The radius must stay the same formula as in _gpos, or the planets would leave their
        // orbits.
        ring(*this, c, float(1.2 + 1.1 * orbit_of(p)) * k, {1, 1, 1, 0.08f}, 1.0f);
    }
    const int here = um->planet_id;
    for (const eng::Variant& p : planets) {
        const int id = int(eng::get_int(p, "id"));
        const eng::Vec2 at = _map_point(p);
        draw_circle(at, eng::get_string(p, "size") == "large" ? 7.0f : 5.0f,
                    eng::get_bool(p, "is_home") ? UITheme::TURQ : PLANET);
        if (id == here) ring(*this, at, 11.0f, UITheme::TURQ, 2.0f);
        // The current planet keeps its own ring and never gets the selection's as well.
        if (id == selected && id != here) ring(*this, at, 13.0f, UITheme::CYAN, 2.0f);
        draw_string(font, at + eng::Vec2(10.0f, 4.0f), eng::get_string(p, "name"), eng::HAlign::Left, -1.0f, 13,
                    UITheme::TEXT);
    }
    _draw_route(planets);
}

void SpaceView::_draw_route(const eng::Variant& planets) {
    const UniverseManager* um = UniverseManager::get();
    // Answers false for an id that is not in the list. Ids of 0 or less never match, as 0 stands
    // for nothing selected.
    auto point_of = [&](int id, eng::Vec2& out) {
        for (const eng::Variant& p : planets)
            if (id > 0 && eng::get_int(p, "id") == id) {
                out = _map_point(p);
                return true;
            }
        return false;
    };
    eng::Vec2 from, to;
    if (phase == Phase::ORBIT) {
        // In orbit the line is a preview of the selected planet. A destination held as a galaxy
        // key leaves selected at 0 and draws none.
        if (selected != um->planet_id && point_of(um->planet_id, from) && point_of(selected, to))
            dashed(*this, from, to, alpha(UITheme::CYAN, 0.6f));
        return;
    }
    if (phase != Phase::TRAVEL && phase != Phase::ARRIVING && phase != Phase::LANDING) return;
    // Both ends must be among the listed planets; if either is missing, neither the line nor the
    // ship is drawn.
    if (!point_of(int(eng::get_int(um->journey, "from_planet_id")), from) ||
        !point_of(int(eng::get_int(um->journey, "to_planet_id")), to))
        return;
    dashed(*this, from, to, alpha(UITheme::CYAN, 0.7f));
    // Normalising a zero-length vector would give invalid numbers, so a ship whose two ends
    // coincide points to the right.
    const eng::Vec2 along = glm::length(to - from) > 0.001f ? glm::normalize(to - from) : eng::Vec2(1.0f, 0.0f);
    const eng::Vec2 side(-along.y, along.x);
    // The ship sits at the journey's share of the line: a progress of 0.25 puts it a quarter of
    // the way. Its triangle has the nose 10 pixels ahead and the base 6 behind.
    const eng::Vec2 ship = from + (to - from) * float(um->progress());
    draw_colored_polygon({ship + along * 10.0f, ship - along * 6.0f + side * 6.0f, ship - along * 6.0f - side * 6.0f},
                         UITheme::TEXT);
}

}  // namespace tv
