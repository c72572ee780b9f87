/*
 * Builds one planet's scene when its root enters the tree, then answers questions about ground,
 * biome, player and interface for the rest of the game. The build is a fixed chain of steps in
 * which later ones read what earlier ones left in the members: the terrain gives heights to the
 * points, the player and the ship, and the player must stand before the spores can hang on it.
 * Scannable objects take one path: a code becomes a record in data_for, and spawn turns the record
 * into a node under a stable id. Most queries test their target first and give a neutral answer
 * while it is absent.
 */
#include "game/world/world.h"

#include <cstdlib>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/input/input.h"
#include "engine/math/variant_math.h"
#include "engine/render/material.h"
#include "engine/render/primitives.h"
#include "engine/scene/camera_3d.h"
#include "engine/scene/cpu_particles_3d.h"
#include "engine/ui/canvas_item.h"
#include "game/audio/ambience.h"
#include "game/building/building_placer.h"
#include "game/building/building_setup.h"
#include "game/building/laboratory.h"
#include "game/core/game_manager.h"
#include "game/core/save_manager.h"
#include "game/core/upward_hooks.h"
#include "game/creatures/creature_manager.h"
#include "game/discovery/discovery_manager.h"
#include "game/inventory/inventory_manager.h"
#include "game/networking/multiplayer_manager.h"
#include "game/player/camera_rig.h"
#include "game/player/character_manager.h"
#include "game/player/player_controller.h"
#include "game/player/player_input.h"
#include "game/quests/quest_manager.h"
#include "game/scanner/scannable_object.h"
#include "game/universe/universe_manager.h"
#include "game/world/chunk_manager.h"
#include "game/world/claim_markers.h"
#include "game/world/day_night.h"
#include "game/world/environment_setup.h"
#include "game/world/spores.h"
#include "game/world/terrain.h"
#include "game/discovery/codex_content.h"

namespace tv {

namespace {

// One rule of the harvest table. Rows are tried from the top and the first match wins, so a row
// with an empty rarity list must come after the narrower rows of its category, or it would hide
// them.
struct YieldRow {
    std::string_view category;
    std::vector<std::string_view> rarities;  // empty: any other rarity
    std::string_view item;
    int64_t amount;
};

const std::vector<YieldRow>& yield_rows() {
    static const std::vector<YieldRow> rows = {
        {"minerals", {"epic", "legendary"}, "noyau_echo", 1},
        {"minerals", {"rare"}, "sel_noir", 2},
        {"minerals", {}, "quartz", 1},
        {"flora", {"rare", "epic", "legendary"}, "resine", 1},
        {"flora", {"uncommon"}, "corail", 1},
        {"flora", {}, "fougere", 1},
    };
    return rows;
}

struct PrefixCategory {
    std::string_view prefix, category;
};
constexpr PrefixCategory CODE_PREFIXES[] = {
    {"FAU", "fauna"}, {"FLO", "flora"}, {"MIN", "minerals"}, {"STR", "structures"}, {"ANO", "anomalies"},
};

// A string comes back without the quotes that JSON would add and an integer as its digits, so the
// ids "12" and 12 give the same text. Other values become JSON.
std::string text_of(const eng::Variant& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number_integer()) return std::to_string(v.get<int64_t>());
    return eng::to_json(v);
}

bool has_user_arg(const std::string& arg) {
    auto* gm = GameManager::get();
    return gm && gm->has_user_arg(arg);
}

}  // namespace

// Takes the first row whose category and rarity both fit. "flora" with "rare" stops at resine, 1;
// "flora" with "common" passes the two listed rows and ends at fougere, 1; "fauna" has no row and
// gives "" and 0.
std::pair<std::string, int64_t> harvest_yield(const std::string& category, const std::string& rarity) {
    for (const auto& row : yield_rows()) {
        if (row.category != category) continue;
        // An empty list starts as a match and the loop below can't undo it; a filled list starts
        // false and needs one equal rarity.
        bool matches = row.rarities.empty();
        for (auto r : row.rarities) matches = matches || r == rarity;
        if (matches) return {std::string(row.item), row.amount};
    }
    return {"", 0};
}

