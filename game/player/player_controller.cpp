/*
 * Runs the walking player: enter_tree() assembles collision shape, input, figure and scanner once,
 * and physics_process() turns input into motion each step. That step reads the input relative to
 * the camera, eases the velocity, slides, turns the body and last writes the result to `state`,
 * the record shared with the figure. Acting on things goes through find_interactable(), which
 * picks the nearest candidate; interact() gathers from it on the spot or returns a word telling
 * the caller which place to enter.
 */
#include "game/player/player_controller.h"

#include <cmath>

#include "engine/core/format.h"
#include "engine/core/scene_tree.h"
#include "engine/physics/shape.h"
#include "engine/scene/physics_collision_shape_3d.h"
#include "game/core/game_manager.h"
#include "game/core/world_host.h"
#include "game/discovery/discovery_manager.h"
#include "game/discovery/scannable_data.h"
#include "game/inventory/building_data.h"
#include "game/inventory/inventory_manager.h"
#include "game/player/appearance_manager.h"
#include "game/player/camera_rig.h"
#include "game/player/player_input.h"
#include "game/core/player_state.h"
#include "game/player/player_visual.h"
#include "game/scanner/scannable_object.h"
#include "game/scanner/scanner.h"

namespace tv {

namespace {

// Lands exactly on `to` once it is within one step, so the velocity settles instead of swinging
// around its target.
float move_toward(float from, float to, float max_step) {
    if (std::abs(to - from) <= max_step) return to;
    return from + (to > from ? max_step : -max_step);
}

// Turns the short way across the ±pi seam: from 3.0 to -3.0 the difference is +0.28. The result
// may pass pi, which is harmless here because the next call wraps the difference again.
float ease_angle(float from, float to, float weight) {
    float diff = std::remainder(to - from, eng::TAU);
    return from + diff * std::clamp(weight, 0.0f, 1.0f);
}

void notify(const std::string& text, const std::string& kind) {
    if (auto* gm = GameManager::get()) gm->toast(text, kind);
}

template <class T>
float distance_between(const eng::Node3D& a, const T& b) {
    return glm::length(b.global_position() - a.global_position());
}

}  // namespace

PlayerController::PlayerController() : eng::CharacterBody3D("Player") {
    floor_snap_length = FLOOR_SNAP;
    // Shares the game's own record when there is one; the fallback keeps `state` non-null, as the
    // code below uses it unchecked.
    if (auto* gm = GameManager::get()) state = gm->local_player_state;
    if (!state) state = std::make_shared<PlayerState>();
}

void PlayerController::enter_tree() {
    // Entering the tree again must not add a second set of children or another `changed`
    // connection.
    if (_built) return;
    _built = true;
    add_to_group("player");
    input = add_new_child<PlayerInput>();
    auto shape = eng::Shape3D::capsule(RADIUS, HEIGHT);
    auto* collision = add_new_child<eng::CollisionShape3D>(shape);
    // A capsule is centred on its own origin; raising it by half its height puts the body's origin
    // at the feet.
    collision->set_position({0.0f, HEIGHT * 0.5f, 0.0f});
    auto figure = std::make_unique<PlayerVisual>();
    // Set before add_child(), so the figure already has its motion record when it joins the tree.
    figure->state = state;
    visual = static_cast<PlayerVisual*>(add_child(std::move(figure)));
    _dress();
    if (auto* am = AppearanceManager::get()) am->changed.connect(this, [this] { _dress(); });
    scanner = add_new_child<Scanner>();
    scanner->player = this;
    yaw = state->yaw;
}

void PlayerController::_dress() {
    if (auto* am = AppearanceManager::get()) visual->set_look(am->look, am->companion);
}

// Same convention as the atan2(x, z) calls below: yaw 0 faces +z, pi/2 faces +x.
eng::Vec3 PlayerController::facing() const { return {std::sin(yaw), 0.0f, std::cos(yaw)}; }

void PlayerController::physics_process(double dt) {
    const float delta = float(dt);
    eng::Vec2 mv = input ? input->move_vector() : eng::Vec2(0.0f);
    float cam_yaw = camera_rig ? camera_rig->yaw : 0.0f;
    eng::Vec3 dir = eng::basis_from_euler({0.0f, cam_yaw, 0.0f}) * eng::Vec3(mv.x, 0.0f, mv.y);
    bool running = input && input->is_running() && glm::length(mv) > 0.1f;
    state->is_running = running;
    auto* inv = InventoryManager::get();
    float speed = (running ? RUN : WALK) * (inv ? float(inv->speed_mult()) : 1.0f) *
                  (scanner && scanner->aiming ? AIM_SLOW : 1.0f);
    // The wall contact used here is the one left by the previous step's move_and_slide().
    eng::Vec3 target = _along_walls(dir * speed);
    // Scaling the rate with the speed keeps the time to full speed constant: 4.5 / 12 = 0.375 s
    // walking, and running 8.5 / 22.7 gives the same.
    float rate = ACCEL * speed / WALK * delta;
    velocity.x = move_toward(velocity.x, target.x, rate);
    velocity.z = move_toward(velocity.z, target.z, rate);
    // A slight downward speed on the floor keeps the body pressed to it, and stops gravity from
    // building up while standing.
    if (is_on_floor()) velocity.y = FLOOR_HOLD;
    else velocity.y -= GRAVITY * delta;
    move_and_slide(dt);
    // Below the limit the body has dropped through or off the terrain: it is lifted back above the
    // ground at the same x and z, with its velocity cleared so the fall does not resume at speed.
    if (position().y < FALL_LIMIT) {
        if (WorldHost* world = world_host()) {
            eng::Vec3 p = position();
            set_position({p.x, world->height_at(p.x, p.z) + FALL_RETURN_LIFT, p.z});
            velocity = eng::Vec3(0.0f);
        }
    }
    // While aiming, the body faces the aim and can walk sideways or backwards; with no clear aim
    // direction it follows the walking direction.
    if (scanner && scanner->aiming && glm::length(scanner->aim_dir) > 0.1f)
        yaw = ease_angle(yaw, std::atan2(scanner->aim_dir.x, scanner->aim_dir.z), TURN_AIMING * delta);
    else if (glm::length(dir) > 0.1f)
        yaw = ease_angle(yaw, std::atan2(dir.x, dir.z), TURN_WALKING * delta);
    // Comes last so the record holds this step's final position, yaw and velocity.
    state->update_motion(global_position(), yaw, velocity);
}

eng::Node3D* PlayerController::find_interactable() const {
    if (!tree()) return nullptr;
    eng::Node3D* best = nullptr;
    float best_distance = 0.0f;
    // Each group has its own reach, but all compete on plain distance between node origins: a
    // resource at 2 m wins over a ship at 4 m. On a tie the first one considered stays.
    auto consider = [&](eng::Node* n, float reach) {
        auto* n3 = dynamic_cast<eng::Node3D*>(n);
        if (!n3) return;
        float d = distance_between(*this, *n3);
        if (d >= reach || (best && d >= best_distance)) return;
        best = n3;
        best_distance = d;
    };
    for (auto* n : tree()->get_nodes_in_group("scannable")) {
        auto* object = dynamic_cast<ScannableObject*>(n);
        // Things that yield nothing are skipped, so they cannot hide a ship or building farther
        // away.
        if (object && object->data && !object->data->yield_item.empty()) consider(object, REACH_SCANNABLE);
    }
    for (auto* n : tree()->get_nodes_in_group("ship")) consider(n, REACH_SHIP);
    for (auto* n : tree()->get_nodes_in_group("building")) consider(n, REACH_BUILDING);
    return best;
}

// The part of the target velocity that runs into the wall the body leans on is dropped: each axis
// eases on its own, so an axis the wall keeps from its target would otherwise hold the body still
// against any wall that does not run along a world axis (most of a rock's round side).
eng::Vec3 PlayerController::_along_walls(eng::Vec3 target) const {
    if (!is_on_wall()) return target;
    eng::Vec3 n = wall_normal();
    // Flattened so a leaning wall only affects horizontal motion. Example: target (4, 0, 0)
    // against normal (-0.6, 0, 0.8) gives into = -2.4 and leaves (2.56, 0, 1.92), a slide along
    // the wall. A target leading away from the wall gives into >= 0 and passes unchanged.
    n.y = 0.0f;
    n = eng::safe_normalize(n);
    const float into = glm::dot(target, n);
    return into < 0.0f ? target - n * into : target;
}

// Checks in the order discovered, then charges, as interact() does, so the prompt matches what the
// action will do. Change both together.
std::string PlayerController::interaction_label(eng::Node* object) const {
    if (!object) return "";
    if (auto* s = dynamic_cast<ScannableObject*>(object); s && s->data) {
        auto* dm = DiscoveryManager::get();
        if (!dm || !dm->is_discovered(s->data->code)) return "Identifier d'abord au scanner";
        if (s->charges <= 0) {
            std::string name = eng::get_string(dm->get_entry(s->data->code), "name", s->data->display_name);
            return eng::format("%s : en repousse", name);
        }
        auto* inv = InventoryManager::get();
        std::string item = inv ? inv->item_name(s->data->yield_item) : s->data->yield_item;
        return eng::format("Collecter %s (%d)", item, s->charges);
    }
    if (object->is_in_group(LABORATORY_GROUP)) return "Entrer dans le laboratoire";
    if (object->is_in_group("ship")) return "Embarquer dans le vaisseau";
    return "";
}

bool PlayerController::_door_in_reach() const {
    if (!tree()) return false;
    eng::Vec3 me = global_position();
    for (auto* n : tree()->get_nodes_in_group("module_door")) {
        auto* door = dynamic_cast<eng::Node3D*>(n);
        if (!door) continue;
        // Height is tested apart from ground distance. With the probe 1.2 above the door's origin
        // and a limit of 3, the origin may lie from 4.2 below to 1.8 above the player's feet.
        eng::Vec3 probe = door->global_position() + eng::Vec3(0.0f, DOOR_PROBE_HEIGHT, 0.0f);
        float across = glm::length(eng::Vec2(probe.x - me.x, probe.z - me.z));
        if (across <= DOOR_REACH && std::abs(probe.y - me.y) < DOOR_HEIGHT_LIMIT) return true;
    }
    return false;
}

std::string PlayerController::interact() {
    eng::Node3D* target = find_interactable();
    if (!target) {
        // Beside a module door the "nothing here" toast is held back.
        if (!_door_in_reach()) notify("Rien à collecter ici.", "info");
        return "";
    }
    // Only the word is returned; entering the place is left to the caller. A building outside the
    // laboratory group ends at the cast below with "" and no toast.
    if (target->is_in_group(LABORATORY_GROUP)) return "lab";
    if (target->is_in_group("ship")) return "ship";
    auto* object = dynamic_cast<ScannableObject*>(target);
    if (!object) return "";
    auto* dm = DiscoveryManager::get();
    if (!dm || !dm->is_discovered(object->data->code)) {
        auto* gm = GameManager::get();
        bool touch = gm && gm->is_touch;
        notify(std::string("Identifiez d'abord cet objet avec le scanner") + (touch ? "." : " (clic droit maintenu)."),
               "warning");
        return "";
    }
    if (object->charges <= 0) {
        notify("Ce gisement repousse, revenez plus tard.", "info");
        return "";
    }
    // The toast shows the amount harvest() returned, not the charges seen beforehand.
    int64_t got = object->harvest();
    auto* inv = InventoryManager::get();
    std::string item = inv ? inv->item_name(object->data->yield_item) : object->data->yield_item;
    notify(eng::format("+%d %s", got, item), "success");
    return "";
}

std::unique_ptr<PlayerController> make_player_scene() { return std::make_unique<PlayerController>(); }

}  // namespace tv
