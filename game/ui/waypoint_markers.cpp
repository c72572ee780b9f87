/*
 * Each frame process() asks for a redraw, and draw() gathers the targets from the world, projects
 * each through place() and paints a diamond or an edge arrow with its distance. Positions are read
 * afresh every time, so nothing needs updating when a ship, creature or avatar goes away. Labels
 * are laid out in target order, and each one avoids those already placed in the same frame.
 */
#include "game/ui/waypoint_markers.h"

#include <algorithm>
#include <cmath>

#include "engine/core/format.h"
#include "engine/scene/camera_3d.h"
#include "engine/scene/world_renderer.h"
#include "engine/ui/font.h"
#include "game/core/upward_hooks.h"
#include "game/creatures/creature.h"
#include "game/creatures/creature_manager.h"
#include "game/networking/session_avatar.h"
#include "game/player/player_controller.h"
#include "game/scanner/scannable_object.h"
#include "game/core/packaged_scenes.h"
#include "game/world/world.h"

namespace tv {

namespace {

// Where the session keeps the other players' avatars in the planet scene.
const char* const AVATARS_PATH = "MPRoot/Avatars";
// Far enough out to be off every screen, small enough to stay finite in every sum.
constexpr float MIRROR_FAR = 1.0e6f;
// Depths closer to the camera plane than this project too far to be trusted.
constexpr float MIN_DEPTH = 1.0e-4f;

eng::Vec2 rotated(eng::Vec2 v, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// The arrow reaches 14 px from its point; a label keeps 2 px more.
constexpr float ARROW_CLEARANCE = 16.0f;

// Moves a label (its baseline given) down the least that clears the labels drawn before it.
eng::Vec2 clear_of(std::vector<eng::Rect2>& taken, eng::Vec2 baseline, float width, float ascent, float height) {
    eng::Rect2 box(baseline - eng::Vec2(0.0f, ascent), {width, height});
    for (bool moved = true; moved;) {
        moved = false;
        for (const eng::Rect2& t : taken)
            if (box.intersects(t)) {
                box.position.y = t.end().y + 1.0f;
                moved = true;
            }
    }
    taken.push_back(box);
    return box.position + eng::Vec2(0.0f, ascent);
}

}  // namespace

WaypointMarkers::WaypointMarkers() : eng::Control("WaypointMarkers") {}

void WaypointMarkers::enter_tree() {
    set_anchors_and_offsets_preset(eng::LayoutPreset::FullRect);
    set_mouse_filter(eng::MouseFilter::Ignore);
    set_process_mode(eng::ProcessMode::Always);
    // A world assigned before entering the tree is kept; the current one is just the fallback.
    if (!world.get()) world = World::current();
}

void WaypointMarkers::process(double) { queue_redraw(); }

std::vector<WaypointMarkers::Target> WaypointMarkers::targets() const {
    std::vector<Target> out;
    World* w = world.get();
    PlayerController* p = w ? w->player.get() : nullptr;
    // No markers at all while the player is missing or hidden.
    if (!p || !p->is_visible_in_tree()) return out;
    const eng::Vec3 me = p->global_position();
    if (eng::Node3D* ship = w->ship.get(); ship && ship->is_inside_tree())
        out.push_back({ship->global_position() + eng::Vec3(0, 2.5f, 0), "Vaisseau", SHIP_COLOR});
    if (CreatureManager* cm = w->creatures.get()) {
        for (Creature* c : cm->threats()) {
            if (!c || !c->obj) continue;
            eng::Vec3 at = c->obj->global_position();
            // Range is measured to the creature itself; the lift that puts the marker above it is
            // added afterwards.
            if (glm::distance(at, me) < HOSTILE_RANGE) out.push_back({at + eng::Vec3(0, 1.5f, 0), "Hostile", HOSTILE_COLOR});
        }
    }
    if (eng::Node* avatars = w->get_node(AVATARS_PATH)) {
        const UpwardHooks& hooks = UpwardHooks::get();
        const int own = hooks.own_peer_id ? hooks.own_peer_id() : 0;
        for (eng::Node* child : avatars->children()) {
            auto* avatar = dynamic_cast<SessionAvatar*>(child);
            // Skips the local player's own avatar, which would otherwise be marked on top of the
            // camera's own player.
            if (!avatar || avatar->peer_id == own) continue;
            out.push_back({avatar->global_position() + eng::Vec3(0, 2.2f, 0), avatar->username, PLAYER_COLOR});
        }
    }
    return out;
}

WaypointMarkers::Placement WaypointMarkers::place(const eng::Camera3D& camera, eng::Vec2 view,
                                                  const eng::Vec3& point) {
    const eng::Vec2 centre = view * 0.5f;
    // In camera space the view runs along negative z, so -local.z is the depth in front of the
    // camera. The depth test also catches points lying in the camera plane, where the perspective
    // division would blow up.
    const eng::Vec3 local = camera.global_transform().affine_inverse().xform(point);
    const bool mirrored = camera.is_position_behind(point) || -local.z < MIN_DEPTH;
    eng::Vec2 p;
    if (mirrored) {
        // The mirrored projection points the way of the camera-space offset: right is right, up is up.
        eng::Vec2 d(local.x, -local.y);
        float len = glm::length(d);
        p = centre + (len > 0.0f && std::isfinite(len) ? d / len : eng::Vec2(0.0f)) * MIRROR_FAR;
    } else {
        const eng::Vec2 pixels = camera.viewport_size();
        // The projection is in viewport pixels, the result in interface units: with a 1920-wide
        // viewport and a 1280-wide view, pixel 960 becomes 640. The floor of 1 avoids dividing by
        // zero.
        p = camera.unproject_position(point) * (view / glm::max(pixels, eng::Vec2(1.0f)));
    }
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) p = centre;
    // Half extents of the area inside the EDGE margin, 604 x 324 for a 1280 x 720 view; a view too
    // small for the margins collapses to its centre.
    const float half_w = std::max(centre.x - EDGE, 0.0f), half_h = std::max(centre.y - EDGE, 0.0f);
    Placement out;
    if (!mirrored && std::fabs(p.x - centre.x) <= half_w && std::fabs(p.y - centre.y) <= half_h) {
        out.on_screen = true;
        out.at = p;
        return out;
    }
    eng::Vec2 d = p - centre;
    float len = glm::length(d);
    // A point straight behind the camera has no sideways offset, so its arrow points up.
    out.dir = len > 0.0f ? d / len : eng::Vec2(0.0f, -1.0f);
    // Distance along dir to the nearer border of that area. For dir (0.6, 0.8) in a 1280 x 720
    // view: min(604 / 0.6, 324 / 0.8) = 405, so the arrow sits at (883, 684), on the lower border.
    // The 0.001 floor guards against a zero component.
    float k = std::min(half_w / std::max(std::fabs(out.dir.x), 0.001f), half_h / std::max(std::fabs(out.dir.y), 0.001f));
    out.at = centre + out.dir * k;
    return out;
}

void WaypointMarkers::draw() {
    eng::Camera3D* camera = eng::window_camera();
    // The window's camera may belong to another tree; then the one current in this widget's own
    // tree is used.
    if (!camera || camera->tree() != tree()) camera = eng::current_camera(tree() ? tree()->root() : nullptr);
    if (!camera) return;
    World* w = world.get();
    PlayerController* p = w ? w->player.get() : nullptr;
    if (!p) return;
    auto font = get_theme_font();
    const eng::Vec3 me = p->global_position();
    std::vector<eng::Rect2> taken;
    // Measures at the size the text is drawn with and reserves its place, so sizes must match in
    // both calls.
    const auto label_at = [&](eng::Vec2 baseline, const std::string& text, int font_size) {
        const float width = font ? font->shape(text, font_size).width : 0.0f;
        const float ascent = font ? font->ascent(font_size) : 0.0f, height = font ? font->height(font_size) : 0.0f;
        return clear_of(taken, baseline, width, ascent, height);
    };
    for (const Target& t : targets()) {
        // The distance runs to the lifted point and is truncated: at the ship's very origin the
        // label reads 2 m, from the 2.5 lift.
        const std::string text = eng::format("%s · %d m", t.label, int(glm::distance(me, t.point)));
        Placement at = place(*camera, size(), t.point);
        if (at.on_screen) {
            const eng::Vec2 c = at.at;
            draw_colored_polygon({c + eng::Vec2(0, -8), c + eng::Vec2(7, 0), c + eng::Vec2(0, 8), c + eng::Vec2(-7, 0)},
                                 t.color);
            draw_string(font, label_at(c + eng::Vec2(12, 5), text, 14), text, eng::HAlign::Left, -1.0f, 14, t.color);
            continue;
        }
        // The arrow is modelled pointing right. For dir (0, -1) the angle is -90 degrees and the
        // tip (14, 0) turns to (0, -14), straight up on screen.
        const float angle = std::atan2(at.dir.y, at.dir.x);
        std::vector<eng::Vec2> arrow;
        for (eng::Vec2 corner : {eng::Vec2(14, 0), eng::Vec2(-8, -9), eng::Vec2(-8, 9)})
            arrow.push_back(at.at + rotated(corner, angle));
        draw_colored_polygon(arrow, t.color);
        // Kept on screen: beside an arrow on the right edge the label would run off it. Beside an
        // arrow on a side edge the label stands clear of the arrow, on the screen's side of it.
        eng::Vec2 label = at.at - at.dir * 26.0f + eng::Vec2(-30, 5);
        const float width = font ? font->shape(text, 13).width : 0.0f;
        // Example: an arrow at x 1244 pointing right with a 100-wide label starts from 1188, is
        // limited to 1244 - 16 - 100 = 1128, and so ends 16 short of the arrow's point.
        if (std::fabs(at.dir.x) > std::fabs(at.dir.y))
            label.x = at.dir.x > 0.0f ? std::min(label.x, at.at.x - ARROW_CLEARANCE - width)
                                      : std::max(label.x, at.at.x + ARROW_CLEARANCE);
        // The inner max keeps the upper bound from falling below 4 when a label is wider than the
        // view; std::clamp requires ordered bounds.
        label.x = std::clamp(label.x, 4.0f, std::max(size().x - width - 4.0f, 4.0f));
        draw_string(font, label_at(label, text, 13), text, eng::HAlign::Left, -1.0f, 13, t.color);
    }
}

void register_waypoint_markers_scene() {
    // The factory returns a widget with no world set; enter_tree() fills it in unless the creator
    // assigns one first.
    register_packaged_scene(World::MARKERS_SCENE, [] { return std::make_unique<WaypointMarkers>(); });
}

}  // namespace tv
