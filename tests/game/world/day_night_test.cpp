/*
 * Checks the day clock and the light it drives. The time is a fraction of a day starting at 06:00;
 * from it come the clock text, the daylight from 0 to 1 and the night flag, and apply() turns the
 * daylight into light, ambient, fog, exposure and sky values. Most tests set the time directly and
 * call apply(), which skips small changes unless it is forced.
 */
#include <gtest/gtest.h>

#include "engine/core/scene_tree.h"
#include "engine/render/environment.h"
#include "engine/render/material.h"
#include "engine/scene/light_3d.h"
#include "game/diagnostics/access_key.h"
#include "game/world/day_night.h"
#include "game/world/environment_setup.h"

namespace {

struct ClockCase {
    double time;
    const char* clock;
    double daylight;
    bool night;
};

TEST(DayNight, ClockDaylightAndNightAtKeyTimes) {
    // The clock reads 6 h + 24 h x time, wrapped at midnight and cut to whole minutes: 0.12 gives
    // 8.88 h, shown as 08:52. The two cases around 0 check that daylight does not jump at the
    // wrap.
    const ClockCase cases[] = {
        {0.25, "12:00", 1.0, false},
        {0.75, "00:00", 0.0, true},
        {0.12, "08:52", 1.0, false},
        {0.9999, "05:59", 0.74, false},
        {0.0001, "06:00", 0.74, false},
        {0.54, "18:57", 0.159, false},
        {0.5600, "19:26", 0.0, true},
    };
    for (const auto& c : cases) {
        tv::DayNight dn;
        dn.time = c.time;
        EXPECT_EQ(dn.clock_text(), c.clock) << c.time;
        EXPECT_NEAR(dn.daylight(), c.daylight, 0.02) << c.time;
        EXPECT_EQ(dn.is_night(), c.night) << c.time;
    }
}

// The tree owns the nodes; env and dn only point into it and are valid as long as the Scene lives.
struct Scene {
    eng::SceneTree tree;
    tv::EnvironmentSetup* env = nullptr;
    tv::DayNight* dn = nullptr;
    Scene() {
        env = static_cast<tv::EnvironmentSetup*>(tree.root()->add_child(tv::make_environment_scene()));
        dn = env->daynight.get();
    }
};

TEST(DayNight, EnvironmentStartsInFullDayWithTheBuiltValues) {
    Scene s;
    ASSERT_NE(s.dn, nullptr);
    ASSERT_TRUE(s.env->sun.get() && s.env->fill.get());
    EXPECT_DOUBLE_EQ(s.dn->time, 0.12);
    EXPECT_EQ(s.dn->clock_text(), "08:52");
    EXPECT_FALSE(s.dn->is_night());
    EXPECT_FLOAT_EQ(s.env->sun->light_energy, 1.25f);
    EXPECT_FLOAT_EQ(s.env->fill->light_energy, 0.25f);
    EXPECT_FLOAT_EQ(s.env->environment->ambient_light_energy, 0.55f);
    EXPECT_FLOAT_EQ(s.env->environment->tonemap_exposure, 0.9f);
    EXPECT_TRUE(s.env->environment->fog_enabled);
    EXPECT_TRUE(s.env->sun->shadow_enabled);
    EXPECT_FALSE(s.env->fill->shadow_enabled);
}

TEST(DayNight, NightValuesAndSunDirectionKept) {
    Scene s;
    // Kept to show that night dims the sun without turning it.
    eng::Mat3 sun_basis = s.env->sun->basis();
    s.dn->time = 0.75;
    s.dn->apply();
    EXPECT_FLOAT_EQ(s.env->sun->light_energy, 0.18f);
    EXPECT_FLOAT_EQ(s.env->fill->light_energy, 0.1f);
    EXPECT_FLOAT_EQ(s.env->environment->ambient_light_energy, 0.3f);
    EXPECT_FLOAT_EQ(s.env->environment->tonemap_exposure, 0.8f);
    EXPECT_NEAR(s.env->environment->fog_light_color.b, 0.1f, 1e-6);
    EXPECT_EQ(s.env->sun->basis(), sun_basis);
    // The sky colour is checked only where a sky material exists.
    if (s.env->sky_material) {
        auto* horizon = s.env->sky_material->get_shader_parameter("horizon_color");
        ASSERT_NE(horizon, nullptr);
        EXPECT_NEAR(std::get<eng::Vec3>(*horizon).z, 0.07f, 1e-6);
    }
}

TEST(DayNight, SmallDaylightChangesAreNotApplied) {
    Scene s;
    s.dn->time = 0.5;  // daylight about 0.6
    s.dn->apply();
    float energy = s.env->sun->light_energy;
    // The marker value survives only if the next apply() writes nothing.
    s.env->sun->light_energy = 99.0f;  // a change that apply() would overwrite
    s.dn->time = 0.5002;
    s.dn->apply();
    EXPECT_FLOAT_EQ(s.env->sun->light_energy, 99.0f);
    s.dn->apply(true);
    EXPECT_NEAR(s.env->sun->light_energy, energy, 0.01f);
}

TEST(DayNight, TimeAdvancesWithTheFrameAndWraps) {
    Scene s;
    s.dn->time = 0.999;
    // A day lasts 0.96 / 0.002 = 480 seconds, so 0.999 passes 1 and wraps to 0.001.
    s.tree.advance(0.96);  // 0.002 of a day
    EXPECT_NEAR(s.dn->time, 0.001, 1e-9);
    EXPECT_NEAR(s.dn->daylight(), 0.74, 0.02);
}

TEST(DayNight, MissingLightsAndEnvironmentAreSkipped) {
    // With no scene around it there are no lights to write to, yet the applied daylight is still
    // recorded: 0 at midnight.
    tv::DayNight dn;
    dn.time = 0.75;
    dn.apply(true);
    EXPECT_NEAR(tv::AccessKey::_applied(dn), 0.0, 1e-9);
}

}  // namespace
