#pragma once
// One hidden GL context for the whole test program, through SDL's offscreen driver (Mesa's
// software GL needs no display). Header-only: only programs that link SDL include it.
#include <SDL2/SDL.h>

#include "engine/render/gl_context.h"

namespace tvtest {

// True once a context is current; asks for GL 4.5 core (clip control for reversed depth), else 3.3.
inline bool open_headless_gl() {
    static const bool ok = [] {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        for (int version : {45, 33}) {
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, version / 10);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, version % 10);
            SDL_Window* window = SDL_CreateWindow("test", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
            if (window && SDL_GL_CreateContext(window)) {
                eng::set_gl_context_alive(true);
                return true;
            }
            if (window) SDL_DestroyWindow(window);
        }
        return false;
    }();
    return ok;
}

}  // namespace tvtest
