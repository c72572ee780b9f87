// The outside view's checks of the ship exit group: boarding into the view, its cabin toggle, the
// hover flight (collective, held tilt, the player carried along, the assisted landing), the
// default departure, the climb into space at SPACE_ALT, then the third-person space flight (chase
// camera, aimed destination, warp, the planet HUD hidden, throttle, no damage, mouse steering) and
// the way out by the pause menu.
#include <chrono>
#include <cmath>
#include <memory>

#include "engine/core/format.h"
#include "engine/render/material.h"
#include "engine/render/primitives.h"
#include "engine/scene/camera_3d.h"
#include "engine/scene/cpu_particles_3d.h"
#include "engine/scene/mesh_instance_3d.h"
#include "game/core/game_manager.h"
#include "game/core/upward_hooks.h"
#include "game/diagnostics/access_key.h"
#include "game/diagnostics/check_groups.h"
#include "game/diagnostics/self_test.h"
#include "game/interior/fps_body.h"
#include "game/player/player_controller.h"
#include "game/ship/flight.h"
#include "game/ship/pilot_lever.h"
#include "game/ship/ship.h"
#include "game/ship/ship_interior.h"
#include "game/ship/ship_third.h"
#include "game/ui/hud/hud.h"
#include "game/universe/universe_manager.h"
#include "game/world/world.h"

