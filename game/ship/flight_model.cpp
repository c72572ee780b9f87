// The flight model: speed caps, flight assistance, cruise, energy and the re-entry limit; the
// automatic pilot of the console levers and the cabin wheel's steering; the floating origin.
#include <algorithm>
#include <cmath>

#include "engine/core/format.h"
#include "engine/math/quaternion.h"
#include "engine/scene/camera_3d.h"
#include "engine/scene/mesh_instance_3d.h"
#include "game/ship/cosmos.h"
#include "game/ship/flight.h"
#include "game/universe/universe_manager.h"

namespace tv {

namespace {

// v shortened by step, never past zero.
eng::Vec3 shorten(const eng::Vec3& v, float step) {
    float len = glm::length(v);
    // Tested before the division, so a zero vector is never divided by and braking cannot reverse
    // the motion. Length 10 with step 4 scales by 0.6.
    if (len <= step || len <= 0.0f) return eng::Vec3(0.0f);
    return v * ((len - step) / len);
}

// v's length moved down toward limit by step (nothing when it is at most limit).
eng::Vec3 slow_toward(const eng::Vec3& v, float limit, float step) {
    float len = glm::length(v);
    if (len <= limit) return v;
    // The max stops the braking at the limit: length 100, limit 80 and step 30 give 80, not 70.
    return v * (std::max(limit, len - step) / len);
}

// Linear in the distance from the planet's centre: 1 at the surface or below, 0.5 halfway up, 0
// from ATM_K radii outward.
float atmosphere_level(float distance, float radius) {
    return std::clamp((Flight::ATM_K * radius - distance) / ((Flight::ATM_K - 1.0f) * radius), 0.0f, 1.0f);
}

// Marked to stay where it is when the frame is re-centred (the backdrop).
bool is_fixed(const eng::Node& n) {
    // A node without the mark, or with a mark that is not a boolean, counts as movable.
    eng::Variant v = n.get_meta("fixed", false);
    return v.is_boolean() && v.get<bool>();
}

float angle_between(const eng::Vec3& a, const eng::Vec3& b) {
    // Rounding can push the dot product slightly past 1, where acos would return NaN.
    return std::acos(std::clamp(glm::dot(eng::safe_normalize(a), eng::safe_normalize(b)), -1.0f, 1.0f));
}

}  // namespace

float Flight::speed() const { return glm::length(velocity); }

eng::Vec3 Flight::nose() const { return ship ? -eng::safe_normalize(ship->basis()[2]) : eng::Vec3(0, 0, -1); }

// abs_off gathers in double precision every shift that recenter takes out of the scene, so this
// sum stays continuous when the ship jumps back to zero.
eng::DVec3 Flight::abs_pos() const { return abs_off + eng::DVec3(ship ? ship->position() : eng::Vec3(0.0f)); }

bool Flight::in_space() const { return !descent && !landing && sky().atm <= 0.05f; }

// The turn is multiplied on the right, so it goes about the ship's own axis, not the scene's.
// Orthonormalising each time keeps rounding from skewing the basis over many small turns.
void Flight::_yaw(float a) { ship->set_basis(eng::orthonormalized(ship->basis() * eng::basis_from_axis_angle({0, 1, 0}, a))); }

void Flight::_pitch(float a) {
    ship->set_basis(eng::orthonormalized(ship->basis() * eng::basis_from_axis_angle({1, 0, 0}, a)));
}

void Flight::_roll(float a) {
    ship->set_basis(eng::orthonormalized(ship->basis() * eng::basis_from_axis_angle({0, 0, -1}, a)));
}

// Turns the ship by the fraction t of the way to dir, keeping its present up as far as possible. A
// direction of no length leaves the attitude alone.
void Flight::_slerp_toward(const eng::Vec3& dir, float t) {
    eng::Vec3 d = eng::safe_normalize(dir);
    if (glm::length(d) < 0.5f) return;
    eng::Vec3 up = eng::safe_normalize(ship->basis()[1]);
    // A direction within about 8 degrees of the ship's up axis cannot use it as the up reference,
    // so the side axis takes its place.
    if (std::abs(glm::dot(d, up)) >= 0.99f) up = eng::safe_normalize(ship->basis()[0]);
    eng::Quat from = eng::quat_from_basis(ship->basis());
    eng::Quat to = eng::quat_from_basis(eng::basis_looking_at(d, up));
    ship->set_basis(eng::orthonormalized(glm::mat3_cast(eng::quat_slerp(from, to, t))));
}

eng::Vec3 Flight::dest_dir() const {
    if (has_destination()) return eng::safe_normalize(target_pos - ship->position());
    return sky().up;
}

// A lock follows the destination live, even as the ship moves; otherwise the stored course holds,
// and a course of no length falls back to dest_dir. The offset is added last, so it applies to all
// three.
eng::Vec3 Flight::course_dir() const {
    eng::Vec3 d;
    if (course_lock && has_destination()) d = dest_dir();
    else if (glm::length(course) > 0.5f) d = eng::safe_normalize(course);
    else d = dest_dir();
    if (course_off != 0.0f) d = eng::basis_from_axis_angle({0, 1, 0}, eng::deg_to_rad(course_off)) * d;
    return d;
}

// Distances to the two planets are taken from their centres, while an asteroid's clearance is
// widened by its own radius.
bool Flight::_cruise_blocked() const {
    eng::Vec3 p = ship->position();
    if (glm::length(p - origin_pos) < CRUISE_CLEAR * R_ORIGIN) return true;
    if (has_destination() && glm::length(p - target_pos) < CRUISE_CLEAR * R_TARGET) return true;
    for (const Asteroid& a : asteroids) {
        auto* rock = a.node.get();
        if (a.alive && rock && glm::length(rock->position() - p) < AST_CLEAR + a.r) return true;
    }
    return false;
}

// Returns the stronger of the two atmospheres and, as a side effect, sets atm_color to match. On a
// tie the origin's colour stays; outside both, the last colour is left as it was.
float Flight::reentry_level() {
    eng::Vec3 p = ship->position();
    float level = atmosphere_level(glm::length(p - origin_pos), R_ORIGIN);
    if (level > 0.0f) atm_color = origin_atm;
    if (has_destination()) {
        float there = atmosphere_level(glm::length(p - target_pos), R_TARGET);
        if (there > level) {
            level = there;
            atm_color = target_atm;
        }
    }
    return level;
}

// Updates velocity, energy, cruise and heat but not the position; the caller moves the ship
// afterwards. Thrust comes first, then the assistance and the caps, so the limits have the last
// word on the speed.
void Flight::apply_flight(double dt_in, const FlightCommand& command) {
    const float dt = float(dt_in);
    const bool thrust = command.thrust, back = command.back, retro = command.retro, boost = command.boost;
    const float strafe = command.strafe, vertical = command.vertical;
    // Two thresholds keep the engines from flickering: a stall begins at 0 and ends only once
    // energy is back to 25, and in between the previous state holds.
    if (energy <= 0.0f) stalled = true;
    else if (stalled && energy >= 25.0f) stalled = false;
    const bool blocked = _cruise_blocked();
    cruise = command.cruise && !blocked && !stalled;

    const eng::Mat3& b = ship->basis();
    const eng::Vec3 f = nose(), x = eng::safe_normalize(b[0]), y = eng::safe_normalize(b[1]);
    float cap = boost ? BOOST_SPEED : MAX_SPEED;
    float burn = 0.0f;
    bool driving = false;
    if (cruise) {
        // The cruise thrust stops at the cruise speed: stronger than the assistance's cap brake, it
        // would otherwise gain 1000 m/s every second above it.
        float room = std::max(0.0f, CRUISE_SPEED - glm::dot(velocity, f));
        velocity += f * std::min(CRUISE_ACCEL * dt, room);
        cap = CRUISE_SPEED;
        burn = 1.0f;
        driving = true;
    } else if (!stalled) {
        if (thrust) {
            velocity += f * ACCEL * (boost ? 3.0f : 1.0f) * command.thrust_scale * dt;
            burn += boost ? 5.0f : 2.5f;
            driving = true;
        }
        // With the assistance on, the same input brakes further down instead of pushing the ship
        // backwards.
        if (back && !assist) {
            velocity -= f * 0.6f * ACCEL * dt;
            burn += 1.5f;
        }
        if (strafe != 0.0f) {
            velocity += x * strafe * 0.5f * ACCEL * dt;
            burn += 1.0f;
            driving = true;
        }
        if (vertical != 0.0f) {
            velocity += y * vertical * 0.5f * ACCEL * dt;
            burn += 1.0f;
            driving = true;
        }
        if (retro || (back && assist)) {
            velocity = shorten(velocity, BRAKE * dt);
            burn += 2.0f;
        }
    }
    // Energy returns only in a step that burned nothing. Burns add up: boosted thrust with strafe
    // costs 5 + 1 = 6 per second, so a full 100 lasts under 17 seconds.
    energy = std::clamp(energy - burn * dt + (burn == 0.0f ? ENERGY_REGEN * dt : 0.0f), 0.0f, 100.0f);

    if (assist) {
        if (!driving) {
            velocity = shorten(velocity, ASSIST_DAMP * dt);
        } else {
            // Only the sideways part of the velocity is damped, so the ship ends up flying where
            // its nose points. The rate grows with speed, at least 1500 per second at a speed of
            // 1000, so fast turns don't drift for long.
            eng::Vec3 along = f * glm::dot(velocity, f);
            velocity = along + shorten(velocity - along, std::max(ASSIST_DAMP, 1.5f * speed()) * dt);
        }
        // Speed above the cap, as when cruise has just ended, is shed gradually instead of being
        // cut at once.
        velocity = slow_toward(velocity, cap, 2500.0f * dt);
    } else {
        float limit = 1.25f * CRUISE_SPEED;
        if (speed() > limit) velocity *= limit / speed();
    }
    // Applies with or without the assistance, so a ship coming out of cruise near a planet or
    // asteroid is slowed in both modes.
    if (blocked) velocity = slow_toward(velocity, BOOST_SPEED, 6000.0f * dt);
    heat = reentry_level();
    // Both the limit and the braking follow the heat: at 0.5 the limit lies midway between the cap
    // and ENTRY_SPEED, and the braking is 200 + 1250 = 1450 per second.
    if (heat > 0.0f) velocity = slow_toward(velocity, glm::mix(cap, ENTRY_SPEED, heat), (200.0f + 2500.0f * heat) * dt);
}

// One step of unattended flight: turn toward the course, look for asteroids, turn the levers into
// a command, then move. The turn precedes the thrust so that the push follows the new nose.
void Flight::autopilot_step(double dt_in) {
    const float dt = float(dt_in);
    eng::Vec3 want = course_dir();
    // Takes a share of the remaining angle, 6 % for a step of 0.05 s, so the turn eases out; below
    // 0.002 rad it rests.
    if (angle_between(nose(), want) > 0.002f) _slerp_toward(want, std::min(1.0f, 1.2f * dt));

    const eng::Vec3 p = ship->position(), f = nose();
    alarm = false;
    for (const Asteroid& a : asteroids) {
        auto* rock = a.node.get();
        if (!a.alive || !rock) continue;
        eng::Vec3 to = rock->position() - p;
        // A dot product above 0.5 means within 60 degrees of the nose, so rocks beside or behind
        // raise no alarm.
        if (glm::length(to) < a.r + 400.0f && glm::dot(eng::safe_normalize(to), f) > 0.5f) {
            alarm = true;
            break;
        }
    }
    if (alarm) {
        velocity = shorten(velocity, BRAKE * dt);
        say("ALARME : astéroïde devant, freinage automatique.");
    }
    // The thrust lever scales the thrust; cruise needs the cruise lever and a thrust above 1 %.
    FlightCommand command;
    command.thrust = thrust_pct > 0.01f && !alarm;
    command.thrust_scale = thrust_pct;
    command.retro = lever_brake;
    command.cruise = lever_cruise && thrust_pct > 0.01f;
    apply_flight(dt, command);
    ship->set_position(ship->position() + velocity * dt);
    recenter();
}

void Flight::wheel_steer(double dt_in) {
    const float dt = float(dt_in);
    // Clearing the smoothed input here keeps an old turn from resuming once steering is possible
    // again.
    if (replica || !in_space()) {
        wheel_smooth = eng::Vec2(0.0f);
        return;
    }
    // Exponential easing makes the response independent of the step length: about 63 % of a change
    // is covered in a third of a second.
    wheel_smooth += (wheel_in - wheel_smooth) * (1.0f - std::exp(-3.0f * dt));
    // Easing alone never quite reaches zero, and the course would go on being overwritten from the
    // nose.
    if (glm::length(wheel_smooth) < 0.002f && wheel_in == eng::Vec2(0.0f)) {
        wheel_smooth = eng::Vec2(0.0f);
        return;
    }
    _yaw(-0.5f * wheel_smooth.x * dt);
    _pitch(0.4f * wheel_smooth.y * dt);
    eng::Vec3 f = nose();
    // The offset is taken out because course_dir adds it back: with an offset of 10 degrees the
    // course is stored turned by -10, and the autopilot then wants exactly the present nose.
    course = course_off == 0.0f ? f : eng::basis_from_axis_angle({0, 1, 0}, eng::deg_to_rad(-course_off)) * f;
    // A held wheel breaks the lock. Once released, while the turn eases out, a nose within 5
    // degrees of the destination locks again, and the offset is cleared to aim straight at it.
    if (wheel_in != eng::Vec2(0.0f)) {
        course_lock = false;
    } else if (!course_lock && has_destination() && angle_between(f, dest_dir()) < eng::deg_to_rad(5.0f)) {
        course_lock = true;
        course_off = 0.0f;
        say("Cap verrouillé sur la destination.");
    }
}

// Moves the scene so the ship is back at zero, since float positions lose precision far out.
// Returns true when a shift took place; positions read before it are then out of date.
bool Flight::recenter() {
    const eng::Vec3 s = ship->position();
    if (glm::length(s) < RECENTER_DIST) return false;
    for (int i = 0; i < child_count(); ++i) {
        auto* n = dynamic_cast<eng::Node3D*>(child(i));
        if (!n || n == ship || n == static_cast<eng::Node3D*>(sun_node) || is_fixed(*n)) continue;
        n->set_position(n->position() - s);
    }
    ship->set_position(eng::Vec3(0.0f));
    if (cam && cam->top_level()) cam->set_position(cam->position() - s);
    if (cosmos) cosmos->shift_belt(-s);
    // These stored points share the nodes' frame and must shift with them, or every distance to
    // the ship would jump.
    target_pos -= s;
    origin_pos -= s;
    for (AnomalyNode& a : anomaly_nodes) a.pos -= s;
    abs_off += eng::DVec3(s);
    return true;
}

// Returns true when it has placed the ship itself in this step, the final one included, and false
// when no jump is running.
bool Flight::warp_step(double dt_in) {
    const float dt = float(dt_in);
    auto* um = UniverseManager::get();
    if (replica || descent || landing || !has_destination() || !third || !um) {
        warp = false;
        return false;
    }
    const eng::Vec3 p = ship->position();
    if (!warp) {
        if (!um->in_transit() || !in_space() || approach || um->remaining_seconds() < 4.0 ||
            glm::length(p - target_pos) < 3.5f * R_TARGET)
            return false;
        warp = true;
        warp_from = p - target_pos;
        // Progress at the start is kept so that k runs from 0 to 1 over what is left: begun at 0.2
        // and now at 0.6, k is 0.4 / 0.8 = 0.5.
        warp_p0 = um->progress();
        say(eng::format("SAUT vers %s : arrivée dans %s.", to_name, fmt_time(um->remaining_seconds())));
    }
    double k = std::clamp((um->progress() - warp_p0) / std::max(1.0 - warp_p0, 0.001), 0.0, 1.0);
    eng::Vec3 d = eng::safe_normalize(-warp_from);
    // The jump ends short of the planet, 2.2 radii from its centre on the side the ship came from.
    eng::Vec3 arrival = -d * 2.2f * R_TARGET;
    // Smoothstep gives a gentle start and end: k = 0.25 yields about 0.16.
    float e = float(k * k * (3.0 - 2.0 * k));
    // Both ends are relative to target_pos, so a recentring between two steps does not disturb the
    // path.
    eng::Vec3 next = target_pos + glm::mix(warp_from, arrival, e);
    // Here the velocity follows from the move instead of causing it.
    velocity = (next - p) / std::max(dt, 0.001f);
    ship->set_position(next);
    _slerp_toward(d, std::min(1.0f, 2.0f * dt));
    recenter();
    speed_fx = 1.0f;
    if (k >= 1.0 || !um->in_transit()) {
        warp = false;
        velocity = d * 80.0f;
        set_throttle(0.0f);
        say(eng::format("Sortie de saut : %s.", to_name));
    }
    return true;
}

}  // namespace tv
