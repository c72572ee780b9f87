/*
 * Runs the self-check of the modular base kit as one coroutine, from the declared data to pieces
 * standing in the world. It first checks data and models, then finds free ground, places three
 * corridors, a door and a crate there, and follows them through saving, chunk unloading and door
 * movement. The steps build on each other: later ones find the new entries by their position after
 * the buildings that existed before. It works on the live game state, so the final steps remove
 * its pieces and put inventory, buildings and player back. Awaited frames let the engine act
 * between steps.
 */
#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/model_import.h"
#include "engine/core/format.h"
#include "engine/core/fs.h"
#include "engine/core/scene_tree.h"
#include "engine/core/task.h"
#include "engine/math/aabb.h"
#include "engine/math/variant_math.h"
#include "engine/scene/mesh_instance_3d.h"
#include "engine/scene/physics_world_3d.h"
#include "game/building/base_piece.h"
#include "game/building/building_placer.h"
#include "game/core/game_manager.h"
#include "game/core/upward_hooks.h"
#include "game/diagnostics/check_groups.h"
#include "game/diagnostics/self_test.h"
#include "game/inventory/inventory_manager.h"
#include "game/player/player_controller.h"
#include "game/world/chunk_manager.h"
#include "game/world/terrain.h"
#include "game/world/world.h"

