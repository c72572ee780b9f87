#pragma once
// What surrounds a scene: background, ambient light, fog, glow and the tone mapping of the picture.
// Colours are sRGB-encoded RGBA.
#include <memory>

#include "engine/core/object.h"
#include "engine/math/math.h"
#include "engine/render/material.h"

namespace eng {

enum class Background { ClearColor, Color, Sky };
enum class ToneMapper { Linear, Reinhard, Filmic, Aces };

class Environment : public Object {
public:
    Background background = Background::ClearColor;
    Vec4 background_color{0, 0, 0, 1};
    // Sky: a shader material with a sky() function, or, when null, a gradient of these colours.
    std::shared_ptr<ShaderMaterial> sky_material;
    Vec4 sky_top_color{0.38f, 0.45f, 0.55f, 1};
    Vec4 sky_horizon_color{0.65f, 0.67f, 0.7f, 1};
    Vec4 ground_bottom_color{0.2f, 0.17f, 0.13f, 1};
    Vec4 ground_horizon_color{0.65f, 0.67f, 0.7f, 1};
    float sky_energy = 1.0f;
    // The sky shader depends on the view direction alone and its parameters never change: it is
    // drawn into a cube map once, one face a frame, and the background then samples that map
    // (the sky is evaluated directly until the map is complete).
    bool sky_cached = false;
    int sky_cache_size = 1024;  // pixels on a side of each face

    Vec4 ambient_light_color{0, 0, 0, 1};
    float ambient_light_energy = 1.0f;
    // Surfaces reflect the sky (by their roughness and the view angle); needs a Sky background.
    bool sky_reflections = false;

    // Fog amount = 1 - exp(-distance * (density + height_density * depth below fog_height)).
    bool fog_enabled = false;
    Vec4 fog_light_color{0.5f, 0.6f, 0.7f, 1};
    float fog_density = 0.01f;
    float fog_height = 0.0f;
    float fog_height_density = 0.0f;
    float fog_sky_affect = 1.0f;
    float fog_aerial_perspective = 0.0f;  // the fog takes this share of the sky's colour behind it

    // Light the air scatters toward the eye along the view, out to volumetric_fog_length, from the
    // sun (in and out of its shadow, by the lights' volumetric_fog_energy) and the ambient light.
    bool volumetric_fog_enabled = false;
    float volumetric_fog_density = 0.007f;
    Vec4 volumetric_fog_albedo{0.25f, 0.42f, 0.48f, 1};
    float volumetric_fog_length = 80.0f;
    float volumetric_fog_anisotropy = 0.5f;  // -1 back to 1 forward scattering
    // Screen-space ambient occlusion: creases and contacts darkened from the depth buffer.
    bool ssao_enabled = false;
    float ssao_intensity = 1.6f;
    float ssao_radius = 1.0f;  // metres

    bool glow_enabled = false;
    float glow_intensity = 0.8f;
    float glow_strength = 1.0f;
    float glow_bloom = 0.0f;         // share of the whole picture that glows, not only the bright parts
    float glow_hdr_threshold = 1.0f;

    ToneMapper tonemap_mode = ToneMapper::Linear;
    float tonemap_exposure = 1.0f;
    float tonemap_white = 1.0f;
    bool adjustment_enabled = false;
    float adjustment_saturation = 1.0f;
};

}  // namespace eng