// Compares the first three characters, case included: "FLO-12" gives "flora", while "flo-12" or
// the two-letter "FL" gives "".
std::string category_of_code(const std::string& code) {
    for (const auto& p : CODE_PREFIXES)
        if (code.compare(0, 3, p.prefix) == 0) return std::string(p.category);
    return "";
}

// The map is created on the first call, so an entry can be registered during static
// initialisation, whatever order the source files are initialised in.
std::map<std::string, SceneFactory>& World::run_modes() {
    static std::map<std::string, SceneFactory> modes;
    return modes;
}

World::World() : eng::PhysicsWorld3D("World") {}

World::~World() = default;

// The cast gives null as well when the registered host is of another class than World.
World* World::current() {
    auto* gm = GameManager::get();
    return gm ? dynamic_cast<World*>(gm->world.get()) : nullptr;
}

// Null has three sources: no terrain yet, an index past the list, or a slot that _add_terrain
// filled with null because the biome has no record.
std::shared_ptr<const BiomeData> World::biome_at(float x, float z) const {
    if (!terrain || terrain->biomes.empty()) return nullptr;
    const size_t index = size_t(terrain->biome_index(x, z));
    return index < terrain->biomes.size() ? terrain->biomes[index] : nullptr;
}

float World::height_at(float x, float z) const { return terrain ? terrain->height_at(x, z) : 0.0f; }

eng::Vec3 World::ground(float x, float z) const { return {x, height_at(x, z), z}; }

// On false, out keeps the value the caller gave it.
bool World::player_position(eng::Vec3& out) const {
    auto* p = player.get();
    if (!p) return false;
    out = p->global_position();
    return true;
}

bool World::player_facing(eng::Vec3& out) const {
    auto* p = player.get();
    if (!p) return false;
    out = p->facing();
    return true;
}

std::optional<eng::Vec3> World::mouse_ground_point() const {
    auto* rig = camera_rig.get();
    if (!rig) return std::nullopt;
    return rig->ground_point(eng::Input::get().mouse_position());
}

eng::Node3D* World::player_node() const { return player.get(); }

void World::restore_outdoor_camera() {
    auto* rig = camera_rig.get();
    if (!rig) return;
    if (rig->camera) rig->camera->make_current();
    rig->snap();
}

void World::set_fps(eng::Node* body) {
    if (const UpwardHooks& h = UpwardHooks::get(); h.set_fps) h.set_fps(body);
}

// hud_panel_open is an empty function until the HUD sets it, and calling an empty std::function
// throws, hence the test before the call. Typing text counts as holding the mouse too.
bool World::interface_holds_mouse() const {
    auto* gm = GameManager::get();
    return (hud_panel_open && hud_panel_open()) || (gm && gm->is_typing());
}

// Looks in the discovery manager's local records first, then in the cache, and only then builds a
// record from the codex entry. The local record wins even if one was built for the same code
// earlier.
std::shared_ptr<const ScannableData> World::data_for(const std::string& code, const std::string& kind,
                                                     const std::string& display, const std::string& rarity) {
    auto* dm = DiscoveryManager::get();
    if (dm) {
        auto it = dm->local_data.find(code);
        if (it != dm->local_data.end()) return it->second;
    }
    if (auto it = _data_cache.find(code); it != _data_cache.end()) return it->second;
    if (!dm) return nullptr;
    eng::Variant entry = CodexContent::service_entry(code);
    std::string category = eng::get_string(entry, "category", "");
    // An entry without a category falls back on the code's prefix, so a code with no codex entry
    // can still get a record.
    if (category.empty()) category = category_of_code(code);
    std::shared_ptr<const ScannableData> model;
    // The first local record of the same category, in local_order, lends its asset_ref, so the
    // built record has something to be shown with. Going by local_order keeps the choice the same
    // from call to call.
    for (const auto& local_code : dm->local_order) {
        auto it = dm->local_data.find(local_code);
        if (it != dm->local_data.end() && it->second->category == category) {
            model = it->second;
            break;
        }
    }
    // A failure isn't cached, so a later call for the same code tries again.
    if (category.empty() || !model) return nullptr;
    auto made = std::make_shared<ScannableData>();
    made->code = code;
    made->display_name = eng::get_string(entry, "name", display);
    made->category = category;
    // The codex entry's rarity comes first, then the caller's, then "common".
    made->rarity = eng::get_string(entry, "rarity", rarity.empty() ? "common" : rarity);
    made->description = eng::get_string(entry, "summary", "");
    made->asset_ref = model->asset_ref;
    // Uses the rarity settled above rather than the argument, so yield and shown rarity agree.
    auto [item, amount] = harvest_yield(category, made->rarity);
    made->yield_item = item;
    made->yield_amount = amount;
    (void)kind;  // the kind names the look of a point; the record follows from the code alone
    // The key is the code alone: the name and rarity that the first caller passed as fallbacks
    // stay in the record for later callers.
    _data_cache[code] = made;
    return made;
}

