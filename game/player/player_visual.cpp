/*
 * Builds a jointed figure from tables of primitive parts, dresses it from a look and poses it each
 * frame from a shared PlayerState. enter_tree builds pivots, materials and light once, then
 * applies the look that set_look stored; later set_look calls apply theirs directly. Base parts
 * stay and only have their materials recoloured, while cosmetic parts are discarded and rebuilt
 * each time a look is applied. process waits for both a body and a state, then advances the clock
 * from which _animate derives the pivots' rotations and offsets.
 */
#include "game/player/player_visual.h"

#include <cmath>
#include <map>

#include "engine/render/primitives.h"
#include "engine/scene/light_3d.h"
#include "engine/scene/mesh_instance_3d.h"
#include "game/player/companion.h"
#include "game/core/player_state.h"

namespace tv {

namespace {

enum class Shape { Box, Capsule, Sphere, Rod, Ring };
enum class Tint { Suit, Visor, Light, Dark };
enum class Pivot { Body, Head, RightLeg, LeftLeg, RightArm, LeftArm };

// One primitive part. Sizes are real extents: box and capsule width × height × depth; sphere radius
// in size.x; rod thickness and length in x and y; ring inner and outer radius in x and y.
struct PartSpec {
    Pivot pivot;
    Shape shape;
    eng::Vec3 size;
    // Offset from the pivot, not from the figure's origin: a boot at y -0.78 under a hip at 0.82
    // has its centre at 0.04, just above the ground.
    eng::Vec3 at;
    Tint tint;
    // Multiplies GLOW_ENERGY; at zero the material's emission stays off.
    float glow = 0.0f;
    // Segments and rings are read for spheres only; mesh_of fixes the counts of the other shapes.
    int segments = 12;
    int rings = 6;
    eng::Vec3 scale{1.0f};
};

constexpr float ROUGHNESS = 0.45f;
constexpr float GLOW_ENERGY = 2.5f;
constexpr float SCAN_ARM_PITCH = -1.45f;

// Parts of the bare body; legs and arms are listed once and built on both sides.
const std::vector<PartSpec>& base_parts() {
    static const std::vector<PartSpec> parts = {
        {Pivot::Body, Shape::Capsule, {0.62f, 1.16f, 0.50f}, {0.0f, 1.05f, 0.0f}, Tint::Suit},
        {Pivot::Body, Shape::Box, {0.42f, 0.50f, 0.20f}, {0.0f, 1.15f, -0.27f}, Tint::Dark},
        {Pivot::Body, Shape::Box, {0.30f, 0.06f, 0.03f}, {0.0f, 1.20f, -0.38f}, Tint::Light, 1.0f},
        {Pivot::Body, Shape::Box, {0.60f, 0.08f, 0.50f}, {0.0f, 0.82f, 0.0f}, Tint::Dark},
        {Pivot::Head, Shape::Sphere, {0.24f, 0, 0}, {0.0f, 0.05f, 0.0f}, Tint::Suit, 0.0f, 16, 8},
        {Pivot::Head, Shape::Sphere, {0.17f, 0, 0}, {0.0f, 0.07f, 0.11f}, Tint::Visor, 0.8f, 14, 7, {1.15f, 0.75f, 0.8f}},
        {Pivot::RightLeg, Shape::Capsule, {0.36f, 0.84f, 0.36f}, {0.0f, -0.40f, 0.0f}, Tint::Suit},
        {Pivot::RightLeg, Shape::Box, {0.20f, 0.10f, 0.30f}, {0.0f, -0.78f, 0.05f}, Tint::Dark},
        {Pivot::RightArm, Shape::Capsule, {0.26f, 0.68f, 0.26f}, {0.0f, -0.30f, 0.0f}, Tint::Suit},
        {Pivot::RightArm, Shape::Sphere, {0.08f, 0, 0}, {0.0f, -0.62f, 0.0f}, Tint::Dark},
    };
    return parts;
}

// Parts only the right (scanner) arm carries.
const std::vector<PartSpec>& scanner_parts() {
    static const std::vector<PartSpec> parts = {
        {Pivot::RightArm, Shape::Box, {0.10f, 0.08f, 0.30f}, {0.0f, -0.68f, 0.12f}, Tint::Dark},
        {Pivot::RightArm, Shape::Sphere, {0.05f, 0, 0}, {0.0f, -0.68f, 0.28f}, Tint::Light, 1.0f},
    };
    return parts;
}

// Cosmetic parts by slot and option id; ids not listed add nothing.
const std::map<std::string, std::map<std::string, std::vector<PartSpec>>>& cosmetic_parts() {
    static const std::map<std::string, std::map<std::string, std::vector<PartSpec>>> parts = {
        {"helmet",
         {{"dome", {{Pivot::Head, Shape::Sphere, {0.2f, 0, 0}, {0.0f, 0.2f, 0.0f}, Tint::Suit, 0.0f, 12, 6, {1.5f, 0.45f, 1.5f}}}},
          {"angular", {{Pivot::Head, Shape::Box, {0.34f, 0.10f, 0.34f}, {0.0f, 0.26f, 0.0f}, Tint::Dark}}},
          {"crest", {{Pivot::Head, Shape::Box, {0.04f, 0.20f, 0.40f}, {0.0f, 0.30f, -0.02f}, Tint::Light, 0.6f}}}}},
        {"bag",
         {{"pack", {{Pivot::Body, Shape::Box, {0.38f, 0.50f, 0.20f}, {0.0f, 0.95f, -0.50f}, Tint::Suit}}},
          {"tank",
           {{Pivot::Body, Shape::Capsule, {0.20f, 1.04f, 0.20f}, {0.13f, 1.10f, -0.52f}, Tint::Light, 0.4f},
            {Pivot::Body, Shape::Capsule, {0.20f, 1.04f, 0.20f}, {-0.13f, 1.10f, -0.52f}, Tint::Light, 0.4f}}},
          {"lantern", {{Pivot::Body, Shape::Sphere, {0.09f, 0, 0}, {0.28f, 0.85f, -0.45f}, Tint::Light, 1.5f}}}}},
        {"accessory",
         {{"antenna",
           {{Pivot::Head, Shape::Rod, {0.025f, 0.8f, 0}, {0.13f, 0.4f, 0.0f}, Tint::Dark},
            {Pivot::Head, Shape::Sphere, {0.04f, 0, 0}, {0.13f, 0.6f, 0.0f}, Tint::Light, 1.5f}}},
          {"shoulder_pad",
           {{Pivot::Body, Shape::Sphere, {0.17f, 0, 0}, {0.40f, 1.42f, 0.0f}, Tint::Dark, 0.0f, 10, 5, {1.0f, 0.6f, 1.0f}}}},
          {"halo", {{Pivot::Head, Shape::Ring, {0.26f, 0.30f, 0}, {0.0f, 0.5f, 0.0f}, Tint::Light, 1.5f}}}}},
    };
    return parts;
}

// The slots that _build_cosmetics walks. Each key here must also be a key of cosmetic_parts,
// because at() throws otherwise. "round" and "none" have no entry there, so a default look adds no
// parts.
const std::map<std::string, std::string>& shape_defaults() {
    static const std::map<std::string, std::string> defaults = {
        {"helmet", "round"}, {"bag", "none"}, {"accessory", "none"}};
    return defaults;
}

// Converts real extents to what the mesh builders take. A capsule's radius comes from its depth,
// so the torso's 0.50 gives 0.25, and node_scale_of restores the width.
std::shared_ptr<eng::Mesh> mesh_of(const PartSpec& p) {
    switch (p.shape) {
        case Shape::Box: return eng::box_mesh(p.size);
        case Shape::Capsule: return eng::capsule_mesh(p.size.z * 0.5f, p.size.y, 12, 4);
        case Shape::Sphere: return eng::sphere_mesh(p.size.x, p.size.x * 2.0f, p.segments, p.rings);
        case Shape::Rod: return eng::cylinder_mesh(p.size.x * 0.5f, p.size.x * 0.5f, p.size.y, 6);
        case Shape::Ring: return eng::torus_mesh(p.size.x, p.size.y, 24, 8);
    }
    return nullptr;
}

// A capsule wider than deep is a round one stretched sideways.
eng::Vec3 node_scale_of(const PartSpec& p) {
    eng::Vec3 s = p.scale;
    // The torso is 0.62 wide and 0.50 deep, so x is scaled by 1.24; the limbs have equal sides and
    // keep 1.
    if (p.shape == Shape::Capsule) s.x *= p.size.x / p.size.z;
    return s;
}

// Each call makes a new material, so recolouring one figure leaves the others alone. Emission
// energy is proportional to glow: 0.8 gives 2.0.
std::shared_ptr<eng::StandardMaterial> make_material(const eng::Color& colour, float glow) {
    auto m = std::make_shared<eng::StandardMaterial>();
    m->albedo = colour.to_vec4();
    m->roughness = ROUGHNESS;
    if (glow > 0.0f) {
        m->emission_enabled = true;
        m->emission = colour.to_vec4();
        m->emission_energy = GLOW_ENERGY * glow;
    }
    return m;
}

// Leaves the emission switch and energy as make_material set them, so a part keeps its glow
// strength through a recolour.
void set_glowing_colour(eng::StandardMaterial& m, const eng::Color& colour) {
    m.albedo = colour.to_vec4();
    m.emission = colour.to_vec4();
}

// The fallback is used when the slot is empty or its text does not parse; c is returned only after
// a successful parse.
eng::Color colour_or(const eng::Variant& look, const char* slot, const eng::Color& fallback) {
    eng::Color c;
    std::string text = eng::get_string(look, slot, "");
    return !text.empty() && eng::Color::parse_hex(text, c) ? c : fallback;
}

// The clamp prevents overshoot: at weight 10 * delta, a 0.016 s frame covers 16% of the gap, and a
// frame of 0.1 s or longer lands exactly on the target.
float ease(float from, float to, float weight) { return from + (to - from) * std::clamp(weight, 0.0f, 1.0f); }

}  // namespace

PlayerVisual::PlayerVisual() : eng::Node3D("Visual") {}
PlayerVisual::~PlayerVisual() = default;

Companion* PlayerVisual::companion() const { return _companion.get(); }

void PlayerVisual::set_look(const eng::Variant& look, const std::string& companion_code) {
    // A look that is not an object becomes an empty one, so the slots fall back to their defaults.
    _look = look.is_object() ? look : eng::Variant::object();
    _companion_code = companion_code;
    if (_built) _apply_look();
}

void PlayerVisual::enter_tree() {
    // Entering the tree a second time must not build a second set of parts.
    if (_built) return;
    _built = true;
    // Must precede _apply_look, which uses the pivots, the material lists and the device light
    // made here.
    _build_body();
    _apply_look();
}

PlayerVisual::Colours PlayerVisual::_colours() const {
    return {colour_or(_look, "suit", C_SUIT), colour_or(_look, "visor", C_VISOR), colour_or(_look, "light", C_LIGHT)};
}

void PlayerVisual::_build_body() {
    _pivots.body = add_new_child<eng::Node3D>("Body");
    // Head and arms hang from Body and so share its bob and lean; the legs hang from the figure
    // itself, which keeps the hips still.
    _pivots.head = _pivots.body->add_new_child<eng::Node3D>("Head");
    _pivots.head->set_position({0.0f, 1.55f, 0.0f});
    // The figure faces +z, so its right side is at -x; right limbs are made first.
    _pivots.right_leg = add_new_child<eng::Node3D>("RightLeg");
    _pivots.right_leg->set_position({-0.14f, 0.82f, 0.0f});
    _pivots.left_leg = add_new_child<eng::Node3D>("LeftLeg");
    _pivots.left_leg->set_position({0.14f, 0.82f, 0.0f});
    _pivots.right_arm = _pivots.body->add_new_child<eng::Node3D>("RightArm");
    _pivots.right_arm->set_position({-0.36f, 1.35f, 0.0f});
    _pivots.left_arm = _pivots.body->add_new_child<eng::Node3D>("LeftArm");
    _pivots.left_arm->set_position({0.36f, 1.35f, 0.0f});

    // Files each material by tint, so that _apply_look can recolour without searching for parts.
    // Dark parts go in no list and keep C_TRIM.
    auto place = [this](const PartSpec& p, eng::Node3D* pivot) {
        const eng::Color colour = p.tint == Tint::Suit    ? C_SUIT
                                  : p.tint == Tint::Visor ? C_VISOR
                                  : p.tint == Tint::Light ? C_LIGHT
                                                          : C_TRIM;
        auto material = make_material(colour, p.glow);
        if (p.tint == Tint::Suit) _suit.push_back(material);
        if (p.tint == Tint::Visor) _visor.push_back(material);
        if (p.tint == Tint::Light) _light.push_back(material);
        auto* part = pivot->add_new_child<eng::MeshInstance3D>("Part", mesh_of(p));
        part->material_override = material;
        part->set_position(p.at);
        part->set_scale(node_scale_of(p));
    };
    for (const PartSpec& p : base_parts()) {
        // The same spec serves both sides without mirroring because the limb parts are centred on
        // x = 0; a sideways offset would point the same way on both limbs.
        if (p.pivot == Pivot::RightLeg) {
            place(p, _pivots.right_leg);
            place(p, _pivots.left_leg);
        } else if (p.pivot == Pivot::RightArm) {
            place(p, _pivots.right_arm);
            place(p, _pivots.left_arm);
        } else {
            place(p, p.pivot == Pivot::Head ? _pivots.head : _pivots.body);
        }
    }
    for (const PartSpec& p : scanner_parts()) place(p, _pivots.right_arm);

    // Attached to the figure rather than the arm, so it turns with the yaw but does not swing with
    // the gait.
    auto light = std::make_unique<eng::OmniLight3D>("DeviceLight");
    light->light_color = C_LIGHT.to_vec4();
    light->light_energy = DEVICE_ENERGY;
    light->range = 5.0f;
    light->set_position({0.0f, 1.4f, 0.6f});
    _device_light = static_cast<eng::OmniLight3D*>(add_child(std::move(light)));
}

void PlayerVisual::_apply_look() {
    const Colours c = _colours();
    // Albedo is enough here, since the base suit parts have no glow and their emission is off.
    for (auto& m : _suit) m->albedo = c.suit.to_vec4();
    for (auto& m : _visor) set_glowing_colour(*m, c.visor);
    for (auto& m : _light) set_glowing_colour(*m, c.light);
    _device_light->light_color = c.light.to_vec4();
    _build_cosmetics(c);
    _apply_companion();
}

void PlayerVisual::_build_cosmetics(const Colours& c) {
    for (auto& part : _cosmetics)
        if (auto* node = part.get()) {
            // Freed at the end of the frame: a look may change while the tree is being walked.
            node->hide();
            // The hide comes first because the node outlives this call, and old and new pieces
            // would otherwise show together.
            node->queue_free();
        }
    _cosmetics.clear();
    for (const auto& [slot, fallback] : shape_defaults()) {
        const auto& options = cosmetic_parts().at(slot);
        auto it = options.find(eng::get_string(_look, slot, fallback));
        if (it == options.end()) continue;
        for (const PartSpec& p : it->second) {
            const eng::Color colour = p.tint == Tint::Suit ? c.suit : p.tint == Tint::Light ? c.light : C_TRIM;
            // Only Head is told apart, so a cosmetic given a limb pivot would land on the body;
            // likewise a Visor tint above would come out as trim.
            eng::Node3D* pivot = p.pivot == Pivot::Head ? _pivots.head : _pivots.body;
            auto* part = pivot->add_new_child<eng::MeshInstance3D>("Cosmetic_" + slot, mesh_of(p));
            part->material_override = make_material(colour, p.glow);
            part->set_position(p.at);
            part->set_scale(node_scale_of(p));
            _cosmetics.emplace_back(part);
        }
    }
}

void PlayerVisual::_apply_companion() {
    Companion* current = _companion.get();
    // Recolouring a look therefore does not restart a companion whose code is unchanged.
    if (current && current->code == _companion_code) return;
    if (current) {
        current->queue_free();
        // Forgotten at once, so companion() does not hand out a node that is waiting to be freed.
        _companion = nullptr;
    }
    if (_companion_code.empty()) return;
    auto pet = std::make_unique<Companion>();
    pet->code = _companion_code;
    // Code and target are both set before add_child hands the companion over to the tree.
    pet->target = this;
    _companion = static_cast<Companion*>(add_child(std::move(pet)));
}

void PlayerVisual::process(double dt) {
    if (!state || !_built) return;
    _clock += dt;
    _animate(float(dt));
}

void PlayerVisual::_animate(float delta) {
    const bool scanning = state->is_scanning();
    // Acts on the change from idle to scanning only, so the companion blinks once per scan and not
    // on every frame of it.
    if (scanning && !_was_scanning)
        if (Companion* pet = _companion.get()) pet->blink();
    _was_scanning = scanning;
    set_rotation({0.0f, state->yaw, 0.0f});

    const float t = float(_clock);
    const float spd = state->horizontal_speed();
    // Blends idle into gait: 4.25 gives 0.5, and speeds above RUN_SPEED stay at 1.
    const float ratio = std::clamp(spd / RUN_SPEED, 0.0f, 1.0f);
    // The phase is accumulated rather than computed from the clock, so a change of speed alters
    // the stride rate without making the legs jump. At 8.5 it advances 17.6 per second; at 0.2 or
    // below it holds.
    if (spd > 0.2f) _phase += delta * (4.0f + 1.6f * spd);
    const float phase = float(_phase);
    const float swing = std::sin(phase) * 1.26f * ratio;
    _pivots.right_leg->set_rotation({swing, 0.0f, 0.0f});
    _pivots.left_leg->set_rotation({-swing, 0.0f, 0.0f});

    const float idle = std::sin(2.0f * t) * 0.03f * (1.0f - ratio);
    // The absolute sine peaks twice per cycle, giving one rise for each leg's swing.
    _pivots.body->set_position({0.0f, std::abs(std::sin(phase)) * 0.08f * ratio + 0.5f * idle, 0.0f});
    _pivots.body->set_rotation({0.18f * ratio, 0.0f, 0.0f});
    _pivots.head->set_rotation({0.0f, std::sin(0.7f * t) * 0.25f * (1.0f - ratio), 0.0f});
    // Moves with the right leg, while the right arm takes the opposite sign, so opposite limbs
    // swing together.
    _pivots.left_arm->set_rotation({0.8f * swing, 0.0f, 0.08f + idle});

    const float target = scanning ? SCAN_ARM_PITCH : -0.8f * swing;
    // Eased from the last frame's pitch, so the arm glides between swinging and the scan pose
    // instead of snapping.
    _arm_pitch = ease(_arm_pitch, target, 10.0f * delta);
    _pivots.right_arm->set_rotation({_arm_pitch, 0.0f, -0.08f - idle});
    // While scanning the energy pulses between 1.2 and 2.0, then returns to its resting value.
    _device_light->light_energy = scanning ? 1.6f + 0.4f * std::sin(12.0f * t) : DEVICE_ENERGY;
}

}  // namespace tv
