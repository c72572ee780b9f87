/*
 * Supplies the look of an animal from a family name, a mode and colours: its proportions, its skin
 * and eye colours and its merged meshes. body_mesh and leg_mesh look up a key in one shared map
 * and build only on a miss, so a change made to a returned mesh would show on every creature using
 * it. An unknown family is treated as a floater by both plan and body_mesh. Bodies face +z, which
 * the creature's yaw calculation relies on.
 */
#include "game/creatures/creature_body.h"

#include <cmath>
#include <map>
#include <numbers>

#include "engine/core/format.h"
#include "engine/core/hash.h"
#include "game/models/mesh_builder.h"
#include "game/models/proc_assets.h"

namespace tv {

namespace {

using eng::Vec3;

Vec3 rgb(const eng::Color& c) { return {c.r, c.g, c.b}; }

std::map<std::string, std::shared_ptr<eng::Mesh>>& cache() {
    static std::map<std::string, std::shared_ptr<eng::Mesh>> meshes;
    return meshes;
}

// Sides are built -x first.
constexpr float SIDES[] = {-1.0f, 1.0f};

void add_grazer(MeshBuilder& b, const eng::Color& skin, const eng::Color& eye) {
    b.add(*ProcAssets::sphere(0.7f, 12, 6), ProcAssets::xf(Vec3(0), Vec3(0), {0.75f, 0.6f, 1.15f}), rgb(skin));
    b.add(*ProcAssets::sphere(0.34f, 10, 5), ProcAssets::xf({0, 0.25f, 0.85f}), rgb(skin.lightened(0.1f)));
    for (float side : SIDES) {
        b.add(*ProcAssets::sphere(0.06f, 6, 3), ProcAssets::xf({0.16f * side, 0.33f, 1.13f}), rgb(eye), 1.0f);
        // The roll changes sign with the side, so the two horns mirror each other.
        b.add(*ProcAssets::cyl(0.0f, 0.07f, 0.4f, 5), ProcAssets::xf({0.18f * side, 0.6f, 0.8f}, {0, 0, -0.4f * side}),
              rgb(skin.lightened(0.3f)));
    }
}

void add_crawler(MeshBuilder& b, const eng::Color& skin, const eng::Color& eye) {
    b.add(*ProcAssets::sphere(0.7f, 12, 6), ProcAssets::xf(Vec3(0), Vec3(0), {0.9f, 0.38f, 1.0f}), rgb(skin));
    b.add(*ProcAssets::sphere(0.4f, 8, 4), ProcAssets::xf({0, 0.1f, 0.6f}, Vec3(0), {1.0f, 0.6f, 0.8f}),
          rgb(skin.darkened(0.15f)));
    for (float side : SIDES)
        b.add(*ProcAssets::sphere(0.07f, 6, 3), ProcAssets::xf({0.2f * side, 0.22f, 0.85f}), rgb(eye), 1.0f);
}

void add_stalker(MeshBuilder& b, const eng::Color& skin, const eng::Color& eye) {
    b.add(*ProcAssets::sphere(0.55f, 12, 6), ProcAssets::xf(Vec3(0), Vec3(0), {0.9f, 0.8f, 1.2f}),
          rgb(skin.darkened(0.3f)));
    b.add(*ProcAssets::sphere(0.22f, 10, 5), ProcAssets::xf({0, 0.1f, 0.62f}), rgb(eye), 1.0f);
    b.add(*ProcAssets::cyl(0.05f, 0.12f, 0.8f, 5), ProcAssets::xf({0, 0.5f, 0.75f}, {0.9f, 0, 0}),
          rgb(skin.darkened(0.2f)));
}

void add_floater(MeshBuilder& b, const eng::Color& skin, const eng::Color& eye) {
    b.add(*ProcAssets::sphere(1.0f, 14, 7, true), ProcAssets::xf(Vec3(0)), rgb(skin.lightened(0.25f)), 0.25f);
    auto tentacle = ProcAssets::cyl(0.03f, 0.01f, 1.8f, 4);
    for (int i = 0; i < 8; ++i) {
        // Eight tentacles stand 45 degrees apart on a ring of radius 0.6; for i = 2 the angle is a
        // quarter turn, which puts the tentacle at x 0, z 0.6.
        float a = 2.0f * std::numbers::pi_v<float> * float(i) / 8.0f;
        b.add(*tentacle, ProcAssets::xf({0.6f * std::cos(a), -0.9f, 0.6f * std::sin(a)}), rgb(skin.lightened(0.1f)),
              0.6f);
    }
    for (float side : SIDES)
        b.add(*ProcAssets::sphere(0.09f, 6, 3), ProcAssets::xf({0.3f * side, 0.35f, 0.75f}), rgb(eye), 1.0f);
}

void add_spikes(MeshBuilder& b, const std::string& family, const eng::Color& eye) {
    // The floater's sphere has radius 1.0, so its spikes sit at height 1.1 instead of 0.6. The row
    // runs along z from -0.5 to 0.55.
    const float top = family == "floater" ? 1.0f : 0.5f;
    auto spike = ProcAssets::cyl(0.0f, 0.09f, 0.4f, 5);
    for (int i = 0; i < 4; ++i)
        b.add(*spike, ProcAssets::xf({0, top + 0.1f, -0.5f + 0.35f * float(i)}, {-0.3f, 0, 0}),
              rgb(eye.darkened(0.5f)), 0.4f);
}

}  // namespace

const CreatureBodyPlan& CreatureBody::plan(const std::string& family) {
    // Anchors come in pairs, -x before +x, because the creature's gait tells the sides apart by
    // odd and even index. Legs are at least as long as the body is high, so that they reach the
    // ground.
    static const std::map<std::string, CreatureBodyPlan> plans = {
        {"grazer", {0.85f, {{-0.4f, 0.5f}, {0.4f, 0.5f}, {-0.4f, -0.5f}, {0.4f, -0.5f}}, 0.85f, 0.09f}},
        {"crawler",
         {0.35f,
          {{-0.5f, 0.45f}, {0.5f, 0.45f}, {-0.55f, 0.0f}, {0.55f, 0.0f}, {-0.5f, -0.45f}, {0.5f, -0.45f}},
          0.4f,
          0.05f}},
        {"stalker", {2.0f, {{-0.4f, 0.4f}, {0.4f, 0.4f}, {-0.4f, -0.4f}, {0.4f, -0.4f}}, 2.0f, 0.05f}},
        {"floater", {0.0f, {}, 0.0f, 0.0f}},
    };
    auto it = plans.find(family);
    // The floater entry must stay in the table, or at() would throw for an unknown family.
    return it != plans.end() ? it->second : plans.at("floater");
}

// Dropping one bit leaves 63, so the signed result cannot be negative and its remainder can serve
// as an index.
int64_t CreatureBody::hash_of(const std::string& text) { return int64_t(eng::hash64(text) >> 1); }

eng::Color CreatureBody::skin_of(const std::string& codex_code, bool hostile) {
    // The remainder 0 to 99 spreads hues from 0.5 to just under 0.8, cyan to violet; a remainder
    // of 50 gives 0.65.
    float hue = std::fmod(float(hash_of(codex_code) % 100) / 100.0f * 0.3f + 0.5f, 1.0f);
    return eng::Color::from_hsv(hue, 0.35f, hostile ? 0.32f : 0.5f);
}

eng::Color CreatureBody::eye_of(int mode, float first_draw) {
    if (mode == 0) return {0.2f, 0.9f, 0.75f};
    if (mode == 1) return {1.0f, 0.85f, 0.4f};
    // Only here does the draw count: below one half the eyes are red, otherwise orange.
    return first_draw < 0.5f ? eng::Color{1.0f, 0.18f, 0.1f} : eng::Color{1.0f, 0.5f, 0.08f};
}

std::shared_ptr<eng::Mesh> CreatureBody::body_mesh(const std::string& family, int mode, const eng::Color& skin,
                                                   const eng::Color& eye) {
    // Whatever shapes or colours the mesh has to be in the key, or different animals would share
    // one body.
    const std::string key = eng::format("%s:%d", family, mode) + ":" + skin.to_hex() + ":" + eye.to_hex();
    // A miss inserts an empty pointer. The reference stays valid because std::map does not move
    // its entries, so the assignment below fills this slot.
    auto& mesh = cache()[key];
    if (mesh) return mesh;
    MeshBuilder b;
    if (family == "grazer") add_grazer(b, skin, eye);
    else if (family == "crawler") add_crawler(b, skin, eye);
    else if (family == "stalker") add_stalker(b, skin, eye);
    else add_floater(b, skin, eye);
    if (mode == 2) add_spikes(b, family, eye);
    mesh = b.commit(ProcAssets::vcol_material());
    return mesh;
}

std::shared_ptr<eng::Mesh> CreatureBody::leg_mesh(const std::string& family, const eng::Color& skin) {
    // The prefix keeps leg entries apart from bodies in the shared map.
    auto& mesh = cache()["leg:" + family + ":" + skin.to_hex()];
    if (mesh) return mesh;
    const auto& s = plan(family);
    MeshBuilder b;
    // Shifted down by half its length, the leg hangs from the origin, the point the creature
    // swings it about.
    b.add(*ProcAssets::cyl(0.7f * s.leg_radius, s.leg_radius, s.leg_length, 5),
          ProcAssets::xf({0, -s.leg_length * 0.5f, 0}), rgb(skin.darkened(0.15f)));
    mesh = b.commit(ProcAssets::vcol_material());
    return mesh;
}

}  // namespace tv
