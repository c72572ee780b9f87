/*
 * Surrounds a flight with two multimesh children, stars and belt, and dresses planets and suns
 * with materials built from cosmos_programs. setup runs first: it stores the flight, which the
 * belt reads for its seed and centre, then fills both meshes. After that process hands the star
 * program the camera's wrapped place, and the stars' own transforms stay as built. star_c keeps
 * the same points on the CPU, so star_stats can repeat that wrap. The static functions use no node
 * state: kind_of steers colours, surface pattern and rings alike.
 */
#include "game/ship/cosmos.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/rng.h"
#include "engine/core/text.h"
#include "engine/render/multimesh.h"
#include "engine/render/primitives.h"
#include "engine/scene/camera_3d.h"
#include "engine/scene/mesh_instance_3d.h"
#include "game/core/game_manager.h"
#include "game/ship/cosmos_programs.h"
#include "game/ship/flight.h"

namespace tv {

namespace {

// The vertex program decides where stars are drawn, so a box fitted to the mesh would let culling
// drop stars that are in view.
constexpr float STAR_BOUNDS = 10000000.0f;
constexpr float BELT_BOUNDS = 300000.0f;
constexpr float HALO_BOUNDS = 1000000.0f;

bool touch_mode() {
    auto* gm = GameManager::get();
    return gm && gm->is_touch;
}

// Unlike std::fmod, the result takes the sign of m: floor_mod(-30000, 120000) is 90000, where fmod
// gives -30000. The field wrap relies on this.
float floor_mod(float a, float m) { return a - m * std::floor(a / m); }

// Hue wraps, so 1.2 equals 0.2. For (0.5, 1, 1) h becomes 3, giving i = 3, f = 0, p = 0 and q = 1,
// hence {0, 1, 1}.
eng::Vec3 hsv(float h, float s, float v) {
    h = floor_mod(h, 1.0f) * 6.0f;
    int i = int(h) % 6;
    float f = h - std::floor(h), p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (i) {
        case 0: return {v, t, p};
        case 1: return {q, v, p};
        case 2: return {p, v, t};
        case 3: return {p, q, v};
        case 4: return {t, p, v};
        default: return {v, p, q};
    }
}

eng::Vec3 darkened(const eng::Vec3& c, float x) { return c * (1.0f - x); }
eng::Vec3 lightened(const eng::Vec3& c, float x) { return c + (eng::Vec3(1.0f) - c) * x; }

bool contains(const std::string& text, const char* word) { return text.find(word) != std::string::npos; }

}  // namespace

Cosmos::Cosmos() : eng::Node3D("Cosmos") { set_meta("fixed", true); }

// --- shared looks ---

std::string Cosmos::sky_code(const std::string& body) { return std::string(cosmos_glsl::BACKDROP_FUNCTIONS) + body; }

// Must match the wrap in the STARS program, or star_stats would count stars that are drawn
// elsewhere. With p.x = 10000 and q.x = 110000, d.x is -100000, which reduces to 20000 and yields
// -40000.
eng::Vec3 Cosmos::rel_pos(const eng::Vec3& p, const eng::Vec3& q) {
    eng::Vec3 d = p - q;
    return {floor_mod(d.x, FIELD) - FIELD * 0.5f, floor_mod(d.y, FIELD) - FIELD * 0.5f,
            floor_mod(d.z, FIELD) - FIELD * 0.5f};
}

// The distance is held at radius or more, so a viewer inside the sphere gets 180 degrees. At twice
// the radius, asin(0.5) doubles to 60.
float Cosmos::angular_diameter_deg(float dist, float radius) {
    if (radius <= 0.0f) return 0.0f;
    return eng::rad_to_deg(2.0f * std::asin(std::clamp(radius / std::max(dist, radius), 0.0f, 1.0f)));
}

// The order settles texts that match several words: "frozen ocean" is 2, since the ice words are
// tested before the water words.
int Cosmos::kind_of(const std::string& text) {
    const std::string t = eng::text::to_lower(text);
    if (contains(t, "gas") || contains(t, "giant")) return 1;
    if (contains(t, "ice") || contains(t, "glass") || contains(t, "frozen")) return 2;
    if (contains(t, "brine") || contains(t, "ocean") || contains(t, "water")) return 3;
    return 0;
}

Cosmos::PlanetColours Cosmos::planet_colours(long long seed, const std::string& text, const eng::Vec3& atm) {
    const int kind = kind_of(text);
    const float hue = float(seed_magnitude(seed) % 997) / 997.0f;
    // This test precedes the kinds, so a forest text fixes the colours only; planet_material still
    // takes the surface pattern from kind_of. Kinds 3 and 2 ignore seed and atm as well.
    if (contains(eng::text::to_lower(text), "forest")) return {{0.16f, 0.38f, 0.14f}, {0.42f, 0.5f, 0.22f}, {0.08f, 0.26f, 0.5f}};
    if (kind == 3) return {{0.7f, 0.62f, 0.4f}, {0.45f, 0.5f, 0.3f}, {0.1f, 0.5f, 0.6f}};
    if (kind == 2) return {{0.55f, 0.75f, 0.9f}, {0.85f, 0.93f, 1.0f}, {0.3f, 0.45f, 0.7f}};
    if (kind == 1) return {darkened(atm, 0.2f), lightened(atm, 0.45f), hsv(hue, 0.6f, 0.45f)};
    return {hsv(hue, 0.5f, 0.5f), hsv(floor_mod(hue + 0.08f, 1.0f), 0.35f, 0.85f), darkened(atm, 0.35f)};
}

std::shared_ptr<eng::ShaderMaterial> Cosmos::planet_material(long long seed, const std::string& text,
                                                             const eng::Vec3& atm) {
    const PlanetColours c = planet_colours(seed, text, atm);
    auto m = cosmos_glsl::program(std::string(cosmos_glsl::BACKDROP_FUNCTIONS) + cosmos_glsl::PLANET,
                                  cosmos_glsl::Blend::Opaque);
    m->set_shader_parameter("sun_dir", SUN_DIR);
    m->set_shader_parameter("c1", c.c1);
    m->set_shader_parameter("c2", c.c2);
    m->set_shader_parameter("c3", c.c3);
    m->set_shader_parameter("kind", kind_of(text));
    // Shifts the noise so planets differ in pattern. The remainder bounds the shift to 96 * 1.37 =
    // 131.52; seed 100 gives 3 * 1.37 = 4.11, the same as seed 3.
    m->set_shader_parameter("seed", float(seed_magnitude(seed) % 97) * 1.37f);
    return m;
}

bool Cosmos::has_rings(long long seed, const std::string& text) {
    // Kind 1 has rings whatever its seed; other kinds need a magnitude divisible by 4, which
    // includes seed 0.
    return kind_of(text) == 1 || seed_magnitude(seed) % 4 == 0;
}

bool Cosmos::has_moon(long long seed) { return seed_magnitude(seed) % 3 != 2; }

void Cosmos::decorate(eng::Node3D& planet, float radius, long long seed, const std::string& text,
                      const eng::Vec3& atm) {
    if (has_rings(seed, text)) {
        auto m = cosmos_glsl::program(cosmos_glsl::RING, cosmos_glsl::Blend::Alpha, eng::CullMode::Disabled);
        m->set_shader_parameter("ring_col", lightened(atm, 0.5f) * 0.9f + eng::Vec3(0.25f, 0.2f, 0.1f));
        m->set_shader_parameter("inner", 1.4f);
        // inner and outer are in planet radii. outer has to equal half the plane's side over
        // radius, here 2.4, because the ring program scales its UV distance by it.
        m->set_shader_parameter("outer", 2.4f);
        auto mesh = eng::plane_mesh(eng::Vec2(2.0f * 2.4f * radius));
        mesh->surfaces()[0].material = m;
        auto* ring = planet.add_new_child<eng::MeshInstance3D>("Ring", mesh);
        // z turn first, then x: R = Rx * Rz
        ring->set_basis(eng::basis_from_axis_angle({1, 0, 0}, 0.28f) * eng::basis_from_axis_angle({0, 0, 1}, 0.35f));
        ring->layers = LAYER;
        ring->cast_shadow = false;
    }
    if (has_moon(seed)) {
        float r = 0.26f * radius;
        auto mesh = eng::sphere_mesh(r, 2.0f * r, 24, 12);
        mesh->surfaces()[0].material = planet_material(seed + 5, "rock", {0.5f, 0.5f, 0.5f});
        auto* moon = planet.add_new_child<eng::MeshInstance3D>("Moon", mesh);
        // This lies about 3.11 radii from the centre, so the moon's near side, at about 2.85,
        // clears the ring's outer edge at 2.4.
        moon->set_position(eng::Vec3(2.7f, 0.35f, 1.5f) * radius);
        moon->layers = LAYER;
        moon->cast_shadow = false;
    }
}

// The unit quad is sized in the vertex program, hence the oversized cull box below. The caller
// owns the returned node and must add it to a scene.
std::unique_ptr<eng::MeshInstance3D> Cosmos::halo(const eng::Vec3& colour, float ang, float power, float streaks) {
    auto m = cosmos_glsl::program(cosmos_glsl::HALO, cosmos_glsl::Blend::Add, eng::CullMode::Disabled);
    m->camera_placed = true;
    m->set_shader_parameter("col", colour);
    m->set_shader_parameter("ang", ang);
    m->set_shader_parameter("power", power);
    m->set_shader_parameter("streaks", streaks);
    auto node = std::make_unique<eng::MeshInstance3D>("Halo", eng::quad_mesh(eng::Vec2(1.0f)));
    node->material_override = m;
    node->layers = LAYER;
    node->cast_shadow = false;
    node->custom_aabb_min = eng::Vec3(-HALO_BOUNDS);
    node->custom_aabb_max = eng::Vec3(HALO_BOUNDS);
    node->extra_cull_margin = HALO_BOUNDS;
    return node;
}

// --- the node ---

void Cosmos::setup(Flight* owner) {
    // Stored before the builds because _build_belt reads it. The builds add children without
    // removing earlier ones, so call setup once per node.
    flight = owner;
    const bool touch = touch_mode();
    _build_stars(touch ? 1500 : 4000);
    _build_belt(touch ? 250 : 600);
}

void Cosmos::_build_stars(int count) {
    static const eng::Vec3 palette[4] = {{1, 1, 1}, {0.7f, 0.82f, 1.0f}, {1.0f, 0.86f, 0.65f}, {1.0f, 0.62f, 0.5f}};
    // A sprite whose four corners sit at its point: the program spreads them from the camera.
    eng::Surface sprite;
    sprite.positions.assign(4, eng::Vec3(0.0f));
    sprite.normals.assign(4, eng::Vec3(0, 0, 1));
    sprite.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    sprite.indices = {0, 1, 2, 0, 2, 3};
    auto mesh = std::make_shared<eng::Mesh>();
    mesh->add_surface(std::move(sprite));

    star_mat = cosmos_glsl::program(cosmos_glsl::STARS, cosmos_glsl::Blend::Add, eng::CullMode::Disabled);
    star_mat->camera_placed = true;
    star_mat->set_shader_parameter("L", FIELD);
    star_mat->set_shader_parameter("k", STAR_K);
    star_mat->set_shader_parameter("vis", 1.0f);
    star_mat->set_shader_parameter("origin", eng::Vec3(0.0f));
    star_mat->set_shader_parameter("cam_q", eng::Vec3(0.0f));

    auto mm = std::make_shared<eng::MultiMesh>();
    mm->mesh = mesh;
    mm->set_instance_count(count);
    // The fixed seed and the equal number of draws per star make the 1500-star field the first
    // 1500 stars of the 4000. Adding or reordering draws changes the whole sky.
    eng::Rng rng(STAR_SEED);
    star_c.clear();
    star_c.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        // Braces evaluate left to right, so x, y and z take their draws in a set order; function
        // arguments would not promise that.
        eng::Vec3 p{rng.randf() * FIELD, rng.randf() * FIELD, rng.randf() * FIELD};
        int colour = int(rng.randi() % 4u);
        float u = rng.randf();
        // The star program uses this alpha as a size factor, not as opacity. Cubing u favours
        // small stars within 0.55 to 1.85: u = 0.5 gives 0.7125.
        float a = 0.55f + 1.3f * u * u * u;
        star_c.push_back(p);
        mm->set_instance_transform(i, eng::Transform3D(p));
        mm->set_instance_color(i, eng::Vec4(palette[colour], a));
    }
    auto node = std::make_unique<eng::MultiMeshInstance3D>("Stars", mm);
    node->material_override = star_mat;
    node->layers = LAYER;
    node->cast_shadow = false;
    node->custom_aabb_min = eng::Vec3(-STAR_BOUNDS);
    node->custom_aabb_max = eng::Vec3(STAR_BOUNDS);
    node->extra_cull_margin = STAR_BOUNDS;
    stars = node.get();
    add_child(std::move(node));
}

