/*
 * Holds an RGBA picture in one byte array and moves it to and from encoded files through stb.
 * Loading from a path reads the whole file and hands it to load_from_memory, while save_png writes
 * what encode_png returns. Pixel access and loading rely on the array holding exactly width *
 * height * 4 bytes.
 */
#include "engine/render/image.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

namespace eng {

// Negative sizes become 0. The pixel array is sized from the two members, which works because they
// are declared, and so initialised, before it.
Image::Image(int width, int height, Rgba8 fill_colour)
    : _width(std::max(0, width)), _height(std::max(0, height)), _pixels(size_t(_width) * _height * 4) {
    fill(fill_colour);
}

Rgba8 Image::get_pixel(int x, int y) const {
    // Outside the picture the answer is a default Rgba8, which is opaque black and not
    // transparent.
    if (x < 0 || y < 0 || x >= _width || y >= _height) return {};
    // With a width of 4, pixel (2, 1) starts at byte (1 * 4 + 2) * 4 = 24.
    const uint8_t* p = &_pixels[(size_t(y) * _width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void Image::set_pixel(int x, int y, Rgba8 c) {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return;
    uint8_t* p = &_pixels[(size_t(y) * _width + x) * 4];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

void Image::fill(Rgba8 c) {
    for (size_t i = 0; i + 3 < _pixels.size(); i += 4) {
        _pixels[i] = c.r;
        _pixels[i + 1] = c.g;
        _pixels[i + 2] = c.b;
        _pixels[i + 3] = c.a;
    }
}

void Image::flip_vertical() {
    const size_t row = size_t(_width) * 4;
    std::vector<uint8_t> tmp(row);
    // Stopping at half the height swaps each pair once; with 5 rows, 0 and 4 then 1 and 3 trade
    // places and row 2 stays.
    for (int y = 0; y < _height / 2; ++y) {
        uint8_t* a = &_pixels[size_t(y) * row];
        uint8_t* b = &_pixels[size_t(_height - 1 - y) * row];
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
}

std::vector<uint8_t> Image::encode_png() const {
    std::vector<uint8_t> out;
    if (empty()) return out;
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) {
            auto* v = static_cast<std::vector<uint8_t>*>(ctx);
            auto* bytes = static_cast<uint8_t*>(data);
            v->insert(v->end(), bytes, bytes + size);
        },
        &out, _width, _height, 4, _pixels.data(), _width * 4);
    return out;
}

bool Image::save_png(const std::string& path) const {
    auto bytes = encode_png();
    if (bytes.empty()) return false;
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(f);
}

bool Image::load_from_memory(const uint8_t* bytes, size_t size) {
    *this = Image();
    // stb takes the length as an int, so larger inputs are refused before the cast.
    if (!bytes || size == 0 || size > size_t(INT32_MAX)) return false;
    int w = 0, h = 0, n = 0;
    // The last argument makes stb deliver 4 channels whatever the file holds; n receives the
    // file's own count and is not used.
    stbi_uc* px = stbi_load_from_memory(bytes, int(size), &w, &h, &n, 4);
    if (!px) return false;
    _width = w;
    _height = h;
    _pixels.assign(px, px + size_t(w) * h * 4);
    stbi_image_free(px);
    return true;
}

bool Image::load(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        *this = Image();
        return false;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    return load_from_memory(bytes.data(), bytes.size());
}

}  // namespace eng
