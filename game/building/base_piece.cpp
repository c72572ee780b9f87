/*
 * Builds a modular piece from its model and runs its door. setup must supply the record before the
 * node enters the tree, because the model is loaded once, at the first entry, and model and
 * collision body become separate children. From then on process opens and closes the door by the
 * player's distance, and the interact action can hold it open. Both go through set_open, which
 * keeps is_open, the collision layer and the movement in step.
 */
#include "game/building/base_piece.h"

#include <cmath>
#include <map>

#include "engine/assets/model_import.h"
#include "engine/core/fs.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/scene/mesh_instance_3d.h"
#include "game/core/world_host.h"

namespace tv {

namespace {

constexpr float HEIGHT_TOLERANCE = 3.0f;
constexpr float EYE_OFFSET = 1.2f;

// Models are read once per path; a model that fails to read stays null.
std::shared_ptr<const eng::ModelData> piece_model(const std::string& model_path) {
    static std::map<std::string, std::shared_ptr<const eng::ModelData>> cache;
    auto found = cache.find(model_path);
    if (found != cache.end()) return found->second;
    // The empty slot goes in before loading, so a missing or unreadable file is remembered as null
    // and not tried again.
    std::shared_ptr<const eng::ModelData>& slot = cache[model_path];
    const std::string path = eng::fs::res_path(model_path);
    if (!eng::fs::exists(path)) return slot;
    eng::ModelLoadResult loaded = eng::load_model(path);
    if (!loaded.ok()) {
        eng::log_warning("Modèle illisible : " + loaded.message);
        return slot;
    }
    slot = loaded.model;
    return slot;
}

void gather_shapes(const eng::Node& node, const eng::Transform3D& placed,
                   std::vector<std::unique_ptr<eng::CollisionShape3D>>& out) {
    if (auto* instance = dynamic_cast<const eng::MeshInstance3D*>(&node); instance && instance->mesh) {
        std::vector<eng::Vec3> vertices;
        std::vector<int> indices;
        for (const eng::Surface& s : instance->mesh->surfaces()) {
            // Surfaces share one vertex list, so indices shift by the vertices already there:
            // after a surface of 4, index 0 becomes 4.
            const int base = int(vertices.size());
            vertices.insert(vertices.end(), s.positions.begin(), s.positions.end());
            if (s.indices.empty())
                for (size_t i = 0; i < s.positions.size(); ++i) indices.push_back(base + int(i));
            for (uint32_t i : s.indices) indices.push_back(base + int(i));
        }
        if (!indices.empty()) {
            auto shape = std::make_unique<eng::CollisionShape3D>(
                eng::Shape3D::triangle_mesh(std::move(vertices), std::move(indices)));
            shape->set_transform(placed);
            out.push_back(std::move(shape));
        }
    }
    for (const eng::Node* child : node.children()) {
        eng::Transform3D below = placed;
        // A child that is not a Node3D passes its parent's placement on unchanged.
        if (auto* n3 = dynamic_cast<const eng::Node3D*>(child)) below = placed * n3->transform();
        gather_shapes(*child, below, out);
    }
}

}  // namespace

std::vector<std::unique_ptr<eng::CollisionShape3D>> BasePiece::collision_shapes(const eng::Node& root) {
    std::vector<std::unique_ptr<eng::CollisionShape3D>> out;
    gather_shapes(root, eng::Transform3D(), out);
    return out;
}

std::unique_ptr<eng::Node3D> BasePiece::model_instance(const std::string& model_path) {
    if (model_path.empty()) return nullptr;
    return eng::instantiate_model(piece_model(model_path));
}

bool BasePiece::near(const eng::Vec3& position, float distance) const {
    const eng::Vec3 origin = global_position();
    const float dx = position.x - origin.x, dz = position.z - origin.z;
    if (std::sqrt(dx * dx + dz * dz) >= distance) return false;
    // With the origin at height 10 this accepts heights between 8.2 and 14.2, so a door ignores
    // players far above or below it.
    return std::fabs(position.y - (origin.y + EYE_OFFSET)) < HEIGHT_TOLERANCE;
}

void BasePiece::enter_tree() {
    if (_started) return;
    _started = true;
    add_to_group("module_piece");
    _load_model();
}

void BasePiece::_load_model() {
    if (!data || data->model_path.empty()) return;
    auto instance = model_instance(data->model_path);
    if (!instance) return;
    auto solid = std::make_unique<eng::StaticBody3D>("Body");
    solid->set_collision_layer(WALK_LAYER);
    // Shapes are read before the instance is moved into the tree below, which leaves the pointer
    // empty.
    for (auto& shape : collision_shapes(*instance)) solid->add_child(std::move(shape));
    model = static_cast<eng::Node3D*>(add_child(std::move(instance)));
    body = static_cast<eng::StaticBody3D*>(add_child(std::move(solid)));
    if (!data->door) return;
    add_to_group("module_door");
    auto* clips = dynamic_cast<eng::AnimationPlayer*>(model->find_child("AnimationPlayer", true));
    if (clips && clips->has_animation("open") && clips->has_animation("close")) door_clips = clips;
}

void BasePiece::set_open(bool open) {
    if (!_is_door() || open == is_open) return;
    is_open = open;
    // The body does not move with the model, so an open door lets players through by leaving the
    // walk layer at once.
    if (body) body->set_collision_layer(open ? 0 : WALK_LAYER);
    if (door_clips) {
        door_clips->play(open ? "open" : "close");
        return;
    }
    _slide_target = open ? SLIDE_HEIGHT : 0.0f;
}

void BasePiece::toggle_hold() {
    held = !held;
    // Letting go closes the door at once, but process reopens it while the player is within
    // OPEN_DIST.
    set_open(held);
}

void BasePiece::process(double dt) {
    if (!_is_door()) return;
    if (model && !door_clips) {
        eng::Vec3 p = model->position();
        // At 3 m in 0.5 s, a frame of 0.1 s moves the model 0.6 m; min and max stop it exactly at
        // the target.
        const float step = float(dt) * SLIDE_HEIGHT / SLIDE_TIME;
        if (p.y < _slide_target) p.y = std::min(_slide_target, p.y + step);
        else p.y = std::max(_slide_target, p.y - step);
        model->set_position(p);
    }
    WorldHost* host = world_host();
    eng::Vec3 player;
    if (!host || !host->player_position(player)) return;
    // The gap between 2.8 m and 3.8 m keeps a door from flickering when the player stands near the
    // limit.
    if (!is_open && near(player, OPEN_DIST)) set_open(true);
    else if (is_open && !held && !near(player, CLOSE_DIST)) set_open(false);
}

void BasePiece::unhandled_input(eng::InputEvent& ev) {
    if (!_is_door() || !eng::Input::get().event_is_action_pressed(ev, "interact")) return;
    WorldHost* host = world_host();
    eng::Vec3 player;
    if (!host || !host->player_position(player) || !near(player, HOLD_DIST)) return;
    toggle_hold();
    ev.handled = true;
}

}  // namespace tv
