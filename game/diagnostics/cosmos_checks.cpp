// The cosmos checks: what the player sees out of the cockpit once in space — the front window's
// picture, the three-dimensional stars and their parallax, a planet's apparent size, the departure
// planet and the sun in view, the belt, the flight display on the glass, the turn hints, the
// radar, and the display's panel clear of the planet HUD at the reference screen sizes.
#include <limits>
#include <string>
#include <vector>

#include "engine/core/format.h"
#include "engine/scene/camera_3d.h"
#include "engine/scene/mesh_instance_3d.h"
#include "engine/ui/control.h"
#include "game/diagnostics/access_key.h"
#include "game/diagnostics/check_groups.h"
#include "game/diagnostics/cockpit_stages.h"
#include "game/diagnostics/self_test.h"
#include "game/ship/cosmos.h"
#include "game/ship/flight.h"
#include "game/ship/live_window.h"
#include "game/ship/ship.h"
#include "game/ship/ship_interior.h"
#include "game/ui/hud/hud.h"

namespace tv {

namespace {

// Position then size, rounded to whole pixels.
std::string rect_text(const eng::Rect2& r) {
    return eng::format("(%.0f, %.0f, %.0f, %.0f)", r.position.x, r.position.y, r.size.x, r.size.y);
}

// Uses the control's position with the smallest size its content needs, not the size it currently
// has. A missing control gives an empty rectangle.
eng::Rect2 laid_out(const eng::Control* c) {
    return c ? eng::Rect2(c->position(), c->get_combined_minimum_size()) : eng::Rect2();
}

// Whether the flight panel of that screen leaves the planet HUD's places free and stays on screen;
// every overlap is printed.
bool panel_clear(const Hud* hud, const eng::Vec2& size, bool touch) {
    const eng::Rect2 panel = Flight::panel_rect(size, touch, 9);
    // The places to leave free are the top box, a block 174 wide kept 16 from the right edge (from
    // 1090 to 1264 on a 1280 screen), and a band 130 high along the whole bottom.
    std::vector<eng::Rect2> taken = {laid_out(hud ? hud->top_box : nullptr), {size.x - 190.0f, 16.0f, 174.0f, 44.0f},
                                     {0.0f, size.y - 130.0f, size.x, 130.0f}};
    // The tracker counts as a taken place only on screens without touch.
    if (!touch) taken.push_back(laid_out(hud ? AccessKey::_tracker(*hud) : nullptr));
    bool clear = true;
    for (const eng::Rect2& r : taken) {
        if (!r.intersects(panel)) continue;
        clear = false;
        SelfTest::print_line(eng::format("  chevauchement %.0fx%.0f%s%s%s", size.x, size.y, touch ? " tactile " : " ",
                                         rect_text(r).c_str(), rect_text(panel).c_str()));
    }
    return clear && panel.position.x >= 0.0f && panel.end().x <= size.x && panel.end().y <= size.y;
}

}  // namespace

// Runs in poses: facing the departure planet for the stars and that planet, then turned to the
// sun. After each change of pose it waits for frames before reading the scene, and after each wait
// it makes sure the flight still exists.
eng::Task<void> run_cosmos_checks(SelfTest& t, ShipInterior& cabin, Flight& f) {
    SelfTest::print_line("--- cosmos / verrière / HUD ---");
    // The reference f can't tell whether the flight was freed during a wait; this handle can, so
    // it is asked after each one.
    eng::Ref<Flight> alive = &f;
    LiveWindow* w = cabin.window.get();
    eng::Camera3D* wcam = w ? w->cam : nullptr;
    // With no window or viewport the size stays 0 and the drawing record stays at its default, so
    // the first check fails without touching null.
    const eng::IVec2 view = w && w->viewport ? w->viewport->size : eng::IVec2(0);
    // What the window's last picture went through, not what its settings ask for.
    const eng::SubViewport::Drawn drawn = w && w->viewport ? w->viewport->last_drawn() : eng::SubViewport::Drawn{};
    t.check(view.x > 1024 && view.y > 288 && (drawn.samples > 1 || drawn.screen_space_aa),
            eng::format("verrière : résolution plus haute et anticrénelage (%dx%d, 3D %dx%d, %s)", view.x, view.y,
                        drawn.size_3d.x, drawn.size_3d.y,
                        drawn.samples > 1 ? eng::format("%d échantillons", drawn.samples) :
                        drawn.screen_space_aa ? "lissage à l'écran" : "sans lissage"));
    const eng::MeshInstance3D* glass = cabin.glass.get();
    const float glass_h = glass ? Ship::model_aabb(*glass).size.y : 0.0f;
    t.check(ShipInterior::GLASS_SIZE.x * ShipInterior::GLASS_SIZE.y > 9.6f && glass_h > 1.6f,
            eng::format("verrière : grande vitre (%.1f × %.2f m)", ShipInterior::GLASS_SIZE.x, glass_h));

    // 48 km out from the departure planet, facing it.
    f.ship->set_position(f.origin_pos + eng::Vec3(0.0f, 0.0f, 8.0f * Flight::R_ORIGIN));
    // With the identity basis the nose points along -Z, and the ship stands on the planet's +Z
    // side, so it faces the planet.
    f.ship->set_basis(eng::Mat3(1.0f));
    f.velocity = eng::Vec3(0.0f);
    f.course = f.nose();  // the autopilot holds the nose there between the frames
    co_await eng::next_frame();
    co_await eng::next_frame();
    if (!alive.get() || !wcam || !f.cosmos) co_return;
    const eng::Variant stats = f.cosmos->star_stats(*wcam);
    const int n = int(eng::get_int(stats, "n"));
    const double dmin = eng::get_number(stats, "dmin"), dmax = eng::get_number(stats, "dmax");
    // The farthest visible star must be over three times as far as the nearest; a field with all
    // its stars at one distance would look flat and show the same shift everywhere.
    t.check(n > 0 && dmax > 3.0 * dmin, eng::format("verrière : étoiles 3D visibles (%d, %.0f-%.0f m)", n, dmin, dmax));

    // The camera's place in the star field's own coordinates, which the relative positions below
    // are computed from.
    const eng::Vec3 q = f.cosmos->camera_in_field(wcam->global_position());
    const eng::Vec3* nearest = nullptr;
    float best = std::numeric_limits<float>::max();
    // The nearest star is the one to test, because the same sideways move shifts it the most.
    for (const eng::Vec3& star : f.cosmos->star_c) {
        const float d = glm::length(Cosmos::rel_pos(star, q));
        if (d < best) best = d, nearest = &star;
    }
    float parallax = 0.0f;
    if (nearest) {
        // Moves only the point of view, by 5000 m along X, and compares the star's two directions;
        // the ship itself stays put. For a move square to the line of sight, 0.3° corresponds to a
        // star about 955 km away.
        const eng::Vec3 a = Cosmos::rel_pos(*nearest, q), b = Cosmos::rel_pos(*nearest, q + eng::Vec3(5000.0f, 0, 0));
        // Rounding can push the dot product of two unit vectors just past 1, where the arc cosine
        // has no value; the clamp keeps it in range.
        parallax = eng::rad_to_deg(std::acos(std::clamp(glm::dot(glm::normalize(a), glm::normalize(b)), -1.0f, 1.0f)));
    }
    t.check(parallax > 0.3f, eng::format("étoiles : parallaxe quand le vaisseau bouge (%.1f° pour 5 km)", parallax));
    const float across = Cosmos::angular_diameter_deg(368200.0f, Flight::R_TARGET);
    t.check(across >= 5.0f, eng::format("planète à 368 km : diamètre apparent >= 5° (%.1f°)", across));
    // A departure planet with no node gives null, and the check below fails on it.
    auto found = f.planet_nodes.find(f.from_id);
    eng::MeshInstance3D* home = found == f.planet_nodes.end() ? nullptr : found->second.get();
    t.check(home && wcam->is_position_in_frustum(home->global_position()), "verrière : la planète de départ est visible");

    f.ship->set_basis(eng::basis_looking_at(eng::safe_normalize(Cosmos::SUN_DIR), {0, 1, 0}));
    // The course must follow the new heading, or the autopilot would turn the nose away from the
    // sun during the two frames.
    f.course = f.nose();
    co_await eng::next_frame();
    co_await eng::next_frame();
    if (!alive.get()) co_return;
    t.check(f.sun_node && wcam->is_position_in_frustum(f.sun_node->global_position()) && f.sun_node->children().size() >= 2,
            "verrière : le soleil et ses halos sont visibles");
    t.check(f.cosmos->belt_count > 0, eng::format("ceinture d'astéroïdes : %d rochers", f.cosmos->belt_count));
    // Being hosted is not enough: the display must hang from this window's own interface, which is
    // what gets drawn on the glass.
    t.check(f.hosted() && f.hud && w && f.hud->parent() == w->ui, "HUD de vol : dessiné sur la verrière");

    struct Hint {
        eng::Vec3 v;
        const char* side;
    };
    // Directions as seen from the ship: +X is right, +Y up and -Z ahead. The second leans slightly
    // up as well, and must still say left because the sideways part is much larger.
    const Hint hints[] = {{{1, 0, -0.3f}, "right"}, {{-1, 0.1f, -0.3f}, "left"}, {{0, 1, -0.3f}, "up"}, {{0, -1, -0.3f}, "down"}};
    bool sides = true;
    for (const Hint& h : hints) sides = sides && Flight::turn_hint(h.v).side == h.side;
    t.check(sides, "indication de virage : droite, gauche, haut, bas");
    // 0.01 sideways for 1 ahead is about 0.6° off and counts as aligned; the other is 45° off and
    // must not.
    const TurnHint ahead = Flight::turn_hint({0.01f, 0, -1}), off = Flight::turn_hint({1, 0, -1});
    t.check(ahead.aligned && ahead.text.rfind("Cap bon", 0) == 0 && !off.aligned, "indication de virage : « Cap bon » dans l'axe");

    co_await eng::next_frame();
    if (!alive.get()) co_return;
    // The radar should mark the target when there is one, and the departure planet otherwise.
    const std::string aim = f.to_id > 0 ? "tgt" : "org";
    t.check(f.radar_blip(aim).has_value() && f.radar_blip("sun").has_value(),
            eng::format("radar : repères « %s » et soleil", aim.c_str()));

    const Hud* hud = Hud::current();
    bool clear = true;
    // Both sizes are tried with and without touch, since the panel's place and the tracker's
    // presence depend on it.
    const std::pair<eng::Vec2, bool> screens[] = {
        {{1280, 720}, false}, {{540, 1170}, true}, {{1280, 720}, true}, {{540, 1170}, false}};
    // The call stands on the left of the && so that it runs for each screen even after a failure;
    // the other way round, later overlaps would go unprinted.
    for (const auto& [size, touch] : screens) clear = panel_clear(hud, size, touch) && clear;
    t.check(clear, "HUD de vol / HUD principal : aucun chevauchement (1280x720, 540x1170)");
}

}  // namespace tv