namespace tv {

namespace {

constexpr float PI = std::numbers::pi_v<float>;
const std::vector<std::string> KIT = {"mod_dalle",  "mod_couloir",     "mod_couloir_angle", "mod_couloir_t",
                                      "mod_couloir_fenetre", "mod_couloir_fin", "mod_porte", "mod_sas",
                                      "mod_salle",  "mod_caisse",      "mod_console",       "mod_lit",
                                      "mod_hydroponie", "mod_conteneur"};

// Compares in units of the step, so the tolerance scales with it: 0.001 of a step is 4 mm on a 4 m
// grid and 0.5 mm on a 0.5 m one. Negative values work too; step must not be zero.
bool multiple_of(float v, float step) {
    const float k = v / step;
    return std::fabs(k - std::round(k)) < 1e-3f;
}

// The box around every mesh of the model, each through its parents' transforms up to the root.
std::optional<eng::Aabb> model_bounds(const eng::Node& root) {
    // Stays empty until the first vertex, so a model without meshes gives nullopt instead of a
    // zero-size box at the origin.
    std::optional<eng::Aabb> box;
    std::function<void(const eng::Node&, const eng::Transform3D&)> visit = [&](const eng::Node& n,
                                                                               const eng::Transform3D& placed) {
        if (auto* m = dynamic_cast<const eng::MeshInstance3D*>(&n); m && m->mesh)
            for (const eng::Surface& s : m->mesh->surfaces())
                for (const eng::Vec3& p : s.positions) {
                    const eng::Vec3 q = placed.basis * p + placed.origin;
                    box = box ? box->expanded(q) : eng::Aabb(q, eng::Vec3(0.0f));
                }
        for (const eng::Node* c : n.children()) {
            eng::Transform3D below = placed;
            if (auto* n3 = dynamic_cast<const eng::Node3D*>(c)) below = placed * n3->transform();
            visit(*c, below);
        }
    };
    // Starts from the identity, so the root's own transform is left out and the box is in the
    // root's space.
    visit(root, eng::Transform3D());
    return box;
}

// Finds the live nodes of one saved entry through the entry_id each carries as metadata. Nodes
// queued for deletion are skipped, so a piece counts as gone before the engine has freed it; a
// world outside the tree gives an empty list.
std::vector<BasePiece*> pieces_of(const World& world, const std::string& entry_id) {
    std::vector<BasePiece*> out;
    if (!world.tree()) return out;
    for (eng::Node* n : world.tree()->get_nodes_in_group("module_piece"))
        if (auto* p = dynamic_cast<BasePiece*>(n); p && !p->is_queued_for_deletion()) {
            const eng::Variant id = p->get_meta("entry_id", "");
            if (id.is_string() && id.get<std::string>() == entry_id) out.push_back(p);
        }
    return out;
}

eng::Vec3 entry_pos(const eng::Variant& entry) {
    eng::Vec3 p(0.0f);
    eng::variant_to_vec3(eng::get_list(entry, "pos"), p);
    return p;
}

void set_all(InventoryManager& inv, const std::vector<std::string>& ids, int64_t n) {
    for (const auto& id : ids) inv.items[id] = n;
}

}  // namespace

// Needs a planet scene with its placer, chunks and player; without them it records one failed
// check and ends. After that, only a lack of free ground or of the three corridors ends it early,
// since the rest stands on those.
eng::Task<void> run_base_group(SelfTest& t) {
    SelfTest::print_line("--- base modulaire ---");
    auto* world = dynamic_cast<World*>(t.world.get());
    auto* gm = GameManager::get();
    auto* inv = InventoryManager::get();
    auto* placer = world ? world->placer.get() : nullptr;
    if (!world || !gm || !inv || !placer || !world->player.get() || !world->chunks) {
        t.check(false, "base : scène planétaire, poseur et services présents");
        co_return;
    }
    PlayerController& player = *world->player.get();

    // --- the kit ---
    int found = 0;
    for (const auto& id : KIT) {
        const BuildingData* b = inv->building_by_id(id);
        found += b && b->is_modular() ? 1 : 0;
    }
    t.check(found == int(KIT.size()), eng::format("base : les %d pièces du kit sont déclarées (%d)", int(KIT.size()), found));
    for (const auto& id : KIT) {
        const BuildingData* b = inv->building_by_id(id);
        const std::string path = b ? eng::fs::res_path(b->model_path) : "";
        std::string bytes;
        const bool read = b && eng::fs::read_text(path, bytes);
        const bool imported = read && eng::load_model(path).ok();
        // The name is also missing from an empty text, so the search counts only together with a
        // successful import.
        t.check(imported && bytes.find("KHR_mesh_quantization") == std::string::npos,
                eng::format("base : modèle de %s importé comme scène, sans quantification", id));
    }
    for (const auto& id : KIT) {
        const BuildingData* b = inv->building_by_id(id);
        auto model = b ? BasePiece::model_instance(b->model_path) : nullptr;
        std::optional<eng::Aabb> box = model ? model_bounds(*model) : std::nullopt;
        const eng::Vec3 size = box ? box->size : eng::Vec3(0.0f);
        // Limits in metres: the lowest point within 5 cm of zero, height between 0.1 and 4,
        // footprint under 6.5 each way. A 4 m piece exported in centimetres would measure 400 and
        // fail.
        const bool sensible = box && std::fabs(box->position.y) < 0.05f && size.y > 0.1f && size.y < 4.0f &&
                              size.x < 6.5f && size.z < 6.5f;
        t.check(sensible, eng::format("base : %s en mètres, sol à y=0 (%.2f × %.2f × %.2f)", id, size.x, size.y, size.z));
    }
    bool records_ok = true;
    for (const auto& id : KIT) {
        const BuildingData* b = inv->building_by_id(id);
        const ItemData* item = b ? inv->item_data.find(id) : nullptr;
        bool ok = b && !b->cost.empty() && item && item->display_name == b->display_name && item->category == "building" &&
                  (b->kind == "module" || b->kind == "meuble") && b->grid > 0.0 &&
                  UpwardHooks::get().scene_exists && UpwardHooks::get().scene_exists(b->scene_path);
        if (b)
            for (const auto& [cost_item, n] : b->cost) ok = ok && inv->item_data.has(cost_item);
        records_ok = records_ok && ok;
    }
    t.check(records_ok, "base : coûts, objet, nom, catégorie, genre, grille et scène de chaque pièce");
    // An item with no data counts as not common. An empty cost list would pass here, but the
    // record check above already demands a cost.
    auto all_common = [&](const std::string& id) {
        const BuildingData* b = inv->building_by_id(id);
        if (!b) return false;
        for (const auto& [item, n] : b->cost)
            if (const ItemData* d = inv->item_data.find(item); !d || d->rarity != "common") return false;
        return true;
    };
    t.check(all_common("mod_couloir") && all_common("mod_dalle"), "base : couloir et dalle ne coûtent que du commun");
    auto needs_rare = [&](const std::string& id) {
        const BuildingData* b = inv->building_by_id(id);
        if (!b) return false;
        for (const auto& [item, n] : b->cost)
            if (const ItemData* d = inv->item_data.find(item); d && d->rarity == "rare") return true;
        return false;
    };
    t.check(needs_rare("mod_sas") && needs_rare("mod_console"), "base : sas et console demandent du rare");
    // 5.3 / 4 = 1.325 rounds to 1, giving 4; -6.9 / 4 = -1.725 rounds to -2, giving -8. Exact
    // comparison works because these multiples of 4 have exact float values.
    t.check(BuildingPlacer::snap_xz({5.3f, 1.0f, -6.9f}, 4.0) == eng::Vec3(4.0f, 1.0f, -8.0f),
            "base : aimantation à la grille de 4 m (y inchangé)");
    // 1.4 is about 0.89 of a quarter turn and rounds to one; -0.2 is about -0.13 and rounds to
    // none.
    t.check(std::fabs(BuildingPlacer::snap_rot(1.4f) - PI / 2) < 1e-5f && BuildingPlacer::snap_rot(-0.2f) == 0.0f,
            "base : rotation par quarts de tour");

    // --- placing a few pieces on a clear spot ---
    const auto bag = inv->items;
    const eng::Vec3 start = player.global_position();
    const std::vector<std::string> stock = {"quartz", "fougere", "fibre", "sel_noir", "resine", "corail"};
    set_all(*inv, stock, 99);
    const BuildingData* slab = inv->building_by_id("mod_dalle");
    std::optional<eng::Vec3> base;
    // Tries the nearest ring first, twelve directions per ring, around the world's origin: at most
    // 48 candidates.
    for (float r : {30.0f, 40.0f, 55.0f, 70.0f}) {
        for (int a = 0; a < 12 && !base && slab; ++a) {
            const float angle = float(a) * PI / 6.0f;
            // For r = 30 and a = 1 the point (25.98, 15) snaps to (24, 16). The height is read
            // after this, since snapping moves the point.
            eng::Vec3 spot = BuildingPlacer::snap_xz({r * std::cos(angle), 0.0f, r * std::sin(angle)}, 4.0);
            spot.y = world->height_at(spot.x, spot.z);
            world->chunks->load_around(spot, 0);
            placer->start(*slab);
            bool good = placer->active;
            // The three cells tested are the ones the three corridors will take, 0, 4 and 8 m east
            // of the spot.
            for (float east : {0.0f, 4.0f, 8.0f})
                good = good && placer->check(placer->module_position(spot + eng::Vec3(east, 0, 0)), 0.0f).empty();
            good = good && std::fabs(world->height_at(spot.x, spot.z) - world->height_at(spot.x + 8.0f, spot.z)) < 1.0f;
            placer->cancel();
            if (good) base = spot;
        }
        if (base) break;
    }
    t.check(base.has_value(), "base : emplacement dégagé trouvé");
    if (!base) {
        inv->items = bag;
        co_return;
    }
    // Number of buildings that were there first. New entries are expected at the end of the list,
    // so this is the index of the first corridor, and the cleanup keeps what lies below it.
    const size_t before = eng::as_list(gm->buildings).size();
    struct Piece {
        const char* type;
        float dx, dz, rot;
    };
    // The offsets and angles are off the grid, so exact results show the snapping: 4.7 becomes 4,
    // -0.6 becomes 0, 1.4 becomes a quarter turn and 3.1 a half turn.
    const std::vector<Piece> corridors = {{"mod_couloir", 0.7f, -0.6f, 1.4f},
                                          {"mod_couloir_angle", 4.7f, -0.6f, 0.0f},
                                          {"mod_couloir_t", 8.7f, -0.6f, 3.1f}};
    for (const Piece& p : corridors) {
        const BuildingData* b = inv->building_by_id(p.type);
        if (b) placer->start(*b);
        t.check(b && placer->active, eng::format("base : placement de %s commencé", p.type));
        const float x = base->x + p.dx, z = base->z + p.dz;
        const bool placed = b && placer->place_at({x, world->height_at(x, z), z}, p.rot);
        t.check(placed, eng::format("base : %s posé (%s)", p.type, placer->reason));
        if (!placed) placer->cancel();
    }
    const eng::Variant& list = eng::as_list(gm->buildings);
    t.check(list.size() == before + 3, "base : trois entrées de plus");
    if (list.size() < before + 3) {
        inv->items = bag;
        co_return;
    }
    const eng::Variant first = list[before], third = list[before + 2];
    const std::string first_id = eng::get_string(first, "id");
    const eng::Vec3 c1 = entry_pos(first), c2 = entry_pos(list[before + 1]);
    t.check(multiple_of(c1.x, 4.0f) && multiple_of(c1.z, 4.0f), "base : le couloir est sur la grille de 4 m");
    t.check(std::fabs(eng::get_number(first, "rot") - PI / 2) < 1e-4 && std::fabs(eng::get_number(third, "rot") - PI) < 1e-4,
            "base : rotations aimantées à 90°");
    t.check(std::fabs(c2.y - c1.y) < 1e-4f, "base : les couloirs voisins partagent le niveau du sol");

    // Refilled so that a shortage of quartz cannot be the reason for the refusal tested next.
    inv->items["quartz"] = 99;
    if (const BuildingData* b = inv->building_by_id("mod_couloir")) placer->start(*b);
    const std::string overlap = placer->check(c1, 0.0f);
    placer->cancel();
    // Compares the exact message, so rewording it in the placer breaks this check.
    t.check(overlap == "Emplacement occupé", "base : un second couloir au même endroit est refusé");
    inv->items["quartz"] = 99;
    bool door_placed = false, crate_placed = false;
    if (const BuildingData* b = inv->building_by_id("mod_porte")) {
        placer->start(*b);
        door_placed = placer->place_at(c1 + eng::Vec3(2.0f, 0.0f, 0.0f), PI / 2);
        if (!door_placed) placer->cancel();
    }
    t.check(door_placed, eng::format("base : porte posée sur la structure (%s)", placer->reason));
    if (const BuildingData* b = inv->building_by_id("mod_caisse")) {
        placer->start(*b);
        // 0.3 is not on the half-metre grid: 0.3 / 0.5 = 0.6 rounds to 1, which puts the crate 0.5
        // m from the corridor's centre on each axis.
        crate_placed = placer->place_at(c1 + eng::Vec3(0.3f, 0.0f, 0.3f), 0.0f);
        if (!crate_placed) placer->cancel();
    }
    t.check(crate_placed, eng::format("base : caisse posée dans le couloir (%s)", placer->reason));
    const eng::Variant& after = eng::as_list(gm->buildings);
    // The crate was placed last, so it ends the list; the door follows the three corridors, at
    // before + 3. A piece that was not placed is represented by an empty object.
    const eng::Variant crate = crate_placed ? after[after.size() - 1] : eng::Variant::object();
    const eng::Variant door = door_placed ? after[before + 3] : eng::Variant::object();
    t.check(crate_placed && multiple_of(entry_pos(crate).x, 0.5f), "base : la caisse est sur la grille de 0,5 m");

    // --- saved, and going and coming with the chunk ---
    const eng::Variant reread = eng::parse_json(eng::to_json(gm->to_dict()));
    // Looks up the entry by id after a round trip through JSON text, which stays in memory here.
    // No match leaves this false.
    bool saved = false;
    for (const eng::Variant& e : eng::as_list(eng::get_list(reread, "buildings")))
        if (eng::get_string(e, "id") == first_id)
            saved = eng::get_string(e, "type") == "mod_couloir" && std::fabs(entry_pos(e).x - c1.x) < 0.001f &&
                    std::fabs(eng::get_number(e, "rot") - PI / 2) < 0.001;
    t.check(saved, "base : le couloir est enregistré (type, position, rotation)");
    t.check(pieces_of(*world, first_id).size() == 1, "base : une instance du couloir");
    auto [cx, cz] = Terrain::chunk_of(c1.x, c1.z);
    // Streaming would load the chunk straight back around the player.
    world->chunks->set_process(false);
    if (ChunkManager::Chunk* ch = world->chunks->find_chunk(cx, cz)) world->chunks->unload(*ch);
    co_await eng::next_frame();
    co_await eng::next_frame();
    t.check(pieces_of(*world, first_id).empty(), "base : l'instance part avec son chunk");
    world->chunks->load_around(c1, 0);
    world->chunks->set_process(true);
    auto back = pieces_of(*world, first_id);
    t.check(back.size() == 1 && back[0]->body.get() && back[0]->body->child_count() > 0,
            "base : l'instance revient avec son chunk, solide");
    // The new body has to reach the physics world before a ray can hit it.
    co_await eng::physics_frame();
    co_await eng::physics_frame();
    // Aims 1 m off the centre on both axes, on the other side in z from the crate. The ray runs
    // from 2 m above to 0.5 m below and looks only for the walk layer.
    const eng::Vec3 probe = c1 + eng::Vec3(1.0f, 0.0f, -1.0f);
    auto hit = eng::intersect_ray(world, probe + eng::Vec3(0, 2.0f, 0), probe - eng::Vec3(0, 0.5f, 0), BasePiece::WALK_LAYER);
    const float hit_y = hit ? hit->position.y : -99.0f;
    t.check(hit && std::fabs(hit_y - c1.y) < 0.4f, eng::format("base : le sol du couloir est solide (y=%.2f)", hit_y));

    // --- the door ---
    auto doors = door_placed ? pieces_of(*world, eng::get_string(door, "id")) : std::vector<BasePiece*>{};
    eng::Ref<BasePiece> d = doors.empty() ? nullptr : doors[0];
    const eng::Vec3 door_at = entry_pos(door);
    t.check(d && d->data && d->data->door && !d->is_open && d->body && d->body->collision_layer() == BasePiece::WALK_LAYER,
            "base : la porte est fermée et solide");
    // 2 m must open the door and 12 m must close it. Zero velocity stops earlier motion from
    // carrying the player off.
    player.set_global_position(door_at + eng::Vec3(2.0f, 0.5f, 0.0f));
    player.velocity = eng::Vec3(0.0f);
    co_await eng::next_frame();
    co_await eng::next_frame();
    t.check(d && d->is_open && d->body && d->body->collision_layer() == 0, "base : la porte s'ouvre à l'approche");
    // Without clips in the model only the door's presence is checked here; the message then names
    // the tween.
    const bool clips = d && d->door_clips;
    t.check(d && (!clips || d->door_clips->current_animation() == "open"),
            std::string("base : ouverture par ") + (clips ? "clips du modèle" : "tween"));
    player.set_global_position(door_at + eng::Vec3(12.0f, 0.5f, 0.0f));
    co_await eng::next_frame();
    co_await eng::next_frame();
    t.check(d && !d->is_open && d->body && d->body->collision_layer() == BasePiece::WALK_LAYER,
            "base : la porte se referme quand on s'éloigne");
    // The player is still 12 m away, so only the hold can open the door.
    if (d) d->toggle_hold();
    co_await eng::next_frame();
    t.check(d && d->is_open, "base : la porte tenue reste ouverte");
    if (d) d->toggle_hold();
    t.check(d && !d->is_open, "base : relâchée, elle se referme");

    // --- everything back as it was ---
    std::vector<std::string> ids;
    // Ids are collected before the list is cut, because they lead to the nodes to free.
    for (size_t i = before; i < eng::as_list(gm->buildings).size(); ++i) ids.push_back(eng::get_string(gm->buildings[i], "id"));
    for (const auto& id : ids)
        for (BasePiece* p : pieces_of(*world, id)) p->queue_free();
    eng::Variant kept = eng::Variant::array();
    for (size_t i = 0; i < before; ++i) kept.push_back(gm->buildings[i]);
    gm->buildings = kept;
    gm->buildings_changed.emit();
    inv->items = bag;
    player.set_global_position(start);
    player.velocity = eng::Vec3(0.0f);
    // One frame lets the queued nodes go before the coroutine ends.
    co_await eng::next_frame();
}

}  // namespace tv
