#pragma once
// A picture in memory: RGBA, 8 bits a channel, rows from the top.
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

struct Rgba8 {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Rgba8&) const = default;
};

class Image {
public:
    Image() = default;
    Image(int width, int height, Rgba8 fill = {0, 0, 0, 0});

    int width() const { return _width; }
    int height() const { return _height; }
    bool empty() const { return _width == 0 || _height == 0; }
    const std::vector<uint8_t>& data() const { return _pixels; }
    std::vector<uint8_t>& data() { return _pixels; }

    Rgba8 get_pixel(int x, int y) const;
    void set_pixel(int x, int y, Rgba8 c);
    void fill(Rgba8 c);
    // Turns the picture upside down (GL read-backs come bottom row first).
    void flip_vertical();

    bool save_png(const std::string& path) const;
    std::vector<uint8_t> encode_png() const;
    // PNG or JPEG (stb_image); false and an empty image when the bytes are not a picture.
    bool load_from_memory(const uint8_t* bytes, size_t size);
    bool load(const std::string& path);

private:
    int _width = 0;
    int _height = 0;
    std::vector<uint8_t> _pixels;
};

}  // namespace eng
