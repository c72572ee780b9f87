// The cockpit group's stage in orbit: the stars seen from it, the thrust handle and the wheel
// held through the walker, the wheel inert inside the atmosphere; then the window in cruise, the
// chase view and the hull's damage with its tow.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/format.h"
#include "engine/scene/camera_3d.h"
#include "game/diagnostics/access_key.h"
#include "game/diagnostics/check_groups.h"
#include "game/diagnostics/cockpit_stages.h"
#include "game/diagnostics/self_test.h"
#include "game/interior/fps_body.h"
#include "game/ship/flight.h"
#include "game/ship/live_window.h"
#include "game/ship/ship_interior.h"

namespace tv {

namespace {

// Gives an empty text when the cabin has no walker, so a check on the prompt's wording fails
// instead of reading through null.
std::string prompt(ShipInterior& cabin) { return cabin.body.get() ? cabin.body.get()->prompt_fps() : ""; }
// Searching backwards from position 0 can match only at the very start, so this is a prefix test
// that doesn't scan the rest of the text.
bool begins(const std::string& s, const char* head) { return s.rfind(head, 0) == 0; }

// The angle between two unit vectors in radians, exact for small ones (an arc cosine near 1 is not).
float small_angle(const eng::Vec3& a, const eng::Vec3& b) { return 2.0f * std::asin(std::min(glm::length(a - b) * 0.5f, 1.0f)); }

// Places the ship at an offset from the departure planet's centre. Only the position changes:
// velocity, course and thrust keep what the previous step left, so a caller sets those itself.
void put(Flight& f, const eng::Vec3& from_centre) { f.ship->set_position(f.origin_pos + from_centre); }

}  // namespace

// Works the controls through the same calls in turn: aim, read the prompt, interact to grab, move,
// interact again to let go. The steps share one flight and one cabin, so each block resets the
// thrust or the wheel before it measures. After the two early waits nothing suspends again, which
// is why the raw walker pointer and the references stay usable to the end.
eng::Task<void> run_cockpit_held_checks(CockpitRun& run) {
    SelfTest& t = run.t;
    ShipInterior& cabin = *run.cabin.get();
    Flight& f = *run.flight.get();
    FpsBody* walker = cabin.body.get();
    const float R = Flight::R_ORIGIN;

    put(f, {0.0f, 5.0f * R, 0.0f});
    co_await eng::next_frame();
    co_await eng::next_frame();
    if (!run.alive()) co_return;
    co_await _window_check(t, run.cabin, "orbite");
    if (!run.alive()) co_return;
    LiveWindow* w = cabin.window.get();
    // The fallbacks are the failing values: with no window, atm is 1 and stars 0, so the check
    // below fails instead of passing by default.
    const double atm = w ? eng::get_number(w->params, "atm", 1.0) : 1.0, stars = w ? eng::get_number(w->params, "stars") : 0.0;
    t.check(atm == 0.0 && stars > 0.9, eng::format("verrière en orbite : ciel noir et étoiles (%.2f)", stars));

    // Starts from zero so that the amounts below can be compared as absolute values.
    f.thrust_pct = 0.0f;
    cabin.aim_at("thrust");
    t.check(begins(prompt(cabin), "Manette de poussée") && cabin.grab_id.empty(), "manette : désignée, rien de saisi");
    walker->interact_fps();
    t.check(cabin.grab_id == "thrust" && begins(prompt(cabin), "Lâcher la manette"), "manette : saisie");
    // An upward motion is negative in y: 100 units up raise the thrust from 0 to 0.4, which is
    // 0.004 a unit.
    cabin.grab_motion({0.0f, -100.0f});
    t.check(std::abs(f.thrust_pct - 0.4f) < 0.01f,
            eng::format("levier : la souris verticale règle la poussée (%.2f)", f.thrust_pct));
    // One notch down takes off 0.05, so 0.40 becomes 0.35.
    cabin.grab_wheel(-1);
    t.check(std::abs(f.thrust_pct - 0.35f) < 0.01f, eng::format("levier : un cran de molette (%.2f)", f.thrust_pct));
    // The same interaction that seized the handle releases it while it is held; the thrust must
    // stay at 0.35 and not spring back.
    walker->interact_fps();
    t.check(cabin.grab_id.empty() && std::abs(f.thrust_pct - 0.35f) < 0.01f, "manette : lâchée, la poussée reste");

    f.thrust_pct = 0.0f;
    cabin.aim_at("wheel");
    t.check(prompt(cabin) == "Volant : saisir", eng::format("volant : « %s »", prompt(cabin).c_str()));
    walker->interact_fps();
    t.check(cabin.grab_id == "wheel", "volant : saisi dans l'espace");

    HeldControls& held = cabin.held_controls;
    // Kept by value, as the heading to measure the turn against once the loop has moved the nose.
    const eng::Vec3 nose = f.nose();
    cabin.grab_motion({150.0f, 0.0f});
    // Thirty steps of 0.1 s stand for three seconds of holding the wheel over. Both ticks are
    // called by hand, the held control first and then the steering that turns the ship, with no
    // frame in between.
    for (int i = 0; i < 30; ++i) {
        held.grab_tick(0.1);
        f.wheel_steer(0.1);
    }
    const float turned = eng::rad_to_deg(small_angle(nose, f.nose()));
    const eng::Node3D* wheel = held.wheel_node.get();
    // The course has to follow the nose as the wheel turns it; 0.05 rad allows a lag of about
    // 2.9°.
    const float course_gap = small_angle(eng::safe_normalize(f.course), f.nose());
    t.check(turned > 2.0f && wheel && wheel->rotation().z != 0.0f && course_gap < 0.05f,
            eng::format("volant : le cap change (%.1f°), volant visiblement tourné", turned));
    walker->interact_fps();
    t.check(cabin.grab_id.empty() && f.wheel_in == eng::Vec2(0.0f), "volant : lâché, plus de commande");
    // Eight seconds with the wheel released let it come back to centre before the settled heading
    // is taken. The two seconds of steering after that must then turn the nose by less than 0.05°.
    for (int i = 0; i < 80; ++i) {
        held.grab_tick(0.1);
        f.wheel_steer(0.1);
    }
    const eng::Vec3 settled = f.nose();
    for (int i = 0; i < 20; ++i) f.wheel_steer(0.1);
    const float drift = eng::rad_to_deg(small_angle(settled, f.nose()));
    t.check(drift < 0.05f, eng::format("volant : revient au centre, le cap ne bouge plus (%.3f°)", drift));

    // The input is set directly, without a grab, so that this tests the steering itself: even a
    // full turn to the right must do nothing at 1.05 R.
    f.wheel_in = {1.0f, 0.0f};
    put(f, {0.0f, 1.05f * R, 0.0f});
    const eng::Vec3 in_air = f.nose();
    for (int i = 0; i < 10; ++i) f.wheel_steer(0.1);
    t.check(small_angle(in_air, f.nose()) < 1e-4f, "volant : inerte dans l'atmosphère");
    // Cleared before the grab is tried, and before the ship goes back to 5 R, where a leftover
    // input would steer it again.
    f.wheel_in = eng::Vec2(0.0f);
    cabin.aim_at("wheel");
    walker->interact_fps();
    t.check(cabin.grab_id.empty() && begins(prompt(cabin), "Volant (inerte"), "volant : refusé dans l'atmosphère");
    put(f, {0.0f, 5.0f * R, 0.0f});
    // In flight the walker is on its feet: free to walk, its eyes at standing height, upright,
    // and neither it nor the cabin has a seat to take.
    const float eye = walker->camera->global_position().y - walker->global_position().y;
    // The absence of a seat is settled at compile time by flown_standing; the rest is read from
    // the running scene. The eye height is a plain difference of world heights, which is
    // meaningful only for an upright walker, hence the test on its up axis.
    t.check(flown_standing<FpsBody, ShipInterior> && Flight::current == &f && walker->enabled &&
                walker->camera->current() && std::abs(eye - FpsBody::EYE) < 0.05f &&
                walker->global_transform().basis[1].y > 0.99f,
            "cabine : on pilote debout, sans siège");
}

eng::Task<void> run_cockpit_hull_checks(CockpitRun& run) {
    SelfTest& t = run.t;
    ShipInterior& cabin = *run.cabin.get();
    Flight& f = *run.flight.get();
    // Far out and at 5000 along the nose, the window is checked in the conditions of a cruise. The
    // velocity goes back to zero afterwards so that the view and damage checks start from a ship
    // at rest.
    put(f, {0.0f, 30.0f * Flight::R_ORIGIN, 0.0f});
    f.velocity = f.nose() * 5000.0f;
    co_await eng::next_frame();
    if (!run.alive()) co_return;
    co_await _window_check(t, run.cabin, "croisière");
    if (!run.alive()) co_return;
    f.velocity = eng::Vec3(0.0f);

    AccessKey::_set_view(f, true);
    t.check(f.model && f.model->visible() && f.cam->position().z > 5.0f, "vue poursuite : le vaisseau vu de derrière");
    // Back to the cockpit view, so the chase camera doesn't stay on for what follows.
    AccessKey::_set_view(f, false);

    const float hull = f.hull;
    // Cleared before each of the two hits, so the time since an earlier one plays no part in the
    // result.
    f.damage_cooldown = 0.0;
    f.damage(4.0f);
    t.check(f.hull == hull - 4.0f, eng::format("coque : un choc de 4 (%.0f %%)", f.hull));
    f.damage_cooldown = 0.0;
    // Far more than the hull has left: a hull above zero afterwards shows that it was restored by
    // the tow and not merely reduced.
    f.damage(500.0f);
    t.check(f.hull > 0.0f && f.speed() == 0.0f, "coque : détruite, le vaisseau est remorqué");
}

}  // namespace tv
