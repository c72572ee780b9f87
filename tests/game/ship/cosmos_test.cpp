// The backdrop's rules: planet kinds, colours, rings and moons by seed, the wrapped star offsets,
// apparent sizes, and the star field seen from an orbit (depth and parallax).
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "engine/render/material.h"
#include "engine/scene/camera_3d.h"
#include "engine/scene/mesh_instance_3d.h"
#include "game/ship/cosmos.h"
#include "tests/game/ship/flight_fixture.h"

namespace {

using tv::Cosmos;

// The colour is a neutral filler, as only the seed matters here. std::get throws if the parameter
// is not stored as a float, which fails the test.
float seed_param(long long seed) {
    auto m = Cosmos::planet_material(seed, "rock", {0.5f, 0.5f, 0.5f});
    return std::get<float>(*m->get_shader_parameter("seed"));
}

TEST(Cosmos, KindOfPlanetTexts) {
    struct Case {
        const char* text;
        int kind;
    };
    // The mixed texts pin which word wins: "ice giant" is 1 and "frozen ocean" is 2. Capitals make
    // no difference, and a text with no known word, even an empty one, falls back to 0.
    for (Case c : {Case{"ice giant", 1}, Case{"frozen ocean", 2}, Case{"brine", 3}, Case{"forest", 0}, Case{"", 0},
                   Case{"GAS", 1}, Case{"Glass", 2}, Case{"Water world", 3}})
        EXPECT_EQ(Cosmos::kind_of(c.text), c.kind) << c.text;
}

TEST(Cosmos, RingsMoonsAndSeedsWithoutOverflow) {
    EXPECT_TRUE(Cosmos::has_rings(8, "rock"));
    EXPECT_FALSE(Cosmos::has_rings(5, "rock"));
    EXPECT_TRUE(Cosmos::has_rings(5, "gas"));
    // Negative seeds follow their size: -4 has rings as 4 does.
    EXPECT_TRUE(Cosmos::has_rings(-4, "rock"));
    // These seeds leave 2 when their size is divided by 3, and those of the next line leave 0 or
    // 1. -8 counts as 8; the signed remainder would be -2 instead.
    for (long long s : {2LL, 5LL, -8LL}) EXPECT_FALSE(Cosmos::has_moon(s)) << s;
    for (long long s : {0LL, 1LL, 3LL, 4LL}) EXPECT_TRUE(Cosmos::has_moon(s)) << s;
    // Both values fit the size modulo 97, times 1.37: 100 leaves 3, giving 4.11, while 96 stays
    // whole, giving 131.52.
    EXPECT_NEAR(seed_param(100), 4.11f, 1e-4f);
    EXPECT_NEAR(seed_param(96), 131.52f, 1e-3f);
    // The most negative seed has a size all the same.
    EXPECT_EQ(tv::seed_magnitude(LLONG_MIN), uint64_t(1) << 63);
    // Negating LLONG_MIN overflows a signed 64-bit integer, so the size has to be unsigned. The
    // material built from it must still get a usable number.
    EXPECT_TRUE(std::isfinite(seed_param(LLONG_MIN)));
    // Hue of seed 997 is 0: the rocky colours are those of hue 0.
    Cosmos::PlanetColours c = Cosmos::planet_colours(997, "rock", {0.5f, 0.5f, 0.5f});
    // At hue 0 red is the strongest channel. Read as HSV, red 0.5 with green 0.25 means value 0.5
    // and saturation 0.5.
    EXPECT_NEAR(c.c1.r, 0.5f, 1e-5f);
    EXPECT_NEAR(c.c1.g, 0.25f, 1e-5f);
    EXPECT_NEAR(c.c3.r, 0.5f * 0.65f, 1e-5f);
}

TEST(Cosmos, ForestKeepsTheRockyPattern) {
    // The tint passed in differs from the green expected below, so a forest has its own fixed
    // colour while it shares pattern 0 with rock.
    auto m = Cosmos::planet_material(3, "forest", {0.45f, 0.9f, 0.55f});
    EXPECT_EQ(std::get<int>(*m->get_shader_parameter("kind")), 0);
    EXPECT_EQ(std::get<eng::Vec3>(*m->get_shader_parameter("c1")), eng::Vec3(0.16f, 0.38f, 0.14f));
}

TEST(Cosmos, DecorateAddsRingAndMoonByTheRules) {
    struct Case {
        long long seed;
        const char* text;
        bool ring, moon;
    };
    // Seed 5 appears twice to show that the text alone can add a ring. Seed 4 gets both children,
    // so neither rule shuts out the other.
    for (Case c : {Case{8, "rock", true, false}, Case{4, "rock", true, true}, Case{5, "rock", false, false}, Case{5, "gas giant", true, false},
                   Case{1, "rock", false, true}}) {
        // A new planet for each row, or a ring or moon from an earlier row would still be found.
        eng::Node3D planet;
        Cosmos::decorate(planet, 6000.0f, c.seed, c.text, {0.4f, 0.8f, 1.0f});
        EXPECT_EQ(planet.find_child("Ring") != nullptr, c.ring) << c.seed << c.text;
        auto* moon = dynamic_cast<eng::MeshInstance3D*>(planet.find_child("Moon"));
        EXPECT_EQ(moon != nullptr, c.moon) << c.seed << c.text;
        if (moon) {
            // The cabin's front window camera draws just this layer, so a moon on another one
            // would be missing from the glass.
            EXPECT_EQ(moon->layers, Cosmos::LAYER);
            // The moon's place scales with the planet's radius: for 6000 it is (16200, 2100,
            // 9000).
            EXPECT_LT(glm::length(moon->position() - eng::Vec3(2.7f, 0.35f, 1.5f) * 6000.0f), 0.1f);
        }
    }
}

TEST(Cosmos, AngularDiameterAndWrappedOffsets) {
    // Twice the arcsine of radius over distance: 20000 / 368200 is 0.0543, or 3.11 degrees,
    // doubled to 6.23. An arctangent would give 6.218 and miss the tolerance.
    EXPECT_NEAR(Cosmos::angular_diameter_deg(368200.0f, 20000.0f), 6.23f, 0.01f);
    // From inside the body the ratio is 200, which has no arcsine, so the answer is held at 180
    // degrees. The surface itself, with ratio 1, gives the same.
    EXPECT_FLOAT_EQ(Cosmos::angular_diameter_deg(100.0f, 20000.0f), 180.0f);
    EXPECT_FLOAT_EQ(Cosmos::angular_diameter_deg(20000.0f, 20000.0f), 180.0f);
    const eng::Vec3 p{1000.0f, 119999.0f, 60000.0f};
    for (eng::Vec3 q : {eng::Vec3(0.0f), eng::Vec3(-500000.0f, 3.0f, 1e6f), eng::Vec3(60000.0f, 0.0f, -60000.0f)}) {
        eng::Vec3 r = Cosmos::rel_pos(p, q);
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(r[i], -60000.0f);
            // The upper bound is excluded: the z pair 60000 and 0 lies right on the edge and has
            // to come out as -60000.
            EXPECT_LT(r[i], 60000.0f);
        }
        for (int axis = 0; axis < 3; ++axis) {
            eng::Vec3 moved = q;
            // The field repeats, so a camera moved by one whole field along an axis must see the
            // star at the same offset, up to float rounding.
            moved[axis] += Cosmos::FIELD;
            EXPECT_LT(glm::length(Cosmos::rel_pos(p, moved) - r), 0.05f);
        }
    }
}

