#pragma once
// The travel screen's staging for the world capture (--tv-shot-space): the HUD opens the journey
// screen, the parked ship lifts off, and the capture waits for the orbit to show.
#include "engine/core/task.h"

namespace tv {

class Hud;

eng::Task<void> stage_space_shot(Hud* hud);

}  // namespace tv
