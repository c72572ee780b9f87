#pragma once
// The views the world capture stages before its picture, one at a time: the cabin on the ground,
// the cabin in space flight (with or without the navigation screen over it), the travel screen, or a scanner pulse from the player. Each is a
// sequence of waits on the game's clock; the game keeps running meanwhile. A staging whose step
// cannot happen (no cabin because another room is open, no flight) skips the rest of its moves
// and keeps its waits, so the picture shows what is on screen.
#include "engine/core/task.h"

namespace tv {

class Hud;
class World;

// Where the walker stands for the cabin pictures, from the cabin's origin: one metre ahead of its
// middle, facing the cockpit and its front window.
inline constexpr float CAPTURE_WALKER_UP = 0.1f, CAPTURE_WALKER_AHEAD = -1.0f;

eng::Task<void> stage_cockpit(Hud* hud);
eng::Task<void> stage_flight(Hud* hud);
// The flight, then the navigation screen opened over it (Tab).
eng::Task<void> stage_nav(Hud* hud);
eng::Task<void> stage_space(Hud* hud);
eng::Task<void> stage_pulse(World* world);

}  // namespace tv
