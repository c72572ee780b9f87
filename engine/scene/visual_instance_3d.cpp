/*
 * Maps layer numbers 1 to 32 onto the bits of a mask, and fills in the draw settings that geometry
 * nodes have in common.
 */
#include "engine/scene/visual_instance_3d.h"

namespace eng {

void VisualInstance3D::set_layer_mask_value(int layer_number, bool on) {
    // Outside 1 to 32 the shift would be undefined. Layer 3 is 1u << 2 = 4, so switching it on
    // turns a mask of 1 into 5.
    if (layer_number < 1 || layer_number > 32) return;
    unsigned bit = 1u << (layer_number - 1);
    layers = on ? (layers | bit) : (layers & ~bit);
}

bool VisualInstance3D::get_layer_mask_value(int layer_number) const {
    if (layer_number < 1 || layer_number > 32) return false;
    return (layers >> (layer_number - 1)) & 1u;
}

DrawItem GeometryInstance3D::make_item() const {
    DrawItem item;
    item.source = this;
    item.transform = global_transform();
    item.material_override = material_override;
    item.layers = layers;
    item.cast_shadow = cast_shadow;
    item.shadow_only = shadow_only;
    item.modulate = modulate;
    item.visibility_range = visibility_range;
    item.visibility_range_begin = visibility_range_begin;
    item.min_screen_share = min_screen_share;
    if (custom_aabb_min != custom_aabb_max || extra_cull_margin > 0.0f) {
        item.custom_bounds = true;
        // Bounds from -1 to 1 with a margin of 0.5 become -1.5 to 1.5.
        item.bounds_lo = custom_aabb_min - Vec3(extra_cull_margin);
        item.bounds_hi = custom_aabb_max + Vec3(extra_cull_margin);
    }
    return item;
}

}  // namespace eng
