#pragma once
// FlightCommand: what the pilot asks of the ship for one step of the flight model. The flight
// fills one each frame, from the held keys and its touch buttons in manual flight or from the
// console levers under the automatic pilot (the levers themselves are set by the cabin's controls
// alone, or from the shared ship's state on its host), and applies it (Flight::apply_flight).
namespace tv {

struct FlightCommand {
    bool thrust = false;        // forward thrust
    float thrust_scale = 1.0f;  // the share of full thrust: the thrust lever under the automatic pilot
    bool back = false;          // reverse thrust; a brake while the flight assistance is on
    bool retro = false;         // the brake
    bool boost = false;
    bool cruise = false;        // the cruise request
    float strafe = 0.0f;        // -1 left .. 1 right
    float vertical = 0.0f;      // -1 down .. 1 up
};

}  // namespace tv