// The parent, or this scene when none is given, owns the new node; the returned pointer only
// borrows it.
ScannableObject* World::spawn(std::shared_ptr<const ScannableData> data, const eng::Vec3& position,
                              const std::string& id, eng::Node* parent) {
    auto object = std::make_unique<ScannableObject>();
    object->data = std::move(data);
    // The counter also advances for objects that bring their own id, so a generated id depends on
    // all spawns before it: one named spawn followed by an unnamed one gives "n001". Changing the
    // spawn order therefore changes generated ids, and with them the match against the depleted
    // list below.
    object->node_id = id.empty() ? eng::format("n%03d", _spawn_index) : id;
    ++_spawn_index;
    // An object harvested earlier comes back empty, with its regrow time restored under the same
    // node id. This happens before add_child, so it enters the tree already in that state.
    if (auto* gm = GameManager::get(); gm && gm->depleted.is_object() && gm->depleted.contains(object->node_id)) {
        object->regrow_at = eng::get_number(gm->depleted, object->node_id, 0.0);
        object->charges = 0;
    }
    object->set_position(position);
    eng::Node* under = parent ? parent : this;
    return static_cast<ScannableObject*>(under->add_child(std::move(object)));
}

// Returns how many points became objects. Malformed points are logged and skipped; points without
// a record are skipped silently, and neither kind is counted.
int World::spawn_manifest_points(const eng::Variant& manifest) {
    const eng::Variant points = eng::get_list(manifest, "points");
    auto* um = UniverseManager::get();
    int spawned = 0;
    for (const auto& point : points) {
        auto has_number = [&point](const char* key) { return point.contains(key) && point[key].is_number(); };
        // The object test must come first: the checks after it look up keys and are reached only
        // for an object.
        if (!point.is_object() || !point.contains("id") || !has_number("x") || !has_number("z")) {
            eng::log_warning("Point du manifeste ignoré (id, x et z requis) : " + eng::to_json(point));
            continue;
        }
        auto data = data_for(eng::get_string(point, "codex_code", ""), eng::get_string(point, "kind", ""),
                             eng::get_string(point, "name", ""));
        if (!data) continue;
        std::string point_id = text_of(point["id"]);
        float x = float(eng::get_number(point, "x", 0.0)), z = float(eng::get_number(point, "z", 0.0));
        // The planet id keeps equal point ids of two planets apart: point 12 on planet 3 becomes
        // "p3:12". Without a universe manager the prefix is "p0:". The same text is the key that
        // spawn looks up in the depleted list.
        std::string node_id = eng::format("p%d:%s", um ? um->planet_id : 0, point_id);
        auto* object = spawn(data, ground(x, z), node_id);
        object->point_id = point_id;
        ++spawned;
    }
    return spawned;
}

// Checks the building's type here, then hands the chunk manager a function that makes the node.
// Null when the inventory, the chunks or the type's record is missing.
eng::Node* World::spawn_building(const eng::Variant& entry) {
    auto* inv = InventoryManager::get();
    if (!inv || !chunks) return nullptr;
    const BuildingData* record = inv->building_by_id(eng::get_string(entry, "type", ""));
    if (!record) return nullptr;
    return chunks->spawn_building_at(entry, [record, &entry]() -> std::unique_ptr<eng::Node> {
        auto node = instantiate_packaged_scene(record->scene_path);
        if (!node) return nullptr;
        if (auto* building = dynamic_cast<BuildingSetup*>(node.get())) building->setup(*record);
        if (auto* n3 = dynamic_cast<eng::Node3D*>(node.get())) {
            eng::Vec3 pos(0.0f);
            eng::variant_to_vec3(eng::get_list(entry, "pos"), pos);
            n3->set_position(pos);
            // The entry stores one angle, a turn about the vertical axis.
            n3->set_rotation({0.0f, float(eng::get_number(entry, "rot", 0.0)), 0.0f});
        }
        // Links the node back to its saved entry.
        node->set_meta("entry_id", eng::get_string(entry, "id", ""));
        // Every building shown with the laboratory scene is a laboratory for the player.
        if (record->scene_path == InventoryManager::LAB_SCENE) node->add_to_group(Laboratory::GROUP);
        return node;
    });
}

