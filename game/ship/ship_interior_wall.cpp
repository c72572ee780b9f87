// The cabin's wall screen: a navigation screen drawn into an off-screen view of WALL_PX shown on a
// panel of the left wall, operated by looking at it. The walker's view ray gives the pixel under
// the reticle; pointer motion and button events are pushed into the view at that pixel, and a
// small cursor shows where it is. Reached from up to 4.5 m, farther than the other controls.
#include <cmath>

#include "engine/core/input_event.h"
#include "engine/scene/sub_viewport.h"
#include "engine/ui/basic_controls.h"
#include "engine/ui/gui.h"
#include "engine/ui/ui.h"
#include "game/interior/fps_body.h"
#include "game/ship/ship_interior.h"
#include "game/ship/space_view.h"

namespace tv {

namespace {

constexpr float WALL_REACH = 4.5f;
constexpr float CURSOR_PX = 10.0f;

// The point (-1, -1) stands for no pixel. Testing the lower bounds is enough, because _wall_ray
// already rejects hits beyond the panel's far edges.
bool on_screen(eng::Vec2 p) { return p.x >= 0.0f && p.y >= 0.0f; }

}  // namespace

void ShipInterior::_attach_wall_view(eng::SubViewport& view) {
    auto gui = std::make_unique<eng::GuiView>("WallGui", eng::Vec2(float(WALL_PX.x), float(WALL_PX.y)));
    _wall_gui = static_cast<eng::GuiView*>(view.add_child(std::move(gui)));
    eng::Ref<eng::GuiView> canvas = _wall_gui;
    // The callback holds a Ref rather than a raw pointer, so a draw after the canvas has gone does
    // nothing.
    view.draw_ui = [canvas](eng::SubViewport&, int width, int height) {
        if (eng::GuiView* g = canvas.get()) eng::ui::draw_view(*g, width, height);
    };
}

void ShipInterior::_wall_start() {
    eng::GuiView* canvas = _wall_gui.get();
    // Needs the canvas from _attach_wall_view and a walker. While the screen exists, a further
    // call returns here, so it is not built twice.
    if (!canvas || wall_view.get() || !body.get()) return;
    auto view = std::make_unique<SpaceView>();
    view->nav_mode = true;
    view->embedded = true;
    view->read_only = _crew_guest();
    view->world = world;
    wall_view = canvas->add_child(std::move(view));
    auto cursor = std::make_unique<eng::ColorRect>(eng::Color{0.5f, 1.0f, 1.0f, 0.9f});
    cursor->set_size({CURSOR_PX, CURSOR_PX});
    // The cursor is centred on the very pixel that receives the events; without Ignore it would
    // catch them itself instead of the screen beneath.
    cursor->mouse_filter = eng::MouseFilter::Ignore;
    cursor->hide();
    _wall_cursor = static_cast<eng::ColorRect*>(canvas->add_child(std::move(cursor)));
}

// Moves the ray into the panel's own space, where the screen lies in the plane z = 0, and solves
// for the crossing. With o.z = 2 and d.z = -1, t is 2. The local direction is not normalized
// again, so t stays a world distance for a unit dir and can be compared with WALL_REACH.
ShipInterior::WallHit ShipInterior::_wall_ray(const eng::Vec3& origin, const eng::Vec3& dir) const {
    const WallHit miss;
    const eng::MeshInstance3D* panel = wall_mesh.get();
    if (!panel) return miss;
    const eng::Transform3D to_panel = panel->global_transform().affine_inverse();
    const eng::Vec3 o = to_panel.xform(origin);
    const eng::Vec3 d = to_panel.basis * dir;
    // A ray almost parallel to the panel would divide by nearly zero below.
    if (std::abs(d.z) < 0.001f) return miss;
    const float t = -o.z / d.z;
    if (t < 0.0f || t > WALL_REACH) return miss;
    const eng::Vec3 hit = o + d * t;
    // Local x and y are measured from the panel's centre, so a hit at (0, 0) gives u = v = 0.5,
    // the middle of WALL_PX. v is flipped because pixels count downwards.
    const float u = hit.x / WALL_SIZE.x + 0.5f, v = 0.5f - hit.y / WALL_SIZE.y;
    if (u < 0.0f || u > 1.0f || v < 0.0f || v > 1.0f) return miss;
    return {{u * float(WALL_PX.x), v * float(WALL_PX.y)}, t};
}

float ShipInterior::wall_hit(const eng::Vec3& origin, const eng::Vec3& dir) const {
    return _wall_ray(origin, dir).distance;
}

eng::Vec2 ShipInterior::wall_point() const {
    const FpsBody* walker = body.get();
    if (!walker || !walker->enabled || !walker->camera) return {-1.0f, -1.0f};
    const eng::Transform3D eye = walker->camera->global_transform();
    // A camera looks along its negative z axis. Normalizing keeps the reach in world units even if
    // the basis is scaled.
    return _wall_ray(eye.origin, -glm::normalize(eye.basis[2])).pixel;
}

void ShipInterior::_wall_tick() {
    eng::GuiView* canvas = _wall_gui.get();
    if (!canvas || !wall_view.get()) return;
    const eng::Vec2 p = wall_point();
    if (on_screen(p) && p != wall_hover) {
        eng::InputEvent motion;
        motion.type = eng::InputEvent::Type::MouseMotion;
        motion.x = p.x;
        motion.y = p.y;
        // The first motion after coming onto the panel has no delta, as the old hover is no real
        // pixel. Moving from (100, 50) to (104, 50) gives dx = 4.
        const eng::Vec2 rel = on_screen(wall_hover) ? p - wall_hover : eng::Vec2(0.0f);
        motion.dx = rel.x;
        motion.dy = rel.y;
        motion.button = _wall_down ? 1 : 0;
        canvas->push_input(motion);
    }
    // Looking away ends a held press. This must run before wall_hover is replaced, since
    // _wall_button sends the release at the last valid pixel and drops events that have none.
    if (!on_screen(p) && _wall_down) _wall_button(1, false);
    wall_hover = p;
    if (eng::ColorRect* cursor = _wall_cursor.get()) {
        cursor->set_visible(on_screen(p));
        cursor->set_position(p - eng::Vec2(CURSOR_PX * 0.5f));
    }
}

// b: 1 the left button, 4 and 5 the wheel up and down (a notch on the press).
void ShipInterior::_wall_button(int b, bool pressed) {
    // Recorded before the early return, so a release with no pixel under the reticle still clears
    // the held state.
    if (b == 1) _wall_down = pressed;
    eng::GuiView* canvas = _wall_gui.get();
    if (!canvas || !on_screen(wall_hover)) return;
    eng::InputEvent ev;
    ev.x = wall_hover.x;
    ev.y = wall_hover.y;
    if (b == 4 || b == 5) {
        if (!pressed) return;
        ev.type = eng::InputEvent::Type::MouseWheel;
        ev.wheel = b == 4 ? 1.0f : -1.0f;
    } else {
        ev.type = eng::InputEvent::Type::MouseButton;
        ev.button = b;
        ev.pressed = pressed;
    }
    canvas->push_input(ev);
}

void ShipInterior::wall_click() {
    // Refreshes wall_hover first, so that press and release both land on the pixel looked at now.
    _wall_tick();
    _wall_button(1, true);
    _wall_button(1, false);
}

void ShipInterior::unhandled_input(eng::InputEvent& ev) {
    if (ev.handled || !on_screen(wall_hover) || !grab_id.empty() || !_is_current()) return;
    if (ev.type == eng::InputEvent::Type::MouseButton && ev.button == 1) {
        _wall_button(1, ev.pressed);
        ev.handled = true;
    } else if (ev.type == eng::InputEvent::Type::MouseWheel && ev.wheel != 0.0f) {
        // Only the sign counts: a wheel value of 3 still scrolls one notch.
        _wall_button(ev.wheel > 0.0f ? 4 : 5, true);
        ev.handled = true;
    }
}

}  // namespace tv
