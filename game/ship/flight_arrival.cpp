// Arrival and landing: the orbit zone and the arrival states that the web service's journey
// decides, the journey asked for again while the ship waits for confirmation, a destination
// changed in flight, the automatic approach, the guided descent and the touchdown, the collisions
// with planets and rocks, and hull damage with its tow.
#include <algorithm>
#include <cmath>

#include "engine/core/format.h"
#include "engine/math/quaternion.h"
#include "engine/scene/mesh_instance_3d.h"
#include "game/interior/interior.h"
#include "game/ship/flight.h"
#include "game/universe/reply_values.h"
#include "game/universe/universe_manager.h"

namespace tv {

namespace {

// Arrival is derived afresh from the ship's distance and speed and from the universe manager's
// journey, rather than stored. Within the orbit zone the automatic approach steers toward a
// holding distance, and starts the descent once can_land agrees. Descent steps then lower the ship
// until the touchdown coroutine either lands through the universe manager or hands the ship back
// at the departure planet. The flags approach, descent and landing keep these phases apart, and a
// journey update can replace the destination only before the descent. Collisions push the ship out
// of bodies and feed the hull damage.
constexpr float HOLD_K = 1.6f;        // the approach holds the ship 1.6 destination radii out
constexpr float TOUCHDOWN_ALT = 25.0f;
constexpr double REASK_TIME = 3.0;

// The target is returned as soon as it is within one step, which prevents overshoot and also
// avoids dividing by a zero length. From 0 to 10 in steps of 4, the values are 4, 8, then 10.
eng::Vec3 move_toward(const eng::Vec3& from, const eng::Vec3& to, float step) {
    eng::Vec3 d = to - from;
    float len = glm::length(d);
    return len <= step ? to : from + d * (step / len);
}

// The normal must have unit length. A velocity of (3, -2, 0) against the normal (0, 1, 0) becomes
// (3, 2, 0).
eng::Vec3 reflect_off(const eng::Vec3& v, const eng::Vec3& n) { return v - 2.0f * glm::dot(v, n) * n; }

}  // namespace

bool Flight::is_orbiting(const eng::Vec3& pos, const eng::Vec3& centre, float radius, float speed) {
    return glm::length(pos - centre) < ORBIT_K * radius && speed < ORBIT_SPEED;
}

// The order matters: leaving orbit returns to "approach" whatever the journey says, and
// confirmation counts only once no time remains.
std::string Flight::arrival_state(bool orbiting, double remaining, bool confirmed) {
    if (!orbiting) return "approach";
    if (remaining > 0.0) return "wait";
    return confirmed ? "ready" : "confirm";
}

double Flight::_journey_remaining() const {
    auto* um = UniverseManager::get();
    return um && um->in_transit() ? um->remaining_seconds() : 0.0;
}

std::string Flight::arrival() const {
    if (!has_destination()) return "approach";
    auto* um = UniverseManager::get();
    const bool orbiting = is_orbiting(ship->position(), target_pos, R_TARGET, speed());
    // Elapsed time alone is not enough: the universe must already be on the destination planet,
    // out of transit and holding its manifest.
    const bool confirmed = um && um->planet_id == to_id && !um->in_transit() && um->has_manifest();
    return arrival_state(orbiting, _journey_remaining(), confirmed);
}

// With a destination, only the "ready" state allows landing. Without one, a stable orbit around
// the departure planet is enough.
bool Flight::can_land() const {
    if (_waits_for_crew()) return false;
    if (has_destination()) return arrival() == "ready";
    return is_orbiting(ship->position(), origin_pos, R_ORIGIN, speed());
}

std::string Flight::land_label() const {
    if (can_land()) return eng::format("Atterrir sur %s", has_destination() ? to_name : from_name);
    if (descent || landing) return "Atterrissage en cours";
    if (_waits_for_crew()) return "Atterrir : un passager attend la fin de son voyage";
    if (has_destination() && arrival() == "wait")
        return eng::format("Atterrir : arrivée validée dans %s", fmt_time(_journey_remaining()));
    return eng::format("Atterrir : entrez en orbite (< %d m/s)", int(ORBIT_SPEED));
}

void Flight::_update_travel(double dt) {
    if (!has_destination() || arrival() != "confirm") return;
    // The timer runs only in the "confirm" state, so the journey is asked for at most once every 3
    // seconds rather than on each step.
    reask_timer -= dt;
    if (reask_timer > 0.0) return;
    reask_timer = REASK_TIME;
    if (auto* um = UniverseManager::get()) um->check_journey();
}

void Flight::_on_journey(const eng::Variant& journey) {
    if (replica || descent || landing) return;
    if (!eng::get_bool(eng::as_dict(journey), "in_transit")) return;
    const int64_t id = whole_member(journey, "to_planet_id").value_or(0);
    // Updates for the current destination stop here; otherwise each one would rebuild the planet
    // and move it.
    if (id <= 0 || id == to_id) return;
    retarget(int(id));
}

void Flight::retarget(int id) {
    if (auto* old = target_node.get()) old->queue_free();
    // The old entry must go while to_id still names the old planet.
    planet_nodes.erase(to_id);
    target_node = {};
    auto* um = UniverseManager::get();
    to_id = id;
    to_name = um ? um->planet_name(id) : "";
    const eng::Variant record = um ? um->planet_info(id) : eng::Variant::object();
    // The new planet is placed relative to where the ship is now, at 0.8 of TARGET_DIST in its
    // seed's direction.
    target_pos = ship->position() + planet_dir(seed_of(record, id)) * (0.8f * TARGET_DIST);
    _add_planet_sphere(id, R_TARGET, target_pos, target_atm);
    target_node = planet_nodes[id];
    approach = false;
    course_lock = true;
    course_off = 0.0f;
    say(eng::format("Nouveau cap : %s.", to_name));
}

// Turns the ship by the share t of the way to the wanted basis; 1 reaches it at once.
// Orthonormalizing keeps rounding from building up into skew over many steps.
void Flight::_turn_to(const eng::Mat3& want, float t) {
    const eng::Quat from = eng::quat_from_basis(ship->basis()), to = eng::quat_from_basis(want);
    ship->set_basis(eng::orthonormalized(glm::mat3_cast(eng::quat_slerp(from, to, t))));
}

// Returns true when it has handled the step, by moving the ship or by starting the descent, and
// false outside the orbit zone or when the approach does not apply.
bool Flight::approach_step(double dt_in) {
    const float dt = float(dt_in);
    if (!has_destination() || descent || landing) {
        approach = false;
        return false;
    }
    const eng::Vec3 off = ship->position() - target_pos;
    const float d = glm::length(off);
    if (d > ORBIT_K * R_TARGET) {
        approach = false;
        return false;
    }
    if (!approach) {
        approach = true;
        say(eng::format("Approche automatique de %s : le vaisseau se place au-dessus du sol.", to_name));
    }
    const eng::Vec3 up = off / std::max(d, 0.001f);
    cruise = false;
    if (can_land()) {
        land();
        return true;
    }
    const float hold = HOLD_K * R_TARGET;
    // The closing speed shrinks with the distance left: 1000 units beyond the hold it asks for 100
    // units per second, unless BOOST_SPEED caps it. Inside the hold it asks for zero, so the ship
    // is not pushed back out.
    const eng::Vec3 want = -up * std::clamp(0.1f * (d - hold), 0.0f, BOOST_SPEED);
    velocity = move_toward(velocity, want, 900.0f * dt);
    const eng::Mat3& b = ship->basis();
    eng::Vec3 side = eng::safe_normalize(b[1]);
    // The look-at needs a reference that is not parallel to its direction. Within about 18 degrees
    // of the planet's vertical the ship's Y axis is too close, so its perpendicular X axis takes
    // over.
    if (std::abs(glm::dot(side, up)) >= 0.95f) side = eng::safe_normalize(b[0]);
    _turn_to(eng::basis_looking_at(-up, side), std::min(1.0f, 0.8f * dt));
    ship->set_position(ship->position() + velocity * dt);
    recenter();
    heat = reentry_level();
    energy = std::min(100.0f, energy + ENERGY_REGEN * dt);
    return true;
}

void Flight::land() {
    if (landing || descent || !can_land()) return;
    descent = true;
    descent_factor = 1.0f;
    // Speed follows altitude between fixed limits: 10000 up gives 2200, while 100 up would give 22
    // and is raised to 25.
    desc_speed = std::clamp(0.22f * std::max(sky().alt, 0.0f), 25.0f, 4000.0f);
    velocity = eng::Vec3(0.0f);
    say("Descente guidée : Poussée = plus vite, Frein = plus lent.");
}

void Flight::_descent_step(double dt_in, bool faster, bool slower) {
    const float dt = float(dt_in);
    const SkyInfo s = sky();
    // Held together, the two controls cancel out. Going from 1 to the maximum of 2 takes 2.5
    // seconds.
    descent_factor = std::clamp(descent_factor + 0.4f * (float(faster) - float(slower)) * dt, 0.4f, 2.0f);
    desc_speed = std::clamp(0.22f * descent_factor * std::max(s.alt, 0.0f), 25.0f, 4000.0f);
    eng::Vec3 f = nose() - s.up * glm::dot(nose(), s.up);
    // A nose pointing almost straight up or down, as after the approach, leaves no usable
    // horizontal heading, so the ship's own up axis supplies one.
    if (glm::length(f) < 0.05f) {
        const eng::Vec3 ship_up = eng::safe_normalize(ship->basis()[1]);
        f = ship_up - s.up * glm::dot(ship_up, s.up);
    }
    if (glm::length(f) > 1e-4f) _turn_to(eng::basis_looking_at(eng::safe_normalize(f), s.up), std::min(1.0f, 2.0f * dt));
    velocity = -s.up * desc_speed;
    ship->set_position(ship->position() + velocity * dt);
    heat = reentry_level();
    // The altitude is read again because the ship has just moved, and the landing flag prevents a
    // second touchdown.
    if (sky().alt <= TOUCHDOWN_ALT && !landing) start(_touchdown());
}

eng::Task<void> Flight::_touchdown() {
    landing = true;
    say("Contact avec le sol.");
    if (cockpit) co_await cockpit->fade_to(1.0f);
    else co_await eng::wait(Interior::FADE_TIME);
    if (has_destination()) {
        // The universe saves and rebuilds the planet scene for the destination; the flight goes with it.
        _land_crew();
        if (auto* um = UniverseManager::get()) um->land();
        co_return;
    }
    _back_on_ground();
}

void Flight::_back_on_ground() {
    if (cockpit_landed) {
        cockpit_landed();
        return;
    }
    // No cabin to hand the ship back to: the flight ends here and the picture comes back.
    if (cockpit) cockpit->start(cockpit->fade_to(0.0f));
    queue_free();
}

void Flight::_collisions() {
    struct Body {
        eng::Vec3 centre;
        float r;
    };
    Body planets[2] = {{origin_pos, R_ORIGIN}, {target_pos, R_TARGET}};
    const int n_planets = has_destination() ? 2 : 1;
    for (int i = 0; i < n_planets; ++i) {
        const Body& b = planets[i];
        const eng::Vec3 off = ship->position() - b.centre;
        const float d = glm::length(off);
        if (d < 1e-3f) continue;
        const eng::Vec3 n = off / d;
        // Only the inward part of the velocity is removed, so the ship can still slide along the
        // shell: (5, -30, 0) above the pole becomes (5, 0, 0). The descent is exempt, since it has
        // to pass through.
        if (!descent && d < ATM_K * b.r) {
            // The shell lets the ship out, not in.
            const float inward = glm::dot(velocity, n);
            if (inward < 0.0f) velocity -= n * inward;
        }
        if (d < b.r + 8.0f) {
            // The ship is put one unit beyond the contact distance, so the same position does not
            // count as a hit again.
            ship->set_position(b.centre + n * (b.r + 9.0f));
            velocity = reflect_off(velocity, n) * 0.3f;
            damage(8.0f);
        }
    }
    for (const Asteroid& a : asteroids) {
        auto* rock = a.node.get();
        if (!a.alive || !rock) continue;
        const eng::Vec3 off = ship->position() - rock->position();
        const float d = glm::length(off);
        if (d >= a.r + 5.0f || d < 1e-3f) continue;
        const eng::Vec3 n = off / d;
        ship->set_position(rock->position() + n * (a.r + 6.0f));
        velocity = reflect_off(velocity, n) * 0.35f;
        damage(4.0f);
    }
}

void Flight::damage(float n) {
    // Hits during the cooldown are dropped, so one long contact does not drain the hull on every
    // step. The third-person mode takes no damage.
    if (damage_cooldown > 0.0 || third) return;
    damage_cooldown = 0.8;
    hull = std::max(0.0f, hull - n);
    say(eng::format("Impact ! Coque %d %%", int(hull)));
    if (hull > 0.0f) return;
    hull = 30.0f;
    // The tow starts the ship afresh at rest: a seamless climb's hand-over would give back its velocity.
    const bool climbed = has_start;
    has_start = false;
    reset_ship();
    has_start = climbed;
    say("Coque critique : remorquage en orbite, réparations de fortune (30 %).");
}

}  // namespace tv
