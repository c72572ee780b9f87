/*
 * Each frame, process moves the disc of chunks to the player and then spends a time budget on
 * build steps, nearest unfinished chunk first. A chunk carries its own progress: stage selects the
 * next step, and obj_data with obj_i remember how far its scannables got. A step that cannot
 * finish leaves stage unchanged and is tried again in a later frame, while other chunks get their
 * turn. load_around runs the same steps to the end in one call, with force set so that nothing
 * waits for the content service. Scene nodes hang under the chunk's node, so unload removes
 * ground, water, buildings and objects together.
 */
#include "game/world/chunk_manager.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include "engine/core/format.h"
#include "engine/physics/shape.h"
#include "engine/render/mesh.h"
#include "engine/scene/mesh_instance_3d.h"
#include "engine/scene/physics_body_3d.h"
#include "engine/scene/physics_collision_shape_3d.h"
#include "game/core/game_manager.h"
#include "game/core/world_host.h"
#include "game/discovery/scannable_data.h"
#include "game/scanner/scannable_object.h"
#include "game/world/chunk_content.h"
#include "game/world/terrain.h"
#include "game/universe/universe_manager.h"

namespace tv {

namespace {

using Clock = std::chrono::steady_clock;

// The steady clock does not jump when the system time is changed, so the frame budget cannot be
// cut short or stretched by it.
double micros_since(Clock::time_point t0) {
    return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
}

bool finite_number(const eng::Variant& v) { return v.is_number() && std::isfinite(v.get<double>()); }

// An entry's "pos" as (x, z) when it holds three finite numbers.
bool entry_xz(const eng::Variant& entry, float& x, float& z) {
    if (!entry.is_object()) return false;
    auto it = entry.find("pos");
    if (it == entry.end() || !it->is_array() || it->size() != 3) return false;
    for (const auto& n : *it)
        if (!finite_number(n)) return false;
    // Index 1 is the height: it must be a finite number too, but is not handed back. x and z are
    // written only on success.
    x = (*it)[0].get<float>();
    z = (*it)[2].get<float>();
    return true;
}

// Text of an item field from the service: texts as they are, integers written out, else "".
std::string item_text(const eng::Variant& item, const char* key, const std::string& def = "") {
    auto it = item.find(key);
    if (it == item.end()) return def;
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number_integer()) return it->dump();
    // A fraction, boolean or null counts like a missing field: 42 gives "42", but 4.5 gives def.
    return def;
}

}  // namespace

// terrain must be set before this node enters the tree, because the content node made here copies
// the pointer once. A content set beforehand is kept.
void ChunkManager::enter_tree() {
    set_name("Chunks");
    auto* gm = GameManager::get();
    timing = gm && gm->has_user_arg("--tv-timing");
    if (!content) {
        auto c = std::make_unique<ChunkContent>();
        c->terrain = terrain;
        content = static_cast<ChunkContent*>(add_child(std::move(c)));
    }
}

// The Chunk is held by unique_ptr, so the pointer survives growth of the list and ends only when
// that chunk is unloaded.
ChunkManager::Chunk* ChunkManager::find_chunk(int cx, int cz) const {
    for (const auto& c : chunks)
        if (c->cx == cx && c->cz == cz) return c.get();
    return nullptr;
}

int ChunkManager::loaded_count() const {
    int n = 0;
    for (const auto& c : chunks) n += c->done() ? 1 : 0;
    return n;
}

// An explicit r forces a pass even when the centre has not changed, and does not alter the radius
// member.
void ChunkManager::update_center(ChunkKey c, std::optional<int> r) {
    if (!r && c == center) return;
    const int rad = r ? *r : radius;
    center = c;
    auto dist = [&](int cx, int cz) { return std::hypot(double(cx - c.first), double(cz - c.second)); };
    std::vector<Chunk*> far;
    // Chunks are freed one unit farther out than they are made, so walking back and forth over a
    // border does not rebuild them. With radius 3, offset (4,2) at 4.47 is not created but is kept
    // if it exists; (4,3) at 5 is freed. They are gathered first because unload erases from the
    // list being walked.
    for (const auto& ch : chunks)
        if (dist(ch->cx, ch->cz) > rad + 1.5) far.push_back(ch.get());
    for (Chunk* ch : far) unload(*ch);
    for (int dz = -rad; dz <= rad; ++dz)
        for (int dx = -rad; dx <= rad; ++dx) {
            // The half unit rounds the disc: radius 3 takes offset (3,1) at 3.16, leaves out (3,2)
            // at 3.61, and gives 37 chunks.
            if (std::hypot(double(dx), double(dz)) > rad + 0.5) continue;
            int cx = c.first + dx, cz = c.second + dz;
            if (find_chunk(cx, cz)) continue;
            auto ch = std::make_unique<Chunk>();
            ch->cx = cx;
            ch->cz = cz;
            ch->node = add_new_child<eng::Node3D>(eng::format("Chunk_%d_%d", cx, cz));
            chunks.push_back(std::move(ch));
        }
}

