/*
 * Builds the planet's sky, environment and two directional lights on first entering the tree, then
 * hands them to a DayNight child. The order in _build matters: the sky material goes into the
 * environment, and both of them and the lights must exist before the cycle is wired to them. From
 * then on the DayNight shares these objects and rewrites their colours and strengths, while
 * settings such as fog density and shadows stay as set here. The public members are null until the
 * node has entered the tree.
 */
#include "game/world/environment_setup.h"

#include "engine/core/fs.h"
#include "engine/core/log.h"
#include "engine/render/environment.h"
#include "engine/render/material.h"
#include "engine/scene/light_3d.h"
#include "engine/scene/world_environment.h"
#include "game/world/day_night.h"
#include "game/core/platform.h"

namespace tv {

namespace {

using eng::deg_to_rad;
using eng::Vec3;
using eng::Vec4;

std::shared_ptr<eng::ShaderMaterial> load_sky_material() {
    std::string code;
    // A missing shader is logged and yields null; the rest of the environment is still built, and
    // DayNight skips the sky parameters.
    if (!eng::fs::read_text(eng::fs::res_path(EnvironmentSetup::SKY_SHADER), code)) {
        eng::log_warning(std::string("Ciel introuvable : ") + EnvironmentSetup::SKY_SHADER);
        return nullptr;
    }
    auto mat = std::make_shared<eng::ShaderMaterial>(code);
    mat->set_shader_parameter("horizon_color", Vec3(0.09f, 0.26f, 0.32f));
    mat->set_shader_parameter("glow_color", Vec3(0.55f, 0.3f, 0.45f));
    mat->set_shader_parameter("daylight", 1.0f);
    return mat;
}

// The ambient, fog colour and exposure values equal the day ends of the spans in DayNight, which
// overwrites them as soon as _build applies the cycle. To change the look of the day for good,
// change the spans there.
std::shared_ptr<eng::Environment> make_environment(std::shared_ptr<eng::ShaderMaterial> sky) {
    auto env = std::make_shared<eng::Environment>();
    env->background = eng::Background::Sky;
    env->sky_material = std::move(sky);
    env->ambient_light_color = Vec4(0.14f, 0.24f, 0.34f, 1.0f);
    env->ambient_light_energy = 0.55f;
    env->sky_reflections = true;
    env->tonemap_mode = eng::ToneMapper::Aces;
    env->tonemap_exposure = 0.9f;
    env->glow_enabled = true;
    env->glow_intensity = 0.55f;
    env->glow_bloom = 0.0f;
    env->glow_hdr_threshold = 1.1f;
    env->fog_enabled = true;
    env->fog_light_color = Vec4(0.1f, 0.24f, 0.3f, 1.0f);
    env->fog_density = 0.008f;
    env->fog_sky_affect = 0.25f;
    env->fog_aerial_perspective = 0.4f;
    env->fog_height = -2.0f;
    env->fog_height_density = 0.06f;
    // Volumetric fog and ambient occlusion are left out on mobile. DayNight reads this same flag
    // before it tints the volumetric fog.
    env->volumetric_fog_enabled = !MOBILE_PLATFORM;
    env->volumetric_fog_density = 0.007f;
    env->volumetric_fog_albedo = Vec4(0.25f, 0.42f, 0.48f, 1.0f);
    env->volumetric_fog_length = 80.0f;
    env->volumetric_fog_anisotropy = 0.5f;
    env->ssao_enabled = !MOBILE_PLATFORM;
    env->ssao_intensity = 1.6f;
    env->adjustment_enabled = true;
    env->adjustment_saturation = 1.12f;
    return env;
}

struct LightSetting {
    const char* name;
    Vec3 color;
    float energy;
    float pitch_deg, yaw_deg;
    bool shadows;
};

// The new light belongs to the parent; the returned pointer is for further settings. Angles are
// given in degrees and turned to radians here.
eng::DirectionalLight3D* add_light(eng::Node& parent, const LightSetting& setting) {
    auto* light = parent.add_new_child<eng::DirectionalLight3D>(setting.name);
    light->light_color = Vec4(setting.color, 1.0f);
    light->light_energy = setting.energy;
    light->set_rotation(Vec3(deg_to_rad(setting.pitch_deg), deg_to_rad(setting.yaw_deg), 0.0f));
    light->shadow_enabled = setting.shadows;
    light->shadow_max_distance = 70.0f;
    return light;
}

}  // namespace

void EnvironmentSetup::enter_tree() {
    // Without this guard, entering the tree again would add a second pair of lights and a second
    // cycle.
    if (_built) return;
    _built = true;
    _build();
}

void EnvironmentSetup::_build() {
    sky_material = load_sky_material();
    environment = make_environment(sky_material);
    add_new_child<eng::WorldEnvironment>(environment);
    sun = add_light(*this, {"Sun", {1.0f, 0.78f, 0.66f}, 1.25f, -34.0f, -128.0f, true});
    sun->light_volumetric_fog_energy = 0.8f;
    // The fill comes from another direction than the sun and casts no shadows, so it lifts the
    // sun's shadows without adding its own.
    fill = add_light(*this, {"Fill", {0.35f, 0.6f, 0.9f}, 0.25f, -60.0f, 60.0f, false});
    auto cycle = std::make_unique<DayNight>();
    // The targets are assigned before the node is added, so its first process already finds them.
    cycle->env = environment;
    cycle->sun = sun;
    cycle->fill = fill;
    cycle->sky_mat = sky_material;
    daynight = static_cast<DayNight*>(add_child(std::move(cycle)));
    // Forced, so the lighting matches the starting time before the first process call.
    daynight->apply(true);
}

std::unique_ptr<EnvironmentSetup> make_environment_scene() { return std::make_unique<EnvironmentSetup>(); }

}  // namespace tv
