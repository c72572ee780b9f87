/*
 * Turns the player's aim and pulses into scan progress. Each frame process() updates the aim
 * first, because the cone, the target choice and the beam all read aim_dir, then feeds progress to
 * the chosen object. pulse() only queues one Ping per object in range, with a delay that matches
 * the wave's travel; process() counts these down and _wave_hit() pays the progress and shows the
 * marker. The visible wave is decoration and decides no hits.
 */
#include "game/scanner/scanner.h"

#include <cmath>

#include "engine/core/fs.h"
#include "engine/core/input_event.h"
#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/core/tween.h"
#include "engine/input/input.h"
#include "engine/render/material.h"
#include "engine/render/primitives.h"
#include "engine/scene/mesh_instance_3d.h"
#include "game/core/game_manager.h"
#include "game/core/world_host.h"
#include "game/discovery/discovery_manager.h"
#include "game/discovery/scannable_data.h"
#include "game/inventory/inventory_manager.h"
#include "game/player/camera_rig.h"
#include "game/player/player_controller.h"
#include "game/player/player_input.h"
#include "game/core/player_state.h"
#include "game/scanner/scannable_object.h"

namespace tv {

namespace {

const eng::Vec3 SCAN_COLOR{0.18f, 0.83f, 0.88f};
const float HALF_CONE = eng::deg_to_rad(Scanner::CONE * 0.5f);

eng::Vec2 flat(const eng::Vec3& v) { return {v.x, v.z}; }

float angle_between(const eng::Vec2& a, const eng::Vec2& b) {
    float la = glm::length(a), lb = glm::length(b);
    // A zero vector has no direction; answering PI puts it outside the cone. The clamp below keeps
    // rounding from pushing the cosine past 1, where acos gives NaN.
    if (la <= 0.0f || lb <= 0.0f) return eng::PI;
    return std::acos(std::clamp(glm::dot(a, b) / (la * lb), -1.0f, 1.0f));
}

std::shared_ptr<eng::StandardMaterial> glow_material(float alpha, bool vertex_color) {
    auto m = std::make_shared<eng::StandardMaterial>();
    m->albedo = {SCAN_COLOR, alpha};
    m->unshaded = true;
    m->vertex_color = vertex_color;
    m->blend_mode = eng::BlendMode::Add;
    m->transparency = eng::Transparency::Alpha;
    m->cull_mode = eng::CullMode::Disabled;
    m->depth_write = false;
    m->cast_shadow = false;
    return m;
}

// A fan of triangles from the apex toward +z, spanning the cone; bright at the apex, faint at the rim.
std::shared_ptr<eng::Mesh> cone_mesh() {
    eng::Surface s;
    const eng::Vec4 apex{1, 1, 1, 0.16f}, rim{1, 1, 1, 0.02f};
    for (int i = 0; i < Scanner::CONE_SEGMENTS; ++i) {
        // Angles run from -20 to +20 degrees in 16 slices, 2.5 degrees each, measured from +z so
        // that a yaw of atan2(x, z) points the fan along the aim.
        float a0 = -HALF_CONE + 2.0f * HALF_CONE * float(i) / Scanner::CONE_SEGMENTS;
        float a1 = -HALF_CONE + 2.0f * HALF_CONE * float(i + 1) / Scanner::CONE_SEGMENTS;
        s.positions.push_back({0, 0, 0});
        s.positions.push_back({std::sin(a1) * Scanner::RANGE, 0, std::cos(a1) * Scanner::RANGE});
        s.positions.push_back({std::sin(a0) * Scanner::RANGE, 0, std::cos(a0) * Scanner::RANGE});
        s.colors.insert(s.colors.end(), {apex, rim, rim});
        for (int k = 0; k < 3; ++k) s.normals.push_back({0, 1, 0});
    }
    auto m = glow_material(1.0f, true);
    // Drawn without depth test so that uneven ground does not cut into the flat fan.
    m->depth_test = false;
    m->render_priority = 10;
    s.material = m;
    auto mesh = std::make_shared<eng::Mesh>();
    mesh->add_surface(std::move(s));
    return mesh;
}

void add_progress(const ScannableObject& object, double amount) {
    if (auto* dm = DiscoveryManager::get()) dm->add_progress(object.data->code, amount, "scan", object.point_id);
}

}  // namespace

Scanner::Scanner() : eng::Node3D("Scanner") {
    cone = add_new_child<eng::MeshInstance3D>("Cone", cone_mesh());
    cone->cast_shadow = false;
    cone->set_position({0.0f, CONE_HEIGHT, 0.0f});
    cone->hide();
    auto beam_mesh = eng::cylinder_mesh(BEAM_RADIUS, BEAM_RADIUS, 1.0f, 6, false, false);
    beam_mesh->surfaces()[0].material = glow_material(0.7f, false);
    beam = add_new_child<eng::MeshInstance3D>("Beam", beam_mesh);
    beam->cast_shadow = false;
    // Top level, because _place_beam() sets a world transform that must not follow the player's
    // own movement or rotation.
    beam->set_top_level(true);
    beam->hide();
}

float Scanner::reach() const {
    auto* inv = InventoryManager::get();
    // Without an inventory the reach is the plain 16; a multiplier of 1.25 makes it 20.
    return RANGE * (inv ? float(inv->scan_mult()) : 1.0f);
}

void Scanner::process(double dt) {
    cooldown = std::max(cooldown - dt, 0.0);
    aiming = player && player->input && player->input->is_aiming();
    if (auto* gm = GameManager::get()) gm->local_player_state->set_is_scanning(aiming);
    _update_aim();
    cone->set_visible(aiming);
    if (aiming) cone->set_rotation({0.0f, std::atan2(aim_dir.x, aim_dir.z), 0.0f});

    ScannableObject* now = aiming ? best_target() : nullptr;
    // The signal fires only when the choice changes, including to null when the aim is released or
    // nothing is left in the cone.
    if (now != target.get()) {
        target = now;
        target_changed.emit(now);
    }
    if (now && now->data) {
        // Adds 1/scan_time per second, so holding the aim for scan_time seconds gives a total of
        // 1.0. With scan_time 4 and a frame of 0.02 s the step is 0.005.
        add_progress(*now, 1.0 / now->data->scan_time() * dt);
        _place_beam(*now);
    }
    beam->set_visible(now != nullptr);

    // Going backwards lets an entry be erased without skipping one not yet visited. The ping is
    // copied out and removed before the hit, so the hit does not depend on a reference into the
    // vector.
    for (size_t i = pings.size(); i-- > 0;) {
        pings[i].time_left -= dt;
        if (pings[i].time_left > 0.0) continue;
        Ping due = pings[i];
        pings.erase(pings.begin() + long(i));
        // The object may have been freed while the wave travelled; its reference then yields null
        // and the ping is dropped.
        if (auto* object = due.object.get()) _wave_hit(*object, due.bonus);
    }
}

void Scanner::_update_aim() {
    if (!player) return;
    if (!aiming) {
        aim_dir = player->facing();
        return;
    }
    PlayerInput* in = player->input;
    if (in && in->touch_aim) {
        // On touch the movement stick also aims, turned by the camera's yaw so that up on the
        // stick means away from the camera. Below 0.2 the stick counts as idle and the player's
        // facing is used.
        if (glm::length(in->touch_move) > 0.2f) {
            float yaw = player->camera_rig ? player->camera_rig->yaw : 0.0f;
            eng::Vec3 d = eng::basis_from_euler({0.0f, yaw, 0.0f}) * eng::Vec3(in->touch_move.x, 0.0f, in->touch_move.y);
            aim_dir = eng::safe_normalize(d);
        } else {
            aim_dir = player->facing();
        }
        return;
    }
    auto* rig = player->camera_rig.get();
    if (!rig) return;
    auto hit = rig->ground_point(eng::Input::get().mouse_position());
    // When the mouse ray misses the ground, or lands within 0.3 of the player where the direction
    // would jitter, the previous aim_dir is kept.
    if (!hit) return;
    eng::Vec3 offset = *hit - player->global_position();
    offset.y = 0.0f;
    if (glm::length(offset) > 0.3f) aim_dir = eng::safe_normalize(offset);
}

ScannableObject* Scanner::best_target() const {
    if (!tree() || !player) return nullptr;
    const eng::Vec3 me = player->global_position();
    const float limit = reach();
    ScannableObject* best = nullptr;
    float best_score = 0.0f;
    for (auto* n : tree()->get_nodes_in_group("scannable")) {
        auto* object = dynamic_cast<ScannableObject*>(n);
        if (!object || !object->data) continue;
        eng::Vec2 d = flat(object->global_position() - me);
        float length = glm::length(d);
        // Distance is measured on the ground plane, so height differences do not matter. An object
        // right on top of the player has no usable direction and is skipped.
        if (length > limit || length < 0.01f) continue;
        float a = angle_between(flat(aim_dir), d);
        if (a > HALF_CONE + 1e-5f) continue;
        // The lowest score wins, and being off-axis costs extra, with the angle in radians. An
        // object 5 away at 0.3 rad scores 9.5 and loses to one 8 away dead ahead, which scores 8.
        float score = length * (1.0f + 3.0f * a);
        if (!best || score < best_score) {
            best = object;
            best_score = score;
        }
    }
    return best;
}

void Scanner::_place_beam(const ScannableObject& object) {
    eng::Vec3 a = player->global_position() + eng::Vec3(0.0f, 1.3f, 0.0f) + aim_dir * 0.5f;
    eng::Vec3 b = object.global_position() + eng::Vec3(0.0f, 0.45f * object.marker_height(), 0.0f);
    eng::Vec3 axis = b - a;
    float length = glm::length(axis);
    if (length < 1e-4f) return;
    eng::Vec3 y = axis / length;
    // The cross product needs a helper that is not parallel to the beam, so a nearly vertical beam
    // uses the x axis instead of y.
    eng::Vec3 helper = std::abs(y.y) < 0.99f ? eng::Vec3(0, 1, 0) : eng::Vec3(1, 0, 0);
    eng::Vec3 x = glm::normalize(glm::cross(helper, y));
    eng::Vec3 z = glm::cross(x, y);
    // The beam mesh is a cylinder of height 1 centred on its origin: stretching its y axis by the
    // length and placing it at the midpoint makes it span exactly from a to b.
    eng::Mat3 basis(x, y * length, z);
    beam->set_global_transform(eng::Transform3D(basis, (a + b) * 0.5f));
}

bool Scanner::pulse() {
    auto* gm = GameManager::get();
    // A refused pulse returns false before touching the cooldown, so it costs nothing.
    if (cooldown > 0.0 || (gm && gm->is_typing())) return false;
    cooldown = PULSE_COOLDOWN;
    const eng::Vec3 origin = player ? player->global_position() : global_position();
    _start_wave(origin);
    if (tree())
        for (auto* n : tree()->get_nodes_in_group("scannable")) {
            auto* object = dynamic_cast<ScannableObject*>(n);
            if (!object || !object->data) continue;
            eng::Vec2 d = flat(object->global_position() - origin);
            float distance = glm::length(d);
            if (distance > WAVE_RADIUS) continue;
            bool in_aim = aiming && angle_between(flat(aim_dir), d) < HALF_CONE - 1e-5f;
            // The delay grows with distance: 13 away is half the radius, so the hit comes after
            // 0.65 s. The aimed bonus is fixed now, whatever the player aims at when the wave
            // arrives.
            pings.push_back({object, distance / WAVE_RADIUS * WAVE_TIME, in_aim ? AIMED_BONUS : 1.0});
        }
    if (WorldHost* world = world_host()) {
        auto biome = world->biome_at(origin.x, origin.z);
        auto* dm = DiscoveryManager::get();
        // The biome gets its progress at once, without waiting for the wave. At 0.34 a pulse,
        // three pulses offer 1.02, just over the whole.
        if (biome && dm && !dm->is_discovered(biome->code)) {
            dm->add_progress(biome->code, BIOME_STEP, "scan", "");
            biome_progress.emit(biome->code, dm->get_progress(biome->code));
        }
    }
    pulse_emitted.emit(origin);
    return true;
}

void Scanner::_wave_hit(ScannableObject& object, double bonus) {
    if (!object.data) return;
    eng::Vec3 me = player ? player->global_position() : global_position();
    double d = glm::length(object.global_position() - me);
    // Distance is taken from where the player stands now, not from the wave's origin. The factor
    // is 1 up to 5.2 away, 0.7 at 13 and never under 0.3; at 13 with scan_time 2 and no bonus the
    // hit adds 0.126.
    double falloff = std::clamp(1.2 - d / WAVE_RADIUS, 0.3, 1.0);
    add_progress(object, 0.3 * falloff * bonus * 1.2 / object.data->scan_time());
    object.ping();
}

void Scanner::_start_wave(const eng::Vec3& origin) {
    std::string code;
    if (!eng::fs::read_text(eng::fs::res_path(WAVE_SHADER), code)) {
        eng::log_warning(std::string("Onde du scanner introuvable : ") + WAVE_SHADER);
        // Without the shader only the visual is lost; pulse() still queues its pings.
        return;
    }
    auto mat = std::make_shared<eng::ShaderMaterial>(code);
    mat->blend_mode = eng::BlendMode::Add;
    mat->transparency = eng::Transparency::Alpha;
    mat->cull_mode = eng::CullMode::Disabled;
    mat->depth_write = false;
    mat->cast_shadow = false;
    mat->set_shader_parameter("fade", 1.0f);
    auto sphere = eng::sphere_mesh(1.0f, 2.0f, 48, 24);
    sphere->surfaces()[0].material = mat;
    auto* wave = add_new_child<eng::MeshInstance3D>("Wave", sphere);
    wave->cast_shadow = false;
    wave->set_top_level(true);
    wave->set_global_transform(eng::Transform3D(eng::basis_scaled(eng::Vec3(0.5f)), origin));
    // The tween's functions hold a checked reference, not the raw pointer, since the wave node can
    // be freed before they run.
    eng::Ref<eng::MeshInstance3D> ref(wave);
    auto* tween = wave->create_tween();
    if (!tween) return;
    tween->tween_property([ref] { return ref ? ref->scale() : eng::Vec3(0.5f); },
                          [ref](const eng::Vec3& s) { if (ref) ref->set_scale(s); },
                          eng::Vec3(WAVE_RADIUS, WAVE_RADIUS * 0.45f, WAVE_RADIUS), WAVE_TIME)
        .set_trans(eng::Trans::Sine)
        .set_ease(eng::Ease::Out);
    // Runs alongside the growth, so the wave is fully faded when it reaches its final size; the
    // callback after it then frees the node.
    tween->parallel()->tween_property([mat] { return 1.0f; },
                                      [mat](const float& f) { mat->set_shader_parameter("fade", f); }, 0.0f,
                                      WAVE_TIME);
    tween->tween_callback([ref] { if (ref) ref->queue_free(); });
}

// Both arrive only when the interface has not taken the event; typed letters never pulse.
void Scanner::unhandled_input(eng::InputEvent& ev) {
    const eng::Input& input = eng::Input::get();
    if (input.event_is_action_pressed(ev, "pulse")) {
        ev.handled = true;
        if (!input.is_typing()) pulse();
        return;
    }
    if (ev.type != eng::InputEvent::Type::MouseButton || ev.button != 1 || !ev.pressed) return;
    WorldHost* world = world_host();
    // While a building is being placed, the click belongs to the placement.
    if (world && world->is_placing()) return;
    pulse();
}

}  // namespace tv
