#pragma once
// CosmosSky: the look of deep space that every sky of the game shares — a seeded hash, value
// noise, fractal noise and the backdrop colour of a view direction (galactic band, dust, nebula
// and two layers of fine stars). The functions exist twice: as GLSL that sky programs are
// composed from (sky_code), and as C++ mirrors with the same formulas, for checks and pictures.
// The space scene's Cosmos node builds on this class.
#include <string>

#include "engine/math/math.h"

namespace tv {

class CosmosSky {
public:
    static constexpr unsigned LAYER = 4;  // the space layer, seen only by space cameras
    static inline const eng::Vec3 SUN_DIR{-0.55f, 0.19f, 0.64f};

    // The GLSL of h31, vn, fbm and space_bg, then the given sky body (a program with a sky()).
    static std::string sky_code(const std::string& body);
    static const std::string& backdrop_functions();

    // --- C++ mirrors of the backdrop functions ---
    static float h31(const eng::Vec3& p);      // [0, 1)
    static float vn(const eng::Vec3& p);       // value noise, [0, 1)
    static float fbm(const eng::Vec3& p);      // four octaves, 0..0.9375
    static eng::Vec3 space_bg(const eng::Vec3& e);  // e: a unit view direction
};

}  // namespace tv