// gtest builds the fixture anew for each test, so moving the ship in one does not affect the next.
// The flight pointer is valid only while fx lives.
struct CosmosInFlight : ::testing::Test {
    tvtest::FlightFixture fx;
    tv::Flight* f = nullptr;
    void SetUp() override { f = fx.launch(); }
};

TEST_F(CosmosInFlight, StarFieldFromAnOrbitHasDepthAndParallax) {
    ASSERT_NE(f->cosmos, nullptr);
    EXPECT_EQ(f->cosmos->star_c.size(), 4000u);
    EXPECT_EQ(f->cosmos->belt_count, 600);
    EXPECT_TRUE(f->cosmos->get_meta("fixed").get<bool>());
    f->ship->set_position(f->origin_pos + eng::Vec3(0, 0, 8 * tv::Flight::R_ORIGIN));
    f->ship->set_basis(eng::basis_looking_at({0, 0, -1}));
    eng::Variant stats = f->cosmos->star_stats(*f->cam);
    EXPECT_GT(stats["n"].get<int>(), 0);
    // Depth means a real spread of distances: the farthest star counted must be over three times
    // as far as the nearest.
    EXPECT_GT(stats["dmax"].get<double>(), 3.0 * stats["dmin"].get<double>());

    // Stars are stored in field coordinates, so the camera's world position has to be converted
    // before the two are compared.
    const eng::Vec3 q = f->cosmos->camera_in_field(f->cam->global_position());
    const eng::Vec3* nearest = nullptr;
    // Nearness is measured on the wrapped offset; a plain difference would overlook a close star
    // across the field's edge.
    for (const eng::Vec3& p : f->cosmos->star_c)
        if (!nearest || glm::length(Cosmos::rel_pos(p, q)) < glm::length(Cosmos::rel_pos(*nearest, q))) nearest = &p;
    eng::Vec3 a = Cosmos::rel_pos(*nearest, q), b = Cosmos::rel_pos(*nearest, q + eng::Vec3(5000, 0, 0));
    // Rounding can push the dot product just past 1, where acos gives NaN, hence the clamp.
    float angle = eng::rad_to_deg(std::acos(std::clamp(glm::dot(glm::normalize(a), glm::normalize(b)), -1.0f, 1.0f)));
    // A loose limit: a star 60000 away at right angles to the 5000 step shifts by about 4.8
    // degrees, but one nearly in line with the step shifts far less.
    EXPECT_GT(angle, 0.3f);
}