void ChunkManager::unload(Chunk& chunk) {
    // Copied because the erase below destroys the Chunk behind the reference, and the signal still
    // needs its coordinates.
    int cx = chunk.cx, cz = chunk.cz;
    if (terrain) terrain->drop_chunk(cx, cz);
    if (chunk.node) {
        // The name is free at once for a chunk loaded again before the end of the frame.
        chunk.node->set_name(chunk.node->name() + "_freed");
        chunk.node->queue_free();
    }
    std::erase_if(chunks, [&](const std::unique_ptr<Chunk>& c) { return c.get() == &chunk; });
    chunk_unloaded.emit(cx, cz);
}

void ChunkManager::load_around(const eng::Vec3& position, int r) {
    auto [cx, cz] = Terrain::chunk_of(position.x, position.z);
    update_center({cx, cz}, r);
    for (size_t i = 0; i < chunks.size(); ++i)
        while (i < chunks.size() && !chunks[i]->done()) _step(*chunks[i], true);
    // Forgetting the centre makes the next process call run a full pass with the normal radius;
    // otherwise update_center would return early while the player stays in this chunk.
    center = {SENTINEL, SENTINEL};
}

// The same planet, chunk and salt give the same seed, so changing a factor or the mask changes
// whatever is generated from it. Negative coordinates wrap: with world seed 0, cz 0 and salt 0, cx
// 1 gives 19349663 and cx -1 gives 2128133985.
uint64_t ChunkManager::chunk_seed(int64_t world_seed, int cx, int cz, int64_t salt) {
    // 64-bit wrap-around arithmetic, kept to 31 bits.
    uint64_t mix = (uint64_t(world_seed) * 73856093u) ^ (uint64_t(int64_t(cx)) * 19349663u) ^
                   (uint64_t(int64_t(cz)) * 83492791u) ^ (uint64_t(salt) * 2654435761u);
    return mix & 2147483647u;
}

eng::Rng ChunkManager::_rng(const Chunk& chunk, int64_t salt) const {
    return eng::Rng(chunk_seed(terrain ? terrain->world_seed : 7, chunk.cx, chunk.cz, salt));
}

// Squared distances are enough for comparing. On a tie the chunk created first wins.
ChunkManager::Chunk* ChunkManager::_nearest_unfinished(const std::set<const Chunk*>& blocked) const {
    Chunk* best = nullptr;
    long best_d = 0;
    for (const auto& c : chunks) {
        if (c->done() || blocked.count(c.get())) continue;
        long dx = c->cx - center.first, dz = c->cz - center.second;
        long d = dx * dx + dz * dz;
        if (!best || d < best_d) {
            best = c.get();
            best_d = d;
        }
    }
    return best;
}

int ChunkManager::_build_under_budget() {
    auto t0 = Clock::now();
    std::set<const Chunk*> blocked;
    int steps = 0;
    // At least one step runs per call, so building goes on even on slow frames. The time is
    // checked only between steps, so one long step can overrun the budget.
    while (steps == 0 || micros_since(t0) < FRAME_BUDGET_US) {
        Chunk* c = _nearest_unfinished(blocked);
        if (!c) break;
        ++steps;
        // A chunk that is waiting for content or has used up its object batch is set aside for
        // this call; otherwise the loop would keep picking it.
        if (!_step(*c, false)) blocked.insert(c);
    }
    return steps;
}

void ChunkManager::process(double dt) {
    eng::Vec3 p;
    if (!world || !terrain || !world->player_position(p)) return;
    for (auto& c : chunks) c->wait -= dt;
    update_center(Terrain::chunk_of(p.x, p.z));
    _build_under_budget();
}

