/*
 * Copies the decal's settings and current global transform into a DecalItem on each call; the
 * texture is passed on without a check for null.
 */
#include "engine/scene/decal.h"

namespace eng {

void Decal::add_to_scene(RenderScene& scene) {
    DecalItem d;
    d.transform = global_transform();
    d.size = size;
    d.texture = texture_albedo;
    d.modulate = modulate;
    d.albedo_mix = albedo_mix;
    d.upper_fade = upper_fade;
    d.lower_fade = lower_fade;
    d.distance_fade = distance_fade_enabled;
    d.distance_fade_begin = distance_fade_begin;
    d.distance_fade_length = distance_fade_length;
    scene.decals.push_back(d);
}

}  // namespace eng