namespace tv {

namespace {

// Simulated seconds for one hand-run step. The checks call the step functions in a loop instead of
// waiting for frames, so 80 steps make 4 s of flight at once.
constexpr double STEP = 0.05;
// Written both to the journey's to_planet_id and to the flight's to_id, so that the two agree on
// the planet being reached.
constexpr int WARP_TO = 424243;

// Wall-clock seconds since the epoch, with fractions; warp_checks writes local_arrival on this
// scale.
double unix_now() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Runs n steps in a row without yielding a frame between them. With hold_tilt, _calm goes back to
// zero before each step, so whatever a step adds to it cannot build up over a long run.
void hover_steps(ShipThird& view, Ship& ship, int n, bool hold_tilt = false) {
    for (int i = 0; i < n; ++i) {
        if (hold_tilt) AccessKey::_calm(view) = 0.0;
        AccessKey::_hover_step(view, ship, STEP);
    }
}

// True only if a walker exists, is disabled and the HUD no longer points at one; a cabin without a
// walker gives false.
bool walker_off(ShipInterior& cabin, const Hud& hud) {
    const FpsBody* walker = cabin.body.get();
    return walker && !walker->enabled && !hud.fps.get();
}

// A destination straight ahead of the nose is the aimed one.
void aimed_destination(SelfTest& t, Flight& f) {
    auto sphere = std::make_unique<eng::MeshInstance3D>("TestDestination", eng::sphere_mesh(100.0f, 200.0f));
    sphere->material_override = Interior::glow_mat({1.0f, 0.9f, 0.4f});
    // 50 km out along the nose, so the direction to the sphere and the direction of the nose
    // coincide.
    sphere->set_position(f.ship->position() + f.nose() * 50000.0f);
    auto* node = static_cast<eng::MeshInstance3D*>(f.add_child(std::move(sphere)));
    f.dests.push_back({node, "Test", 999999, ""});
    const Destination* aimed = f.aimed_dest();
    t.check(aimed && aimed->name == "Test", "3e personne : la destination visée devant le nez");
    // The entry holds a bare pointer to the sphere, so it leaves dests before the node is queued
    // for deletion. The aimed pointer must not be read after this.
    f.dests.pop_back();
    node->queue_free();
}

// Ten seconds of journey are a whole warp, ending in the destination's orbit zone.
void warp_checks(SelfTest& t, Flight& f, UniverseManager& um) {
    // The journey, target, position and velocity are replaced for this check and put back at the
    // end, because the same flight goes on into the later checks.
    const eng::Variant journey = um.journey;
    const int to = f.to_id;
    const eng::Vec3 target = f.target_pos, at = f.ship->position(), velocity = f.velocity;
    const double now = unix_now();
    // Arrival is 10 s ahead and the whole duration is 10 s, so the journey stands at its very
    // start.
    um.journey = {{"in_transit", true}, {"local_arrival", now + 10.0}, {"duration_seconds", 10},
                  {"to_planet_id", WARP_TO}};
    f.to_id = WARP_TO;
    f.target_pos = at + eng::Vec3(0.0f, 0.0f, -300000.0f);
    // The target lies 300 km along -Z from the old position and the ship is lifted 20 km, which
    // leaves about 300.7 km between them.
    f.ship->set_position(at + eng::Vec3(0.0f, 20000.0f, 0.0f));
    const bool began = f.warp_step(STEP);
    t.check(began && f.warp, "3e personne : le saut commence avec le trajet");
    // Moving the arrival 1 s into the past lets the next step end the warp at once, without
    // waiting out the ten seconds.
    um.journey["local_arrival"] = now - 1.0;
    f.warp_step(STEP);
    // Measured from the planet's centre: the ship must come out beyond R_TARGET * ATM_K but nearer
    // than 3 * R_TARGET.
    const float d = glm::length(f.ship->position() - f.target_pos);
    t.check(!f.warp && d < 3.0f * Flight::R_TARGET && d > Flight::R_TARGET * Flight::ATM_K,
            eng::format("saut : sortie juste devant la planète, dans la zone d'orbite (%.0f km)", d / 1000.0f));
    um.journey = journey;
    f.to_id = to;
    f.target_pos = target;
    f.ship->set_position(at);
    f.velocity = velocity;
}

// Throttle, no damage and the mouse steer of the third-person flight.
void flight_checks(SelfTest& t, Flight& f) {
    const float throttle = 0.25f;
    f.set_throttle(throttle);
    // 80 steps of 0.05 s give the speed 4 s to build up before it is read.
    for (int i = 0; i < 80; ++i) AccessKey::_third_drive(f, STEP);
    const float want = std::min(Flight::throttle_speed(throttle), Flight::MAX_SPEED);
    t.check(std::abs(f.speed() - want) < 60.0f || f.speed() > 50.0f,
            eng::format("3e personne : la manette règle la vitesse (%.0f m/s)", f.speed()));
    // The hull is compared exactly afterwards: a hit of 50 must change nothing, not merely little.
    const float hull = f.hull;
    f.damage(50.0f);
    t.check(f.hull == hull && f.energy == 100.0f && f.lever, "3e personne : aucun dégât, énergie pleine, manette");
    const eng::Vec3 nose = f.nose();
    f.set_throttle(0.0f);
    f.third_steer({0.0f, 200.0f});
    // The angle between the old and new nose. Rounding can push the dot product just past 1, where
    // acos gives NaN and the check would fail, hence the clamp. The 0.2 rad asked for is about
    // 11.5 degrees, a dot product near 0.98.
    const float turned = std::acos(std::clamp(glm::dot(nose, f.nose()), -1.0f, 1.0f));
    t.check(turned > 0.2f && !f.course_lock, eng::format("3e personne : la souris pilote (%.2f rad)", turned));
}

// A journey's arrival: the universe's landing asks for the planet scene again with the player to
// be put aboard, and the scene built then puts them at the foot of the ship's ramp to board it.
// The scene is not rebuilt here (the self-check lives in it): the request is taken and the
// scene's arrival step is run on the scene as it stands.
bool arrival_boards(UniverseManager& um, World& world) {
    GameManager* gm = GameManager::get();
    Ship* parked = Ship::parked(&world);
    PlayerController* player = world.player.get();
    // Anything absent counts as a failed arrival, so the caller's one check reports it and nothing
    // null is dereferenced.
    if (!gm || !gm->local_player_state || !parked || !player) return false;
    UpwardHooks& hooks = UpwardHooks::get();
    const auto reload = hooks.reload_planet_scene;
    const bool restored = gm->local_player_state->restored;
    bool asked = false;
    // The lambda only records that the reload was asked for. It captures a local by reference, so
    // the saved hook has to go back before this function returns; that is done right after land().
    hooks.reload_planet_scene = [&asked] { asked = true; };
    um.land();
    hooks.reload_planet_scene = reload;
    gm->local_player_state->restored = restored;
    // Read before the arrival step, which is expected to clear the flag. The result needs both:
    // set after landing, cleared after boarding.
    const bool flagged = gm->board_on_arrival;
    AccessKey::_board_on_arrival(world);
    // BOARDING_POINT is in the ship's own space, so it goes through the ship's transform before
    // being compared with the player, to within 1 cm.
    const eng::Vec3 foot = parked->global_transform().xform(World::BOARDING_POINT);
    return asked && flagged && !gm->board_on_arrival && glm::length(player->global_position() - foot) < 0.01f;
}

}  // namespace

// One cabin, one view and one ship serve the whole run, and each stage starts from what the one
// before left: the hover flight has to land before the launch, and the lever value set during the
// launch is read back in space.
eng::Task<void> run_ship_third_checks(SelfTest& t, World& world, Hud& hud) {
    PlayerController* player = world.player.get();
    Ship* parked = Ship::parked(&world);
    UniverseManager* um = UniverseManager::get();
    // Has to be set before boarding, since the first check expects the outside view to be open
    // with no toggle pressed.
    ShipInterior::third_default = true;
    ShipInterior* cabin = co_await board_and_settle(hud);
    // A missing cabin gives a null view, so a non-null view also proves that cabin can be
    // dereferenced in the check below.
    ShipThird* view = cabin ? cabin->third.get() : nullptr;
    t.check(view && view->cam.get() && view->cam->current() && walker_off(*cabin, hud),
            "vue extérieure : l'embarquement montre le vaisseau du dehors, marcheur inactif");
    t.check(um && arrival_boards(*um, world), "vue extérieure : l'arrivée d'un trajet remet le joueur à bord");
    if (!view || !parked || !player || !um) {
        t.check(false, "vue extérieure : vue, vaisseau, joueur et univers présents");
        ShipInterior::third_default = false;
        co_return;
    }
    // view is a bare pointer, and frames pass during a co_await. This reference is asked again
    // after the first hover toggle and after the launch, before view is used.
    eng::Ref<ShipThird> alive = view;
    view->toggle_cabin();
    const FpsBody* walker = cabin->body.get();
    t.check(view->cabin && walker && walker->enabled && hud.fps.get() == walker,
            "vue extérieure : la bascule ouvre la cabine");
    view->toggle_cabin();
    t.check(!view->cabin && walker && !walker->enabled, "vue extérieure : la bascule revient dehors");

    // Kept so that the launch can start from the first parking place after the hover flight has
    // moved the ship.
    const eng::Vec3 home = parked->global_position();
    co_await view->toggle_hover();
    t.check(alive.get() && view->hover && view->on_ground, "vol planétaire : en vol stationnaire, au sol");
    if (!alive.get()) co_return;
    // The first value is the collective. Held at 0.8 for 80 steps, or 4 s, it must lift the ship
    // by more than 5 m.
    view->test_input = {0.8f, 0.0f};
    hover_steps(*view, *parked, 80);
    t.check(view->hover_h > 5.0f && !view->on_ground,
            eng::format("vol planétaire : collectif haut = le vaisseau s'élève (%.0f m)", view->hover_h));
    const eng::Vec3 from = parked->global_position();
    view->att_t = {0.4f, 0.0f, 0.0f};
    view->test_input = {0.25f, 0.0f};
    hover_steps(*view, *parked, 100, true);
    // The forward direction on the ground plane: yaw 0 gives (0, 0, 1). Projecting the movement on
    // it leaves out climb and sideways drift. More than 40 m in 100 steps, or 5 s, means an
    // average above 8 m/s.
    const eng::Vec3 ahead{std::sin(view->yaw), 0.0f, std::cos(view->yaw)};
    const float moved = glm::dot(parked->global_position() - from, ahead);
    t.check(moved > 40.0f && view->dust(), eng::format("vol planétaire : l'inclinaison fait avancer (%.0f m)", moved));
    const eng::Vec3 p = player->global_position(), s = parked->global_position();
    // Only X and Z are compared, so a difference in height between player and ship does not
    // matter.
    t.check(glm::length(eng::Vec2(p.x - s.x, p.z - s.z)) < 1.0f, "vol planétaire : le joueur suit le vaisseau");

    // The collective and the tilt stay as last set, so both are zeroed before the landing is asked
    // for.
    view->test_input = {0.0f, 0.0f};
    view->att_t = eng::Vec3(0.0f);
    co_await view->toggle_hover();
    // One step at a time, so the loop stops as soon as the hover ends. The limit of 1200 steps, 60
    // s of flight, keeps a landing that never finishes from hanging the run; the check below then
    // fails.
    for (int i = 0; i < 1200 && view->hover; ++i) hover_steps(*view, *parked, 1);
    t.check(!view->hover && view->on_ground &&
                glm::length(cabin->exterior_pos - parked->global_position()) < 10.0f,
            "vol planétaire : atterrissage assisté, la rampe au nouvel endroit");

    view->test_input = {ShipThird::NONE, ShipThird::NONE};
    // Back at the first parking place with no rotation, so the launch does not depend on where the
    // hover flight ended or which way it faced.
    parked->set_global_transform(eng::Transform3D(eng::Mat3(1.0f), home));
    co_await view->launch();
    t.check(alive.get() && view->hover && !cabin->flight.get(), "vue extérieure : le départ commence le vol planétaire");
    if (!alive.get()) co_return;
    // An uncommon value on purpose of the later comparison: the space flight must start with its
    // throttle at this same 0.6.
    if (PilotLever* lever = view->lever.get()) lever->set_value(0.6f);
    eng::Vec3 high = parked->global_position();
    // The limit counts from the ground under the ship, so the terrain height is added. Starting 10
    // m above it and rising at 5 m/s, a single step is enough to trigger the exit.
    high.y = world.height_at(high.x, high.z) + ShipThird::SPACE_ALT + 10.0f;
    parked->set_global_position(high);
    view->hv = {0.0f, 5.0f, 0.0f};
    view->on_ground = false;
    AccessKey::_hover_step(*view, *parked, STEP);
    t.check(!view->hover, eng::format("altitude > %d m : sortie de l'atmosphère", int(ShipThird::SPACE_ALT)));

    co_await t._wait_flight();
    co_await eng::next_frame();
    Flight* f = cabin->flight.get();
    t.check(f && f == Flight::current && f->third && f->chase && f->cam && f->cam->current() && f->hud &&
                f->hud->parent() == f->hud_layer && f->cam->top_level() && f->streaks && AccessKey::_pcam(*f) == f->cam,
            "espace : 3e personne, caméra de poursuite");
    if (f) {
        aimed_destination(t, *f);
        // Distance from the centre of the departure planet; taking R_ORIGIN off gives the
        // altitude, which must match SPACE_ALT to within 60 m.
        const float r = glm::length(f->ship->position() - f->origin_pos);
        t.check(f->has_start && std::abs(r - (Flight::R_ORIGIN + ShipThird::SPACE_ALT)) < 60.0f &&
                    std::abs(f->throttle - 0.6f) < 1e-3f,
                eng::format("espace : même altitude (%.0f m), manette gardée", r - Flight::R_ORIGIN));
        warp_checks(t, *f, *um);
    }
    co_await eng::next_frame();
    t.check(hud.ship_mode && !AccessKey::_bottom_bar(hud)->visible() && !hud.top_box->visible() && !AccessKey::_tracker(hud)->visible() &&
                !AccessKey::_threat_label(hud)->visible(),
            "espace : le HUD de la planète est caché");
    // The flight is looked up again because a frame has passed since f was last read.
    if ((f = cabin->flight.get())) flight_checks(t, *f);

    hud.open_pause_menu();
    AccessKey::_pause_exit_interior(hud);
    // The pause menu has just been opened, so the wait is told to run on while the game is paused.
    co_await eng::wait(1.0, true);
    co_await left_interior();
    t.check(!Interior::current && player->visible(), "vue extérieure : le menu de pause fait sortir");
    co_await eng::next_frame();
    t.check(!hud.ship_mode && AccessKey::_bottom_bar(hud)->visible() && hud.top_box->visible(),
            "vue extérieure : le HUD de la planète revient");
    // The default is shared by the class, so it goes back to false for whatever boards next.
    ShipInterior::third_default = false;
}

}  // namespace tv
