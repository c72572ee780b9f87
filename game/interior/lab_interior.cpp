/*
 * Builds a laboratory room from boxes, lamps and one hologram quad, and connects three usable
 * spots to panels opened through UpwardHooks. build() sets the spawn and door points, then runs
 * the shell, window, stations and lamps helpers before it registers the usables. The helpers draw
 * on one shared set of materials from mats(), adding one-off glow materials where a different
 * strength is needed. When a usable fires, its open_ method checks busy and the hook before
 * calling out.
 */
#include "game/interior/lab_interior.h"

#include "engine/core/rng.h"
#include "engine/math/color.h"
#include "engine/render/primitives.h"
#include "game/core/upward_hooks.h"
#include "game/models/proc_assets.h"

namespace tv {

namespace {

eng::Vec3 hex(std::string_view text) {
    const eng::Color c = eng::Color::hex(text);
    return {c.r, c.g, c.b};
}

std::shared_ptr<eng::StandardMaterial> surface(const eng::Vec3& albedo, float roughness, float metallic = 0.0f) {
    auto m = std::make_shared<eng::StandardMaterial>();
    m->albedo = eng::Vec4(albedo, 1.0f);
    m->roughness = roughness;
    m->metallic = metallic;
    return m;
}

// The boxes hold these materials by shared pointer, so changing one at run time would change every
// surface that uses it, in later rooms too.
struct Materials {
    std::shared_ptr<eng::StandardMaterial> white = surface({0.9f, 0.94f, 0.97f}, 0.4f);
    std::shared_ptr<eng::StandardMaterial> steel = surface({0.55f, 0.62f, 0.7f}, 0.35f, 0.6f);
    std::shared_ptr<eng::StandardMaterial> cyan = Interior::glow_mat(hex("2dd4e0"), 2.6f);
    std::shared_ptr<eng::StandardMaterial> turquoise = Interior::glow_mat(hex("34d3a6"), 2.2f);
    std::shared_ptr<eng::StandardMaterial> glass = [] {
        auto m = surface({0.5f, 0.9f, 1.0f}, 0.05f);
        m->albedo.a = 0.18f;
        m->transparency = eng::Transparency::Alpha;
        return m;
    }();
};

// The set is made on the first call, not at program start, so the engine calls behind surface()
// and glow_mat() run once a room is being built.
const Materials& mats() {
    static const Materials m;
    return m;
}

}  // namespace

void LabInterior::build() {
    spawn = SPAWN;
    door_pos = DOOR;
    _build_shell();
    _build_window();
    _build_stations();
    _add_lamps();
    // The callbacks capture this, so the usables must not outlive the room. They read building_id
    // when used, not here, so it may be set after build().
    add_usable({-3.2f, 0.0f, -2.5f}, "Terminal d'analyse", [this] { open_analysis(); }, 1.9f);
    add_usable({0.0f, 0.0f, -0.6f}, "Établi de recherche", [this] { open_bench(); }, 1.9f);
    add_usable({2.9f, 0.0f, -2.0f}, "Rangement du laboratoire", [this] { open_storage(); }, 1.9f);
}

// The floor's top face lies at y 0 and the ceiling's underside at 3.6, which is why the full walls
// are 3.6 high and centred at 1.8.
void LabInterior::_build_shell() {
    const Materials& m = mats();
    box({10, 0.2f, 8}, {0, -0.1f, 0}, m.steel);
    box({10, 0.2f, 8}, {0, 3.7f, 0}, m.white);
    box({10, 3.6f, 0.2f}, {0, 1.8f, -4.1f}, m.white);
    box({10, 3.6f, 0.2f}, {0, 1.8f, 4.1f}, m.white);
    box({0.2f, 3.6f, 8}, {5.1f, 1.8f, 0}, m.white);
    // The window side is two strips: a sill from y 0 to 0.9 and a header from 2.9 to 3.6. The
    // glass, 2.0 high and centred at 1.9, fills exactly the gap between them, so these sizes must
    // change together.
    box({0.2f, 0.9f, 8}, {-5.1f, 0.45f, 0}, m.white);
    box({0.2f, 0.7f, 8}, {-5.1f, 3.25f, 0}, m.white);
    box({9.4f, 0.06f, 0.12f}, {0, 3.6f, -2.0f}, m.cyan, false);
    box({9.4f, 0.06f, 0.12f}, {0, 3.6f, 2.0f}, m.cyan, false);
    box({0.12f, 0.06f, 7.6f}, {4.9f, 0.12f, 0}, m.turquoise, false);
    box({1.4f, 2.3f, 0.05f}, {0, 1.15f, 3.95f}, glow_mat(hex("34d3a6"), 1.4f), false);
}

// The night outside the window, the same on every visit.
void LabInterior::_build_window() {
    const Materials& m = mats();
    box({0.06f, 2.0f, 8}, {-5.1f, 1.9f, 0}, m.glass);
    box({0.1f, 2.0f, 8}, {-5.9f, 1.9f, 0}, glow_mat({0.02f, 0.07f, 0.12f}, 0.8f), false);
    auto star = glow_mat({0.9f, 1.0f, 1.0f}, 4.0f);
    eng::Rng rng(STAR_SEED);
    for (int i = 0; i < STAR_COUNT; ++i) {
        // Height is drawn before depth for each star. With the fixed seed, swapping the draws or
        // adding one in between would rearrange the whole sky.
        const float y = rng.randf_range(1.0f, 2.8f);
        const float z = rng.randf_range(-3.8f, 3.8f);
        box({0.02f, 0.04f, 0.04f}, {-5.82f, y, z}, star, false);
    }
    box({0.1f, 0.5f, 8}, {-5.8f, 1.0f, 0}, glow_mat({0.05f, 0.25f, 0.22f}, 0.8f), false);
}

void LabInterior::_build_stations() {
    const Materials& m = mats();
    // The hologram wall.
    box({6.4f, 2.2f, 0.06f}, {0, 2.0f, -3.95f}, glow_mat({0.02f, 0.1f, 0.14f}, 0.6f), false);
    // The quad stands at z -3.9, just in front of the backing panel's face at -3.92, so the two do
    // not share a plane. All settings come before add_child(), since the move leaves screen empty.
    auto screen = std::make_unique<eng::MeshInstance3D>("Hologram", eng::quad_mesh({6.0f, 1.9f}));
    auto hologram = ProcAssets::packaged_shader("hologram");
    hologram->set_shader_parameter("color", hex("2dd4e0"));
    hologram->set_shader_parameter("strength", 1.0f);
    screen->material_override = hologram;
    screen->layers = ROOM_LAYER;
    screen->cast_shadow = false;
    screen->set_position({0, 2.0f, -3.9f});
    add_child(std::move(screen));
    box({6.6f, 0.06f, 0.1f}, {0, 3.12f, -3.92f}, m.cyan, false);
    box({6.6f, 0.06f, 0.1f}, {0, 0.88f, -3.92f}, m.cyan, false);
    // The sample counter with its shelves.
    box({0.8f, 0.9f, 4.6f}, {4.55f, 0.45f, 1.6f}, m.white);
    box({0.9f, 0.06f, 4.7f}, {4.55f, 0.93f, 1.6f}, m.steel, false);
    box({0.04f, 0.04f, 4.4f}, {4.12f, 0.93f, 1.6f}, m.turquoise, false);
    // Shelves sit at y 1.5, 2.1 and 2.7, with five samples 0.15 above each. The parity of i + j
    // alternates the two colours along a shelf and from one shelf to the next.
    for (int i = 0; i < 3; ++i) {
        box({0.4f, 0.05f, 4.4f}, {4.85f, 1.5f + 0.6f * float(i), 1.6f}, m.steel, false);
        for (int j = 0; j < 5; ++j)
            box({0.25f, 0.22f, 0.4f}, {4.85f, 1.65f + 0.6f * float(i), -0.2f + 0.85f * float(j)},
                (i + j) % 2 == 0 ? m.turquoise : m.cyan, false);
    }
    // The analysis terminal.
    box({1.4f, 1.0f, 0.7f}, {-3.2f, 0.5f, -3.3f}, m.white);
    box({1.2f, 0.7f, 0.05f}, {-3.2f, 1.35f, -3.5f}, m.cyan, false);
    box({1.2f, 0.04f, 0.4f}, {-3.2f, 1.02f, -3.2f}, m.turquoise, false);
    // The research bench.
    box({2.8f, 0.9f, 1.0f}, {0, 0.45f, -1.5f}, m.white);
    box({2.9f, 0.05f, 1.1f}, {0, 0.92f, -1.5f}, m.steel, false);
    box({2.6f, 0.03f, 0.04f}, {0, 0.96f, -1.0f}, m.cyan, false);
    box({0.3f, 0.3f, 0.3f}, {-0.7f, 1.1f, -1.5f}, glow_mat(hex("34d3a6"), 1.6f), false);
    // The storage cabinet.
    box({0.9f, 0.8f, 1.4f}, {3.6f, 0.4f, -2.0f}, m.steel);
    box({0.92f, 0.06f, 1.42f}, {3.6f, 0.83f, -2.0f}, m.turquoise, false);
}

void LabInterior::_add_lamps() {
    lamp({0, 3.3f, 0}, {0.9f, 0.97f, 1.0f}, 10.0f, 2.2f);
    lamp({-3, 3.2f, -2.5f}, {0.5f, 0.95f, 1.0f}, 7.0f, 1.4f);
    lamp({3, 3.2f, 2.0f}, {0.5f, 1.0f, 0.9f}, 7.0f, 1.2f);
    lamp({-3.2f, 1.8f, -2.8f}, hex("2dd4e0"), 4.0f, 1.2f);
    lamp({3.2f, 1.6f, -2.0f}, hex("34d3a6"), 3.5f, 1.0f);
}

// The analysis hook takes no building id, unlike the bench and storage hooks. A hook that is not
// set makes the call do nothing.
void LabInterior::open_analysis() {
    const UpwardHooks& h = UpwardHooks::get();
    if (!busy && h.open_lab_analysis) h.open_lab_analysis();
}

void LabInterior::open_bench() {
    const UpwardHooks& h = UpwardHooks::get();
    if (!busy && h.open_lab_bench) h.open_lab_bench(building_id);
}

void LabInterior::open_storage() {
    const UpwardHooks& h = UpwardHooks::get();
    if (!busy && h.open_lab_storage) h.open_lab_storage(building_id);
}

}  // namespace tv
