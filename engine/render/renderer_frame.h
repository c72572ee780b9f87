#pragma once
// What one frame of the renderer works from: the draws in order, the lights packed for the
// shaders, the sun's shadow and the camera. Shared by the renderer's passes (renderer*.cpp).
#include <map>
#include <vector>

#include "engine/render/renderer.h"

namespace eng {

constexpr int MAX_LIGHTS = 16;
constexpr int SHADER_TEXTURE_UNIT = 2;
constexpr int SKY_CUBE_UNIT = 15;

struct Renderer::DrawEntry {
    const DrawItem* item = nullptr;
    const Material* material = nullptr;
    const GpuMeshBuffers* gpu = nullptr;
    PrimitiveType primitive = PrimitiveType::Triangles;
    int instances = 1;
    float distance = 0;
    unsigned light_mask = 0;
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
    int light_count = 0;
    Vec4 la[MAX_LIGHTS], lb[MAX_LIGHTS], lc[MAX_LIGHTS], ld[MAX_LIGHTS];
    const LightItem* lights[MAX_LIGHTS] = {};
    const LightItem* sun = nullptr;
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
