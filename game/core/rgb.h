#pragma once
// A colour of a packaged record (an item, a biome), each channel 0..1.

namespace tv {

struct Rgb {
    float r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

}  // namespace tv
