#pragma once
// Base of the 3D nodes that draw something. layers is a bit mask (1 planet, 2 interior, 4 space):
// a camera draws the node only when its cull mask shares a bit with it.
#include "engine/render/render_scene.h"
#include "engine/scene/node3d.h"

namespace eng {

class VisualInstance3D : public Node3D {
public:
    static constexpr uint32_t KIND = NODE_KIND_VISUAL_3D;
    uint32_t kinds() const override { return Node3D::kinds() | KIND; }
    using Node3D::Node3D;
    unsigned layers = 1;
    void set_layer_mask_value(int layer_number, bool on);  // layer_number from 1
    bool get_layer_mask_value(int layer_number) const;

    // Appends what the node draws this frame (called only while it is visible in the tree).
    virtual void add_to_scene(RenderScene& scene) = 0;
};

// Base of the drawn nodes made of geometry (meshes, multimeshes, particles, labels).
class GeometryInstance3D : public VisualInstance3D {
public:
    using VisualInstance3D::VisualInstance3D;
    std::shared_ptr<Material> material_override;
    bool cast_shadow = true;
    bool shadow_only = false;  // see DrawItem::shadow_only
    // Multiplied into the albedo of every surface.
    Vec4 modulate{1, 1, 1, 1};
    // Bounds used for culling instead of the mesh's, when their size is not zero, grown on every
    // side by extra_cull_margin (drawings whose shader moves the vertices, like a star field that
    // follows the camera, give bounds that are never culled).
    Vec3 custom_aabb_min{0.0f}, custom_aabb_max{0.0f};
    float extra_cull_margin = 0.0f;
    // See DrawItem::visibility_range (a cut, no fade: for things too small to make out there).
    float visibility_range = 0.0f;
    float visibility_range_begin = 0.0f;  // see DrawItem::visibility_range_begin
    float min_screen_share = 0.0f;        // see DrawItem::min_screen_share

protected:
    DrawItem make_item() const;
};

}  // namespace eng
