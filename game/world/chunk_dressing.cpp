/*
 * Fills a chunk's node with a water surface, grass, trees, rocks, crystals and nature models. Each
 * scattering method takes its own generator from _rng(), seeded by the world, the chunk and a
 * salt, finds places on the ground and turns them into transforms. These go in batches to
 * _multimesh(), which adds one node per mesh and distance band, while _cylinder() adds colliders
 * for the larger things. decor() runs _nature() first, because its result sets how many generated
 * trees are tried. Meshes, far forms and impostors are built once and then shared by the chunks
 * that this object dresses.
 */
#include "game/world/chunk_dressing.h"

#include <cmath>

#include "engine/core/format.h"
#include "engine/physics/shape.h"
#include "engine/render/mesh_coarse.h"
#include "engine/render/multimesh.h"
#include "engine/render/primitives.h"
#include "engine/scene/mesh_instance_3d.h"
#include "engine/scene/physics_body_3d.h"
#include "engine/scene/physics_collision_shape_3d.h"
#include "game/world/chunk_manager.h"
#include "game/world/nature_assets.h"
#include "game/models/proc_assets.h"

namespace tv {

using eng::Rng;
using eng::Transform3D;
using eng::Vec3;

namespace {

constexpr float TAU = eng::TAU;

// A rotation by yaw about the vertical, scaled along the parent's axes, with origin p.
Transform3D placement(float yaw, const Vec3& scale, const Vec3& p) {
    // Callers here pass equal x and z scales, so the yaw does not skew the shape; only the height
    // is ever stretched differently.
    return Transform3D(eng::basis_scaled(scale) * eng::basis_from_axis_angle(Vec3(0, 1, 0), yaw), p);
}

}  // namespace

const std::array<Vec3, 3> ChunkDressing::ROCK_COLOURS{Vec3(0.22f, 0.2f, 0.3f), Vec3(0.3f, 0.28f, 0.34f),
                                                      Vec3(0.5f, 0.52f, 0.55f)};

// The row's index is also the biome passed to _point(), the number in the shared mesh key and the
// offset of the mesh seed, so moving a row changes all three.
const std::array<ChunkDressing::CrystalRow, 3> ChunkDressing::CRYSTAL_TABLE{{
    {Vec3(0.2f, 0.85f, 0.95f), 0.9f, 7, 0.6f},
    {Vec3(0.85f, 0.92f, 1.0f), 0.15f, 9, 1.0f},
    {Vec3(0.9f, 0.95f, 0.95f), 0.05f, 7, 1.0f},
}};

// A row gives biome, model, tries, smallest and largest scale, and trunk radius. The first one
// tries 3 trees at 0.9 to 1.3 times their size, with a trunk of 0.5 m before scaling. A radius of
// 0 means no collider and marks the model as small, to be batched by cell. _nature() uses one
// generator for the whole table, so inserting or moving a row also shifts the plants of later
// rows.
const std::vector<ChunkDressing::NatureRow> ChunkDressing::NATURE_TABLE{
    {0, "BigTree", 3, 0.9f, 1.3f, 0.5f},     {0, "BigTree2", 3, 0.9f, 1.3f, 0.5f},
    {0, "Tree", 3, 0.9f, 1.4f, 0.35f},       {0, "Bush", 6, 0.8f, 1.5f, 0},
    {0, "BigBush", 3, 0.8f, 1.4f, 0},        {0, "Mushroom", 4, 0.8f, 1.6f, 0},
    {0, "Flower2", 4, 0.8f, 1.4f, 0},        {1, "SmallTree", 3, 0.9f, 1.4f, 0.3f},
    {1, "Tree", 2, 0.8f, 1.2f, 0.35f},       {1, "Bush", 5, 0.8f, 1.4f, 0},
    {1, "BiggerBush", 2, 0.8f, 1.3f, 0},     {1, "Flower", 8, 0.8f, 1.5f, 0},
    {1, "Flower3", 6, 0.8f, 1.5f, 0},        {1, "Flower2", 4, 0.8f, 1.4f, 0},
    {2, "SmallTree", 1, 0.8f, 1.2f, 0.3f},   {2, "Bush", 3, 0.7f, 1.2f, 0},
    {2, "Mushroom", 2, 0.7f, 1.2f, 0},
};

// The same columns as NATURE_TABLE. Rocks carry a radius here as well, which gives them a collider
// and the distance bands of the trees.
const std::vector<ChunkDressing::NatureRow> ChunkDressing::MEGA_TABLE{
    {0, "CommonTree_1", 2, 0.8f, 1.2f, 0.4f},
    {0, "CommonTree_3", 2, 0.8f, 1.2f, 0.4f},
    {0, "CommonTree_4", 1, 0.8f, 1.2f, 0.4f},
    {0, "Pine_1", 2, 0.8f, 1.2f, 0.4f},
    {0, "Pine_4", 1, 0.8f, 1.1f, 0.4f},
    {0, "Pine_5", 1, 0.8f, 1.1f, 0.4f},
    {0, "Bush_Common", 5, 0.7f, 1.3f, 0},
    {0, "Fern_1", 4, 0.3f, 0.5f, 0},
    {0, "Plant_1_Big", 2, 0.5f, 0.8f, 0},
    {0, "Clover_1", 6, 0.6f, 1.0f, 0},
    {0, "Mushroom_Common", 5, 0.8f, 1.6f, 0},
    {0, "Mushroom_Laetiporus", 2, 0.7f, 1.2f, 0},
    {0, "Grass_Common_Short", 10, 0.6f, 1.0f, 0},
    {1, "CommonTree_2", 1, 0.8f, 1.2f, 0.4f},
    {1, "CommonTree_5", 1, 0.8f, 1.2f, 0.4f},
    {1, "Bush_Common_Flowers", 4, 0.7f, 1.2f, 0},
    {1, "Grass_Common_Short", 18, 0.6f, 1.1f, 0},
    {1, "Grass_Common_Tall", 10, 0.6f, 1.0f, 0},
    {1, "Grass_Wispy_Tall", 8, 0.6f, 1.0f, 0},
    {1, "Flower_3_Group", 6, 0.6f, 1.0f, 0},
    {1, "Flower_4_Group", 6, 0.6f, 1.0f, 0},
    {1, "Plant_7", 4, 0.8f, 1.3f, 0},
    {1, "Rock_Medium_2", 1, 0.5f, 0.9f, 1.0f},
    {2, "DeadTree_1", 1, 0.5f, 0.8f, 0.35f},
    {2, "DeadTree_3", 1, 0.4f, 0.7f, 0.35f},
    {2, "DeadTree_4", 1, 0.4f, 0.7f, 0.35f},
    {2, "TwistedTree_3", 1, 0.35f, 0.5f, 0.5f},
    {2, "Grass_Wispy_Short", 6, 0.5f, 0.9f, 0},
    {2, "Rock_Medium_1", 2, 0.4f, 0.9f, 1.0f},
    {2, "Rock_Medium_3", 1, 0.4f, 0.8f, 1.0f},
    {2, "Mushroom_Common", 2, 0.6f, 1.0f, 0},
};

ChunkDressing::ChunkDressing(const Ground& ground, bool mobile_platform) : mobile(mobile_platform), _ground(ground) {}

// Takes no world seed or chunk, so a shared mesh has the same shape whichever chunk asks for it
// first.
Rng ChunkDressing::_fixed_rng(uint64_t seed) { return Rng(seed); }

// The salt gives grass, decor and nature separate streams in the same chunk, so a change to the
// draws of one does not move the others.
Rng ChunkDressing::_rng(int cx, int cz, uint64_t salt) const {
    return Rng(ChunkManager::chunk_seed(_ground.world_seed(), cx, cz, int64_t(salt)));
}

std::string ChunkDressing::nature_pack(int64_t seed) {
    bool mega = NatureAssets::available("CommonTree_1");
    bool fantasy = NatureAssets::available("BigTree");
    // Negating as unsigned is also defined for the lowest int64_t, which has no positive
    // counterpart. Seed -7 gives 7, and 7 % 3 is 1, so it wishes for "mega"; seed 9 wishes for
    // "fantasy".
    uint64_t magnitude = seed < 0 ? uint64_t(0) - uint64_t(seed) : uint64_t(seed);
    std::string wish = magnitude % 3 == 0 ? "fantasy" : "mega";
    // If the wished pack is absent the other one is used. With neither present the answer is
    // "fantasy", and _nature() then finds no parts and reports false.
    if (wish == "mega" && !mega) return "fantasy";
    if (wish == "fantasy" && !fantasy && mega) return "mega";
    return wish;
}

// Looks for a point of the given biome, where a negative biome accepts any, that is flat and high
// enough. It gives nullopt once the tries run out, so callers must expect fewer things than they
// asked for. The number of draws taken from rng depends on how many points were refused.
std::optional<Vec3> ChunkDressing::_point(int cx, int cz, Rng& rng, int biome, float max_slope, float min_height,
                                          int tries) const {
    for (int t = 0; t < tries; ++t) {
        float x = (float(cx) + rng.randf()) * CHUNK;
        float z = (float(cz) + rng.randf()) * CHUNK;
        if (biome >= 0 && Terrain::dominant(_ground.weights_fast(x, z)) != biome) continue;
        float h = _ground.height_at(x, z);
        if (h < min_height || _ground.slope_at(x, z) > max_slope) continue;
        // Keeps a circle of 6 m around the world's origin clear, as 36 is 6 squared.
        if (x * x + z * z < 36.0f) continue;
        return Vec3(x, h, z);
    }
    return std::nullopt;
}

eng::MultiMeshInstance3D* ChunkDressing::_multimesh(eng::Node& chunk, const std::shared_ptr<eng::Mesh>& mesh,
                                                    const std::vector<Transform3D>& transforms, Reach reach,
                                                    Shadow shadow, std::shared_ptr<eng::Material> material) const {
    // No transforms means no node at all, so callers may pass empty lists but must check the
    // result before using it.
    if (transforms.empty()) return nullptr;
    auto mm = std::make_shared<eng::MultiMesh>();
    mm->mesh = mesh;
    mm->set_instance_count(int(transforms.size()));
    for (size_t i = 0; i < transforms.size(); ++i) mm->set_instance_transform(int(i), transforms[i]);
    auto* node = chunk.add_new_child<eng::MultiMeshInstance3D>("MultiMesh", mm);
    node->material_override = std::move(material);
    // Shadow::Only needs both flags: the node still casts, but is not drawn itself.
    node->cast_shadow = shadow != Shadow::None;
    node->shadow_only = shadow == Shadow::Only;
    node->visibility_range = reach.to;
    node->visibility_range_begin = reach.from;
    return node;
}

// Small things are split by cell so that each batch becomes a node with its own position range and
// its own visibility range. floor() keeps cells equal in size on both sides of zero; truncation
// would merge the two around it.
std::map<std::pair<int, int>, std::vector<Transform3D>> ChunkDressing::_cells(const std::vector<Transform3D>& transforms) {
    std::map<std::pair<int, int>, std::vector<Transform3D>> cells;
    for (const Transform3D& t : transforms)
        cells[{int(std::floor(t.origin.x / SMALL_CELL)), int(std::floor(t.origin.z / SMALL_CELL))}].push_back(t);
    return cells;
}

void ChunkDressing::_impostors(eng::Node& chunk, const eng::Impostor* impostor,
                               const std::vector<Transform3D>& placements, Reach reach) const {
    if (!impostor) return;
    eng::MultiMeshInstance3D* node = _multimesh(chunk, impostor->quad, placements, reach, Shadow::None, impostor->material);
    // The quads turn toward the camera: the box must hold them whichever way they face.
    if (node) impostor->bounds(placements, node->custom_aabb_min, node->custom_aabb_max);
}

void ChunkDressing::_cylinder(eng::Node& chunk, const Vec3& position, float radius, float height) const {
    auto* body = chunk.add_new_child<eng::StaticBody3D>("Trunk");
    // position is the point on the ground, and the shape is centred on its body, so the body is
    // raised by half the height.
    body->set_position(position + Vec3(0, height * 0.5f, 0));
    body->add_new_child<eng::CollisionShape3D>(eng::Shape3D::cylinder(radius, height));
}

// maker runs once per key and later calls get the stored mesh, so the key has to name everything
// the mesh depends on.
std::shared_ptr<eng::Mesh> ChunkDressing::_shared_mesh(const std::string& key,
                                                       const std::function<std::shared_ptr<eng::Mesh>()>& maker) {
    auto found = _shared.find(key);
    if (found != _shared.end()) return found->second;
    return _shared[key] = maker();
}

std::shared_ptr<eng::Mesh> ChunkDressing::_far_form(const std::shared_ptr<eng::Mesh>& part) {
    // The key is the mesh's address, so an entry stands for that mesh only as long as the mesh
    // stays alive.
    std::shared_ptr<eng::Mesh>& far = _far_forms[part.get()];
    if (!far) far = eng::coarse_mesh(*part, FAR_CELLS);
    return far;
}

std::shared_ptr<eng::Impostor> ChunkDressing::_impostor(const std::string& model, const std::string& skin) {
    // The entry is made before the impostor is built, so one lookup serves both cases. A null
    // result is kept too and not tried again; _impostors() skips it.
    auto [it, fresh] = _impostor_of.try_emplace(model + "|" + skin);
    if (!fresh) return it->second;
    std::vector<eng::ImpostorPart> parts;
    for (const NatureAssets::Part& part : NatureAssets::parts(model))
        parts.push_back({part.mesh, part.xf, NatureAssets::material(skin)});
    return it->second = eng::make_impostor(parts);
}

eng::Node3D* ChunkDressing::water(int cx, int cz, eng::Node& chunk) {
    // A chunk whose lowest ground is at least 0.1 above the lake level would hide the whole
    // surface, so it gets none.
    if (_ground.chunk_min_height(cx, cz) >= LAKE_LEVEL + 0.1f) return nullptr;
    if (!_water_mat) {
        _water_mat = ProcAssets::packaged_shader("water");
        _water_mat->transparency = eng::Transparency::Alpha;
        // Without culling the surface can also be seen from below.
        _water_mat->cull_mode = eng::CullMode::Disabled;
    }
    auto* brine = chunk.add_new_child<eng::MeshInstance3D>("Brine", eng::plane_mesh(eng::Vec2(CHUNK), 8, 8));
    brine->material_override = _water_mat;
    brine->cast_shadow = false;
    // The plane is centred on its node, hence the half chunk: chunk 2 puts it at 2.5 * CHUNK.
    brine->set_position(Vec3((float(cx) + 0.5f) * CHUNK, LAKE_LEVEL, (float(cz) + 0.5f) * CHUNK));
    return brine;
}

void ChunkDressing::grass(int cx, int cz, eng::Node& chunk) {
    Rng rng = _rng(cx, cz, SALT_GRASS);
    const int target = mobile ? GRASS_TARGET_MOBILE : GRASS_TARGET;
    // Refused points cost attempts, so 1.6 times the target are allowed: a target of 100 gives
    // 160. Chunks with little suitable ground end below the target.
    const int attempts = target * 16 / 10;
    std::vector<Transform3D> blades;
    blades.reserve(size_t(target));
    for (int a = 0; a < attempts && int(blades.size()) < target; ++a) {
        float x = (float(cx) + rng.randf()) * CHUNK;
        float z = (float(cz) + rng.randf()) * CHUNK;
        std::array<float, 3> w = _ground.weights_fast(x, z);
        // The weights act as a chance, so grass thins out across a biome border instead of
        // stopping at a line. Weights of 0.5 and 0.4 for the first two biomes give 0.5 + 0.06, or
        // 56 %; the third adds nothing.
        if (rng.randf() > w[0] + 0.15f * w[1]) continue;
        float h = _ground.height_at(x, z);
        if (h < LAKE_LEVEL + 0.3f || _ground.slope_at(x, z) > 0.6f) continue;
        float s = rng.randf_range(0.6f, 1.5f);
        float yaw = rng.randf() * TAU;
        float stretch = rng.randf_range(0.7f, 1.4f);
        blades.push_back(placement(yaw, Vec3(s, s * stretch, s), Vec3(x, h, z)));
    }
    const std::shared_ptr<eng::Mesh> blade = _shared_mesh("grass", [] { return ProcAssets::grass_blade_mesh(); });
    for (const auto& [cell, in_cell] : _cells(blades)) _multimesh(chunk, blade, in_cell, {0.0f, SMALL_RANGE}, Shadow::None);
}

void ChunkDressing::decor(int cx, int cz, eng::Node& chunk) {
    const bool had_models = _nature(cx, cz, chunk);
    Rng g = _rng(cx, cz, SALT_DECOR);

    for (int variant = 0; variant < 2; ++variant) {
        // The first variant gets half the tries when nature models are present, since those
        // already bring trees.
        int tries = variant == 1 ? 4 : (had_models ? 3 : 6);
        std::vector<Transform3D> trees;
        for (int t = 0; t < tries; ++t) {
            std::optional<Vec3> p = _point(cx, cz, g, 0, 0.4f);
            if (!p) continue;
            float s = g.randf_range(0.8f, 1.35f);
            float yaw = g.randf() * TAU;
            // The tree is sunk by 0.2 so that its foot does not show a gap on sloping ground.
            trees.push_back(placement(yaw, Vec3(s), *p - Vec3(0, 0.2f, 0)));
            _cylinder(chunk, *p, 0.35f * s, 5.0f * s);
        }
        auto tree_mesh = [&](bool stand_in) {
            return _shared_mesh(eng::format(stand_in ? "tree%d_shadow" : "tree%d", variant), [variant, stand_in] {
                Rng fixed = _fixed_rng(uint64_t(10 + variant));
                return ProcAssets::tree_mesh(fixed, variant, stand_in);
            });
        };
        // The trees cast their shadow from a coarser stand-in, which is also their far form.
        _multimesh(chunk, tree_mesh(false), trees, NEAR_FORM, Shadow::None);
        _multimesh(chunk, tree_mesh(true), trees, FAR_FORM, Shadow::None);
        // The two visible forms above cast nothing, so this node alone gives each tree its shadow,
        // and gives it once.
        _multimesh(chunk, tree_mesh(true), trees, {}, Shadow::Only);
    }

    for (int v = 0; v < 3; ++v) {
        std::vector<Transform3D> rocks;
        for (int t = 0; t < 5; ++t) {
            std::optional<Vec3> p = _point(cx, cz, g, v, 0.9f, -20.0f);
            if (!p) continue;
            float s = g.randf_range(0.5f, 2.2f);
            // Set in separate statements because the order in which function arguments are
            // evaluated is not fixed, and the draws must keep theirs.
            Vec3 euler(0);
            euler.x = g.randf() * 0.4f;
            euler.y = g.randf() * TAU;
            euler.z = g.randf() * 0.4f;
            rocks.push_back(ProcAssets::xf(*p - Vec3(0, 0.25f * s, 0), euler, Vec3(s)));
            // Smaller rocks have no collider and can be walked through. A rock of scale 2 gets a
            // cylinder of radius 1.8 and height 3.
            if (s > 1.2f) _cylinder(chunk, *p, 0.9f * s, 1.5f * s);
        }
        auto mesh = _shared_mesh(eng::format("rock%d", v), [v] {
            Rng fixed = _fixed_rng(uint64_t(20 + v));
            return ProcAssets::rock_mesh(fixed, ROCK_COLOURS[size_t(v)]);
        });
        _multimesh(chunk, mesh, rocks, {0.0f, DECOR_RANGE});
    }

    for (int d = 0; d < 3; ++d) {
        const CrystalRow& row = CRYSTAL_TABLE[size_t(d)];
        std::vector<Transform3D> clusters;
        for (int t = 0; t < row.tries; ++t) {
            std::optional<Vec3> p = _point(cx, cz, g, d, 0.7f, -20.0f);
            if (!p) continue;
            // Yaw is drawn before scale here, the reverse of the trees above; swapping them would
            // change the crystals of existing worlds.
            float yaw = g.randf() * TAU;
            float s = g.randf_range(0.4f, 1.1f);
            clusters.push_back(placement(yaw, Vec3(s), *p));
        }
        auto mesh = _shared_mesh(eng::format("crystal%d", d), [d, &row] {
            Rng fixed = _fixed_rng(uint64_t(30 + d));
            return ProcAssets::crystal_mesh(fixed, row.colour, 5, row.emissive, row.size);
        });
        _multimesh(chunk, mesh, clusters, {0.0f, DECOR_RANGE});
    }
}

bool ChunkDressing::_nature(int cx, int cz, eng::Node& chunk) {
    Rng rng = _rng(cx, cz, SALT_NATURE);
    const std::vector<NatureRow>& table = nature_pack(_ground.world_seed()) == "mega" ? MEGA_TABLE : NATURE_TABLE;
    struct Group {
        std::string model, skin;
        bool small;
        std::vector<Transform3D> placements;
    };
    bool available = false;
    for (int b = 0; b < 3; ++b) {
        std::vector<Group> groups;
        // Maps "model|skin" to an index in groups. An index stays valid when the vector grows,
        // where a pointer to a group would not.
        std::map<std::string, size_t> by_key;
        for (const NatureRow& row : table) {
            if (row.biome != b) continue;
            const std::string model(row.model);
            if (NatureAssets::parts(model).empty()) continue;
            // Set as soon as a model has parts, even if no place is found for it, so the result
            // tells whether models exist and not whether this chunk got one.
            available = true;
            for (int t = 0; t < row.tries; ++t) {
                std::optional<Vec3> p = _point(cx, cz, rng, b, 0.45f);
                std::string skin = NatureAssets::skin_for(model, b, rng);
                float s = rng.randf_range(row.min_scale, row.max_scale);
                float yaw = rng.randf() * TAU;
                // Checked after skin, scale and yaw are drawn, so a try without a place still
                // takes those draws from the stream.
                if (!p) continue;
                auto [it, fresh] = by_key.try_emplace(model + "|" + skin, groups.size());
                if (fresh) groups.push_back({model, skin, row.trunk <= 0, {}});
                groups[it->second].placements.push_back(placement(yaw, Vec3(s), *p));
                if (row.trunk > 0) _cylinder(chunk, *p, row.trunk * s, 5.0f * s);
            }
        }
        for (const Group& group : groups) {
            std::shared_ptr<eng::Material> skin = NatureAssets::material(group.skin);
            const std::vector<NatureAssets::Part>& parts = NatureAssets::parts(group.model);
            const std::shared_ptr<eng::Impostor> impostor = _impostor(group.model, group.skin);
            auto instances_of = [](const std::vector<Transform3D>& placements, const NatureAssets::Part& part) {
                std::vector<Transform3D> instances;
                instances.reserve(placements.size());
                // The part's own transform applies first, inside the model, and the placement then
                // moves the whole model into the world.
                for (const Transform3D& placed : placements) instances.push_back(placed * part.xf);
                return instances;
            };
            if (group.small) {
                // Small plants are drawn as meshes up to SMALL_FAR_RANGE, as impostors up to
                // SMALL_RANGE, and not at all beyond that.
                for (const auto& [cell, in_cell] : _cells(group.placements)) {
                    for (const NatureAssets::Part& part : parts)
                        _multimesh(chunk, part.mesh, instances_of(in_cell, part), {0.0f, SMALL_FAR_RANGE}, Shadow::Cast,
                                   skin);
                    _impostors(chunk, impostor.get(), in_cell, {SMALL_FAR_RANGE, SMALL_RANGE});
                }
                continue;
            }
            // Larger models pass through three bands: full mesh, coarse mesh, then impostor. Each
            // band begins where the one before ends; a changed limit must be changed on both
            // sides, or the model vanishes or is drawn twice in between.
            for (const NatureAssets::Part& part : parts) {
                const std::vector<Transform3D> instances = instances_of(group.placements, part);
                _multimesh(chunk, part.mesh, instances, {0.0f, MODEL_FAR_RANGE}, Shadow::Cast, skin);
                _multimesh(chunk, _far_form(part.mesh), instances, {MODEL_FAR_RANGE, IMPOSTOR_RANGE}, Shadow::Cast,
                           skin);
            }
            _impostors(chunk, impostor.get(), group.placements, {IMPOSTOR_RANGE, 0.0f});
        }
    }
    return available;
}

}  // namespace tv
