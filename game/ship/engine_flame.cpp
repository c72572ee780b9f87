#include "game/ship/engine_flame.h"

#include <algorithm>
#include <cmath>

#include "engine/render/primitives.h"

namespace tv {

namespace {

// v runs along each piece: 0 at the nozzle (the sphere's top), growing towards the tip.
const char* const FLAME_PROGRAM = R"GLSL(
uniform vec3 tint;
uniform float energy;
uniform float seed;
void fragment() {
    float along = UV.y;
    float facing = pow(clamp(abs(dot(NORMAL, VIEW_DIR)), 0.0, 1.0), 1.4);
    float fade = pow(max(1.0 - along, 0.0), 1.6);
    float flicker = 0.82 + 0.18 * sin(47.0 * TIME + seed + 23.0 * along) * sin(31.0 * TIME + 11.0 * along);
    ALBEDO = vec3(0.0);
    EMISSION = mix(tint, vec3(1.0), 0.7 * facing) * fade * flicker * energy;
}
)GLSL";

constexpr int SEGMENTS = 16;

// A cone lying along z: wide end (radius r) at the origin, tip (0.05 r) at -len.
std::shared_ptr<eng::Mesh> cone(float r, float len) {
    return eng::cylinder_mesh(r, 0.05f * r, len, SEGMENTS, false, false);
}

}  // namespace

EngineFlame::EngineFlame(float len, float rad, unsigned layer_mask)
    : eng::Node3D("EngineFlame"), length(len), radius(rad), layer(layer_mask) {}

void EngineFlame::enter_tree() {
    if (!_sheath) _build();
    set_power(power);
}

eng::MeshInstance3D* EngineFlame::_piece(size_t slot, std::shared_ptr<eng::Mesh> mesh, const eng::Vec3& tint,
                                         float seed) {
    auto mat = std::make_shared<eng::ShaderMaterial>(FLAME_PROGRAM);
    mat->unshaded = true;
    mat->blend_mode = eng::BlendMode::Add;
    mat->depth_write = false;
    mat->cull_mode = eng::CullMode::Disabled;
    mat->cast_shadow = false;
    mat->set_shader_parameter("tint", tint);
    mat->set_shader_parameter("energy", 1.0f);
    mat->set_shader_parameter("seed", seed);
    auto node = std::make_unique<eng::MeshInstance3D>("FlamePiece", std::move(mesh));
    node->material_override = mat;
    node->layers = layer;
    node->cast_shadow = false;
    auto* placed = static_cast<eng::MeshInstance3D*>(add_child(std::move(node)));
    _mats[slot] = mat;
    return placed;
}

void EngineFlame::_build() {
    // The cylinder stands along y with its wide top at +len/2: turned a quarter about x and moved
    // back, its top lands on the origin and its tip at -len.
    auto lay_along_z = [](eng::MeshInstance3D* piece, float len) {
        piece->set_rotation({eng::PI * 0.5f, 0.0f, 0.0f});
        piece->set_position({0.0f, 0.0f, -len * 0.5f});
    };
    _sheath = _piece(0, cone(radius, length), {0.2f, 0.5f, 1.0f}, 0.0f);
    lay_along_z(_sheath, length);
    _core = _piece(1, cone(0.45f * radius, 0.6f * length), {0.7f, 0.9f, 1.0f}, 3.1f);
    lay_along_z(_core, 0.6f * length);
    const float glow_r = 0.9f * radius;
    _glow = _piece(2, eng::sphere_mesh(glow_r, 2.0f * glow_r, SEGMENTS, 8), {0.5f, 0.8f, 1.0f}, 0.0f);
}

void EngineFlame::set_power(float p) {
    power = std::clamp(p, 0.0f, MAX_POWER);
    if (!_sheath) return;
    const float widen = 0.8f + 0.4f * power;
    set_scale({widen, widen, 0.35f + 1.6f * power});
    const float energy = 0.5f + 1.3f * power;
    _mats[0]->set_shader_parameter("energy", energy);
    _mats[1]->set_shader_parameter("energy", energy);
    _mats[2]->set_shader_parameter("energy", 0.8f * energy);
}

}  // namespace tv
