/*
 * Keeps what the console levers and the wheel ask for; no motion happens here, because the flight
 * model reads these values in its own autopilot and steering steps.
 */
#include "game/ship/flight.h"
#include "game/ship/ship_state.h"

namespace tv {

void Flight::set_thrust(float pct) { thrust_pct = pct; }
void Flight::set_wheel(const eng::Vec2& in) { wheel_in = in; }
void Flight::toggle_brake_lever() { lever_brake = !lever_brake; }
void Flight::toggle_cruise_lever() { lever_cruise = !lever_cruise; }
void Flight::toggle_assist() { assist = !assist; }
void Flight::toggle_manual() { manual = !manual; }
void Flight::set_course_off(float degrees) { course_off = degrees; }
void Flight::lock_course() { course_lock = true; }

void Flight::lock_course_on_destination() {
    course = dest_dir();
    course_lock = true;
}

void Flight::follow_ship_state(const ShipState& state) {
    thrust_pct = float(state.thrust);
    lever_brake = state.brake;
    lever_cruise = state.cruise;
    assist = state.assist;
    course_off = float(state.course_off);
    // One-way: a false value leaves an existing lock alone, so a lock gained through the wheel
    // survives the next copy.
    if (state.course_lock) course_lock = true;
    manual = state.manual_pilot == 1;
    // With nobody at the wheel the input drops to zero, letting wheel_steer ease out.
    wheel_in = state.wheel_pilot != 0 ? eng::Vec2(float(state.wheel_x), float(state.wheel_y)) : eng::Vec2(0.0f);
}

}  // namespace tv