// The order of the steps is part of the design. The save is loaded before the player's position is
// read, the terrain exists before anything is set on the ground, the creature manager before the
// player whose scanner it follows, and the ship before boarding.
void World::enter_tree() {
    // The tree may be entered again after the node was taken out; the guard keeps a second pass
    // from building everything twice.
    if (_built) return;
    _built = true;
    _hook_into_universe();
    _show_mouse();
    // Registered before the other steps, so World::current() already finds this scene while they
    // run.
    if (auto* gm = GameManager::get()) gm->world = this;
    _load_save();
    // Fixed here once, since the terrain, the displayed planet, the manifest points and the ship's
    // spot all depend on it.
    from_manifest = UniverseManager::get() && UniverseManager::get()->has_manifest();
    _add_environment();
    _add_terrain();
    _show_planet();
    // Needs the displayed planet that the step before has just set.
    _tag_buildings_with_planet();
    _add_creatures();
    _add_ambience();
    _add_chunks();
    _apply_character_spawn();
    _load_spawn_chunks();
    if (from_manifest)
        if (auto* um = UniverseManager::get()) spawn_manifest_points(um->manifest);
    _spawn_player();
    _attach_session();
    _spawn_ship();
    _board_on_arrival();
    _add_claim_markers();
    _add_building_placer();
    _add_spores();
    _add_interface();
    _add_run_mode();
}

// Landing and the trip home rebuild the planet scene; the universe client, the trip home and the
// session's commands find the player of the scene shown.
void World::_hook_into_universe() {
    // The hooks capture no scene and look up the current one when called, so they stay usable
    // after this World is gone.
    UpwardHooks& hooks = UpwardHooks::get();
    hooks.reload_planet_scene = [] {
        if (auto* tree = eng::SceneTree::current()) tree->change_scene(std::make_unique<World>());
    };
    hooks.scene_player = []() -> eng::Node3D* {
        World* world = World::current();
        return world ? world->player.get() : nullptr;
    };
}

void World::_show_mouse() {
    // With the offscreen video driver the mouse mode is left alone.
    if (std::getenv("SDL_VIDEODRIVER") && std::string(std::getenv("SDL_VIDEODRIVER")) == "offscreen") return;
    eng::Input::get().set_mouse_mode(eng::Input::MouseMode::Visible);
}

void World::_load_save() {
    auto* sm = SaveManager::get();
    auto* gm = GameManager::get();
    if (!sm) return;
    bool story = gm && gm->story_mode;
    // Test and fresh runs switch to the test save path and load nothing, so they start from a new
    // state. Story mode overrides both options and loads the normal save.
    if (!story && (has_user_arg("--tv-test") || has_user_arg("--tv-fresh"))) {
        sm->save_path = SaveManager::TEST_SAVE;
        return;
    }
    if (sm->has_save()) sm->load_game();
}

void World::_add_environment() {
    auto* env = static_cast<EnvironmentSetup*>(add_child(make_environment_scene()));
    day_night = env->daynight.get();
}

void World::_add_terrain() {
    terrain = std::make_unique<Terrain>();
    if (auto* dm = DiscoveryManager::get())
        for (auto code : Terrain::BIOME_CODES) {
            auto it = dm->local_data.find(std::string(code));
            auto biome = it == dm->local_data.end() ? nullptr : std::dynamic_pointer_cast<const BiomeData>(it->second);
            // A biome without a record, or whose record isn't a BiomeData, still gets a null
            // entry: the position in the list is the biome index, and skipping one would shift
            // those after it.
            terrain->biomes.push_back(biome);
        }
    if (from_manifest)
        if (auto* um = UniverseManager::get()) terrain->configure(um->manifest);
}

