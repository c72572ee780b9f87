/*
 * Builds an object's model, collision, light and scan marker once, on first entering the tree,
 * then updates them every frame. ping() shows the marker, which process() fades and hides.
 * harvest() spends charges; spending the last one sets regrow_at, and process() refills them once
 * the wall clock passes that time. The build reads data, node_id, position and regrow_at, so these
 * must be set before the object enters the tree.
 */
#include "game/scanner/scannable_object.h"

#include <chrono>
#include <cmath>

#include "engine/core/format.h"
#include "engine/core/hash.h"
#include "engine/math/color.h"
#include "engine/math/variant_math.h"
#include "engine/physics/shape.h"
#include "engine/scene/label_3d.h"
#include "engine/scene/light_3d.h"
#include "engine/scene/physics_body_3d.h"
#include "engine/scene/physics_collision_shape_3d.h"
#include "game/core/game_manager.h"
#include "game/core/world_host.h"
#include "game/discovery/discovery_manager.h"
#include "game/discovery/scannable_data.h"
#include "game/inventory/inventory_manager.h"
#include "game/models/proc_assets.h"

namespace tv {

namespace {

constexpr float TAU = 6.28318530718f;
const char* const SIGNAL_COLOR = "2dd4e0";

eng::Vec4 hex_color(const std::string& hex) { return eng::Color::hex("#" + hex).to_vec4(); }

}  // namespace

// Wall clock rather than summed frame time, so regrowth goes on even while this object is not
// being processed.
std::function<double()> ScannableObject::unix_now = [] {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
};

std::string ScannableObject::_asset() const { return data ? data->asset_ref : ""; }

// The scanner's beam uses this too, ending at 0.45 of the height: 11 for a monolith puts the
// beam's end 4.95 up.
float ScannableObject::marker_height() const {
    std::string a = _asset();
    if (a == "proc://monolith") return 11.0f;
    if (a == "proc://watcher") return 3.4f;
    if (a == "proc://anomaly") return 4.8f;
    return 2.0f;
}

bool ScannableObject::is_fauna() const { return data && data->category == "fauna"; }

bool ScannableObject::can_harvest() const { return data && data->can_be_harvested() && charges > 0; }

void ScannableObject::enter_tree() {
    add_to_group("scannable");
    if (_built) return;  // re-entering the tree keeps the model and home
    _built = true;
    // Seeding from the id gives the same object the same random sequence each time. The model
    // builder draws from it first, then the yaw, then the wandering, so an extra draw shifts all
    // later ones.
    _rng.seed(eng::hash64(node_id));
    home = position();
    if (data) {
        auto built = ProcAssets::build_scannable(*data, _rng);
        built->set_rotation({0.0f, _rng.randf() * TAU, 0.0f});
        model = static_cast<eng::Node3D*>(add_child(std::move(built)));
        // The model reports its collision radius in "solid"; a missing, non-numeric or zero value
        // means no body.
        double solid = model->get_meta("solid", 0.0).is_number() ? model->get_meta("solid").get<double>() : 0.0;
        if (solid > 0.0) {
            float height = _asset() == "proc://monolith" ? 12.0f : 3.0f;
            auto body = std::make_unique<eng::StaticBody3D>("Body");
            auto shape = std::make_unique<eng::CollisionShape3D>(eng::Shape3D::cylinder(float(solid), height));
            shape->set_position({0.0f, height * 0.5f, 0.0f});  // standing on the object's base
            body->add_child(std::move(shape));
            // The body hangs from this node, not from the model, so shrinking a depleted model
            // leaves the collision at full size.
            add_child(std::move(body));
        }
        eng::Vec3 light_color;
        if (!is_fauna() && eng::variant_to_vec3(model->get_meta("light"), light_color)) {
            auto* light = add_new_child<eng::OmniLight3D>("Light");
            light->light_color = eng::Vec4(light_color, 1.0f);
            light->light_energy = 1.6f;
            light->range = 6.0f;
            light->shadow_enabled = false;
            light->set_position({0.0f, 1.2f, 0.0f});
        }
    }
    _marker = add_new_child<eng::Label3D>("Marker");
    _marker->set_position({0.0f, marker_height(), 0.0f});
    _marker->billboard = true;
    _marker->no_depth_test = true;
    _marker->fixed_size = true;
    _marker->pixel_size = 0.0007f;
    _marker->font_size = 18;
    _marker->outline_size = 8;
    _marker->outline_modulate = hex_color("05080d");
    _marker->hide();
    // Covers an object placed while still regrowing: the model was just built at full scale.
    if (regrow_at > 0.0) _set_depleted_look(true);
}

void ScannableObject::_set_depleted_look(bool depleted) {
    if (model) model->set_scale(eng::Vec3(depleted ? 0.35f : 1.0f));
}

void ScannableObject::ping() {
    std::string code = data ? data->code : "";
    auto* dm = DiscoveryManager::get();
    bool known = dm && dm->is_discovered(code);
    double p = dm ? dm->get_progress(code) : 0.0;
    if (_marker) {
        if (known) {
            eng::Variant e = dm->get_entry(code);
            _marker->text = "◆ " + eng::get_string(e, "name", code);
            std::string c = rarity_color(eng::get_string(e, "rarity"));
            _marker->text_color = c.empty() ? eng::Vec4(1.0f) : hex_color(c);
        } else {
            // Progress is a fraction and the cast truncates, so 0.349 reads 34%.
            _marker->text = eng::format("◇ Signal  %d%%", int(p * 100.0));
            _marker->text_color = hex_color(SIGNAL_COLOR);
        }
        // An earlier fade may have left the alpha near zero.
        _marker->modulate.a = 1.0f;
        _marker->show();
    }
    _marker_left = MARKER_TIME;
    pinged.emit();
}

int64_t ScannableObject::harvest() {
    if (!can_harvest()) return 0;
    --charges;
    if (auto* inv = InventoryManager::get()) inv->add(data->yield_item, data->yield_amount);
    // With three charges, the third harvest starts the regrowth. The end time is also stored under
    // node_id, and process() erases that entry when the charges return.
    if (charges <= 0) {
        regrow_at = unix_now() + regrow_seconds;
        if (auto* gm = GameManager::get()) gm->depleted[node_id] = regrow_at;
        _set_depleted_look(true);
    }
    harvested.emit(charges);
    return data->yield_amount;
}

void ScannableObject::process(double dt) {
    _time += dt;
    if (_marker_left > 0.0 && _marker) {
        _marker_left -= dt;
        // Clamping the seconds left gives full opacity until the last second, then a linear fade:
        // 0.4 s left is alpha 0.4.
        _marker->modulate.a = float(std::clamp(_marker_left, 0.0, 1.0));
        if (_marker_left <= 0.0) _marker->hide();
    }
    if (regrow_at > 0.0 && unix_now() >= regrow_at) {
        regrow_at = 0.0;
        charges = MAX_CHARGES;
        if (auto* gm = GameManager::get()) gm->depleted.erase(node_id);
        _set_depleted_look(false);
    }
    if (_asset() == "proc://anomaly") _animate_anomaly();
    if (is_fauna() && !creature) _idle_motion(dt);
}

void ScannableObject::_animate_anomaly() {
    if (!model) return;
    if (auto* f = dynamic_cast<eng::Node3D*>(model->find_child("Float", false))) {
        f->set_rotation({0.0f, float(std::fmod(0.6 * _time, double(TAU))), 0.0f});
        eng::Vec3 p = f->position();
        f->set_position({p.x, float(1.6 + 0.4 * std::sin(1.3 * _time)), p.z});
    }
    float pulse = float(1.0 + 0.04 * std::sin(2.0 * _time));
    // This overwrites the model's scale every frame, so the depleted factor must be applied again
    // here or a spent anomaly would look full.
    model->set_scale(eng::Vec3(pulse * (regrow_at > 0.0 ? 0.35f : 1.0f)));
}

void ScannableObject::_idle_motion(double dt) {
    WorldHost* world = world_host();
    if (!world) return;
    auto* gm = GameManager::get();
    // Without a player state the position is put absurdly far away, so nothing flees.
    eng::Vec3 player = gm && gm->local_player_state ? gm->local_player_state->position : eng::Vec3(1e9f);
    eng::Vec3 pos = position();
    float speed = WANDER_SPEED;
    _wait -= dt;
    eng::Vec3 away = pos - player;
    // While the player is within 6 the target is pushed ahead again each frame; beyond that the
    // glider heads for the last target at wander speed.
    if (_asset() == "proc://glider" && glm::length(away) < FLEE_DISTANCE) {
        eng::Vec3 flat = eng::safe_normalize(eng::Vec3(away.x, 0.0f, away.z));
        _target = pos + flat * FLEE_DISTANCE;
        speed = FLEE_SPEED;
    } else if (_wait <= 0.0 || glm::length(eng::Vec2(_target.x - pos.x, _target.z - pos.z)) < 0.5f) {
        _wait = _rng.randf_range(3.0f, 7.0f);
        // Two separate statements fix the order of the draws, which C++ leaves open between
        // function arguments. The target stays within 10 of home on each axis.
        float tx = _rng.randf_range(-10.0f, 10.0f);
        float tz = _rng.randf_range(-10.0f, 10.0f);
        _target = home + eng::Vec3(tx, 0.0f, tz);
    }
    eng::Vec3 to{_target.x - pos.x, 0.0f, _target.z - pos.z};
    // Stopping short of the target avoids normalizing a near-zero vector.
    if (glm::length(to) > 0.3f) {
        eng::Vec3 step = glm::normalize(to) * float(speed * dt);
        pos += step;
        if (model) {
            eng::Vec3 rot = model->rotation();
            float want = std::atan2(step.x, step.z);
            // The remainder picks the shorter turn: from -3.0 to 3.0 rad the difference 6.0
            // becomes about -0.28. The cap of 1 below stops a long frame from turning past the
            // wanted heading.
            float diff = std::remainder(want - rot.y, TAU);
            rot.y += diff * std::min(1.0f, float(4.0 * dt));
            model->set_rotation(rot);
        }
    }
    float ground = world->height_at(pos.x, pos.z);
    std::string a = _asset();
    if (a == "proc://jellyfish") {
        // Height is recomputed from the terrain each frame, not accumulated; the larger of ground
        // and lake level keeps the jellyfish above water as well as land.
        pos.y = std::max(ground, WorldHost::LAKE_LEVEL) + 2.2f + float(0.35 * std::sin(1.1 * _time));
        float s = float(std::sin(2.2 * _time));
        if (model) model->set_scale({1.0f + 0.06f * s, 1.0f - 0.06f * s, 1.0f + 0.06f * s});
    } else if (a == "proc://watcher") {
        pos.y = ground + float(0.08 * std::sin(1.5 * _time));
    } else {
        pos.y = ground + float(0.03 * std::sin(6.0 * _time));
    }
    set_position(pos);
}

}  // namespace tv
