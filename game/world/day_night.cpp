/*
 * Advances a wrapping time of day and turns it into one daylight factor from 0 to 1, which blends
 * each light, fog and sky setting between a night and a day value. process moves the time and
 * calls apply, which writes to the targets its owner has assigned and skips those that are
 * missing. The clock text and the night test read the same time, so they agree with the lighting.
 */
#include "game/world/day_night.h"

#include <cmath>

#include "engine/core/format.h"
#include "engine/render/environment.h"
#include "engine/render/material.h"
#include "engine/scene/light_3d.h"

namespace tv {

namespace {

using eng::Vec3;
using eng::Vec4;

// at(0) gives night and at(1) gives day; the factor is not clamped here, as daylight already stays
// within 0 and 1.
struct Span {
    Vec3 night, day;
    Vec3 at(float k) const { return night + (day - night) * k; }
};
struct Level {
    float night, day;
    float at(float k) const { return night + (day - night) * k; }
};

constexpr Level SUN_ENERGY{0.18f, 1.25f};
constexpr Level FILL_ENERGY{0.1f, 0.25f};
constexpr Level AMBIENT_ENERGY{0.3f, 0.55f};
constexpr Level EXPOSURE{0.8f, 0.9f};
const Span SUN_COLOR{{0.5f, 0.62f, 0.95f}, {1.0f, 0.78f, 0.66f}};
const Span AMBIENT_COLOR{{0.07f, 0.12f, 0.26f}, {0.14f, 0.24f, 0.34f}};
const Span FOG_COLOR{{0.02f, 0.05f, 0.1f}, {0.1f, 0.24f, 0.3f}};
const Span VOLUMETRIC_FOG_ALBEDO{{0.06f, 0.1f, 0.2f}, {0.25f, 0.42f, 0.48f}};
const Span SKY_HORIZON{{0.01f, 0.03f, 0.07f}, {0.09f, 0.26f, 0.32f}};
const Span SKY_GLOW{{0.06f, 0.08f, 0.2f}, {0.55f, 0.3f, 0.45f}};

Vec4 opaque(const Vec3& c) { return {c, 1.0f}; }

double smoothstep(double from, double to, double x) {
    double t = std::clamp((x - from) / (to - from), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

}  // namespace

// The 0.3 offset makes the day longer than the night: the height runs from -0.7 to 1.3 and is
// negative for about 40% of the cycle, from roughly 19:10 to 04:50 on the clock.
double DayNight::sun_height() const { return std::sin(time * 2.0 * M_PI) + 0.3; }

// The fade straddles the horizon, so at height 0, where is_night flips, about 7% of the daylight
// is left.
double DayNight::daylight() const { return smoothstep(-0.1, 0.5, sun_height()); }

bool DayNight::is_night() const { return sun_height() < 0.0; }

std::string DayNight::clock_text() const {
    // The 6 hours shift time 0 to 06:00, so 0.25 reads 12:00 and the starting 0.12 reads 08:52.
    double hours = std::fmod(time * 24.0 + 6.0, 24.0);
    int whole = int(std::floor(hours));
    int minutes = int(std::floor((hours - whole) * 60.0));
    return eng::format("%02d:%02d", whole, minutes);
}

void DayNight::apply(bool force) {
    double daylight_now = daylight();
    // The comparison is with the last value written, not the last frame's, so slow changes add up
    // until they pass the step. The initial -1 lets the first call through; after swapping a
    // target, pass force.
    if (!force && std::abs(daylight_now - _applied) < APPLY_STEP) return;
    _applied = daylight_now;
    float k = float(daylight_now);
    if (auto* light = sun.get()) {
        light->light_energy = SUN_ENERGY.at(k);
        light->light_color = opaque(SUN_COLOR.at(k));
    }
    if (auto* light = fill.get()) light->light_energy = FILL_ENERGY.at(k);
    if (env) {
        env->ambient_light_energy = AMBIENT_ENERGY.at(k);
        env->ambient_light_color = opaque(AMBIENT_COLOR.at(k));
        env->fog_light_color = opaque(FOG_COLOR.at(k));
        if (env->volumetric_fog_enabled) env->volumetric_fog_albedo = opaque(VOLUMETRIC_FOG_ALBEDO.at(k));
        env->tonemap_exposure = EXPOSURE.at(k);
    }
    if (sky_mat) {
        sky_mat->set_shader_parameter("horizon_color", SKY_HORIZON.at(k));
        sky_mat->set_shader_parameter("glow_color", SKY_GLOW.at(k));
        sky_mat->set_shader_parameter("daylight", k);
    }
}

void DayNight::process(double dt) {
    time = std::fmod(time + dt / CYCLE, 1.0);
    // fmod keeps the sign of its dividend, so a negative time is brought back into 0..1 here.
    if (time < 0.0) time += 1.0;
    apply();
}

}  // namespace tv
