/*
 * Sets up a hidden SDL window with a GL 3.3 core context and a texture-backed framebuffer, so that
 * tests can draw the interface and compare pixels. Check ok() after construction, since each step
 * that fails leaves it false. Then call clear(), draw, and call read(), which returns the picture
 * with its top row first.
 */
#pragma once
// A small off-screen GL 3.3 context with a framebuffer to draw the interface into and read back.
#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include "engine/render/gl_context.h"
#include "engine/render/image.h"
#include "engine/ui/ui.h"

namespace uitest {

class GlCanvas {
public:
    GlCanvas(int width, int height) : _w(width), _h(height) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        // The window can stay tiny and hidden because drawing goes to the framebuffer, whose size
        // is _w x _h.
        _window = SDL_CreateWindow("ui test", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!_window) return;
        _context = SDL_GL_CreateContext(_window);
        if (!_context) return;
        eng::set_gl_context_alive(true);
        glGenTextures(1, &_color);
        glBindTexture(GL_TEXTURE_2D, _color);
        // Only reserves the storage; the pixels are undefined until clear() or a draw fills them.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, _w, _h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &_fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _color, 0);
        _ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    ~GlCanvas() {
        if (_context) {
            // GL objects can only be deleted while their context exists, so the interface's own go
            // first, then these two, and the context last. The flag drops before the context does.
            eng::ui::release_gl();
            glDeleteFramebuffers(1, &_fbo);
            glDeleteTextures(1, &_color);
            eng::set_gl_context_alive(false);
            SDL_GL_DeleteContext(_context);
        }
        if (_window) SDL_DestroyWindow(_window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    bool ok() const { return _ok; }
    int width() const { return _w; }
    int height() const { return _h; }

    void clear(float r, float g, float b) {
        glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
        glViewport(0, 0, _w, _h);
        // The scissor test also limits glClear, so a clip rectangle left on by the interface would
        // keep old pixels outside it.
        glDisable(GL_SCISSOR_TEST);
        glClearColor(r, g, b, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    eng::Image read() const {
        eng::Image img(_w, _h);
        glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, _w, _h, GL_RGBA, GL_UNSIGNED_BYTE, img.data().data());
        // GL reads rows from the bottom up, while the interface counts y downwards.
        img.flip_vertical();
        return img;
    }

private:
    int _w, _h;
    bool _ok = false;
    SDL_Window* _window = nullptr;
    SDL_GLContext _context = nullptr;
    unsigned _fbo = 0, _color = 0;
};

}  // namespace uitest
