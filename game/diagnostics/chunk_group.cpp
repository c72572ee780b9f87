/*
 * Checks the chunked world, from its model packs and seeded terrain up to streaming, on the live
 * world's own terrain, content cache and chunk manager. The coroutine notes object ids and
 * building positions around home, stops the manager's own processing, loads chunks far away, then
 * loads home again and compares. Later steps therefore depend on what was noted before the first
 * unload. Because live state is changed, the end of the run sets the manager processing again and
 * puts the player back, and a building placed for the test is removed.
 */
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/core/format.h"
#include "engine/core/scene_tree.h"
#include "engine/core/variant.h"
#include "engine/scene/node3d.h"
#include "game/core/game_manager.h"
#include "game/core/save_manager.h"
#include "game/diagnostics/access_key.h"
#include "game/diagnostics/check_groups.h"
#include "game/diagnostics/self_test.h"
#include "game/player/player_controller.h"
#include "game/scanner/scannable_object.h"
#include "game/universe/universe_manager.h"
#include "game/world/chunk_content.h"
#include "game/world/chunk_manager.h"
#include "game/world/nature_assets.h"
#include "game/world/terrain.h"
#include "game/world/world.h"

namespace tv {

namespace {

// Covers both packs and the answer for a name neither has: an empty part list and a null material,
// which callers can test for before falling back to procedural shapes.
void check_nature_assets(SelfTest& t) {
    for (const char* model : {"BigTree", "BigTree2", "Tree", "SmallTree", "Bush", "BigBush", "BiggerBush", "Flower",
                              "Flower2", "Flower3", "Mushroom"})
        t.check(NatureAssets::available(model), eng::format("modèle %s disponible (fantasy)", model));
    t.check(NatureAssets::material("Tree3") != nullptr, "peau Tree3 disponible");
    t.check(NatureAssets::parts("Inexistant").empty(), "modèle inexistant : repli procédural");
    t.check(NatureAssets::material("Inexistant") == nullptr, "peau inexistante : aucune");
    // Each call gets its own generator with the same seed, so both start from the same state; one
    // shared generator could have moved on between the two calls.
    eng::Rng first(5), second(5);
    t.check(NatureAssets::skin_for("Tree", 0, first) == NatureAssets::skin_for("Tree", 0, second),
            "peau d'un arbre déterministe pour la même graine");
    for (const char* model : {"CommonTree_1", "Pine_1", "DeadTree_1", "Grass_Common_Short", "Flower_3_Group",
                              "Rock_Medium_1"})
        t.check(NatureAssets::available(model), eng::format("modèle %s disponible (mega)", model));
    eng::Rng rng(5);
    // An empty skin name means no replacement, so the model's own materials stay; that is why the
    // next check wants a material on the first surface itself.
    t.check(NatureAssets::skin_for("CommonTree_1", 0, rng).empty(), "un modèle mega garde ses matériaux");
    const auto& parts = NatureAssets::parts("CommonTree_1");
    t.check(!parts.empty() && parts.front().mesh && !parts.front().mesh->surfaces().empty() &&
                parts.front().mesh->surfaces().front().material,
            "CommonTree_1 : maillage avec matériau");
    t.check(ChunkManager::nature_pack(3) == "fantasy" && ChunkManager::nature_pack(4) == "mega",
            "pack de nature : fantasy pour la graine 3, mega pour la graine 4");
}

// The bound is inclusive, and a NaN on either side gives false, so a broken height fails a check
// instead of passing it.
bool close(float a, float b, float tolerance = 1e-4f) { return std::fabs(a - b) <= tolerance; }

// The root only serves to reach the scene tree: the whole "scannable" group is searched, not just
// the nodes under it. An object counts when its id starts with 'k' and it is not already queued
// for deletion, so chunks being unloaded do not show up in the counts.
std::vector<ScannableObject*> generated_objects(eng::Node* root) {
    std::vector<ScannableObject*> found;
    if (!root || !root->tree()) return found;
    for (eng::Node* n : root->tree()->get_nodes_in_group("scannable"))
        if (auto* s = dynamic_cast<ScannableObject*>(n); s && !s->is_queued_for_deletion() && s->node_id.rfind('k', 0) == 0)
            found.push_back(s);
    return found;
}

// Building nodes stand in the world with the id of their entry.
std::vector<eng::Node3D*> building_nodes(eng::Node* n) {
    // Depth first, a node before its descendants, and the starting node itself is not listed.
    // Order matters to callers that pair two results by index.
    std::vector<eng::Node3D*> found;
    if (!n) return found;
    for (eng::Node* child : n->children()) {
        if (auto* b = dynamic_cast<eng::Node3D*>(child); b && child->has_meta("entry_id") && !child->is_queued_for_deletion())
            found.push_back(b);
        for (eng::Node3D* inner : building_nodes(child)) found.push_back(inner);
    }
    return found;
}

// Neighbouring chunks each store their own copy of the shared border, so a chunk has r + 1 samples
// a side. With r = 4 a row is 5 long: at k = 2 the east border of (0, 0) is index 2 * 5 + 4 = 14
// and must equal index 10 of (1, 0), while index 4 * 5 + 2 = 22 must equal index 2 of (0, 1).
void check_seams(SelfTest& t, Terrain& terrain) {
    const int r = terrain.chunk_res;
    for (auto [cx, cz] : {std::pair{0, 0}, {1, 0}, {0, 1}})
        if (!terrain.has_chunk(cx, cz)) terrain.build_chunk_mesh(cx, cz);
    const auto& a = AccessKey::_chunk_heights(terrain)[{0, 0}];
    const auto& east = AccessKey::_chunk_heights(terrain)[{1, 0}];
    const auto& north = AccessKey::_chunk_heights(terrain)[{0, 1}];
    const size_t row = size_t(r + 1);
    // The sizes are tested first because the loop indexes without bounds checks; a chunk of the
    // wrong size fails here and the loop is not entered.
    bool seamless = a.size() == row * row && east.size() == a.size() && north.size() == a.size();
    for (int k = 0; seamless && k <= r; ++k) {
        // Grid index z * (r + 1) + x.
        seamless = close(a[size_t(k) * row + size_t(r)], east[size_t(k) * row]) &&
                   close(a[size_t(r) * row + size_t(k)], north[size_t(k)]);
    }
    t.check(seamless, "terrain : aucune couture entre les chunks (0, 0), (1, 0) et (0, 1)");

    // Compares heights one centimetre either side of x borders, which lie at multiples of 64 m.
    // The two samples are 2 cm apart, so the 5 cm limit leaves room for ordinary slope but not for
    // a step.
    float worst = 0.0f;
    for (float z : {-70.0f, 5.0f, 40.0f, 130.0f})
        for (float x : {-64.0f, 0.0f, 64.0f, 128.0f})
            worst = std::max(worst, std::fabs(terrain.height_at(x - 0.01f, z) - terrain.height_at(x + 0.01f, z)));
    t.check(worst < 0.05f, eng::format("terrain : continu aux bords de chunks (écart max %.3f m)", worst));
}

// A second terrain set up from the same manifest must give the same height far from home, with no
// chunk built on it. Without a manifest it keeps its default settings.
void check_determinism(SelfTest& t, const Terrain& terrain) {
    Terrain second;
    auto* um = UniverseManager::get();
    if (um && um->has_manifest()) second.configure(um->manifest);
    t.check(close(terrain.raw_height(1234.5f, -987.6f), second.raw_height(1234.5f, -987.6f), 1e-3f),
            "terrain : même relief pour la même graine");
    // The 40 points run in a line from (-2000, 800) to (1783, 2867), long enough to cross a biome
    // border.
    std::set<int> biomes;
    for (int i = 0; i < 40; ++i) biomes.insert(terrain.biome_index(float(97 * i - 2000), float(53 * i + 800)));
    t.check(biomes.size() >= 2, eng::format("terrain : %d biomes différents au loin", int(biomes.size())));
}

// For the neighbour only the items are compared: a difference in another field, such as the
// coordinates, would otherwise pass for different content.
void check_content(SelfTest& t, ChunkContent& content) {
    const eng::Variant a = content.local(2, 3), b = content.local(2, 3), c = content.local(2, 4);
    t.check(a == b && a.value("items", eng::Variant()) != c.value("items", eng::Variant()),
            "contenu : même chunk, même contenu ; chunk voisin différent");
    int common = 0, other = 0;
    bool inside = true;
    for (int i = 0; i < 30; ++i)
        for (const eng::Variant& item : content.local(i, -i).value("items", eng::Variant::array())) {
            (eng::get_string(item, "rarity") == "common" ? common : other) += 1;
            // Floor, not truncation, because z is negative on this diagonal: z = -10 gives -0.16,
            // which floor puts in chunk -1 and a plain cast would put in chunk 0.
            inside = inside && int(std::floor(eng::get_number(item, "x") / 64.0)) == i &&
                     int(std::floor(eng::get_number(item, "z") / 64.0)) == -i;
        }
    t.check(common > 0 && other > 0 && inside,
            eng::format("contenu : %d communs, %d plus rares, chacun dans son chunk", common, other));
}

// Cache entries are keyed by text, so the planet's number is turned into a string; without a
// universe manager the key is "0".
std::string planet_key() {
    auto* um = UniverseManager::get();
    return std::to_string(um ? um->planet_id : 0);
}

bool planet_cached(const ChunkContent& content) { return AccessKey::_cache(content).contains(planet_key()); }

// The steps build on one another and work on the world's own cache, which the version changes
// empty; reordering them changes what each one proves.
void check_cache(SelfTest& t, ChunkContent& content) {
    const eng::Variant record = {{"cx", 7},
                                 {"cz", 8},
                                 {"items", eng::Variant::array({{{"id", "r01"}, {"codex_code", "FLO-0001"}}})},
                                 {"source", "server"}};
    content.store(7, 8, record);
    AccessKey::_save(content);
    // A fresh object on the same path can only know chunk 7:8 from the file, so this proves the
    // save and the load rather than memory.
    ChunkContent second;
    second.cache_path = content.cache_path;
    AccessKey::_load(second);
    auto* sm = SaveManager::get();
    const eng::Variant& planet = eng::get_dict(AccessKey::_cache(second), planet_key());
    t.check(sm && content.cache_path != sm->save_path && planet.contains("7:8"),
            "cache des chunks : fichier séparé de la sauvegarde, chunk 7:8 relu");

    content.check_version("");
    t.check(planet_cached(content), "cache des chunks : gardé sans version (hors ligne)");
    content.check_version("aaa");
    t.check(!planet_cached(content), "cache des chunks : vidé pour une version inconnue");
    // The previous step emptied the cache, so the chunk is stored again before the same version is
    // announced a second time.
    content.store(7, 8, {{"cx", 7}, {"cz", 8}, {"items", eng::Variant::array()}, {"source", "server"}});
    content.check_version("aaa");
    t.check(!content.cached(7, 8).empty(), "cache des chunks : gardé pour la même version");
    content.check_version("bbb");
    t.check(content.cached(7, 8).empty(), "cache des chunks : vidé pour une nouvelle version");
}

// The streaming checks follow one real building: a laboratory is placed beside home, as the player
// places one, when the world has none; the returned id is "" when one was already there.
std::string place_building_if_none(World& world, const eng::Vec3& home) {
    // Also returns "" without a game manager. Otherwise the entry is recorded first and its node
    // spawned from it, so both carry the id that remove_building later looks for.
    auto* gm = GameManager::get();
    if (!gm || !building_nodes(&world).empty()) return "";
    const float x = home.x + 6.0f, z = home.z + 6.0f;
    const eng::Variant entry = gm->add_building("laboratoire", {x, world.height_at(x, z), z}, 0.0f);
    world.spawn_building(entry);
    return eng::get_string(entry, "id");
}

// An empty id does nothing, which protects a building that was there before the test. The list is
// replaced before the signal, so listeners read it without the entry; the nodes are only queued
// and go later.
void remove_building(const std::string& id) {
    auto* gm = GameManager::get();
    if (!gm || id.empty()) return;
    eng::Variant kept = eng::Variant::array();
    for (const eng::Variant& e : eng::as_list(gm->buildings))
        if (eng::get_string(e, "id") != id) kept.push_back(e);
    gm->buildings = kept;
    if (World* world = World::current())
        for (eng::Node3D* b : building_nodes(world))
            if (b->get_meta("entry_id") == id) b->queue_free();
    gm->buildings_changed.emit();
}

// Uses the first object that can still be harvested and stops there; when there is none, no check
// is made.
void check_regrowth(SelfTest& t, eng::Node* world) {
    for (ScannableObject* s : generated_objects(world)) {
        if (!s->can_harvest()) continue;
        s->regrow_seconds = 42.0;
        // The cap of 100 turns an object that never runs out into a failed check instead of an
        // endless loop.
        for (int i = 0; i < 100 && s->can_harvest(); ++i) s->harvest();
        // Taken after the harvest, so it can be slightly later than the time the object worked
        // out; the 2 s margin absorbs that.
        const double expected = ScannableObject::unix_now() + 42.0;
        auto* gm = GameManager::get();
        t.check(gm && gm->depleted.contains(s->node_id) && std::fabs(s->regrow_at - expected) < 2.0,
                "récolte : nœud épuisé noté, repousse dans 42 s");
        return;
    }
}

}  // namespace

eng::Task<void> run_chunk_group(SelfTest& t) {
    check_nature_assets(t);
    SelfTest::print_line("--- monde par chunks ---");
    World* world = World::current();
    if (!world || !world->terrain || !world->chunks || !world->chunks->content || !world->player) {
        t.check(false, "scène planète avec terrain, chunks et joueur");
        co_return;
    }
    PlayerController* player = world->player.get();
    const eng::Vec3 home = player->global_position();

    check_seams(t, *world->terrain);
    check_determinism(t, *world->terrain);

    // Ids are kept as strings, since the objects themselves go when their chunks unload. A set
    // smaller than the list reveals a duplicate.
    std::vector<std::string> ids;
    std::set<std::string> distinct;
    for (ScannableObject* s : generated_objects(world)) {
        ids.push_back(s->node_id);
        distinct.insert(s->node_id);
    }
    t.check(ids.size() >= 100 && distinct.size() == ids.size(),
            eng::format("%d objets générés, identifiants uniques", int(ids.size())));

    check_content(t, *world->chunks->content);
    check_cache(t, *world->chunks->content);
    check_regrowth(t, world);

    const std::string placed = place_building_if_none(*world, home);
    // The player is still at home, so the manager's own processing could bring the home chunks
    // back while the far ones are being checked.
    world->chunks->set_process(false);
    std::vector<eng::Vec3> noted;
    for (eng::Node3D* b : building_nodes(world)) noted.push_back(b->global_position());
    // Radius 1 means 3 by 3, hence the 9 expected. At 64 m a chunk, x = 2000 falls in chunk 31 and
    // z = -2000 in chunk -32.
    world->chunks->load_around({2000.0f, 0.0f, -2000.0f}, 1);
    t.check(!world->terrain->has_chunk(0, 0) && world->chunks->loaded_count() == 9,
            eng::format("loin : chunk (0, 0) déchargé, %d chunks chargés", world->chunks->loaded_count()));
    co_await eng::next_frame();
    t.check(building_nodes(world).empty(), "loin : les bâtiments sont partis avec leur chunk");
    int far_objects = 0;
    for (ScannableObject* s : generated_objects(world)) far_objects += s->global_position().x > 1000.0f ? 1 : 0;
    t.check(far_objects > 20, eng::format("loin : %d objets générés", far_objects));

    world->chunks->load_around(home, 1);
    co_await eng::next_frame();
    const std::vector<eng::Node3D*> back = building_nodes(world);
    // Positions are paired by index, which is unambiguous only with exactly one building before
    // and after.
    bool same_places = back.size() == 1 && noted.size() == 1;
    for (size_t i = 0; same_places && i < back.size(); ++i)
        same_places = glm::length(back[i]->global_position() - noted[i]) < 0.01f;
    t.check(same_places, eng::format("retour : %d bâtiment(s) revenu(s) à leur place", int(back.size())));
    remove_building(placed);

    std::set<std::string> near_home;
    for (ScannableObject* s : generated_objects(world))
        if (glm::length(s->global_position()) < 90.0f) near_home.insert(s->node_id);
    bool same_objects = true;
    // The closing colon in each prefix keeps "k0:-1:-1:" from also matching an id such as
    // "k0:-1:-12:". Only lost objects fail this check; extra ones are not looked at.
    for (const std::string& id : ids)
        if (id.rfind("k0:0:0:", 0) == 0 || id.rfind("k0:-1:-1:", 0) == 0) same_objects = same_objects && near_home.count(id);
    t.check(same_objects, "retour : les mêmes objets reviennent avec leur chunk");

    player->set_global_position({300.0f, 60.0f, 0.0f});
    co_await eng::physics_frame();
    t.check(player->global_position().x > 250.0f, "le monde n'a pas de bord (x = 300 m)");

    world->chunks->set_process(true);
    player->set_global_position(home);
    // The player was left in the air 60 m up; clearing the velocity keeps any speed gained there
    // from carrying over at home.
    player->velocity = eng::Vec3(0.0f);
    co_await eng::physics_frame();
}

}  // namespace tv
