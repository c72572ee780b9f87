// What the outside view shows: the orbit camera around the parked ship, the chase camera behind
// the hovering ship, the help line, and the veil that flashes over the climb into space.
#include <SDL2/SDL_scancode.h>

#include <algorithm>
#include <cmath>

#include "engine/core/format.h"
#include "engine/core/tween.h"
#include "engine/input/input.h"
#include "engine/scene/camera_3d.h"
#include "engine/ui/basic_controls.h"
#include "engine/ui/canvas_item.h"
#include "engine/ui/label.h"
#include "game/ship/shared_ship.h"
#include "game/ship/ship.h"
#include "game/ship/ship_interior.h"
#include "game/ship/ship_third.h"

namespace tv {

namespace {

// Places the outside camera each frame and writes the help line for the current mode. The camera
// orbits the ship's body while parked and trails its heading while hovering, with the free look
// added to both. The texts read the state left by the hover step, the cabin and the shared ship.
// The veil is a short-lived overlay child that removes itself.
constexpr eng::Vec3 UP{0.0f, 1.0f, 0.0f};

eng::Vec3 lerp_to(const eng::Vec3& from, const eng::Vec3& to, float k) { return from + (to - from) * k; }

}  // namespace

void ShipThird::_update_camera(Ship& ship, double dt_in) {
    eng::Camera3D* c = cam.get();
    if (!c) return;
    const float dt = float(dt_in);
    // With Alt released the free look fades back to centre at 3 per second. A dt of 0, as on
    // entering the tree, leaves it unchanged.
    if (!eng::Input::get().is_physical_key_pressed(SDL_SCANCODE_LALT)) look -= look * (1.0f - std::exp(-3.0f * dt));
    const eng::Vec3 at = ship.global_position();
    if (hover) {
        // Only the yaw is taken from the ship, so the view stays level while the ship pitches and
        // rolls.
        const eng::Mat3 h = eng::basis_from_axis_angle(UP, yaw + look.x);
        const eng::Vec3 want = at + h * eng::Vec3(0.0f, 4.5f, -17.0f);
        c->set_global_position(lerp_to(c->global_position(), want, 1.0f - std::exp(-8.0f * dt)));
        // Aims 40 m ahead. A look.y of 0.1 lowers the aim point by 2 m, from 1.5 m above the ship
        // to 0.5 m below it.
        c->look_at(at + h * eng::Vec3(0.0f, 1.5f - 20.0f * look.y, 40.0f));
        c->fov = 70.0f + 20.0f * std::min(glm::length(hv) / 70.0f, 1.0f);
    } else {
        const eng::Node3D* body = ship.body();
        const eng::Vec3 focus = (body ? body->global_position() : at) + eng::Vec3(0.0f, 2.0f, 0.0f);
        const float e = pitch + look.y;
        // A point on a sphere around the focus: at the default 16 m and 0.35 rad the camera stands
        // about 5.5 m above it and 15 m behind.
        const eng::Vec3 want = focus + eng::basis_from_axis_angle(UP, yaw + look.x) *
                                           eng::Vec3(0.0f, dist * std::sin(e), -dist * std::cos(e));
        // The first call comes with dt 0, for which the smoothing covers no distance; without the
        // direct placement the camera would stay where it was made.
        c->set_global_position(c->current() ? lerp_to(c->global_position(), want, 1.0f - std::exp(-10.0f * dt)) : want);
        c->look_at(focus);
        c->fov = 70.0f;
    }
    c->make_current();
}

std::string ShipThird::course_hint() const {
    if (cabin) return "";
    if (_flight()) return "T verrouille le cap sur la destination, pilotez vers la cible";
    return eng::format("décollez (Espace ou G) et montez au-delà de %d m pour rejoindre l'espace", int(SPACE_ALT));
}

std::string ShipThird::_parked_help() const {
    if (si && si->in_shared_ship()) {
        const SharedShip* shared = SharedShip::get();
        // The countdown comes before the other states, and zero still counts as running. Rounding
        // up shows 9.2 s as 10, and 0 only at the very end.
        if (shared && shared->ship_state.last_call >= 0.0)
            return eng::format("départ dans %d s (Espace : annuler)", int(std::ceil(shared->ship_state.last_call)));
    }
    if (si && si->engines_starting()) return "moteurs en démarrage…";
    if (si && si->phase == "lifting") return "sortie de l'atmosphère…";
    return "Espace ou G : décoller";
}

std::string ShipThird::help_text() const {
    if (cabin) return "";
    if (_flight())
        return "COSMOS — W/S monter/descendre · A/D palonnier · souris : cyclique · molette/manette : vitesse · "
               "X : stop · T : cap destination · L : atterrir · Tab : carte";
    if (!hover) return _parked_help() + " · F : descendre · Tab : carte";
    // Horizontal speed only, in km/h: 10 m/s reads 36, and a straight climb reads 0.
    const float ground_speed = glm::length(eng::Vec2(hv.x, hv.z)) * 3.6f;
    return std::string(_landing ? "ATTERRISSAGE ASSISTÉ  " : "PLANÈTE  ") +
           eng::format("%d km/h · %d m · collectif %+d %% — W/S collectif · A/D palonnier · souris : cyclique "
                       "(incliner = avancer) · Alt : regard libre · G : %s · au-delà de %d m : espace",
                       int(ground_speed), int(hover_h), int(coll * 100.0f),
                       on_ground ? "couper les moteurs" : "atterrissage assisté", int(SPACE_ALT));
}

void ShipThird::_update_help() {
    if (eng::Label* help = _help.get()) help->set_text(help_text());
}

void ShipThird::_flash_veil() {
    eng::CanvasLayer* layer = _overlay.get();
    if (!layer) return;
    const eng::Color tint{0.75f, 0.88f, 1.0f, 0.0f};
    auto* veil = layer->add_new_child<eng::ColorRect>(tint, "Veil");
    veil->set_anchors_preset(eng::LayoutPreset::FullRect);
    veil->mouse_filter = eng::MouseFilter::Ignore;
    eng::Tween* t = veil->create_tween();
    // Without a tween nothing would ever remove the veil, so it is freed at once.
    if (!t) {
        veil->queue_free();
        return;
    }
    auto alpha = [veil] { return veil->color().a; };
    auto set_alpha = [veil, tint](float a) { veil->set_color({tint.r, tint.g, tint.b, a}); };
    // The veil starts fully transparent, rises to 0.55 in 0.12 s and fades in 0.6 s; it is freed
    // only after that, when the callback runs.
    t->tween_property(alpha, set_alpha, 0.55f, 0.12);
    t->tween_property(alpha, set_alpha, 0.0f, 0.6);
    t->tween_callback([veil] { veil->queue_free(); });
}

}  // namespace tv
