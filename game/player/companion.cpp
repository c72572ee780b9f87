/*
 * Builds the pet from small glowing primitives and moves it each frame. enter_tree() assembles the
 * figure once from `code` and places it at goal(); process() then eases it toward that same point,
 * turns it along its way, swings body and wings and sets the glow. _part() gives each piece its
 * own material, listed in `_materials`, so one loop can pulse or blink the whole pet. Without a
 * target, process() returns early, and motion, clock and blink stand still.
 */
#include "game/player/companion.h"

#include <cmath>

#include "engine/core/hash.h"
#include "engine/render/primitives.h"
#include "engine/scene/mesh_instance_3d.h"

namespace tv {

namespace {

constexpr float BODY_GLOW = 0.25f;
constexpr float EYE_GLOW = 1.4f;
constexpr float LIMB_GLOW = 0.6f;
constexpr float FIN_GLOW = 0.5f;
constexpr float LIT_ENERGY = 4.0f;
constexpr int SPINES = 5;

// Reads the heading from the basis z axis: yaw 0 looks along +z, pi/2 along +x. Pitch and roll
// drop out, so the offset in goal() stays level.
float yaw_of(const eng::Mat3& basis) {
    eng::Vec3 z = basis[2];
    return std::atan2(z.x, z.z);
}

eng::Vec3 turned_by_yaw(const eng::Vec3& v, float yaw) {
    float c = std::cos(yaw), s = std::sin(yaw);
    return {v.x * c + v.z * s, v.y, -v.x * s + v.z * c};
}

std::shared_ptr<eng::Mesh> rod(float across, float tall) {
    return eng::cylinder_mesh(across * 0.5f, across * 0.5f, tall, 6);
}

}  // namespace

Companion::Appearance Companion::appearance_of(const std::string& code) {
    // The top bit dropped: the absolute value of the hash read as a signed number.
    const uint64_t h = eng::hash64(code) & 0x7fffffffffffffffULL;
    // 360 is a multiple of 3, so h % 3 would tie the kind to the hue; dividing by 7 first breaks
    // the tie. A hash of 1000 gives hue 280/360 and kind 142 % 3 = 1.
    return {eng::Color::from_hsv(float(h % 360) / 360.0f, 0.55f, 0.95f), int((h / 7) % 3)};
}

// Time left is cut into slices of 1/14 s, lit on even ones: a fresh 0.7 s falls in slice 9, dark,
// then slice 8 lights up, making five flashes. The > 0 test keeps a finished blink from counting
// as slice 0.
bool Companion::is_lit() const { return _blink > 0.0 && int(std::floor(_blink * 14.0)) % 2 == 0; }

eng::Vec3 Companion::goal() const {
    const eng::Node3D* t = target.get();
    if (!t) return global_position();
    eng::Transform3D g = t->global_transform();
    return g.origin + turned_by_yaw(SHOULDER_OFFSET, yaw_of(g.basis));
}

void Companion::enter_tree() {
    set_top_level(true);
    if (!_built) _build();
    if (target.get()) set_global_position(goal());
}

std::shared_ptr<eng::StandardMaterial> Companion::_material(const eng::Color& colour, float glow) {
    auto m = std::make_shared<eng::StandardMaterial>();
    m->albedo = colour.to_vec4();
    m->roughness = 0.45f;
    m->emission_enabled = true;
    m->emission = colour.to_vec4();
    m->emission_energy = glow;
    _materials.push_back(m);
    return m;
}

eng::Node3D* Companion::_part(eng::Node3D* pivot, const std::string& name, std::shared_ptr<eng::Mesh> mesh,
                              const eng::Color& colour, float glow, const eng::Vec3& at) {
    auto* part = pivot->add_new_child<eng::MeshInstance3D>(name, std::move(mesh));
    part->material_override = _material(colour, glow);
    part->cast_shadow = false;
    part->set_position(at);
    return part;
}

void Companion::_build() {
    _built = true;
    Appearance look = appearance_of(code);
    _kind = look.kind;
    const eng::Color c = look.colour;
    _body = add_new_child<eng::Node3D>("Body");
    auto* shell = _part(_body, "Shell", eng::sphere_mesh(0.13f, 0.26f, 12, 6), c, BODY_GLOW, eng::Vec3(0.0f));
    shell->set_scale(_kind == 1 ? eng::Vec3(1.0f, 0.45f, 1.0f) : eng::Vec3(1.0f, 0.8f, 1.2f));
    for (float side : {-1.0f, 1.0f})
        _part(_body, "Eye", eng::sphere_mesh(0.03f, 0.06f, 8, 4), eng::Color{1, 1, 1}, EYE_GLOW,
              {side * 0.06f, 0.03f, 0.12f});
    if (_kind == 0) {
        for (float side : {-1.0f, 1.0f})
            _part(_body, "Antenna", rod(0.012f, 0.24f), c, LIMB_GLOW, {side * 0.05f, 0.17f, 0.0f});
    } else if (_kind == 1) {
        for (float side : {-1.0f, 1.0f}) {
            auto* pivot = _body->add_new_child<eng::Node3D>("Wing");
            pivot->set_position({side * 0.1f, 0.0f, 0.0f});
            // The membrane is 0.20 wide and centred 0.1 out from its pivot, so its inner edge lies
            // on the pivot and the wing flaps about its root.
            _part(pivot, "Membrane", eng::box_mesh({0.20f, 0.012f, 0.16f}), c.lightened(0.15f), FIN_GLOW,
                  {side * 0.1f, 0.0f, 0.0f});
            _wings.push_back(pivot);
        }
    } else {
        for (int i = 0; i < SPINES; ++i) {
            float a = eng::TAU * float(i) / float(SPINES);
            _part(_body, "Spine", rod(0.015f, 0.16f), c.lightened(0.2f), FIN_GLOW,
                  {0.14f * std::cos(a), 0.05f, 0.14f * std::sin(a)});
        }
    }
}

void Companion::process(double dt) {
    if (!target.get()) return;
    const float delta = float(dt);
    _clock += dt;
    const float t = float(_clock);
    eng::Vec3 aim = goal() + eng::Vec3(0.0f, 0.07f * std::sin(2.3f * t), 0.0f);
    // Taken before the move and used again below for the heading. The clamp on the easing step
    // stops an overshoot when a frame lasts over 0.2 s.
    eng::Vec3 d = aim - global_position();
    if (glm::length(d) > JUMP_DISTANCE)
        set_global_position(aim);
    else
        set_global_position(global_position() + d * std::clamp(5.0f * delta, 0.0f, 1.0f));
    if (glm::length(eng::Vec2(d.x, d.z)) > 0.05f) {
        float yaw = rotation().y;
        // The remainder picks the short way round: from 3.0 to -3.0 the turn is +0.28, not -6.0.
        float diff = std::remainder(std::atan2(d.x, d.z) - yaw, eng::TAU);
        set_rotation({0.0f, yaw + diff * std::clamp(6.0f * delta, 0.0f, 1.0f), 0.0f});
    }
    _body->set_rotation({0.0f, 0.0f, 0.12f * std::sin(1.7f * t)});
    for (size_t i = 0; i < _wings.size(); ++i)
        _wings[i]->set_rotation({0.0f, 0.0f, (i == 0 ? 0.5f : -0.5f) * std::sin(9.0f * t)});
    _blink = std::max(0.0, _blink - dt);
    const float energy = is_lit() ? LIT_ENERGY : 0.6f + 0.2f * std::sin(3.0f * t);
    for (auto& m : _materials) m->emission_energy = energy;
}

}  // namespace tv