void World::_show_planet() {
    auto* um = UniverseManager::get();
    if (!um) return;
    um->displayed_planet = from_manifest ? um->planet_id : 0;
    um->region_key = "";
}

void World::_tag_buildings_with_planet() {
    auto* gm = GameManager::get();
    if (!gm || !gm->buildings.is_array()) return;
    auto* um = UniverseManager::get();
    // Only entries without a planet are tagged, so buildings already assigned to another planet
    // keep theirs.
    for (auto& entry : gm->buildings)
        if (entry.is_object() && !entry.contains("planet")) entry["planet"] = um ? um->displayed_planet : 0;
}

void World::_add_creatures() {
    auto manager = std::make_unique<CreatureManager>();
    // Set before add_child, so the manager has its world when it enters the tree.
    manager->world = this;
    creatures = static_cast<CreatureManager*>(add_child(std::move(manager)));
}

bool World::has_creatures() const { return creatures.get() != nullptr; }

bool World::is_night() const {
    const DayNight* cycle = day_night.get();
    return cycle && cycle->is_night();
}

// The offsets run along the world's axes and don't turn with the ship, unlike BOARDING_POINT. The
// height is the ground's at the new spot plus lift: a ship at (10, -12) with offset (2, 0) puts
// the player over the ground at (12, -12).
void World::place_player_by_ship(float offset_x, float offset_z, float lift) {
    eng::Node3D* parked = ship.get();
    PlayerController* body = player.get();
    if (!parked || !body) return;
    const eng::Vec3 s = parked->global_position();
    const float x = s.x + offset_x, z = s.z + offset_z;
    body->set_global_position({x, height_at(x, z) + lift, z});
    // Clears the speed from before the move, so the player doesn't arrive still falling or
    // running.
    body->velocity = eng::Vec3(0.0f);
    if (auto* rig = camera_rig.get()) rig->snap();
}

void World::try_attach(ScannableObject& object) {
    if (auto* manager = creatures.get()) manager->try_attach(object);
}

void World::_add_ambience() { add_new_child<Ambience>(); }

void World::_add_chunks() {
    auto manager = std::make_unique<ChunkManager>();
    manager->world = this;
    // Borrowed: the World keeps ownership of the terrain.
    manager->terrain = terrain.get();
    chunks = static_cast<ChunkManager*>(add_child(std::move(manager)));
    // The far-chunk quests count the chunks as they load, from the spawn chunks on.
    if (auto* quests = QuestManager::get())
        chunks->chunk_loaded.connect(quests, [quests](int cx, int cz) { quests->on_chunk_loaded(cx, cz); });
}

void World::_apply_character_spawn() {
    if (auto* cm = CharacterManager::get()) cm->apply_spawn(*this);
}

// Centres on the same place that _spawn_player uses next, the restored position or else the
// origin, so the chunks there are requested before the player is added.
void World::_load_spawn_chunks() {
    auto* gm = GameManager::get();
    eng::Vec3 p(0.0f);
    if (gm && gm->local_player_state->restored) p = gm->local_player_state->position;
    chunks->load_around(p, 1);
}

void World::_spawn_player() {
    auto* gm = GameManager::get();
    eng::Vec3 at = gm && gm->local_player_state->restored ? gm->local_player_state->position : ground(0.0f, 0.0f);
    // The lift is added to a restored position as well as to the ground point: ground at 2.0 puts
    // the player at 2.3.
    at.y += SPAWN_LIFT;
    auto body = make_player_scene();
    body->set_position(at);
    auto* p = static_cast<PlayerController*>(add_child(std::move(body)));
    player = p;
    if (auto* manager = creatures.get(); manager && p->scanner) manager->follow_pulses(*p->scanner);
    auto rig = std::make_unique<CameraRig>();
    rig->target = p;
    rig->input = p->input;
    auto* r = static_cast<CameraRig*>(add_child(std::move(rig)));
    // Body and rig refer to each other, so the body is made first and gets its rig afterwards. The
    // snap comes last, when the rig has both target and input.
    camera_rig = r;
    p->camera_rig = r;
    r->snap();
}

