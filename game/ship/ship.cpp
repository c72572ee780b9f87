/*
 * Builds the parked ship's nodes and moves its body between the ground and hover height. The first
 * entry into the tree builds the ship, and a changed ship number builds it again, replacing the
 * body's children, the collider and the light. The body node itself is kept across rebuilds, so a
 * lift under way goes on moving the same node. take_off and touch_down share one motion slot and
 * stop the earlier tween before starting theirs. The static functions need no parked ship:
 * add_model can put a measured and scaled model under whatever parent it is given.
 */
#include "game/ship/ship.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/model_import.h"
#include "engine/core/format.h"
#include "engine/core/fs.h"
#include "engine/core/log.h"
#include "engine/core/tween.h"
#include "engine/physics/shape.h"
#include "engine/render/primitives.h"
#include "engine/scene/animation_player.h"
#include "engine/scene/light_3d.h"
#include "engine/scene/mesh_instance_3d.h"
#include "engine/scene/physics_body_3d.h"
#include "engine/scene/physics_collision_shape_3d.h"
#include "game/player/appearance_manager.h"
#include "game/player/ship_catalogue.h"
#include "game/ship/engine_flame.h"
#include "game/world/world.h"

namespace tv {

namespace {

using eng::Vec3;

constexpr float FLAME_LENGTH = 2.6f, FLAME_RADIUS = 0.42f;
// Negative z is the tail. A model scaled to 6.5 m and centred ends at z = -3.25, so a flame at
// -3.3 starts just behind it; the primitive hull has its own, nearer place.
const Vec3 FLAME_AT_MODEL{0.0f, 1.6f, -3.3f};
const Vec3 FLAME_AT_HULL{0.0f, 1.6f, -2.75f};
const Vec3 GLOW_COLOUR{0.37f, 0.85f, 0.89f};

std::shared_ptr<eng::StandardMaterial> material(const Vec3& albedo, float metallic = 0.0f, float roughness = 1.0f) {
    auto m = std::make_shared<eng::StandardMaterial>();
    m->albedo = eng::Vec4(albedo, 1.0f);
    m->metallic = metallic;
    m->roughness = roughness;
    return m;
}

eng::MeshInstance3D* add_mesh(eng::Node& parent, std::shared_ptr<eng::Mesh> mesh,
                              std::shared_ptr<eng::StandardMaterial> mat, const Vec3& at,
                              const Vec3& rotation = Vec3(0.0f), const Vec3& scale = Vec3(1.0f)) {
    auto node = std::make_unique<eng::MeshInstance3D>("Part", std::move(mesh));
    node->material_override = std::move(mat);
    node->set_position(at);
    node->set_rotation(rotation);
    node->set_scale(scale);
    return static_cast<eng::MeshInstance3D*>(parent.add_child(std::move(node)));
}

// A NaN or an infinity in one component is enough to fail.
bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Both the build and the check for a changed ship read the number here, so they agree even without
// an AppearanceManager, when the default ship stands in.
int chosen_ship() {
    const AppearanceManager* am = AppearanceManager::get();
    return am ? am->ship : AppearanceManager::DEFAULT_SHIP;
}

}  // namespace

// --- the catalogue ---

std::string Ship::model_path(int n) {
    // The returned path is the packaged one, not the resolved file path. MODEL_PATH is returned
    // without a check of its own, which is why add_model tests for existence again.
    const std::string own = eng::format("assets/ships/ship_%d.glb", n);
    return eng::fs::exists(eng::fs::res_path(own)) ? own : MODEL_PATH;
}

std::string Ship::ship_name(int n) { return ShipCatalogue::ship_name(n); }

eng::Aabb Ship::model_aabb(const eng::Node& node, const eng::Transform3D& frame) {
    eng::Transform3D here = frame;
    // A node without a transform passes the frame on unchanged, so meshes below it are still
    // measured in the right place.
    if (auto* n3 = dynamic_cast<const eng::Node3D*>(&node)) here = frame * n3->transform();
    eng::Aabb box;
    bool found = false;
    auto merge = [&](const eng::Aabb& b) {
        // A zero box at the origin means "no mesh here". Merged like a real box it would stretch
        // the result to the origin: a mesh spanning z 4 to 6 with an empty child would measure 0
        // to 6.
        if (b.size == Vec3(0.0f) && b.position == Vec3(0.0f)) return;
        box = found ? box.merged(b) : b;
        found = true;
    };
    if (auto* mi = dynamic_cast<const eng::MeshInstance3D*>(&node); mi && mi->mesh) {
        Vec3 lo, hi;
        mi->mesh->bounds(lo, hi);
        merge(eng::Aabb(lo, hi - lo).transformed(here));
    }
    for (const eng::Node* child : node.children()) merge(model_aabb(*child, here));
    return box;
}

// Nothing touches parent before the last line, so a null return leaves it as it was and _build can
// put the primitive hull there instead.
eng::Node3D* Ship::add_model(eng::Node& parent, float y, bool centered, int n) {
    const std::string path = model_path(n < 0 ? chosen_ship() : n);
    const std::string file = eng::fs::res_path(path);
    if (!eng::fs::exists(file)) return nullptr;
    eng::ModelLoadResult loaded = eng::load_model(file);
    if (!loaded.ok()) {
        eng::log_warning("Modèle de vaisseau illisible : " + loaded.message);
        return nullptr;
    }
    std::unique_ptr<eng::Node3D> model = eng::instantiate_model(loaded.model);
    if (!model) return nullptr;
    // A replaced file may hold no mesh or broken numbers: the caller then builds the primitive hull.
    const eng::Aabb box = model_aabb(*model);
    if (!finite(box.position) || !finite(box.size) || !box.has_volume()) {
        eng::log_warning("Modèle de vaisseau sans volume : " + path);
        return nullptr;
    }
    // The smaller of the two factors wins, which keeps the proportions. A box 13 long and 10 wide
    // gets 6.5 / 13 = 0.5; at 20 wide the cap gives 9 / 20 = 0.45, and the ship ends up 5.85 m
    // long. The 0.001 floor keeps a nearly flat box from dividing by zero.
    float factor = MODEL_SCALE / std::max(box.size.z, 0.001f);
    factor = std::min(factor, MAX_WIDTH / std::max(box.size.x, 0.001f));
    const Vec3 centre = box.center();
    // The box was measured with the model's own transform included, so the shift is subtracted
    // from the present position instead of replacing it. It is in unscaled model units; the
    // pivot's scale applies to it afterwards.
    model->set_position(model->position() - Vec3(centre.x, centered ? centre.y : box.position.y, centre.z));
    auto pivot = std::make_unique<eng::Node3D>("ModelPivot");
    pivot->set_scale(Vec3(factor));
    pivot->set_position({0.0f, y, 0.0f});
    pivot->set_meta("norm", factor);
    pivot->add_child(std::move(model));
    return static_cast<eng::Node3D*>(parent.add_child(std::move(pivot)));
}

// --- the parked ship ---

Ship::Ship() : eng::Node3D("Ship") {}

// The cast also gives null when the world's ship node is of another type.
Ship* Ship::parked(const World* world) { return world ? dynamic_cast<Ship*>(world->ship.get()) : nullptr; }

Ship::~Ship() = default;

void Ship::enter_tree() {
    add_to_group(GROUP);
    if (!_body) _body = add_new_child<eng::Node3D>("Body");
    // -1 means never built. A ship that leaves the tree and comes back keeps its parts; just the
    // signal connection is made anew, matching the disconnect in exit_tree.
    if (_built_ship < 0) _build();
    if (auto* am = AppearanceManager::get())
        am->changed.connect(&_listener, [this] { _on_appearance_changed(); });
}

void Ship::exit_tree() {
    if (auto* am = AppearanceManager::get()) am->changed.disconnect_owner(&_listener);
}

void Ship::_on_appearance_changed() {
    // The signal also covers changes that leave the ship number alone, and those must not cost a
    // rebuild.
    if (chosen_ship() != _built_ship) _build();
}

void Ship::_build() {
    _built_ship = chosen_ship();
    // The references may already be empty, so they are tested before the nodes are queued for
    // freeing.
    for (auto& extra : _extras)
        if (eng::Node* n = extra.get()) n->queue_free();
    _extras.clear();
    eng::Node3D* body = _body.get();
    // Freed at the end of the frame, out of the body at once so that the new build stands alone.
    if (body->child_count() > 0) {
        // Reparenting shrinks the body's child list, which ends the loop below. The holder is
        // hidden because the old parts stay in the tree until the queued free runs.
        auto* discarded = add_new_child<eng::Node3D>("Discarded");
        discarded->hide();
        while (body->child_count() > 0) body->children().back()->reparent(discarded);
        discarded->queue_free();
    }

    auto hull = material({0.78f, 0.82f, 0.86f}, 0.6f, 0.35f);
    auto dark = material({0.12f, 0.14f, 0.18f});
    auto glow = material(GLOW_COLOUR);
    glow->emission_enabled = true;
    glow->emission = eng::Vec4(GLOW_COLOUR, 1.0f);
    glow->emission_energy = 3.0f;

    // The result decides two more things: the primitive hull brings its own struts, so legs are
    // added for a model alone, and the flame's place differs.
    const bool with_model = add_model(*body, MODEL_LIFT) != nullptr;
    if (with_model) _add_legs(dark);
    else _build_hull(hull, dark, glow);

    auto flame = std::make_unique<EngineFlame>(FLAME_LENGTH, FLAME_RADIUS, 1);
    flame->set_position(with_model ? FLAME_AT_MODEL : FLAME_AT_HULL);
    flame->set_power(0.0f);
    flame->hide();
    _flame = static_cast<EngineFlame*>(body->add_child(std::move(flame)));
    _add_extras();
}

// The capsule is turned a quarter turn about x to lie along z. The factor s mirrors the wings and
// struts, and since it also flips the wing's roll, both tips droop. Struts 1.1 high centred at
// 0.55 put their feet at y = 0.
void Ship::_build_hull(const std::shared_ptr<eng::StandardMaterial>& hull,
                       const std::shared_ptr<eng::StandardMaterial>& dark,
                       const std::shared_ptr<eng::StandardMaterial>& glow) {
    eng::Node3D& body = *_body.get();
    add_mesh(body, eng::capsule_mesh(0.9f, 5.0f), hull, {0.0f, 1.6f, 0.0f}, {eng::PI * 0.5f, 0.0f, 0.0f});
    add_mesh(body, eng::sphere_mesh(0.62f, 1.24f), glow, {0.0f, 2.05f, 1.5f}, Vec3(0.0f), {1.0f, 0.6f, 1.3f});
    for (float s : {-1.0f, 1.0f}) {
        add_mesh(body, eng::box_mesh({3.2f, 0.12f, 1.6f}), hull, {1.9f * s, 1.35f, -0.6f}, {0.0f, 0.0f, -0.12f * s});
        add_mesh(body, eng::box_mesh({0.12f, 1.1f, 0.12f}), dark, {0.9f * s, 0.55f, 0.9f});
        add_mesh(body, eng::box_mesh({0.12f, 1.1f, 0.12f}), dark, {0.9f * s, 0.55f, -1.4f});
    }
    add_mesh(body, eng::box_mesh({0.14f, 1.3f, 1.2f}), hull, {0.0f, 2.6f, -1.9f});
}

// Legs 0.5 high centred at 0.25 reach from the ground to y = 0.5, which is 0.05 above MODEL_LIFT,
// so they run slightly into the model instead of leaving a gap.
void Ship::_add_legs(const std::shared_ptr<eng::StandardMaterial>& dark) {
    for (float s : {-1.0f, 1.0f})
        for (float z : {1.6f, -1.8f}) add_mesh(*_body.get(), eng::box_mesh({0.14f, 0.5f, 0.14f}), dark, {1.1f * s, 0.25f, z});
}

// These hang on the ship node, not on the body, so emptying the body does not remove them and
// _build has to free them through _extras. The collider has one fixed size whichever model was
// loaded.
void Ship::_add_extras() {
    auto collider = std::make_unique<eng::StaticBody3D>("ShipCollider");
    auto shape = std::make_unique<eng::CollisionShape3D>(eng::Shape3D::box({3.4f, 2.6f, 6.4f}));
    shape->set_position({0.0f, 1.4f, 0.0f});
    collider->add_child(std::move(shape));
    _extras.emplace_back(add_child(std::move(collider)));

    auto light = std::make_unique<eng::OmniLight3D>("ShipLight");
    light->light_color = eng::Vec4(GLOW_COLOUR, 1.0f);
    light->range = 5.0f;
    light->shadow_enabled = false;
    light->set_position({0.0f, 1.0f, -2.8f});
    _extras.emplace_back(add_child(std::move(light)));
}

// --- the lift ---

eng::Tween* Ship::take_off() {
    if (EngineFlame* f = _flame.get()) {
        f->show();
        f->set_power(TAKEOFF_POWER);
    }
    // Two live tweens would both write the body's position in the same frame.
    if (eng::Tween* old = _motion.get()) old->kill();
    eng::Node3D* body = _body.get();
    eng::Tween* t = create_tween();
    // The result can be null, so a caller that waits for the end has to test it first.
    if (!t || !body) return t;
    // The start is read from the body, so a lift that interrupts a descent continues from the
    // height reached. The raw pointer holds because rebuilds empty the body but do not replace it.
    t->tween_property([body] { return body->position(); }, [body](Vec3 p) { body->set_position(p); },
                      Vec3(0.0f, LIFT_HEIGHT, 0.0f), LIFT_TIME)
        .set_trans(eng::Trans::Quad)
        .set_ease(eng::Ease::In);
    _motion = t;
    return t;
}

eng::Tween* Ship::touch_down() {
    if (eng::Tween* old = _motion.get()) old->kill();
    eng::Node3D* body = _body.get();
    eng::Tween* t = create_tween();
    if (!t || !body) return t;
    // The descent takes DESCENT_TIME from whatever height the body has, and easing out makes it
    // slow down towards the ground.
    t->tween_property([body] { return body->position(); }, [body](Vec3 p) { body->set_position(p); }, Vec3(0.0f),
                      DESCENT_TIME)
        .set_trans(eng::Trans::Quad)
        .set_ease(eng::Ease::Out);
    // The flame is looked up at the end: a rebuild during the descent makes a new one.
    t->tween_callback([this] {
        if (EngineFlame* f = _flame.get()) f->hide();
    });
    _motion = t;
    return t;
}

}  // namespace tv
