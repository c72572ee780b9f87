/*
 * Holds a CPU image and copies it to a GL texture when gl_texture() is called. set_image() just
 * replaces the pixels and raises _dirty, so it works before a context exists; the next
 * gl_texture() call with a context and a non-empty image uploads and lowers the flag. A re-upload
 * keeps the same GL name.
 */
#include "engine/render/texture.h"

#include <epoxy/gl.h>

#include "engine/render/gl_context.h"

namespace eng {

ImageTexture::~ImageTexture() {
    if (_gl && gl_context_alive()) glDeleteTextures(1, &_gl);
}

void ImageTexture::set_image(Image image) {
    _image = std::move(image);
    _dirty = true;
}

unsigned ImageTexture::gl_texture() {
    if (!gl_context_alive() || _image.empty()) return 0;
    if (!_gl) glGenTextures(1, &_gl);
    if (_dirty) {
        glBindTexture(GL_TEXTURE_2D, _gl);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, _image.width(), _image.height(), 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, _image.data().data());
        if (_nearest) {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        } else {
            // The mipmap filter needs the smaller levels, and they are built from level 0, so this
            // follows the upload.
            glGenerateMipmap(GL_TEXTURE_2D);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        }
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        _dirty = false;
    }
    return _gl;
}

}  // namespace eng
