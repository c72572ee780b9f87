/*
 * Builds SDL events by hand and queues them with SDL_PushEvent, so that they reach the program the
 * way device input does. An event starts zeroed, gets its type and fields, and push stamps the
 * time; the input events also carry the current window's id. mouse_move is the one writer of the
 * shared pointer position, which mouse_button and wheel read, so a click at some place needs a
 * move there first.
 */
#include "engine/app/event_injection.h"

#include <SDL2/SDL.h>

#include <cmath>
#include <cstring>

namespace eng::injected {

namespace {

float g_mouse_x = 0, g_mouse_y = 0;

bool push(SDL_Event& e) {
    e.common.timestamp = SDL_GetTicks();
    // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a negative
    // number on failure; the last two both come back as false.
    return SDL_PushEvent(&e) == 1;
}

uint32_t window_id() {
    SDL_Window* w = SDL_GL_GetCurrentWindow();
    return w ? SDL_GetWindowID(w) : 0;
}

// Length of the UTF-8 character starting with this byte.
size_t char_length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead >> 5) == 0x6) return 2;
    if ((lead >> 4) == 0xE) return 3;
    if ((lead >> 3) == 0x1E) return 4;
    return 1;
}

}  // namespace

int scancode_of(const std::string& name) { return int(SDL_GetScancodeFromName(name.c_str())); }

bool key(int scancode, bool pressed, int modifiers) {
    SDL_Event e{};
    e.type = pressed ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = window_id();
    e.key.state = pressed ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = SDL_Scancode(scancode);
    e.key.keysym.sym = SDL_GetKeyFromScancode(SDL_Scancode(scancode));
    e.key.keysym.mod = Uint16(modifiers);
    return push(e);
}

bool mouse_move(float x, float y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = window_id();
    e.motion.x = int(std::lround(x));
    e.motion.y = int(std::lround(y));
    // The relative step is taken before the stored position changes: from (10, 20) to (15, 18) it
    // is 5 and -2.
    e.motion.xrel = int(std::lround(x - g_mouse_x));
    e.motion.yrel = int(std::lround(y - g_mouse_y));
    g_mouse_x = x;
    g_mouse_y = y;
    return push(e);
}

bool mouse_button(int button, bool pressed, int clicks) {
    SDL_Event e{};
    e.type = pressed ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = window_id();
    e.button.button = Uint8(button);
    e.button.state = pressed ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = Uint8(clicks);
    e.button.x = int(std::lround(g_mouse_x));
    e.button.y = int(std::lround(g_mouse_y));
    return push(e);
}

bool wheel(float notches) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = window_id();
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    e.wheel.y = int(std::lround(notches));
    e.wheel.preciseY = notches;
    e.wheel.mouseX = int(std::lround(g_mouse_x));
    e.wheel.mouseY = int(std::lround(g_mouse_y));
    return push(e);
}

bool text(const std::string& utf8) {
    size_t at = 0;
    while (at < utf8.size()) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = window_id();
        size_t used = 0;
        while (at + used < utf8.size()) {
            size_t n = char_length(static_cast<unsigned char>(utf8[at + used]));
            // The limit keeps one byte for the closing zero: with a 32-byte buffer, ten 3-byte
            // characters take 30 bytes and an eleventh would make 33, so it starts the next event.
            if (used + n >= sizeof e.text.text) break;
            used += n;
        }
        if (used == 0) return false;
        // A character cut short at the end of the string makes used larger than what is left, so
        // the copy is capped.
        std::memcpy(e.text.text, utf8.data() + at, std::min(used, utf8.size() - at));
        if (!push(e)) return false;
        at += used;
    }
    return true;
}

bool close_window() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    return push(e);
}

}  // namespace eng::injected