void Cosmos::_build_belt(int count) {
    // Without a flight the seed is 31 and the belt is centred on zero. The id is widened before
    // the product, so departure id 2 gives 1985.
    eng::Rng rng(uint64_t(flight ? int64_t(flight->from_id) * 977 + 31 : 31));
    const eng::Vec3 centre = flight ? flight->origin_pos : eng::Vec3(0.0f);
    auto rock_mat = std::make_shared<eng::StandardMaterial>();
    rock_mat->vertex_color = true;
    rock_mat->roughness = 1.0f;
    rock_mat->cast_shadow = false;
    auto mesh = eng::sphere_mesh(1.0f, 2.0f, 8, 4);
    mesh->surfaces()[0].material = rock_mat;
    auto mm = std::make_shared<eng::MultiMesh>();
    mm->mesh = mesh;
    mm->set_instance_count(count);
    for (int i = 0; i < count; ++i) {
        float alpha = rng.randf_range(0.0f, eng::TAU);
        float radius = rng.randf_range(95000.0f, 135000.0f);
        float y = rng.randf_range(-5000.0f, 5000.0f);
        float u = rng.randf();
        float s = 250.0f + 1350.0f * u * u * u;
        eng::Vec3 euler{rng.randf_range(0.0f, eng::TAU), rng.randf_range(0.0f, eng::TAU), rng.randf_range(0.0f, eng::TAU)};
        float f1 = rng.randf_range(0.6f, 0.9f), f2 = rng.randf_range(0.8f, 1.2f);
        float g = rng.randf_range(0.3f, 0.55f);
        // Scale applies first, then rotation, so a rock is stretched along its own axes and turned
        // without shear.
        eng::Mat3 basis = eng::basis_from_euler(euler) * eng::basis_scaled({s, s * f1, s * f2});
        eng::Vec3 at = centre + eng::Vec3(radius * std::cos(alpha), y, radius * std::sin(alpha));
        mm->set_instance_transform(i, {basis, at});
        mm->set_instance_color(i, {1.05f * g, 0.95f * g, 0.85f * g, 1.0f});
    }
    auto node = std::make_unique<eng::MultiMeshInstance3D>("Belt", mm);
    node->layers = LAYER;
    node->cast_shadow = false;
    node->custom_aabb_min = eng::Vec3(-BELT_BOUNDS);
    node->custom_aabb_max = eng::Vec3(BELT_BOUNDS);
    belt = node.get();
    add_child(std::move(node));
    belt_count = count;
}

