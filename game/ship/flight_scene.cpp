// The flight's space scene: the sun, the backdrop, the departure and destination planets with
// their atmosphere shells, the asteroid field, the ship with its camera and the space
// environment, and the planet scene's lights kept out of the cabin and of space meanwhile.
#include <cmath>

#include "engine/core/rng.h"
#include "engine/render/primitives.h"
#include "engine/scene/camera_3d.h"
#include "engine/scene/light_3d.h"
#include "engine/scene/mesh_instance_3d.h"
#include "game/core/game_manager.h"
#include "game/interior/interior.h"
#include "game/ship/cosmos.h"
#include "game/ship/cosmos_programs.h"
#include "game/ship/engine_flame.h"
#include "game/ship/flight.h"
#include "game/ship/ship.h"
#include "game/universe/universe_manager.h"

namespace tv {

namespace {

// Without a game manager the answer is false, so the scene is built with the finer desktop meshes.
bool touch_mode() {
    auto* gm = GameManager::get();
    return gm && gm->is_touch;
}

// Walks the whole subtree, also below nodes that draw nothing themselves, because the flight
// camera's cull mask is Cosmos::LAYER alone: a mesh left on another layer would not appear. It
// marks what is there at the time of the call, so it has to run after the last part is attached.
void on_space_layer(eng::Node& n) {
    if (auto* v = dynamic_cast<eng::VisualInstance3D*>(&n)) v->layers = Cosmos::LAYER;
    for (eng::Node* c : n.children()) on_space_layer(*c);
}

// The opacity travels as the alpha of shell_col, and the sun direction is normalised here because
// the constant need not have unit length.
std::shared_ptr<eng::ShaderMaterial> shell_material(const eng::Vec3& colour, float opacity, float power) {
    auto m = cosmos_glsl::program(cosmos_glsl::SHELL, cosmos_glsl::Blend::Alpha);
    m->set_shader_parameter("shell_col", eng::Vec4(colour, opacity));
    m->set_shader_parameter("power", power);
    m->set_shader_parameter("sun_dir", eng::safe_normalize(Cosmos::SUN_DIR));
    return m;
}

// Without a universe manager this gives an empty object rather than null, so the seed and kind
// lookups still receive a record of the usual shape.
eng::Variant planet_record(int id) {
    auto* um = UniverseManager::get();
    return um ? um->planet_info(id) : eng::Variant::object();
}

}  // namespace

// The caller owns the returned node and must attach it. The space layer is already set, so a
// sphere added outside the ship model needs no pass of on_space_layer.
std::unique_ptr<eng::MeshInstance3D> Flight::glow_sphere(float radius, const eng::Vec3& colour) {
    auto mat = std::make_shared<eng::StandardMaterial>();
    mat->unshaded = true;
    mat->albedo = eng::Vec4(colour, 1.0f);
    mat->emission_enabled = true;
    mat->emission = eng::Vec4(colour, 1.0f);
    mat->emission_energy = 3.0f;
    mat->cast_shadow = false;
    // The mesh takes a radius and a full height, so a round ball needs twice the radius as its
    // height.
    auto mesh = eng::sphere_mesh(radius, 2.0f * radius, 24, 12);
    mesh->surfaces()[0].material = mat;
    auto node = std::make_unique<eng::MeshInstance3D>("GlowSphere", mesh);
    node->layers = Cosmos::LAYER;
    node->cast_shadow = false;
    return node;
}

// The order matters: the planets come before the asteroids, because the rocks are kept clear of
// origin_pos and target_pos, and target_pos gets its value here.
void Flight::_build_space() {
    auto light = std::make_unique<eng::DirectionalLight3D>("SpaceSun");
    light->light_cull_mask = Cosmos::LAYER;
    light->layers = Cosmos::LAYER;
    light->light_energy = 1.6f;
    eng::Vec3 s = eng::safe_normalize(Cosmos::SUN_DIR);
    // The light faces away from the sun's direction, so its rays run from the sun into the scene.
    // With the sun nearly overhead or underfoot (|y| above 0.99) the y axis would be almost
    // parallel to the view direction and give no usable basis, so x serves as the up vector.
    light->set_basis(eng::basis_looking_at(-s, std::abs(s.y) > 0.99f ? eng::Vec3(1, 0, 0) : eng::Vec3(0, 1, 0)));
    sun_light = light.get();
    add_child(std::move(light));

    auto sun = glow_sphere(36000.0f, {1.0f, 0.9f, 0.7f});
    sun->set_name("Sun");
    sun->add_child(Cosmos::halo({1.0f, 0.8f, 0.5f}, 0.9f, 2.2f, 0.0f));
    sun->add_child(Cosmos::halo({1.0f, 0.95f, 0.85f}, 0.28f, 3.0f, 0.8f));
    // The plain pointer is taken before the move, which empties the unique_ptr; the flight's tree
    // then owns the node.
    sun_node = sun.get();
    add_child(std::move(sun));

    auto backdrop = std::make_unique<Cosmos>();
    cosmos = backdrop.get();
    add_child(std::move(backdrop));
    cosmos->setup(this);

    _add_planet_sphere(from_id, R_ORIGIN, origin_pos, origin_atm);
    if (has_destination()) {
        target_pos = planet_dir(seed_of(planet_record(to_id), 1)) * TARGET_DIST;
        _add_planet_sphere(to_id, R_TARGET, target_pos, target_atm);
        // The call above has just stored this entry under to_id.
        target_node = planet_nodes[to_id];
    }
    _build_asteroids();
}

// Builds one planet with two atmosphere shells as its children, so they move with it. The colour
// goes both to the caller's atm_out and to the shared atm_color; since the destination is built
// second, atm_color holds its colour after _build_space, or the departure planet's when there is
// no destination.
void Flight::_add_planet_sphere(int id, float radius, const eng::Vec3& at, eng::Vec3& atm_out) {
    const eng::Variant record = planet_record(id);
    const long long seed = seed_of(record, 7 + (long long)id);
    const std::string kind = kind_of_record(record);
    atm_color = atm_out = atm_color_for(seed, kind);
    // Touch devices get half the divisions each way: 32 by 16 instead of 64 by 32, a quarter of
    // the faces.
    const int segments = touch_mode() ? 32 : 64;
    auto mesh = eng::sphere_mesh(radius, 2.0f * radius, segments, segments / 2);
    mesh->surfaces()[0].material = Cosmos::planet_material(seed, kind, atm_out);
    auto sphere = std::make_unique<eng::MeshInstance3D>("Planet" + std::to_string(id), mesh);
    sphere->set_position(at);
    sphere->layers = Cosmos::LAYER;
    sphere->cast_shadow = false;
    struct Shell {
        float scale, opacity, power;
    };
    // A wide faint-edged shell and a tight one: for a planet of radius 1000 they reach 1200 and
    // 1060. Each takes the planet's own colour with its own opacity and falloff power.
    for (const Shell& sh : {Shell{1.2f, 0.85f, 1.6f}, Shell{1.06f, 0.5f, 3.5f}}) {
        auto shell_mesh = eng::sphere_mesh(radius * sh.scale, 2.0f * radius * sh.scale, 32, 16);
        shell_mesh->surfaces()[0].material = shell_material(atm_out, sh.opacity, sh.power);
        auto* shell = sphere->add_new_child<eng::MeshInstance3D>("Shell", shell_mesh);
        shell->layers = Cosmos::LAYER;
        shell->cast_shadow = false;
    }
    Cosmos::decorate(*sphere, radius, seed, kind, atm_out);
    planet_nodes[id] = eng::Ref<eng::MeshInstance3D>(sphere.get());
    add_child(std::move(sphere));
}

// The generator is seeded from the departure planet alone, so the same from_id draws the same
// sequence: from_id 3 gives seed 3 * 131 + 7 = 400. The field may end up with fewer than ASTEROIDS
// rocks, because those too near a planet are dropped and not drawn again.
void Flight::_build_asteroids() {
    eng::Rng rng(uint64_t(int64_t(from_id) * 131 + 7));
    auto mat = std::make_shared<eng::StandardMaterial>();
    mat->albedo = {0.36f, 0.33f, 0.31f, 1.0f};
    mat->roughness = 1.0f;
    mat->cast_shadow = false;
    auto mesh = eng::sphere_mesh(1.0f, 2.0f, 8, 4);
    mesh->surfaces()[0].material = mat;
    for (int i = 0; i < ASTEROIDS; ++i) {
        // The y range is three tenths of the other two, which gathers the directions around a flat
        // belt. All five draws of a rock come before the distance tests, so dropping one does not
        // shift the numbers of the next.
        eng::Vec3 dir{rng.randf_range(-1.0f, 1.0f), rng.randf_range(-0.3f, 0.3f), rng.randf_range(-1.0f, 1.0f)};
        float dist = rng.randf_range(22000.0f, 150000.0f);
        float s = rng.randf_range(20.0f, 90.0f);
        eng::Vec3 p = origin_pos + eng::safe_normalize(dir) * dist;
        if (glm::length(p - origin_pos) < 2.6f * R_ORIGIN) continue;
        if (has_destination() && glm::length(p - target_pos) < 3.2f * R_TARGET) continue;
        auto rock = std::make_unique<eng::MeshInstance3D>("Asteroid", mesh);
        // The unit sphere is shared by the rocks and stretched per node: s = 50 gives half-axes of
        // 50, 40 and 57.5, while the entry's r keeps the plain 50.
        rock->set_transform({eng::basis_scaled({s, 0.8f * s, 1.15f * s}), p});
        rock->layers = Cosmos::LAYER;
        rock->cast_shadow = false;
        Asteroid entry;
        entry.node = eng::Ref<eng::MeshInstance3D>(rock.get());
        add_child(std::move(rock));
        entry.r = s;
        asteroids.push_back(entry);
    }
}

// The model hangs under its own holder beside the camera, so _set_view can hide the hull in the
// cockpit view without touching the camera.
void Flight::_build_ship() {
    ship = add_new_child<eng::Node3D>("Ship");
    auto holder = std::make_unique<eng::Node3D>("Model");
    if (eng::Node3D* pivot = Ship::add_model(*holder, 0.0f, true)) {
        // A model normalised to 6.5 m flies 9 m long, its +z nose turned to the flight's -z.
        pivot->set_scale(pivot->scale() * (FLIGHT_MODEL_LENGTH / Ship::MODEL_SCALE));
        pivot->set_rotation({0.0f, eng::PI, 0.0f});
        auto exhaust = std::make_unique<EngineFlame>(5.0f, 0.7f, Cosmos::LAYER);
        exhaust->set_position({0.0f, 0.0f, 4.4f});
        exhaust->set_rotation({0.0f, eng::PI, 0.0f});  // blowing backwards
        // This branch alone sets the flame; the simple hull has a glowing ball instead, which is
        // why _effects tests the pointer first.
        flame = static_cast<EngineFlame*>(holder->add_child(std::move(exhaust)));
    } else {
        _build_simple_hull(*holder);
    }
    // Neither the loaded model nor the simple hull's body and wings are put on the space layer
    // where they are made; this pass does it, after both branches have filled the holder.
    on_space_layer(*holder);
    model = static_cast<eng::Node3D*>(ship->add_child(std::move(holder)));

    auto camera = std::make_unique<eng::Camera3D>("FlightCamera");
    camera->far = 2000000.0f;
    camera->near = 1.0f;
    camera->fov = 75.0f;
    camera->cull_mask = Cosmos::LAYER;
    auto env = std::make_shared<eng::Environment>();
    env->background = eng::Background::Sky;
    env->sky_material = std::make_shared<eng::ShaderMaterial>(Cosmos::sky_code(cosmos_glsl::FLIGHT_SKY_BODY));
    env->sky_cached = true;  // the backdrop is a function of the view direction alone
    env->ambient_light_color = {0.3f, 0.38f, 0.55f, 1.0f};
    env->ambient_light_energy = 0.5f;
    env->glow_enabled = true;
    env->tonemap_mode = eng::ToneMapper::Filmic;
    camera->environment = env;
    cam = camera.get();
    ship->add_child(std::move(camera));
}

void Flight::_build_simple_hull(eng::Node3D& hull) {
    auto metal = std::make_shared<eng::StandardMaterial>();
    metal->albedo = {0.78f, 0.82f, 0.86f, 1.0f};
    metal->metallic = 0.6f;
    metal->roughness = 0.4f;
    auto body_mesh = eng::capsule_mesh(1.2f, 7.0f, 16, 6);
    body_mesh->surfaces()[0].material = metal;
    auto* body = hull.add_new_child<eng::MeshInstance3D>("Hull", body_mesh);
    body->set_rotation({eng::PI / 2.0f, 0.0f, 0.0f});  // the capsule lies along the ship's z axis
    auto wing_mesh = eng::box_mesh({4.5f, 0.15f, 2.4f});
    wing_mesh->surfaces()[0].material = metal;
    // Each wing is 4.5 wide and centred 3 from the axis, so it runs from 0.75 to 5.25 and its root
    // lies inside the body of radius 1.2, leaving no gap.
    for (float x : {-3.0f, 3.0f}) hull.add_new_child<eng::MeshInstance3D>("Wing", wing_mesh)->set_position({x, 0.0f, 1.2f});
    auto exhaust = glow_sphere(0.7f, {0.37f, 0.85f, 0.89f});
    exhaust->set_position({0.0f, 0.0f, 3.8f});
    hull.add_child(std::move(exhaust));
}

// Takes the cabin's bits out of the cull mask of the directional lights found under the world,
// except the flight's own sun. Each call needs its _give_back_light_masks before the next: a
// second one would save masks already reduced, and these, restored last, would win.
void Flight::_take_light_masks() {
    if (!world) return;
    std::vector<eng::Node*> stack{world};
    while (!stack.empty()) {
        eng::Node* n = stack.back();
        stack.pop_back();
        // Children are pushed before the light test, so that its continue does not cut off lights
        // further down.
        for (eng::Node* c : n->children()) stack.push_back(c);
        auto* light = dynamic_cast<eng::DirectionalLight3D*>(n);
        if (!light || light == sun_light) continue;
        _saved_masks.emplace_back(eng::Ref<eng::DirectionalLight3D>(light), light->light_cull_mask);
        light->light_cull_mask &= ~Interior::MASK_BITS;
    }
}

void Flight::_give_back_light_masks() {
    // A light may have been freed during the flight, so its reference is tested. The whole saved
    // mask is written back, which also undoes other changes made to it meanwhile; clearing the
    // list makes a repeated call do nothing.
    for (auto& [light, mask] : _saved_masks)
        if (auto* l = light.get()) l->light_cull_mask = mask;
    _saved_masks.clear();
}

}  // namespace tv
