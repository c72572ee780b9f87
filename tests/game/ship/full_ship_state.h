#pragma once
// A shared ship in full flight with four players aboard and every field away from its new
// value, so that a field lost or mistyped on its way through the dictionary shows. Header-only:
// the ship tests and the wire benchmark share it.
#include <string>

#include "game/ship/ship_state.h"

namespace tvtest {

inline tv::ShipState full_ship_state() {
    tv::ShipState s;
    for (int pid : {1, 2, 3, 4}) s.board(pid);
    s.phase = "descent";
    s.abs_pos = {1234567.891011, -2345.678901, 9876543.210987};
    s.quat = glm::angleAxis(0.9f, glm::normalize(eng::Vec3(0.2f, 1.0f, -0.3f)));
    s.velocity = {12.5f, -0.25f, 340.75f};
    s.thrust = 0.8;
    s.brake = true;
    s.cruise = true;
    s.assist = false;
    s.course_off = -42.5;
    s.manual_pilot = 2;
    s.wheel_pilot = 3;
    s.wheel_x = 0.25;
    s.wheel_y = -0.5;
    s.engines = true;
    s.dest_id = 7;
    s.dest_key = "0.0.0.1:1";
    for (int pid : {1, 2, 3, 4}) s.locals[pid] = {{0.4f * float(pid), 1.1f, -2.3f}, 0.5f * float(pid)};
    int peer = 1;
    for (std::string_view lever : tv::ShipState::LEVERS)
        s.last_by[std::string(lever)] = {peer % 4 + 1, "Pilote" + std::to_string(peer % 4 + 1), 100.0 + peer++};
    s.last_call = 3.5;
    s.last_call_by = 4;
    return s;
}

}  // namespace tvtest
