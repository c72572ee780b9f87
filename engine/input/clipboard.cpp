#include "engine/input/clipboard.h"

#include <SDL2/SDL.h>

namespace eng::clipboard {

namespace {

struct Held {
    std::string text;
    bool system_has_it = false;  // the last copy reached the system clipboard
};

Held& held() {
    static Held h;
    return h;
}

}  // namespace

void set_text(const std::string& text) {
    Held& h = held();
    h.text = text;
    h.system_has_it = SDL_WasInit(SDL_INIT_VIDEO) && SDL_SetClipboardText(text.c_str()) == 0;
}

std::string text() {
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_HasClipboardText()) {
        char* system = SDL_GetClipboardText();
        std::string out = system ? system : "";
        SDL_free(system);
        return out;
    }
    // Emptied by another program since our copy: nothing to paste.
    const Held& h = held();
    return h.system_has_it ? std::string() : h.text;
}

}  // namespace eng::clipboard
