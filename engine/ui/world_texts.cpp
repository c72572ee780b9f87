/*
 * Walks the interface's scene tree and projects each 3D label's picture through the camera to find
 * the rectangle it covers in interface pixels. world_texts picks the camera and the scale, while
 * on_screen tests one label and measures it. The results hold plain pointers to labels, so they
 * are good only while those nodes live.
 */
#include "engine/ui/world_texts.h"

#include <optional>

#include "engine/scene/camera_3d.h"
#include "engine/scene/label_3d.h"
#include "engine/scene/world_renderer.h"

namespace eng {

namespace {

std::optional<Rect2> on_screen(Label3D& label, const Camera3D& camera, Vec2 to_gui) {
    if (!label.is_visible_in_tree() || !(label.layers & camera.cull_mask)) return std::nullopt;
    if (label.text_color.a * label.modulate.w < WORLD_TEXT_SEEN_ALPHA) return std::nullopt;
    const Image& picture = label.text_image();
    if (picture.empty()) return std::nullopt;
    const Transform3D at = label.global_transform();
    if (camera.is_position_behind(at.origin)) return std::nullopt;
    const Mat3 axes = label.billboard ? camera.global_transform().basis : at.basis;
    // A label of fixed size grows with its distance along the view, as the renderer draws it.
    const float depth = -camera.global_transform().xform_inv(at.origin).z;
    // Scale comes from the label even when a billboard takes its axes from the camera.
    const Vec3 scale = basis_scale(at.basis) * (label.fixed_size ? std::max(depth, 0.0f) : 1.0f);
    // Half the picture's width in world units: 200 pixels at a pixel_size of 0.005 and scale 1
    // give 0.5.
    const Vec3 half_w = glm::normalize(axes[0]) * (0.5f * float(picture.width()) * label.pixel_size * scale.x);
    const Vec3 half_h = glm::normalize(axes[1]) * (0.5f * float(picture.height()) * label.pixel_size * scale.y);
    std::optional<Rect2> ink;
    for (Vec3 corner : {at.origin - half_w - half_h, at.origin + half_w - half_h, at.origin - half_w + half_h,
                        at.origin + half_w + half_h}) {
        // One corner behind the camera drops the whole label, since such a point has no usable
        // projection.
        if (camera.is_position_behind(corner)) return std::nullopt;
        const Rect2 point(camera.unproject_position(corner) * to_gui, Vec2(0.0f));
        ink = ink ? ink->merge(point) : point;
    }
    return ink;
}

}  // namespace

std::vector<WorldText> world_texts(Gui& gui) {
    std::vector<WorldText> out;
    Node* root = gui.root();
    Camera3D* camera = window_camera();
    if (!root || !root->tree()) return out;
    // The window's camera may belong to another tree; the labels are then measured with their own
    // tree's camera.
    if (!camera || camera->tree() != root->tree()) camera = current_camera(root);
    if (!camera || !camera->is_inside_tree()) return out;
    const Vec2 to_gui = gui.size() / glm::max(camera->viewport_size(), Vec2(1.0f));
    const Rect2 screen(Vec2(0.0f), gui.size());
    root->walk([&](Node* n) {
        if (!(n->kinds() & NODE_KIND_VISUAL_3D)) return;
        auto* label = dynamic_cast<Label3D*>(n);
        if (!label) return;
        if (auto rect = on_screen(*label, *camera, to_gui); rect && rect->intersects(screen))
            out.push_back({label, label->text, *rect});
    });
    return out;
}

}  // namespace eng
