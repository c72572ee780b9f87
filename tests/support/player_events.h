#pragma once
// A player's hands for tests: SDL events pushed into SDL's own queue and read by the app's frame
// loop, so that every key, click, drag, wheel notch and typed letter takes the road a real
// player's takes (SDL -> engine event -> input state -> nodes, interface, unhandled input).
// Without an app given it makes one with no display: no window, no GL, only SDL's event queue.
// Header-only, for test programs that link the app.
#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "engine/app/app.h"
#include "engine/core/scene_tree.h"
#include "engine/input/input.h"
#include "engine/math/math.h"

namespace tvtest {

class PlayerEvents {
public:
    explicit PlayerEvents(eng::SceneTree& tree, std::unique_ptr<eng::App> app = nullptr)
        : _tree(tree), _app(std::move(app)) {
        if (!_app) {
            eng::App::Options options;
            options.display = eng::App::Display::None;
            _app = std::make_unique<eng::App>(options);
            _ok = _app->init();
        } else {
            _ok = true;
        }
        // As the program wires its frame loop: every event also feeds the input state.
        _app->input_feed = [](const eng::InputEvent& ev) { eng::Input::get().feed(ev); };
        _app->input_end_frame = [] { eng::Input::get().end_frame(); };
    }
    bool ok() const { return _ok; }
    eng::App& app() { return *_app; }

    // One frame of the game: the events pushed so far are read and delivered.
    void frame(double dt = 1.0 / 60.0) { _app->step_frame(_tree, dt); }

    void move(eng::Vec2 p) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = int(p.x);
        e.motion.y = int(p.y);
        e.motion.xrel = int(p.x - _mouse.x);
        e.motion.yrel = int(p.y - _mouse.y);
        e.motion.state = _held;
        _mouse = p;
        push(e);
    }
    void button(eng::Vec2 p, bool down, int which = SDL_BUTTON_LEFT, int clicks = 1) {
        if (p != _mouse) move(p);
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = uint8_t(which);
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = uint8_t(clicks);
        e.button.x = int(p.x);
        e.button.y = int(p.y);
        _held = down ? (_held | SDL_BUTTON(which)) : (_held & ~SDL_BUTTON(which));
        push(e);
    }
    // Moves there, presses and releases; clicks 2 is the second press of a double click.
    void click(eng::Vec2 p, int clicks = 1) {
        button(p, true, SDL_BUTTON_LEFT, clicks);
        button(p, false, SDL_BUTTON_LEFT, clicks);
        frame();
    }
    void double_click(eng::Vec2 p) {
        click(p, 1);
        click(p, 2);
    }
    // Presses at from, moves to `to` in a few steps and releases there.
    void drag(eng::Vec2 from, eng::Vec2 to, int steps = 4) {
        button(from, true);
        frame();
        for (int i = 1; i <= steps; ++i) {
            move(from + (to - from) * (float(i) / float(steps)));
            frame();
        }
        button(to, false);
        frame();
    }
    // Notches of the wheel with the pointer at p: positive away from the player (scrolls up).
    void wheel(eng::Vec2 p, float notches) {
        if (p != _mouse) move(p);
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = int(notches);
        e.wheel.preciseY = notches;
        e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        e.wheel.mouseX = int(p.x);
        e.wheel.mouseY = int(p.y);
        push(e);
        frame();
    }
    // A key pressed and released, with modifiers held (KMOD_CTRL, KMOD_SHIFT, …). A letter, digit,
    // blank or slash without Ctrl also types its character in between, as on a US keyboard.
    void key(SDL_Scancode scancode, uint16_t mods = KMOD_NONE) {
        key_event(scancode, mods, true);
        const SDL_Keycode sym = keycode(scancode);
        const bool prints = sym == ' ' || sym == '/' || (sym >= '0' && sym <= '9') || (sym >= 'a' && sym <= 'z');
        if (prints && !(mods & KMOD_CTRL)) {
            const char c = char((mods & KMOD_SHIFT) && sym >= 'a' ? sym - 'a' + 'A' : sym);
            text_event(std::string(1, c));
        }
        key_event(scancode, mods, false);
        frame();
    }
    void key_event(SDL_Scancode scancode, uint16_t mods, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = scancode;
        e.key.keysym.sym = keycode(scancode);
        e.key.keysym.mod = mods;
        push(e);
    }
    // Typed text: a plain letter, digit or blank through its key, anything else (accents,
    // ligatures) as the system's input method delivers it, a text event of its own.
    void type(const std::string& utf8) {
        for (size_t i = 0; i < utf8.size();) {
            size_t n = 1;
            while (i + n < utf8.size() && (static_cast<unsigned char>(utf8[i + n]) & 0xC0) == 0x80) ++n;
            const char c = utf8[i];
            if (n == 1 && c >= 'a' && c <= 'z')
                key(SDL_Scancode(SDL_SCANCODE_A + (c - 'a')));
            else if (n == 1 && c == ' ')
                key(SDL_SCANCODE_SPACE);
            else
                text_event(utf8.substr(i, n));
            i += n;
        }
        frame();
    }
    void text_event(const std::string& text) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::memcpy(e.text.text, text.data(), std::min(text.size(), sizeof e.text.text - 1));
        push(e);
    }

private:
    void push(SDL_Event& e) { SDL_PushEvent(&e); }
    // Without video SDL has no key map: the US one for the keys tests press.
    static SDL_Keycode keycode(SDL_Scancode sc) {
        if (SDL_Keycode k = SDL_GetKeyFromScancode(sc)) return k;
        if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return SDL_Keycode('a' + (sc - SDL_SCANCODE_A));
        if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return SDL_Keycode('1' + (sc - SDL_SCANCODE_1));
        switch (sc) {
            case SDL_SCANCODE_0: return '0';
            case SDL_SCANCODE_SPACE: return SDLK_SPACE;
            case SDL_SCANCODE_SLASH: return SDLK_SLASH;
            case SDL_SCANCODE_RETURN: return SDLK_RETURN;
            case SDL_SCANCODE_ESCAPE: return SDLK_ESCAPE;
            case SDL_SCANCODE_BACKSPACE: return SDLK_BACKSPACE;
            case SDL_SCANCODE_TAB: return SDLK_TAB;
            default: return SDL_SCANCODE_TO_KEYCODE(sc);
        }
    }

    eng::SceneTree& _tree;
    std::unique_ptr<eng::App> _app;
    bool _ok = false;
    eng::Vec2 _mouse{0.0f};
    uint32_t _held = 0;
};

}  // namespace tvtest
