#pragma once
// What one frame of the renderer works from: the draws in order, the lights packed for the
// shaders, the sun's shadow and the camera. Shared by the renderer's passes (renderer*.cpp).
#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

#include "engine/render/renderer.h"

namespace eng {

// What one draw is lit by besides the sun: other directional lights, then the nearest omni and
// spot lights whose range reaches its bounds. The shaders loop over these alone.
constexpr int MAX_DRAW_DIRECTIONAL = 4;
constexpr int MAX_DRAW_LOCAL = 4;
constexpr int MAX_DRAW_LIGHTS = MAX_DRAW_DIRECTIONAL + MAX_DRAW_LOCAL;
constexpr int SHADER_TEXTURE_UNIT = 2;
constexpr int SKY_CUBE_UNIT = 15;

// What a kept picture (the sun's shadow map, the sky's cube) was drawn from. FNV-1a over the bytes.
struct Hash {
    uint64_t value = 1469598103934665603ull;
    template <class T>
    Hash& add(const T& v) {
        auto* bytes = reinterpret_cast<const unsigned char*>(&v);
        for (size_t i = 0; i < sizeof(T); ++i) value = (value ^ bytes[i]) * 1099511628211ull;
        return *this;
    }
};

struct LightList {
    // Directional lights first, then omni lights, then spot lights.
    uint8_t count = 0, directional = 0, omni = 0;
    bool sun = false;  // the shadowed sun lights it (drawn outside the list)
    uint16_t index[MAX_DRAW_LIGHTS] = {};
    bool operator==(const LightList& o) const {
        if (count != o.count || directional != o.directional || omni != o.omni || sun != o.sun) return false;
        for (int i = 0; i < count; ++i)
            if (index[i] != o.index[i]) return false;
        return true;
    }
};

struct Renderer::DrawEntry {
    const DrawItem* item = nullptr;
    const Material* material = nullptr;
    const GpuMeshBuffers* gpu = nullptr;
    PrimitiveType primitive = PrimitiveType::Triangles;
    int instances = 1;
    float distance = 0;
    LightList lights;
    Mat4 model{1};
    Mat3 normal_matrix{1};
    Vec3 centre{0};
    float radius = 0;
    ShaderProgram* program = nullptr;
};

struct Renderer::Frame {
    int width = 0, height = 0;
    Vec3 cam_pos{0};
    Mat4 view_rot{1}, inv_view_rot{1}, proj{1}, inv_proj{1};
    float time = 0;
    const Environment* env = nullptr;
    std::vector<DrawEntry> opaque, transparent;
    std::vector<DrawEntry> shadow_only;  // outside the view, but their shadows may fall in it
    // Every light of the scene packed for the shaders (a: position relative to the camera or
    // direction to the light, type; b: colour times energy, range; c: spot direction, cos of its
    // angle; d: attenuation, spot attenuation).
    std::vector<const LightItem*> lights;
    std::vector<Vec4> la, lb, lc, ld;
    const LightItem* sun = nullptr;
    Vec3 sun_direction{0, 1, 0}, sun_radiance{0};
    // The light list each program holds now (its uniforms outlive the draw).
    std::unordered_map<ShaderProgram*, LightList> uploaded_lights;
    bool shadow = false;
    Mat4 shadow_clip{1}, shadow_tex{1};
    float shadow_radius = 0, shadow_texel = 0, shadow_fade_from = 0;
    Vec3 shadow_centre{0};
    Vec3 ambient{0};
    Vec4 fog_color{0};
    Vec3 fog_params{0};
    float sky_reflections = 0, fog_aerial = 0;
    std::map<ShaderProgram*, uint64_t> prepared;
    const Material* last_material = nullptr;
    ShaderProgram* last_program = nullptr;
    uint64_t id = 0;
};

}  // namespace eng
