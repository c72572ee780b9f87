#pragma once
// Textures: a size and, once a GL device exists, a GL texture name made on first use.
// Everything else (materials, the interface's texture rects) refers to textures through this.
#include <memory>

#include "engine/core/object.h"
#include "engine/render/image.h"

namespace eng {

class Texture : public Object {
public:
    virtual int width() const = 0;
    virtual int height() const = 0;
    // The GL texture name, uploading on first use; 0 when there is no GL context.
    virtual unsigned gl_texture() = 0;
};

class ImageTexture : public Texture {
public:
    ImageTexture() = default;
    explicit ImageTexture(Image image) { set_image(std::move(image)); }
    ~ImageTexture() override;

    void set_image(Image image);
    const Image& image() const { return _image; }
    int width() const override { return _image.width(); }
    int height() const override { return _image.height(); }
    unsigned gl_texture() override;
    // Bilinear filtering and mipmaps (default) or nearest, for pixel art.
    void set_filter_nearest(bool nearest) { _nearest = nearest; _dirty = true; }

private:
    Image _image;
    unsigned _gl = 0;
    bool _dirty = true;
    bool _nearest = false;
};

}  // namespace eng
