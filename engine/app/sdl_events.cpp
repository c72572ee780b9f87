/*
 * Turns one SDL event into at most one InputEvent, keeping no state between calls. The event's
 * type picks the branch, which fills just the fields that kind of event has and leaves the others
 * at InputEvent's defaults. Mouse positions pass through unscaled, while finger and gesture
 * positions are fractions that get multiplied by the window size.
 */
#include "engine/app/sdl_events.h"

namespace eng {

namespace {

// Buttons past these three, such as the side buttons, keep SDL's own number.
int engine_button(uint8_t sdl_button) {
    switch (sdl_button) {
        case SDL_BUTTON_LEFT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        case SDL_BUTTON_RIGHT: return 3;
        default: return sdl_button;
    }
}

}  // namespace

std::optional<InputEvent> translate_sdl_event(const SDL_Event& e, int window_width, int window_height) {
    InputEvent ev;
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            ev.type = InputEvent::Type::Key;
            ev.physical = e.key.keysym.scancode;
            ev.keycode = e.key.keysym.sym;
            ev.modifiers = e.key.keysym.mod;
            ev.pressed = e.type == SDL_KEYDOWN;
            ev.echo = e.key.repeat != 0;
            return ev;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID) return std::nullopt;  // touch arrives as fingers
            ev.type = InputEvent::Type::MouseButton;
            ev.button = engine_button(e.button.button);
            ev.pressed = e.type == SDL_MOUSEBUTTONDOWN;
            // A third click in a row also counts, as clicks is then 3.
            ev.double_click = e.button.clicks >= 2;
            ev.x = float(e.button.x);
            ev.y = float(e.button.y);
            return ev;
        case SDL_MOUSEMOTION:
            // SDL can also make mouse motion out of touches; letting it through would report one
            // finger movement twice, as MouseMotion and as Drag.
            if (e.motion.which == SDL_TOUCH_MOUSEID) return std::nullopt;
            ev.type = InputEvent::Type::MouseMotion;
            ev.x = float(e.motion.x);
            ev.y = float(e.motion.y);
            ev.dx = float(e.motion.xrel);
            ev.dy = float(e.motion.yrel);
            return ev;
        case SDL_MOUSEWHEEL:
            ev.type = InputEvent::Type::MouseWheel;
            // A flipped direction means SDL's values are reversed, so the sign is turned back:
            // -1.5 flipped becomes 1.5.
            ev.wheel = e.wheel.preciseY * (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f);
            // The pointer's place, so that the wheel scrolls what lies under it.
            ev.x = float(e.wheel.mouseX);
            ev.y = float(e.wheel.mouseY);
            return ev;
        case SDL_TEXTINPUT:
            ev.type = InputEvent::Type::Text;
            ev.text = e.text.text;
            return ev;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
            ev.type = InputEvent::Type::Touch;
            ev.pressed = e.type == SDL_FINGERDOWN;
            // The id is narrowed the same way for Drag, so a finger keeps one index from touch to
            // release.
            ev.index = int(e.tfinger.fingerId);
            ev.x = e.tfinger.x * float(window_width);
            ev.y = e.tfinger.y * float(window_height);
            return ev;
        case SDL_FINGERMOTION:
            ev.type = InputEvent::Type::Drag;
            ev.index = int(e.tfinger.fingerId);
            ev.x = e.tfinger.x * float(window_width);
            ev.y = e.tfinger.y * float(window_height);
            ev.dx = e.tfinger.dx * float(window_width);
            ev.dy = e.tfinger.dy * float(window_height);
            return ev;
        case SDL_MULTIGESTURE:
            ev.type = InputEvent::Type::Pinch;
            // The change in finger distance becomes a factor around 1: 0.05 gives 1.05 and -0.05
            // gives 0.95.
            ev.pinch = 1.0f + e.mgesture.dDist;
            ev.x = e.mgesture.x * float(window_width);
            ev.y = e.mgesture.y * float(window_height);
            return ev;
        default:
            return std::nullopt;
    }
}

}  // namespace eng
