#pragma once
// Seeded gradient noise (Perlin's, with quintic fade) summed over fractal octaves.
// Only integer hashing and plain float arithmetic: the same values on every machine.
namespace eng {

class Noise {
public:
    int seed = 0;
    float frequency = 0.01f;
    int octaves = 1;
    float lacunarity = 2.0f;
    // Each octave's weight relative to the one before.
    float gain = 0.5f;

    // About [-1, 1]; the octaves' sum is divided by their total weight. 0 for non-finite input.
    float get2(float x, float y) const;
    float get3(float x, float y, float z) const;
};

}  // namespace eng
