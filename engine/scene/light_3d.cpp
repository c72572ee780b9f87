/*
 * Copies the settings common to all lights into a LightItem, then lets the concrete light's fill()
 * add its type and own values before the item is queued.
 */
#include "engine/scene/light_3d.h"

namespace eng {

void Light3D::add_to_scene(RenderScene& scene) {
    LightItem item;
    item.transform = global_transform();
    item.color = light_color;
    item.energy = light_energy;
    item.cull_mask = light_cull_mask;
    item.shadow = shadow_enabled;
    item.shadow_bias = shadow_bias;
    item.volumetric_fog_energy = light_volumetric_fog_energy;
    // Runs after the shared fields are set, so a fill() could also replace one of them.
    fill(item);
    scene.lights.push_back(item);
}

void DirectionalLight3D::fill(LightItem& item) const {
    item.type = LightType::Directional;
    item.shadow_max_distance = shadow_max_distance;
}

void OmniLight3D::fill(LightItem& item) const {
    item.type = LightType::Omni;
    item.range = range;
    item.attenuation = attenuation;
}

void SpotLight3D::fill(LightItem& item) const {
    item.type = LightType::Spot;
    item.range = range;
    item.attenuation = attenuation;
    item.spot_angle = spot_angle;
    item.spot_attenuation = spot_attenuation;
}

}  // namespace eng
