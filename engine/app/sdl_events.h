#pragma once
// Turning SDL's events into the engine's input events.
#include <optional>

#include <SDL2/SDL_events.h>

#include "engine/core/input_event.h"

namespace eng {

// The engine event for an SDL event, or nothing for events that are not input.
// Touch positions arrive normalised and are scaled to the window size given.
std::optional<InputEvent> translate_sdl_event(const SDL_Event& e, int window_width, int window_height);

}  // namespace eng
