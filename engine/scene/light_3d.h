/*
 * Holds the settings of three kinds of light over a common base. Light3D::add_to_scene() is the
 * shared entry point and calls the fill() that each kind supplies, so a new kind adds its own
 * fields and a fill().
 */
#pragma once
// Lights shine along their -z. cull_mask picks the layers they light.
#include "engine/render/render_scene.h"
#include "engine/scene/visual_instance_3d.h"

namespace eng {

class Light3D : public VisualInstance3D {
public:
    using VisualInstance3D::VisualInstance3D;
    Vec4 light_color{1, 1, 1, 1};
    float light_energy = 1.0f;
    // The default sets the lowest 20 bits, that is bits 0 to 19.
    unsigned light_cull_mask = 0xFFFFF;
    bool shadow_enabled = false;
    float shadow_bias = 0.05f;
    float light_volumetric_fog_energy = 1.0f;
    void add_to_scene(RenderScene& scene) override;

protected:
    // Must set item.type, which the base leaves untouched.
    virtual void fill(LightItem& item) const = 0;
};

class DirectionalLight3D : public Light3D {
public:
    DirectionalLight3D() : Light3D("DirectionalLight3D") {}
    explicit DirectionalLight3D(std::string name) : Light3D(std::move(name)) {}
    // Handed to the light item whether or not shadow_enabled is set.
    float shadow_max_distance = 100.0f;

protected:
    void fill(LightItem& item) const override;
};

class OmniLight3D : public Light3D {
public:
    OmniLight3D() : Light3D("OmniLight3D") {}
    explicit OmniLight3D(std::string name) : Light3D(std::move(name)) {}
    float range = 5.0f;
    float attenuation = 1.0f;

protected:
    void fill(LightItem& item) const override;
};

class SpotLight3D : public Light3D {
public:
    SpotLight3D() : Light3D("SpotLight3D") {}
    explicit SpotLight3D(std::string name) : Light3D(std::move(name)) {}
    float range = 5.0f;
    float attenuation = 1.0f;
    float spot_angle = 45.0f;
    float spot_attenuation = 1.0f;

protected:
    void fill(LightItem& item) const override;
};

}  // namespace eng
