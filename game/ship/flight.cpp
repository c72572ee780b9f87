// The flight's life: entering the tree in its order, the per-frame branch order, the keys and the
// mouse, the start of the ship, the sky info and the flight message.
#include "game/ship/flight.h"

#include <SDL2/SDL_scancode.h>

#include <algorithm>
#include <cmath>

#include "engine/core/format.h"
#include "engine/core/input_event.h"
#include "engine/core/scene_tree.h"
#include "engine/input/input.h"
#include "engine/scene/camera_3d.h"
#include "engine/scene/label_3d.h"
#include "engine/scene/mesh_instance_3d.h"
#include "engine/ui/control.h"
#include "game/core/world_host.h"
#include "game/interior/fps_body.h"
#include "game/interior/interior.h"
#include "game/player/player_input.h"
#include "game/ship/cosmos.h"
#include "game/ship/pilot_lever.h"
#include "game/universe/reply_values.h"
#include "game/universe/universe_manager.h"

namespace tv {

// Runs one flight from entering the tree to leaving it, and chooses each frame what drives the
// ship. Entering fixes the route before anything is built, because the start heading and the
// opening message depend on whether there is a destination. Each frame goes down a fixed list of
// modes, and the first that claims the frame ends it, so the order of the tests is their priority.
// Key and mouse events only change attitude, velocity or switches; the ship's position moves in
// the frame step.
Flight* Flight::current = nullptr;

Flight::Flight() : eng::Node3D("Flight") {}

Flight::~Flight() {
    // Clears the pointer only if it still names this flight, so destroying an old one leaves a
    // newer flight's entry alone.
    if (current == this) current = nullptr;
}

eng::Variant SkyInfo::to_variant() const {
    return {{"up", {up.x, up.y, up.z}}, {"alt", alt}, {"r", r}, {"c", {c.x, c.y, c.z}}, {"atm", atm},
            {"col", {col.x, col.y, col.z}}};
}

// --- class-wide helpers ---

eng::Vec3 Flight::planet_dir(long long seed) {
    // The seed picks one of 360 whole-degree bearings, with a slight rise or dip. A magnitude of
    // 45 gives (0.707, 0.15, 0.707) before normalizing, and 405 gives the same direction.
    double a = double(seed_magnitude(seed) % 360) * (M_PI / 180.0);
    return eng::safe_normalize(eng::Vec3(float(std::cos(a)), float(0.15 * std::sin(2.0 * a)), float(std::sin(a))));
}

eng::Vec3 Flight::atm_color_for(long long seed, const std::string& kind) {
    if (kind == "forest") return {0.45f, 0.9f, 0.55f};
    if (kind == "glass") return {0.6f, 0.85f, 1.0f};
    if (kind == "brine") return {0.35f, 0.7f, 0.85f};
    static const eng::Vec3 palette[5] = {
        {0.4f, 0.65f, 1.0f}, {1.0f, 0.55f, 0.3f}, {0.5f, 1.0f, 0.6f}, {0.85f, 0.5f, 1.0f}, {0.95f, 0.85f, 0.5f}};
    // Other kinds take a colour by remainder: a magnitude of 7 gives index 2, the green one.
    return palette[seed_magnitude(seed) % 5];
}

long long Flight::seed_of(const eng::Variant& record, long long fallback) {
    return whole_member(record, "seed", INT64_MIN, INT64_MAX).value_or(fallback);
}

std::string Flight::kind_of_record(const eng::Variant& record) {
    for (const char* key : {"terrain", "type"}) {
        std::string s = eng::get_string(eng::as_dict(record), key);
        if (!s.empty()) return s;
    }
    return "";
}

std::string Flight::fmt_dist(double metres) {
    if (metres < 1000.0) return eng::format("%d m", int(metres));
    if (metres < 1000000.0) return eng::format("%.1f km", metres / 1000.0);
    return eng::format("%.2f Mm", metres / 1000000.0);
}

std::string Flight::fmt_time(double seconds) {
    // Rounding up keeps 0:00 for when the time has run out: 59.2 s shows 1:00. Negative times
    // count as zero.
    int s = int(std::ceil(std::max(seconds, 0.0)));
    return eng::format("%d:%02d", s / 60, s % 60);
}

// --- the route and the sky ---

SkyInfo Flight::sky() const {
    const eng::Vec3 p = ship ? ship->position() : eng::Vec3(0.0f);
    SkyInfo info;
    info.c = origin_pos;
    info.r = R_ORIGIN;
    info.col = origin_atm;
    float d = glm::length(p - origin_pos);
    if (has_destination()) {
        float there = glm::length(p - target_pos);
        // Compares heights above the surfaces, not distances to the centres. At 30 km from the
        // origin's centre and 40 km from the target's, the heights are 24 km and 20 km, so the
        // target wins. d is replaced too, since alt and atm below are computed from it.
        if (there - R_TARGET < d - R_ORIGIN) {
            info.c = target_pos;
            info.r = R_TARGET;
            info.col = target_atm;
            d = there;
        }
    }
    info.up = eng::safe_normalize(p - info.c);
    info.alt = d - info.r;
    // For a radius of 6000 the fade runs from 6000 to 7200: d = 6600 gives 0.5. The clamp holds 1
    // below the surface and 0 beyond.
    info.atm = std::clamp((ATM_K * info.r - d) / ((ATM_K - 1.0f) * info.r), 0.0f, 1.0f);
    return info;
}

void Flight::say(const std::string& text) {
    message = text;
    message_time = SAY_TIME;
}

void Flight::reset_ship() {
    eng::Vec3 heading{0, 0, -1};
    if (has_destination()) {
        heading = planet_dir(seed_of(UniverseManager::get() ? UniverseManager::get()->planet_info(to_id) : eng::Variant(), 1));
        // Flattened so that the ship starts level; the planet's direction can point slightly up or
        // down.
        heading.y = 0.0f;
        heading = eng::safe_normalize(heading);
        if (glm::length(heading) < 0.5f) heading = {0, 0, -1};
    }
    ship->set_position(origin_pos + eng::Vec3(0.0f, R_ORIGIN + (has_start ? start_alt : 60.0f), 0.0f));
    ship->set_basis(eng::basis_looking_at(heading, {0, 1, 0}));
    velocity = eng::Vec3(0.0f);
    if (has_start) {
        // A handed-over climb replaces the heading chosen above. The half turn is multiplied on
        // the right, so it acts about the ship's own up axis: an identity start_basis leaves the
        // nose along +z.
        ship->set_basis(eng::orthonormalized(start_basis * eng::basis_from_axis_angle({0, 1, 0}, eng::PI)));
        velocity = start_vel;
    }
}

// --- entering and leaving ---

void Flight::enter_tree() {
    eng::Node3D::enter_tree();
    current = this;
    set_position(ORIGIN);
    _route();
    if (cockpit && cockpit->body.get() && cockpit->body.get()->input) {
        input = cockpit->body.get()->input;
    } else {
        // The raw pointer is taken before the move, because add_child then owns the node.
        auto own = std::make_unique<PlayerInput>();
        input = own.get();
        add_child(std::move(own));
    }
    _build_space();
    _build_ship();
    _set_view(false);
    // Must follow _build_ship, since reset_ship uses the ship pointer without testing it.
    reset_ship();
    _build_hud();
    _take_light_masks();
    if (auto* um = UniverseManager::get())
        um->journey_refused.connect(this, [this](std::string text) { say(text); });
    _link_universe();
    course = dest_dir();
    say(eng::format("Décollage réussi. Montez (Espace = poussée verticale) jusqu'à l'orbite. %s",
                    has_destination() ? eng::format("Cap sur %s.", to_name) : std::string("« Atterrir » pour redescendre.")));
}

void Flight::exit_tree() {
    if (current == this) current = nullptr;
    // These nodes can hang in the cabin's tree, where removing the flight would not take them
    // along.
    for (eng::Node* in_cabin : {static_cast<eng::Node*>(hud.get()), static_cast<eng::Node*>(radar.get()),
                                static_cast<eng::Node*>(dash_text.get())})
        if (in_cabin) in_cabin->queue_free();
    if (!Interior::headless_display()) eng::Input::get().set_mouse_mode(eng::Input::MouseMode::Visible);
    _give_back_light_masks();
    eng::Node3D::exit_tree();
}

void Flight::_route() {
    auto* um = UniverseManager::get();
    if (!um) {
        from_id = 0;
        to_id = std::max(force_to, 0);
        from_name = "Monde local";
        return;
    }
    from_id = std::max(um->displayed_planet, 0);
    to_id = 0;
    if (um->in_transit()) {
        to_id = int(std::max<int64_t>(whole_member(um->journey, "to_planet_id").value_or(0), 0));
    } else if (um->planet_id > 0 && um->planet_id != from_id) {
        to_id = um->planet_id;
    }
    // A forced destination outranks a journey in transit, which outranks the universe's current
    // planet. With planet 3 displayed and planet_id 5, the route leads to 5; if both are 3 there
    // is no destination.
    if (force_to > 0) to_id = force_to;
    from_name = um->planet_name(from_id);
    to_name = has_destination() ? um->planet_name(to_id) : "";
}

// --- the frame ---

void Flight::process(double dt) {
    // Both timers run before any branch, so they also count down for a replica and during landing.
    message_time = std::max(0.0, message_time - dt);
    damage_cooldown = std::max(0.0, damage_cooldown - dt);
    Interior::update_mouse(world_host());
    if (replica) {
        _replica_step(dt);
        return;
    }
    if (landing) return;
    if (descent) {
        const FlightCommand held = _held_command();
        _descent_step(dt, held.thrust, held.back || held.retro);
        _place_sun();
        _effects(dt);
        return;
    }
    wheel_steer(dt);
    // A jump frame skips collisions, scanning and the travel update; an approach frame skips only
    // the scan.
    if (warp_step(dt)) {
        _place_sun();
        _effects(dt);
        return;
    }
    if (approach_step(dt)) {
        _place_sun();
        _effects(dt);
        _collisions();
        _update_travel(dt);
        return;
    }
    bool wheel_held = cockpit && cockpit->grab_id == "wheel";
    // Manual flight needs both the switch and a hand on the wheel; letting go hands the ship to
    // the autopilot. The third-person mode ignores both.
    if (!third && !(manual && wheel_held)) {
        autopilot_step(dt);
    } else {
        _piloted_drive(dt);
    }
    _place_sun();
    _effects(dt);
    _collisions();
    _scan(dt);
    _update_travel(dt);
}

float Flight::_key_axis(int negative_scancode, int positive_scancode) const {
    const eng::Input& in = eng::Input::get();
    return float(in.is_physical_key_pressed(positive_scancode)) - float(in.is_physical_key_pressed(negative_scancode));
}

FlightCommand Flight::_held_command() const {
    const eng::Input& in = eng::Input::get();
    const eng::GameplayInput play = in.gameplay();
    FlightCommand command;
    command.thrust = play.is_action_pressed("move_forward") || btn_thrust;
    command.back = play.is_action_pressed("move_back");
    command.retro = btn_brake;
    command.boost = play.is_action_pressed("run");
    command.cruise = in.is_physical_key_pressed(SDL_SCANCODE_C) || btn_cruise;
    command.strafe = play.get_axis("move_left", "move_right");
    command.vertical = _key_axis(SDL_SCANCODE_LCTRL, SDL_SCANCODE_SPACE);
    return command;
}

void Flight::_piloted_drive(double dt_in) {
    const float dt = float(dt_in);
    if (third) _third_assist(dt);
    const eng::Input& in = eng::Input::get();
    const eng::GameplayInput play = in.gameplay();
    eng::Vec2 touch = input ? input->touch_move : eng::Vec2(0.0f);
    _yaw(-1.4f * touch.x * dt);
    _pitch(-1.1f * touch.y * dt);
    _roll(1.3f * play.get_axis("cam_left", "cam_right") * dt);
    _yaw(1.2f * _key_axis(SDL_SCANCODE_RIGHT, SDL_SCANCODE_LEFT) * dt);
    _pitch(1.0f * _key_axis(SDL_SCANCODE_DOWN, SDL_SCANCODE_UP) * dt);
    if (third) {
        _third_drive(dt);
    } else {
        apply_flight(dt, _held_command());
    }
    // apply_flight changes only the velocity, so the move happens here, with recentring last to
    // test the new position.
    ship->set_position(ship->position() + velocity * dt);
    recenter();
}

void Flight::unhandled_input(eng::InputEvent& ev) {
    if (landing) return;
    const eng::Input& in = eng::Input::get();
    const bool captured = in.mouse_mode() == eng::Input::MouseMode::Captured;
    const bool paused = tree() && tree()->paused();
    using T = eng::InputEvent::Type;
    if (ev.type == T::MouseMotion && third && captured && !paused) {
        third_steer({ev.dx, ev.dy});
        return;
    }
    if (ev.type == T::MouseWheel && third && ev.wheel != 0.0f) {
        // throttle_speed is quadratic, so one notch is worth 15 m/s from 0 to 0.05 but 585 m/s
        // from 0.95 to 1.
        set_throttle(throttle + (ev.wheel > 0.0f ? 0.05f : -0.05f));
        ev.handled = true;
        return;
    }
    if (ev.type == T::MouseMotion && manual && captured && in.is_mouse_button_pressed(3)) {
        _yaw(-0.002f * ev.dx);
        _pitch(-0.002f * ev.dy);
        return;
    }
    // Key repeats are dropped, otherwise a held key would flip its switch over and over.
    if (ev.type != T::Key || !ev.pressed || ev.echo) return;
    if (ev.physical == SDL_SCANCODE_V) {
        _set_view(!chase);
    } else if (ev.physical == SDL_SCANCODE_M) {
        manual = !manual;
        say(eng::format("Vol manuel %s", manual ? "activé : ZQSD + souris (clic droit)" : "désactivé : pilote automatique"));
    } else if (ev.physical == SDL_SCANCODE_G) {
        assist = !assist;
        say(eng::format("Assistance de vol %s", assist ? "activée" : "désactivée : inertie pure"));
    } else if (ev.physical == SDL_SCANCODE_X) {
        btn_brake = false;
        // Each press removes 120 m/s and keeps the direction: 300 becomes 180, then 60, then 0.
        // The first case also keeps a zero speed out of the division.
        velocity = eng::Vec3(glm::length(velocity) <= 120.0f ? eng::Vec3(0.0f)
                                                             : velocity * ((glm::length(velocity) - 120.0f) / glm::length(velocity)));
    } else {
        return;
    }
    ev.handled = true;
}

void Flight::_place_sun() {
    // Placed relative to the ship after it has moved, so the sun keeps its distance and direction
    // however far the ship flies or the frame shifts.
    if (sun_node && ship) sun_node->set_position(ship->position() + eng::safe_normalize(Cosmos::SUN_DIR) * SUN_DISTANCE);
}

}  // namespace tv