bool ChunkManager::_step(Chunk& chunk, bool force) {
    auto t0 = Clock::now();
    const int stage = chunk.stage;
    bool finished = true;
    switch (stage) {
        case 0: _ground(chunk); break;
        case 1: _collision(chunk); break;
        case 2: _grass(chunk); break;
        case 3:
            _decor(chunk);
            _buildings(chunk);
            break;
        default: finished = _objects(chunk, force); break;
    }
    if (timing) std::printf("CHUNKSTEP stage %d : %.1f ms\n", stage, micros_since(t0) / 1000.0);
    // The stage stays as it is, so the next call enters the same step again.
    if (!finished) return false;
    ++chunk.stage;
    if (chunk.done()) {
        // Buildings placed while the chunk was still being built find it complete now.
        _buildings(chunk);
        chunk_loaded.emit(chunk.cx, chunk.cz);
    }
    return true;
}

void ChunkManager::_ground(Chunk& chunk) {
    // The far mesh is derived from the near one, so it must be made before near is moved away.
    // Both ranges meet at FAR_GROUND_RANGE, where the coarse form takes over.
    auto near = terrain->build_chunk_mesh(chunk.cx, chunk.cz);
    auto* far = chunk.node->add_new_child<eng::MeshInstance3D>("TerrainFarMesh",
                                                                Terrain::far_chunk_mesh(*near, terrain->chunk_res));
    far->visibility_range_begin = Terrain::FAR_GROUND_RANGE;
    chunk.node->add_new_child<eng::MeshInstance3D>("TerrainMesh", std::move(near))->visibility_range =
        Terrain::FAR_GROUND_RANGE;
}

void ChunkManager::_collision(Chunk& chunk) {
    auto it = terrain->_chunk_heights.find({chunk.cx, chunk.cz});
    if (it != terrain->_chunk_heights.end()) {
        // A height field over the same vertices, split along the same cell diagonals as the
        // ground mesh: the same triangles at a fraction of a triangle mesh's cost.
        const int n = terrain->chunk_res + 1;
        // A row of chunk_res cells has one more vertex than cells, hence n. The chunk's node is
        // not moved, so the body carries the whole offset: with 64 m chunks, chunk (2,-1) lies at
        // (128, 0, -64).
        auto body = std::make_unique<eng::StaticBody3D>("Ground");
        body->set_position({Terrain::CHUNK * float(chunk.cx), 0.0f, Terrain::CHUNK * float(chunk.cz)});
        body->add_new_child<eng::CollisionShape3D>(eng::Shape3D::heightfield(n, n, it->second, terrain->cell()));
        chunk.node->add_child(std::move(body));  // placed before it joins the physics world
    }
    if (terrain->chunk_min_height(chunk.cx, chunk.cz) < Terrain::LAKE_LEVEL + 0.1f) _water(chunk);
}

void ChunkManager::_buildings(Chunk& chunk) {
    auto* gm = GameManager::get();
    if (!gm || !world || !gm->buildings.is_array()) return;
    const int shown = UniverseManager::get() ? UniverseManager::get()->displayed_planet : 0;
    // Spawning may change the list (a session adding entries): walk a copy.
    const eng::Variant entries = gm->buildings;
    // Lets spawn_building_at accept this chunk although it is not done yet.
    _placing_buildings = true;
    for (const auto& e : entries) {
        float x = 0, z = 0;
        if (!entry_xz(e, x, z)) continue;
        auto planet = e.find("planet");
        // An entry without a planet belongs to whichever planet is shown; one whose planet is not
        // a number is skipped.
        if (planet != e.end() && !(finite_number(*planet) && planet->get<double>() == double(shown))) continue;
        if (Terrain::chunk_of(x, z) != ChunkKey{chunk.cx, chunk.cz}) continue;
        world->spawn_building(e);
    }
    _placing_buildings = false;
}

eng::Node* ChunkManager::spawn_building_at(const eng::Variant& entry,
                                           const std::function<std::unique_ptr<eng::Node>()>& maker) {
    float x = 0, z = 0;
    if (!entry_xz(entry, x, z)) return nullptr;
    auto [cx, cz] = Terrain::chunk_of(x, z);
    Chunk* chunk = find_chunk(cx, cz);
    // A chunk takes its buildings from its buildings step on; earlier ones wait for it.
    if (!chunk || !(chunk->done() || _placing_buildings)) return nullptr;
    std::string id = eng::get_string(entry, "id");
    // The same list is walked twice per build, so ids already placed are refused here. The id is
    // recorded only once maker has delivered a node, which leaves a failed attempt open to a later
    // try.
    if (chunk->buildings.count(id)) return nullptr;
    std::unique_ptr<eng::Node> node = maker ? maker() : nullptr;
    if (!node) return nullptr;
    chunk->buildings.insert(id);
    return chunk->node->add_child(std::move(node));
}