// Moves the node and leaves the rock transforms alone, so the cost does not grow with the rock
// count. Before setup it does nothing.
void Cosmos::shift_belt(const eng::Vec3& by) {
    if (belt) belt->set_position(belt->position() + by);
}

// The result is not wrapped; rel_pos does that for each star.
eng::Vec3 Cosmos::camera_in_field(const eng::Vec3& camera_global) const {
    eng::DVec3 shift = flight ? flight->abs_vec() : eng::DVec3(0.0);
    return eng::Vec3(eng::DVec3(camera_global - global_position()) + shift);
}

void Cosmos::process(double) {
    if (!flight || !flight->cam || !star_mat) return;
    star_mat->set_shader_parameter("origin", global_position());
    // Reduced into the field in double precision: the wrap is the same, the program's numbers stay small.
    eng::DVec3 q = eng::DVec3(flight->cam->global_position() - global_position()) + flight->abs_off;
    // Puts each axis into the field: q.x = -30000 has floor -1 and becomes 90000.
    eng::DVec3 wrapped = q - double(FIELD) * glm::floor(q / double(FIELD));
    star_mat->set_shader_parameter("cam_q", eng::Vec3(wrapped));
    // The stars are added to the picture, so a vis of 0, at atm 1, leaves no trace of them.
    star_mat->set_shader_parameter("vis", 1.0f - flight->sky().atm);
}

eng::Variant Cosmos::star_stats(const eng::Camera3D& camera) const {
    const eng::Transform3D t = camera.global_transform();
    const eng::Vec3 q = camera_in_field(t.origin);
    // The camera looks along its negative z axis, so the third basis column is negated.
    const eng::Vec3 f = -eng::safe_normalize(t.basis[2]);
    const float c = std::cos(eng::deg_to_rad(camera.fov) * 0.5f);
    int n = 0;
    double dmin = std::numeric_limits<double>::infinity(), dmax = 0.0;
    for (const eng::Vec3& p : star_c) {
        eng::Vec3 rel = rel_pos(p, q);
        float d = glm::length(rel);
        // The distance test also guards the division. With a fov of 90, c is about 0.707: a star
        // 40 degrees off axis (0.766) counts, one at 50 (0.643) does not.
        if (d <= 1.0f || glm::dot(rel, f) / d <= c) continue;
        ++n;
        dmin = std::min(dmin, double(d));
        dmax = std::max(dmax, double(d));
    }
    // When no star is counted, dmin stays infinite and dmax 0, so check n first.
    return {{"n", n}, {"dmin", dmin}, {"dmax", dmax}};
}

}  // namespace tv
