#pragma once
// Cosmos: the look of space. A node of the flight scene that holds the star field and the
// asteroid belt and keeps the stars wrapped about the camera however far the ship flies, and the
// shared looks every view of space uses: the planet surface whose colours and pattern follow
// from a planet's seed and kind text, its ring and moon, the camera-facing glow of suns and
// anomalies, and small geometry helpers.
//
// Everything is drawn on the space layer (4), which only space cameras render. The look is
// repeatable: the star field is the same on every flight, the belt depends on the departure
// planet, and a planet's colours, rings and moon on its seed and kind text alone.
//
// The star field is one draw whose wrapping is done per vertex: each frame only the camera's
// place in the field, the field's origin and the visibility are handed to the program.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/variant.h"
#include "engine/render/material.h"
#include "engine/scene/node3d.h"

namespace eng {
class Camera3D;
class MeshInstance3D;
class MultiMeshInstance3D;
}  // namespace eng

namespace tv {

class Flight;

// The size of a seed, without overflow for the most negative one.
inline uint64_t seed_magnitude(long long seed) {
    return seed < 0 ? uint64_t(0) - uint64_t(seed) : uint64_t(seed);
}

class Cosmos : public eng::Node3D {
public:
    static inline const eng::Vec3 SUN_DIR{-0.55f, 0.19f, 0.64f};
    static constexpr float FIELD = 120000.0f;
    static constexpr unsigned LAYER = 4;
    static constexpr float STAR_K = 0.006f;
    static constexpr uint64_t STAR_SEED = 424242;

    Cosmos();

    Flight* flight = nullptr;
    eng::MultiMeshInstance3D* stars = nullptr;
    std::shared_ptr<eng::ShaderMaterial> star_mat;
    std::vector<eng::Vec3> star_c;
    eng::MultiMeshInstance3D* belt = nullptr;
    int belt_count = 0;

    // Keeps the owner, builds 4000 stars (1500 in touch mode) and a belt of 600 rocks (250).
    void setup(Flight* owner);
    // How many stars lie inside the camera's view cone, and their nearest and farthest wrapped
    // distances: {"n", "dmin", "dmax"}.
    eng::Variant star_stats(const eng::Camera3D& camera) const;
    // The recentring of the flight moves the belt with the rest of the world.
    void shift_belt(const eng::Vec3& by);
    // The camera's place in the field's frame: its position from this node plus the owner's shift.
    eng::Vec3 camera_in_field(const eng::Vec3& camera_global) const;

    void process(double dt) override;

    // --- shared looks ---
    // A sky program: the backdrop functions (h31, vn, fbm, space_bg) followed by the sky body.
    static std::string sky_code(const std::string& body);
    // Per axis, (p - q) reduced into [0, FIELD) minus FIELD/2: the wrapped offset of a star.
    static eng::Vec3 rel_pos(const eng::Vec3& p, const eng::Vec3& q);
    static float angular_diameter_deg(float dist, float radius);
    // 1 gas giant, 2 ice world, 3 ocean world, 0 rocky world.
    static int kind_of(const std::string& text);
    static std::shared_ptr<eng::ShaderMaterial> planet_material(long long seed, const std::string& text,
                                                                const eng::Vec3& atm);
    static bool has_rings(long long seed, const std::string& text);
    static bool has_moon(long long seed);
    // Adds the ring and the moon to a planet sphere of that radius, when its rules say so.
    static void decorate(eng::Node3D& planet, float radius, long long seed, const std::string& text,
                         const eng::Vec3& atm);
    // A camera-facing glow spanning about ang radians at any distance; the caller places it.
    static std::unique_ptr<eng::MeshInstance3D> halo(const eng::Vec3& colour, float ang, float power = 3.0f,
                                                     float streaks = 0.0f);
    // The colours c1, c2, c3 of a planet's surface (the planet material's parameters).
    struct PlanetColours {
        eng::Vec3 c1, c2, c3;
    };
    static PlanetColours planet_colours(long long seed, const std::string& text, const eng::Vec3& atm);

private:
    friend struct AccessKey;
    void _build_stars(int count);
    void _build_belt(int count);
};

}  // namespace tv