// Content is taken from the set already in use, then the cache, then a request, and last the local
// generator. With force the request is skipped and the batch limit ignored, so the call finishes
// at once; load_around's loop relies on that.
bool ChunkManager::_objects(Chunk& chunk, bool force) {
    eng::Variant data = chunk.obj_data.is_object() ? chunk.obj_data : content->cached(chunk.cx, chunk.cz);
    if (data.empty() && content->can_fetch() && !force) {
        if (!chunk.requested) {
            if (!content->request(chunk.cx, chunk.cz)) return false;
            chunk.requested = true;
            chunk.wait = ChunkContent::TIMEOUT;
            return false;
        }
        // Once the request is no longer pending or the time is up, and the cache is still empty,
        // local content takes over.
        if (content->is_waiting(chunk.cx, chunk.cz) && chunk.wait > 0.0) return false;
    }
    if (data.empty()) data = content->local(chunk.cx, chunk.cz);
    // Kept between calls so that obj_i goes on indexing the same list, even if a service answer
    // arrives halfway.
    chunk.obj_data = data;
    const eng::Variant items = data.value("items", eng::Variant::array());
    const bool from_service = eng::get_string(data, "source") != "local";
    const int batch = MOBILE_PLATFORM ? OBJECTS_PER_STEP : OBJECTS_PER_STEP_DESKTOP;
    int taken = 0;
    while (items.is_array() && chunk.obj_i < int(items.size())) {
        // Checked only while items remain: with a batch of 5, 12 items take three calls (5, 5, 2)
        // and 10 items take two.
        if (!force && taken >= batch) return false;
        ++taken;
        _place_item(chunk, items[size_t(chunk.obj_i++)], from_service);
    }
    chunk.obj_data = eng::Variant();
    return true;
}

void ChunkManager::_place_item(Chunk& chunk, const eng::Variant& item, bool from_service) {
    if (!item.is_object() || !world) return;
    auto data = world->data_for(item_text(item, "codex_code"), item_text(item, "kind"), item_text(item, "name"),
                                item_text(item, "rarity"));
    if (!data) return;
    // Positions from the service must be real numbers inside this chunk.
    auto xi = item.find("x"), zi = item.find("z");
    if (xi == item.end() || zi == item.end() || !finite_number(*xi) || !finite_number(*zi)) return;
    float x = xi->get<float>(), z = zi->get<float>();
    // An object outside the chunk would hang under the wrong node and disappear with the wrong
    // ground.
    if (Terrain::chunk_of(x, z) != ChunkKey{chunk.cx, chunk.cz}) return;
    float h = terrain->height_at(x, z);
    const bool fauna = data->category == "fauna";
    // Plants and other fixed things are left out of the lake and its edge; fauna stays and is
    // lifted to the lake level when the ground is lower.
    if (h < Terrain::LAKE_LEVEL + 0.3f && !fauna) return;
    std::string id = item_text(item, "id");
    const int shown = UniverseManager::get() ? UniverseManager::get()->displayed_planet : 0;
    ScannableObject* obj = world->spawn(data, {x, std::max(h, Terrain::LAKE_LEVEL), z},
                                        eng::format("k%d:%d:%d:%s", shown, chunk.cx, chunk.cz, id), chunk.node);
    if (!obj) return;
    if (fauna && world->has_creatures()) world->try_attach(*obj);
    double respawn = ScannableObject::REGROW_SECONDS;
    // Zero is accepted; a negative or non-numeric value leaves the default.
    if (auto r = item.find("respawn_seconds"); r != item.end() && finite_number(*r) && r->get<double>() >= 0.0)
        respawn = r->get<double>();
    obj->regrow_seconds = respawn;
    // Only service items on a planet numbered above 0 get a point id. Unlike the spawn key it
    // omits the planet: item "a7" in chunk (3,-1) of planet 2 has key "k2:3:-1:a7" and point id
    // "k:3:-1:a7".
    if (from_service && shown > 0) obj->point_id = eng::format("k:%d:%d:%s", chunk.cx, chunk.cz, id);
}

}  // namespace tv