// A running session (or a later one) builds its avatars' root under every new planet scene.
void World::_attach_session() {
    if (auto* mm = MultiplayerManager::get()) mm->attach_world(this);
}
// The parked ship on the ground at the manifest's ship spot (without one at (DEFAULT_SHIP_X,
// DEFAULT_SHIP_Z)), turned SHIP_YAW about the vertical.
void World::_spawn_ship() {
    auto node = instantiate_packaged_scene(SHIP_SCENE);
    auto* placed = dynamic_cast<eng::Node3D*>(node.get());
    // Without a usable ship scene the ship reference stays empty, and place_player_by_ship then
    // does nothing.
    if (!placed) return;
    // An empty object stands in for a missing spot, so the look-ups below fall through to the
    // default coordinates.
    const eng::Variant no_spot = eng::Variant::object();
    const eng::Variant& spot = from_manifest && UniverseManager::get()
                                   ? eng::get_dict(UniverseManager::get()->manifest, "ship")
                                   : no_spot;
    const float x = float(eng::get_number(spot, "x", DEFAULT_SHIP_X));
    const float z = float(eng::get_number(spot, "z", DEFAULT_SHIP_Z));
    placed->set_name("Ship");
    placed->set_position(ground(x, z));
    placed->set_rotation({0.0f, SHIP_YAW, 0.0f});
    add_child(std::move(node));
    ship = placed;
}

// After a journey the player lands aboard: at the foot of the ship's ramp, boarded one frame after
// the build (once the HUD exists), unless a room became current meanwhile.
void World::_board_on_arrival() {
    auto* gm = GameManager::get();
    if (!gm || !gm->board_on_arrival) return;
    // Cleared at once, so one journey boards the player only once, even if the scene is rebuilt
    // later.
    gm->board_on_arrival = false;
    eng::Node3D* parked = ship.get();
    // The ship's transform carries the ramp point into world space, so it follows the ship's turn
    // as well as its place.
    if (parked && player) player->set_global_position(parked->global_transform().xform(BOARDING_POINT));
    start(_board_next_frame());
}

// The scene owns the task: it ends with the scene.
eng::Task<void> World::_board_next_frame() {
    co_await eng::next_frame();
    const UpwardHooks& hooks = UpwardHooks::get();
    // Without a HUD scene the reference stays empty and the player is left standing at the ramp.
    if (!hud) co_return;
    if (hooks.current_interior && hooks.current_interior()) co_return;
    if (hooks.board_ship) hooks.board_ship();
}
void World::_add_claim_markers() { claim_markers = add_new_child<ClaimMarkers>(); }
void World::_add_building_placer() {
    auto* p = add_new_child<BuildingPlacer>();
    p->world = this;
    placer = p;
}
bool World::is_placing() const { return placer && placer->active; }
bool World::interface_panel_open() const { return hud.get() && hud_panel_open && hud_panel_open(); }
// The HUD on an interface layer of its own, the waypoint markers first so they are drawn under it.
void World::_add_interface() {
    // Without the HUD scene there is no interface layer at all, and so no markers either; missing
    // markers alone don't stop the HUD.
    if (!packaged_scene_exists(HUD_SCENE)) return;
    auto layer = std::make_unique<eng::CanvasLayer>("Interface");
    layer->layer = INTERFACE_LAYER;
    auto* on = add_child(std::move(layer));
    if (packaged_scene_exists(MARKERS_SCENE)) on->add_child(instantiate_packaged_scene(MARKERS_SCENE));
    hud = on->add_child(instantiate_packaged_scene(HUD_SCENE));
}

void World::_add_spores() {
    // As a child of the player the spores move along with it, which is why this step comes after
    // _spawn_player.
    if (auto* p = player.get()) spores = static_cast<eng::CPUParticles3D*>(p->add_child(make_spores()));
}

void World::_add_run_mode() {
    for (const auto& option : RUN_MODE_OPTIONS) {
        if (!has_user_arg(option)) continue;
        auto it = run_modes().find(option);
        if (it != run_modes().end() && it->second) add_child(it->second());
        // The search ends at the first option present, even if no node is registered for it: with
        // "--tv-test" and "--tv-shot" both given, "--tv-shot" is ignored.
        return;
    }
}

}  // namespace tv
