#pragma once
// The shader programs of space: the backdrop functions every sky of space is made of, the flight's
// sky body, and the star, planet, ring, halo and atmosphere-shell programs of the flight scene.
#include <memory>
#include <string>

#include "engine/render/material.h"

namespace tv::cosmos_glsl {

// How an unlit program of space lands on the picture: opaque (writes depth), blended by its
// opacity or added (neither writes depth).
enum class Blend { Opaque, Alpha, Add };
// An unlit program of space: no fog, no shadow.
std::shared_ptr<eng::ShaderMaterial> program(const std::string& code, Blend blend,
                                            eng::CullMode cull = eng::CullMode::Back);

// h31, vn, fbm and space_bg.
extern const char* const BACKDROP_FUNCTIONS;
// The flight camera's sky: the backdrop colour of each view direction.
extern const char* const FLIGHT_SKY_BODY;
extern const char* const STARS;
extern const char* const PLANET;
extern const char* const RING;
extern const char* const HALO;
extern const char* const SHELL;

}  // namespace tv::cosmos_glsl