TEST_F(CosmosInFlight, StarsFadeInsideTheAtmosphere) {
    struct Case {
        float radii;
        float vis;
    };
    for (Case c : {Case{1.01f, 1.0f - 0.95f}, Case{1.0f, 0.0f}, Case{2.0f, 1.0f}}) {
        f->ship->set_position(f->origin_pos + eng::Vec3(0, c.radii * tv::Flight::R_ORIGIN, 0));
        // Runs the backdrop's update alone, so the flight does not move the ship between placing
        // it and reading the fade.
        f->cosmos->process(0.016);
        EXPECT_NEAR(std::get<float>(*f->cosmos->star_mat->get_shader_parameter("vis")), c.vis, 1e-3f) << c.radii;
    }
}

TEST(CosmosBelt, DependsOnTheDeparturePlanetAndIsRepeatable) {
    auto belt_first = [](int planet) {
        tvtest::FlightFixture fx;
        // Set before the launch, because the belt is laid out for the planet the flight departs
        // from.
        fx.universe->displayed_planet = planet;
        tv::Flight* f = fx.launch();
        // Returned by value, as the fixture and its belt are destroyed when the lambda ends.
        return f->cosmos->belt->multimesh->instance_transform(0).origin;
    };
    // Each call builds its own flight, so exact equality shows that the layout comes from the
    // planet and not from leftover random state.
    EXPECT_EQ(belt_first(3), belt_first(3));
    EXPECT_NE(belt_first(3), belt_first(4));
    // Leaves out the height, so the limits below apply to the distance from the belt's axis.
    float r = glm::length(eng::Vec2(belt_first(3).x, belt_first(3).z));
    EXPECT_GE(r, 95000.0f);
    EXPECT_LE(r, 135000.0f);
}

}  // namespace
