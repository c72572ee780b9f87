// The cockpit group from the lift-off to the cosmos checks: the flight the console started, a push
// on the thrust, the autopilot and the console's buttons, assistance, the automatic approach and
// a new target in flight, the crew's places, the ramp, the parked ship's model and the choice of
// ship, then the side windows, the thrust step, a walk while the ship flies on and the brake.
#include <cmath>

#include "engine/core/format.h"
#include "engine/core/fs.h"
#include "engine/input/input.h"
#include "engine/scene/camera_3d.h"
#include "engine/scene/mesh_instance_3d.h"
#include "game/diagnostics/access_key.h"
#include "game/diagnostics/check_groups.h"
#include "game/diagnostics/cockpit_stages.h"
#include "game/diagnostics/self_test.h"
#include "game/interior/fps_body.h"
#include "game/player/appearance_manager.h"
#include "game/player/ship_catalogue.h"
#include "game/ship/flight.h"
#include "game/ship/live_window.h"
#include "game/ship/ship.h"
#include "game/ship/ship_interior.h"
#include "game/ui/hud/hud.h"
#include "game/world/world.h"

namespace tv {

namespace {

// Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN and a
// check such as "< 3.0f" would fail on perfect alignment; the clamp prevents that. Perpendicular
// vectors give a dot of 0, hence 90°.
float degrees_between(const eng::Vec3& a, const eng::Vec3& b) {
    const float c = glm::dot(eng::safe_normalize(a), eng::safe_normalize(b));
    return eng::rad_to_deg(std::acos(std::clamp(c, -1.0f, 1.0f)));
}

// Runs n steps of dt simulated seconds in one go, with no frame drawn in between, so the result
// doesn't depend on the machine's speed: 120 steps of 0.05 make 6 s of flight.
void autopilot(Flight& f, int n, double dt) {
    for (int i = 0; i < n; ++i) f.autopilot_step(dt);
}

// Counts the node itself, then recurses through its children, so a mesh at any depth under the
// ship's body is found.
int meshes_under(eng::Node& n) {
    int count = dynamic_cast<eng::MeshInstance3D*>(&n) ? 1 : 0;
    for (eng::Node* c : n.children()) count += meshes_under(*c);
    return count;
}

// The model's pivot among the body's children: it carries "norm" and is not on its way out.
eng::Node3D* model_pivot(eng::Node3D& body) {
    // A node queued for deletion stays among the children for a while, so just after a rebuild the
    // old pivot can still sit beside the new one; skipping it keeps the checks on the new model.
    for (eng::Node* c : body.children())
        if (auto* pivot = dynamic_cast<eng::Node3D*>(c); pivot && pivot->has_meta("norm") && !pivot->is_queued_for_deletion())
            return pivot;
    return nullptr;
}

// Settled at compile time: because T is a template parameter, a type without open_nav() or nav
// gives false, and the check fails, where a direct use would stop the build.
template <class T>
constexpr bool offers_nav = requires(T t) {
    t.open_nav();
    t.nav;
};

}  // namespace

// Stores the current flight in run.flight, which the later stages read. False means that the
// cabin, the flight or the walker is gone, and the group then skips its remaining stages; a failed
// check alone still returns true.
eng::Task<bool> run_cockpit_takeoff_checks(CockpitRun& run) {
    SelfTest& t = run.t;
    co_await t._wait_flight();
    ShipInterior* cabin = run.cabin.get();
    if (!cabin) co_return false;
    run.flight = Flight::current;
    Flight* f = run.flight.get();
    FpsBody* walker = cabin->body.get();
    Hud* hud = Hud::current();
    t.check(f && f->cam && !f->cam->current() && walker && walker->camera->current() && hud &&
                hud->fps.get() == walker && walker->enabled,
            "vol : en vol, la caméra du marcheur reste active");
    if (!f || !walker) co_return false;
    const SkyInfo sky = f->sky();
    t.check(sky.alt < 200.0f && sky.atm > 0.9f, eng::format("vol : départ dans l'atmosphère (%.0f m, atm %.2f)", sky.alt, sky.atm));
    co_await _window_check(t, run.cabin, "ciel (montée)");
    // Frames pass during a co_await and the cabin or the flight can be freed meanwhile, so the raw
    // pointers f, cabin and walker may be used again only after this test.
    if (!run.alive()) co_return false;

    // Manual flight with the wheel held is the one way the flight takes the thrust keys itself;
    // the held control is kept without its update, which would let go inside the atmosphere.
    const eng::Vec3 start = f->ship->position();
    f->manual = true;
    cabin->grab_id = "wheel";
    cabin->held_controls.hold_for_test = true;
    eng::Input::get().action_press("move_forward");
    for (int i = 0; i < 20; ++i) co_await eng::next_frame();
    // Released before the test for an early return, so that a stage cut short doesn't leave the
    // key pressed for the groups that follow.
    eng::Input::get().action_release("move_forward");
    if (!run.alive()) co_return false;
    cabin->grab_id.clear();
    cabin->held_controls.hold_for_test = false;
    const float moved = glm::length(f->ship->position() - start);
    // Speed and distance are both required: a velocity that grew without being applied to the
    // ship's position would pass the first test alone.
    t.check(f->speed() > 5.0f && moved > 0.1f, eng::format("poussée : le vaisseau accélère (%.0f m/s)", f->speed()));
    for (int i = 0; i < 3; ++i) co_await eng::next_frame();
    if (!run.alive()) co_return false;
    f->manual = false;
    co_return true;
}

// Drives the flight mostly by direct steps of simulated time. It borrows the flight's destination
// and the player's choice of ship, and puts both back before it ends normally.
eng::Task<void> run_cockpit_console_checks(CockpitRun& run) {
    SelfTest& t = run.t;
    ShipInterior* cabin = run.cabin.get();
    Flight* f = run.flight.get();
    if (!cabin || !f) co_return;

    // Back at the start, 60 m up, however far the push took the ship on slow frames.
    f->reset_ship();
    f->velocity = eng::Vec3(0.0f);
    f->course_lock = false;
    f->course = eng::safe_normalize(eng::Vec3(1.0f, 0.2f, 0.0f));
    // A turn of 2 radians, about 115°, starts the nose well off the course set above, so the check
    // passes only if the autopilot really steers within its 6 s.
    f->ship->set_basis(eng::basis_from_axis_angle({0, 1, 0}, 2.0f));
    autopilot(*f, 120, 0.05);
    const float off_course = degrees_between(f->nose(), f->course);
    t.check(off_course < 3.0f, eng::format("pilote auto : le nez suit le cap (%.1f°)", off_course));

    f->course_off = 0.0f;
    AccessKey::_lever_course(*cabin, 10.0f);
    t.check(std::abs(f->course_off - 10.0f) < 1e-3f, eng::format("console : cap +10° (%.0f°)", f->course_off));
    AccessKey::_lever_course(*cabin, -10.0f);

    f->assist = true;
    // The velocity points along +X and the nose along -Z, a slip of 90°. After 20 steps of 0.05 s,
    // the 1 s of the message, less than 10° may remain.
    f->velocity = {3000.0f, 0.0f, 0.0f};
    f->ship->set_basis(eng::Mat3(1.0f));
    for (int i = 0; i < 20; ++i) f->apply_flight(0.05, {.thrust = true});
    const float slip = degrees_between(f->velocity, {0.0f, 0.0f, -1.0f});
    t.check(slip < 10.0f, eng::format("assistance : la trajectoire rejoint le nez en 1 s (%.1f°)", slip));

    f->velocity = eng::Vec3(0.0f);
    AccessKey::_lever_dest(*cabin);
    // The lock was cleared at the start of this stage, so finding it set here shows the lever's
    // effect.
    t.check(f->course_lock, "console : « Cap sur la destination » verrouille le cap");
    t.check(offers_nav<ShipInterior>, "cabine : terminal de navigation (open_nav, nav)");

    // An automatic approach from 1500 m/s toward a destination 50 km ahead.
    const int kept_id = f->to_id;
    const std::string kept_name = f->to_name;
    const eng::Vec3 kept_target = f->target_pos;
    f->to_id = 999999;
    f->target_pos = f->ship->position() + eng::Vec3(0.0f, 0.0f, -2.5f * Flight::R_TARGET);
    f->velocity = {0.0f, 0.0f, -1500.0f};
    // 900 steps of 0.05 s give the approach 45 s to brake and settle. Collisions are resolved
    // after each step, on the position that step has just produced.
    for (int i = 0; i < 900; ++i) {
        f->approach_step(0.05);
        AccessKey::_collisions(*f);
    }
    const float dist = glm::length(f->target_pos - f->ship->position());
    // Distance is measured from the planet's centre, so it is compared with the radius times
    // ATM_K, the top of the atmosphere. The approach must also still be engaged, which rules out a
    // ship that merely slowed down after it was dropped.
    t.check(f->approach && dist > Flight::R_TARGET * Flight::ATM_K && f->speed() < Flight::ORBIT_SPEED,
            eng::format("approche auto : arrêt au-dessus de l'atmosphère (%.0f km, %.0f m/s)", dist / 1000.0f, f->speed()));
    t.check(degrees_between(f->nose(), f->target_pos - f->ship->position()) < 15.0f,
            "approche auto : le nez vers la planète");

    f->retarget(424242);
    const float new_dist = glm::length(f->target_pos - f->ship->position());
    t.check(f->to_id == 424242 && f->planet_nodes.count(424242) && f->planet_nodes[424242].get() && f->course_lock &&
                new_dist > 4.0f * Flight::R_TARGET,
            eng::format("nouvelle cible en vol : planète placée à %.0f km", new_dist / 1000.0f));
    // With an earlier destination, retarget() goes back to it. With none, the test planet is
    // removed by hand: its node is queued for deletion, and the map entry and target_node are
    // cleared so that neither still refers to it.
    if (kept_id > 0) {
        f->retarget(kept_id);
    } else {
        if (eng::Node* sphere = f->target_node.get()) sphere->queue_free();
        f->planet_nodes.erase(424242);
        f->target_node = {};
    }
    // Written after retarget(), so the saved id, name and position win over whatever that call
    // set.
    f->to_id = kept_id;
    f->to_name = kept_name;
    f->target_pos = kept_target;
    f->approach = false;
    f->velocity = eng::Vec3(0.0f);

    t.check(ShipInterior::crew_offset(1) == eng::Vec3(0.0f) && ShipInterior::crew_offset(7) != eng::Vec3(0.0f),
            "équipage : chaque invité a sa place");
    t.check((!cabin->ramp_open && !cabin->ramp_wanted()) || cabin->phase != "ground", "rampe : fermée en vol");

    // The parked ship: its model, and the choice of another one kept on this machine.
    Ship* parked = Ship::parked(&run.world);
    eng::Node3D* body = parked ? parked->body() : nullptr;
    t.check(body && meshes_under(*body) > 2 && eng::fs::exists(eng::fs::res_path(Ship::MODEL_PATH)),
            "vaisseau posé : modèle chargé");
    AppearanceManager* am = AppearanceManager::get();
    const int kept_ship = am ? am->ship : AppearanceManager::DEFAULT_SHIP;
    if (am) am->set_ship(3);
    // Gives the parked ship a frame to rebuild; the ship and its body are then looked up again,
    // not reused from before the wait.
    co_await eng::next_frame();
    if (!run.alive()) co_return;
    parked = Ship::parked(&run.world);
    body = parked ? parked->body() : nullptr;
    eng::Node3D* pivot = body ? model_pivot(*body) : nullptr;
    // The choice must show up in the manager's own field but in neither the body() data nor the
    // look, which is what keeps it local to this machine.
    t.check(am && am->ship == 3 && !eng::as_dict(am->body()).contains("ship") && !eng::as_dict(am->look).contains("ship"),
            "choix du vaisseau : gardé sur cette machine (3)");
    // A pivot is found only through a parked ship's body, so testing it first also protects the
    // use of parked.
    t.check(pivot && parked->built_ship() == 3, "choix du vaisseau : le vaisseau posé est reconstruit");
    if (pivot) {
        const eng::Aabb box = Ship::model_aabb(*pivot);
        // The bottom of the model's box must sit at MODEL_LIFT, within 1 cm, and its length along
        // Z may not exceed 6.6 m, whichever model was chosen.
        t.check(std::abs(box.position.y - Ship::MODEL_LIFT) < 0.01f && box.size.z <= 6.6f,
                eng::format("choix du vaisseau : posé à %.2f m, %.1f m de long", box.position.y, box.size.z));
    }
    t.check(Ship::ship_name(16) == "Transport" && Ship::model_path(999) == Ship::MODEL_PATH &&
                ShipCatalogue::NAMES().size() == 35,
            "catalogue : 35 vaisseaux, un modèle absent donne celui par défaut");
    // Restores the player's own ship, with a frame for the rebuild before the next stage starts.
    if (am) am->set_ship(kept_ship);
    co_await eng::next_frame();
}

// The caller must have just tested run.alive(): the cabin and the flight are used here without a
// null test, while a missing walker merely fails its check.
eng::Task<void> run_cockpit_cabin_checks(CockpitRun& run) {
    SelfTest& t = run.t;
    ShipInterior* cabin = run.cabin.get();
    Flight* f = run.flight.get();
    FpsBody* walker = cabin->body.get();
    t.check(cabin->side_windows.size() == 2 && cabin->side_windows[0].get() && cabin->side_windows[0]->yaw_off != 0.0f,
            "hublots latéraux : deux vues tournées");

    f->thrust_pct = 0.0f;
    AccessKey::_lever_thrust(*cabin);
    t.check(std::abs(f->thrust_pct - 0.25f) < 1e-3f, "console : la poussée monte par pas de 25 %");
    // Full thrust for 30 steps of 0.05 s, or 1.5 s, must bring more than 20 m/s. The lever stays
    // at 100 % for the walk that follows.
    f->thrust_pct = 1.0f;
    autopilot(*f, 30, 0.05);
    t.check(f->speed() > 20.0f, eng::format("manette à 100 %% : le vaisseau accélère (%.0f m/s)", f->speed()));

    // The ship flies on by itself while the player walks about the cabin.
    const eng::Vec3 before = f->ship->position();
    if (walker) walker->set_position({1.0f, 0.1f, 0.0f});
    // Real frames this time, not autopilot() steps: the ship has to be moved by the game's own
    // updates while the walker stays enabled.
    for (int i = 0; i < 20; ++i) co_await eng::next_frame();
    if (!run.alive()) co_return;
    t.check(Flight::current == f && walker && walker->enabled && glm::length(f->ship->position() - before) > 0.2f,
            "passager : le vaisseau vole pendant que le joueur marche");

    // Thrust is cut first so that the engine doesn't work against the brake, which then has 60
    // steps of 0.1 s, or 6 s, to bring the ship below 1 m/s.
    f->thrust_pct = 0.0f;
    AccessKey::_lever_brake(*cabin);
    autopilot(*f, 60, 0.1);
    t.check(f->lever_brake && f->speed() < 1.0f, eng::format("frein : le vaisseau s'arrête (%.1f m/s)", f->speed()));
    AccessKey::_lever_brake(*cabin);

    f->ship->set_position(f->origin_pos + eng::Vec3(0.0f, 1.6f * Flight::R_ORIGIN, 0.0f));
    // Lets frames pass after the jump so that the window can draw the new view; the check below
    // fails if the picture is still that of the previous phase.
    co_await eng::next_frame();
    co_await eng::next_frame();
    if (!run.alive()) co_return;
    co_await _window_check(t, run.cabin, "haute atmosphère");
}

}  // namespace tv
