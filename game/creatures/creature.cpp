/*
 * Drives one animal attached under a scannable object. Entering the tree builds the body once;
 * after that process checks the distance each frame and calls think, which picks one behaviour,
 * turns it into a direction and a speed and hands these to _move and _animate. The scannable
 * object carries the position, the pivot carries the facing, and the body and legs carry the pose.
 * All chance comes from one generator seeded from the node id, so the order of draws matters.
 */
#include "game/creatures/creature.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/scene/light_3d.h"
#include "engine/scene/mesh_instance_3d.h"
#include "game/creatures/creature_body.h"
#include "game/core/world_host.h"
#include "game/creatures/creature_manager.h"
#include "game/discovery/scannable_data.h"
#include "game/scanner/scannable_object.h"

namespace tv {

namespace {

using eng::Vec3;

constexpr float PI = std::numbers::pi_v<float>;
const std::vector<std::string> FAMILIES = {"grazer", "crawler", "stalker", "floater"};

Vec3 flat(const Vec3& v) { return {v.x, 0.0f, v.z}; }

float shorter_arc(float from, float to) {
    float d = std::fmod(to - from + PI, 2.0f * PI);
    if (d < 0.0f) d += 2.0f * PI;
    return d - PI;
}

// The share of the remaining gap to close in this step. The cap prevents overshoot on long frames:
// rate 6 over 0.5 s gives 3.0, cut to 1.
float ease(double delta, double rate) { return float(std::min(rate * delta, 1.0)); }

}  // namespace

Creature::Mode Creature::mode_of(const ScannableData& species) {
    if (species.asset_ref == "proc://jellyfish") return Mode::PEACEFUL;
    if (species.asset_ref == "proc://glider") return Mode::SKITTISH;
    if (species.asset_ref == "proc://watcher") return Mode::HOSTILE;
    // Past the three fixed models rarity decides, and any value but these two, an empty one
    // included, means hostile.
    if (species.rarity == "common") return Mode::PEACEFUL;
    if (species.rarity == "uncommon") return Mode::SKITTISH;
    return Mode::HOSTILE;
}

std::string Creature::family_of(const ScannableData& species) {
    if (species.asset_ref == "proc://jellyfish") return "floater";
    if (species.asset_ref == "proc://glider") return "crawler";
    if (species.asset_ref == "proc://watcher") return "stalker";
    // Hashing the species code gives all its individuals one family. The order of FAMILIES is part
    // of this mapping, so reordering it changes existing animals.
    return FAMILIES[size_t(CreatureBody::hash_of(species.code) % 4)];
}

void Creature::enter_tree() {
    if (_built) return;
    obj = dynamic_cast<ScannableObject*>(parent());
    if (!obj || !obj->data) return;
    // Set only once the parent and its data are known, so a failed entry can be retried, while a
    // later re-entry builds no second body.
    _built = true;
    add_to_group(GROUP);
    _rng.seed(uint64_t(CreatureBody::hash_of(obj->node_id)));
    mode = mode_of(*obj->data);
    family = family_of(*obj->data);
    // Starting on its own target, the creature counts as arrived and picks a first goal as soon as
    // it wanders.
    _target = obj->global_position();
    if (obj->model) obj->model->hide();
    _build_body();
}

void Creature::_build_body() {
    const int mode_number = int(mode);
    // This is the first draw after seeding and is taken in every mode; a draw placed before it
    // would change eye colours and wander paths.
    _eye = CreatureBody::eye_of(mode_number, _rng.randf());
    const eng::Color skin = CreatureBody::skin_of(obj->data->code, is_hostile());
    const auto& plan = CreatureBody::plan(family);
    _pivot = add_new_child<eng::Node3D>("Pivot");
    _body = _pivot->add_new_child<eng::Node3D>("Body");
    _body->set_position({0.0f, plan.body_height, 0.0f});
    _body->add_new_child<eng::MeshInstance3D>("Mesh", CreatureBody::body_mesh(family, mode_number, skin, _eye));
    if (!plan.leg_anchors.empty()) {
        auto leg = CreatureBody::leg_mesh(family, skin);
        for (const auto& anchor : plan.leg_anchors) {
            auto* pivot = _pivot->add_new_child<eng::Node3D>("Leg");
            // The pivot sits at body height with the leg hanging below it, so pitching it swings
            // the leg from the top. The anchor's y holds the z offset.
            pivot->set_position({anchor.x, plan.body_height, anchor.y});
            pivot->add_new_child<eng::MeshInstance3D>("Mesh", leg);
            _legs.push_back(pivot);
        }
    }
    if (is_hostile()) {
        auto* light = _pivot->add_new_child<eng::OmniLight3D>("Glow");
        light->light_color = _eye.to_vec4();
        light->light_energy = 0.7f;
        light->range = 4.0f;
        light->shadow_enabled = false;
        light->set_position({0.0f, plan.body_height + 0.3f, 0.0f});
    }
}

void Creature::process(double dt) {
    if (!auto_ || !obj || !_pivot) return;
    WorldHost* world = world_host();
    Vec3 player;
    if (!world || !world->player_position(player)) return;
    // Out of range think is not called at all, so the timers freeze too and resume where they
    // stopped.
    if (glm::length(obj->global_position() - player) > ACTIVE_RANGE) {
        _pivot->hide();
        return;
    }
    _pivot->show();
    CreatureManager* cm = manager.get();
    think(dt, player, cm && cm->is_night());
}

void Creature::think(double delta, const Vec3& player_position, bool night) {
    if (!obj) return;
    _clock += delta;
    _hit_cooldown -= delta;
    repel_t -= delta;
    calm_t -= delta;
    const Vec3 to_player = flat(player_position - obj->global_position());
    const float dist = glm::length(to_player);
    const Vec3 away = dist > 0.01f ? -to_player / dist : Vec3(0.0f, 0.0f, -1.0f);
    chasing = fleeing = _grazing = false;
    Vec3 dir(0.0f);
    float speed = 0.0f;
    // The first matching case wins, so a repelled hunter retreats even within reach of the player.
    // Once repel_t runs out, a longer calm_t leaves it wandering before it may hunt again.
    if (repel_t > 0.0) {
        dir = away;
        speed = FLEE_SPEED;
    } else if (is_hostile() && night && calm_t <= 0.0 && dist < SIGHT) {
        chasing = true;
        // It halts at 1.5 * 0.8 = 1.2, inside the contact distance, so it can keep hitting without
        // walking into the player.
        if (dist > CONTACT * STOP_RATIO) {
            dir = -away;
            speed = CHASE_SPEED;
        }
        if (dist < CONTACT && _hit_cooldown <= 0.0) {
            _hit_cooldown = HIT_INTERVAL;
            // This can knock the player out and set this creature's calm_t before returning; the
            // current step still uses the direction chosen above.
            if (auto* cm = manager.get()) cm->hurt(DAMAGE);
        }
    } else if (mode == Mode::SKITTISH && dist < FLEE_DIST) {
        fleeing = true;
        dir = away;
        speed = FLEE_SPEED;
    } else {
        _wander(delta, speed, dir);
    }
    _move(delta, dir, speed);
    _animate(delta);
}

void Creature::_wander(double delta, float& speed, Vec3& dir) {
    // The pause also runs down while walking. With 3 s drawn and a goal 8 units off, the walk at
    // 1.6 takes nearly 5 s, so the next goal is picked on arrival.
    _pause -= delta;
    const Vec3 to_target = flat(_target - obj->global_position());
    if (glm::length(to_target) < ARRIVAL) {
        if (_pause > 0.0) {
            _grazing = mode == Mode::PEACEFUL;
            return;
        }
        _pause = _rng.randf_range(float(PAUSE_MIN), float(PAUSE_MAX));
        const float x = _rng.randf_range(-WANDER_BOX, WANDER_BOX);
        const float z = _rng.randf_range(-WANDER_BOX, WANDER_BOX);
        // Goals lie around home rather than the current spot, which keeps wandering from drifting
        // away.
        _target = obj->home + Vec3(x, 0.0f, z);
        return;
    }
    dir = to_target / glm::length(to_target);
    speed = WALK_SPEED * (is_hostile() ? HOSTILE_WALK_RATIO : 1.0f);
}

void Creature::_move(double delta, const Vec3& dir, float speed) {
    moving = speed > 0.0f && dir != Vec3(0.0f);
    if (!moving) return;
    WorldHost* host = world_host();
    Vec3 next = obj->global_position() + dir * speed * float(delta);
    const float terrain = host ? host->height_at(next.x, next.z) : next.y;
    // Walkers refuse ground below -3.2 + 0.15 = -3.05. The new target matters only to wandering; a
    // fleeing or hunting walker just stops at the shore.
    if (!_is_floater() && terrain < WorldHost::LAKE_LEVEL + SHORE_MARGIN) {
        _target = obj->home;
        _pause = 0.0;
        moving = false;
        return;
    }
    const float yaw = _pivot->rotation().y;
    // With x first, yaw 0 faces +z, the side where the body meshes have their eyes.
    const float wanted = std::atan2(dir.x, dir.z);
    _pivot->set_rotation({0.0f, yaw + shorter_arc(yaw, wanted) * ease(delta, 6.0), 0.0f});
    if (_is_floater())
        next.y = std::max(terrain, WorldHost::LAKE_LEVEL) + FLOAT_HEIGHT + FLOAT_BOB * std::sin(1.1f * float(_clock));
    else
        next.y = terrain;
    obj->set_global_position(next);
    // Legs cycle faster with speed: 6.56 radians per second at 1.6, 13.6 at 6.0.
    _phase += delta * (4.0 + 1.6 * speed);
}

void Creature::_animate(double delta) {
    for (size_t i = 0; i < _legs.size(); ++i) {
        float target = 0.0f;
        if (moving)
            target = 0.6f * std::sin(float(_phase) + (i % 2 == 1 ? PI : 0.0f) + 1.3f * float(i / 2));
        // Easing towards the target also brings the legs back to rest smoothly after a stop.
        const float pitch = _legs[i]->rotation().x;
        _legs[i]->set_rotation({pitch + (target - pitch) * ease(delta, 14.0), 0.0f, 0.0f});
    }
    const float body_height = CreatureBody::plan(family).body_height;
    if (_is_floater()) {
        // Height takes 2 - s, so at s = 1.06 it is 0.94: the body flattens as it widens.
        const float s = 1.0f + 0.06f * std::sin(2.2f * float(_clock));
        _body->set_scale({s, 2.0f - s, s});
        return;
    }
    const float bob = moving ? std::abs(std::sin(float(_phase))) * 0.06f : 0.0f;
    _body->set_position({0.0f, body_height + bob, 0.0f});
    const float pitch = _body->rotation().x;
    const float wanted = _grazing ? GRAZE_PITCH : 0.0f;
    _body->set_rotation({pitch + (wanted - pitch) * ease(delta, 4.0), 0.0f, 0.0f});
}

}  // namespace tv
