// The universe group, offline on the local world: empty service replies, a planet manifest shaping
// the terrain and placing its points, a scan tied to its point and planet, the parked ship and its
// boarding prompt, the travel screen opened from the HUD, the pause menu's entries, and last the ship's cabin through the pause menu,
// where the cockpit group takes over.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/format.h"
#include "engine/core/scene_tree.h"
#include "engine/core/text.h"
#include "game/diagnostics/access_key.h"
#include "game/diagnostics/check_groups.h"
#include "game/diagnostics/self_test.h"
#include "game/discovery/discovery_manager.h"
#include "game/networking/network_manager.h"
#include "game/player/player_controller.h"
#include "game/scanner/scannable_object.h"
#include "game/ship/ship_interior.h"
#include "game/ui/hud/hud.h"
#include "game/universe/universe_manager.h"
#include "game/world/terrain.h"
#include "game/world/world.h"

namespace tv {

namespace {

// This number comes back in the checks as the "p999:" prefix of the point ids and as the planet
// stored with a discovery.
constexpr int TEST_PLANET = 999;

// Parsed on the first call and shared afterwards, hence the const reference. The region centres
// lie far apart so that nearest-centre lookups have one clear answer, and the last point carries a
// code meant to be absent from the Codex.
const eng::Variant& fake_manifest() {
    static const eng::Variant m = eng::Variant::parse(R"({
        "seed": 4242, "extent": 90, "ship": {"x": 7, "z": -5},
        "regions": [
            {"key": "r1", "name": "Vuded Test", "terrain": "forest", "center": {"x": 0, "z": 0}},
            {"key": "r2", "name": "Plaines Test", "terrain": "glass", "center": {"x": 60, "z": 10}},
            {"key": "r3", "name": "Fosse Test", "terrain": "brine", "center": {"x": -55, "z": -40}}],
        "points": [
            {"id": "spc-01", "kind": "species", "codex_code": "FAU-0001", "name": "Glisseur", "x": 50, "z": 12, "region": "r2"},
            {"id": "poi-01", "kind": "poi", "codex_code": "STR-0001", "name": "Monolithe", "x": -20, "z": 30, "region": "r1"},
            {"id": "spc-02", "kind": "species", "codex_code": "FAU-9999", "name": "Inconnue", "x": 5, "z": 40, "region": "r1"}]
    })");
    return m;
}

// Nodes queued for deletion can still be listed in the group; leaving them out keeps the before
// and after counts comparable. A null tree gives an empty list.
std::vector<ScannableObject*> scannables(eng::SceneTree* tree) {
    std::vector<ScannableObject*> out;
    if (!tree) return out;
    for (eng::Node* n : tree->get_nodes_in_group("scannable"))
        if (auto* s = dynamic_cast<ScannableObject*>(n); s && !s->is_queued_for_deletion()) out.push_back(s);
    return out;
}

void service_replies(SelfTest& t) {
    t.check(NetworkManager::as_dict(eng::Variant::parse("[]")).empty(), "univers : une liste lue comme un dictionnaire vide");
    t.check(NetworkManager::as_dict(eng::Variant::parse(R"({"a": 1})")).contains("a"), "univers : un dictionnaire garde ses clés");
    // Hands the manifest handler a list where a dictionary is expected. It returns nothing to
    // compare, so reaching the next check is the result.
    if (auto* nm = NetworkManager::get()) AccessKey::_on_manifest(*nm, eng::Variant::array());
    t.check(true, "univers : manifeste du Codex vide accepté");
}

// Configures a Terrain of its own, so the world's ground is left alone. Biome indices follow the
// order of the manifest's regions, each read at its region's centre, and the brine region's centre
// becomes the lake's.
void manifest_terrain(SelfTest& t) {
    Terrain terrain;
    terrain.configure(fake_manifest());
    t.check(terrain.biome_index(0, 0) == 0 && terrain.biome_index(60, 10) == 1 && terrain.biome_index(-55, -40) == 2,
            "univers : les régions du manifeste donnent les biomes");
    t.check(terrain.has_lake && terrain.lake_center == eng::Vec2(-55, -40), "univers : la région « brine » porte le lac");
}

// Places the manifest's points on planet 999, scans one, then takes them away again.
eng::Task<void> manifest_points(SelfTest& t, World& world, UniverseManager& um) {
    const int kept_planet = um.planet_id;
    const eng::Variant kept_manifest = um.manifest;
    // Planet and manifest are replaced before the spawn, because the checks below look for the
    // number 999 in the point ids and in the discovery. Both are put back at the end.
    um.planet_id = TEST_PLANET;
    um.manifest = fake_manifest();
    // (55, 5) is about 7 from r2's centre and 55 from r1's; (-50, -30) is about 11 from r3's and
    // 58 from r1's.
    t.check(eng::get_string(um.region_at(55, 5), "key") == "r2" && eng::get_string(um.region_at(-50, -30), "key") == "r3",
            "univers : la région d'un point est celle du centre le plus proche");
    // The world may have scannables of its own, so the check counts the increase and not the
    // total.
    const size_t before = scannables(t.tree()).size();
    const int placed = world.spawn_manifest_points(fake_manifest());
    co_await eng::next_frame();
    const std::vector<ScannableObject*> now = scannables(t.tree());
    t.check(placed == 3 && now.size() == before + 3,
            eng::format("univers : %d points du manifeste placés, l'inconnu du Codex compris", placed));
    // A non-empty point_id tells manifest points from the world's other scannables; only these are
    // checked and later removed.
    std::vector<ScannableObject*> points;
    for (ScannableObject* s : now)
        if (!s->point_id.empty()) points.push_back(s);
    t.check(points.size() == 3 && eng::text::starts_with(points.front()->node_id, "p999:"),
            "univers : les points portent leur identifiant « p999: »");
    auto* dm = DiscoveryManager::get();
    if (dm) {
        // The last argument ties the scan to its point; the planet is not passed, so the record
        // has to take it from the current one, still 999 here.
        dm->add_progress("FAU-0001", 1.0, "scan", "spc-01");
        const eng::Variant& record = eng::get_dict(dm->discoveries, "FAU-0001");
        t.check(eng::get_string(record, "point") == "spc-01" && eng::get_int(record, "planet") == TEST_PLANET,
                "univers : la découverte retient le point et la planète");
    }
    for (ScannableObject* p : points) p->queue_free();
    um.planet_id = kept_planet;
    um.manifest = kept_manifest;
}

eng::Task<void> parked_ship(SelfTest& t, World& world) {
    eng::Node3D* ship = world.ship.get();
    // The infinite position is only a filler: the check tests the ship first, and the function
    // returns before using it.
    const eng::Vec3 at = ship ? ship->global_position() : eng::Vec3(INFINITY);
    t.check(ship && glm::length(eng::Vec2(at.x - World::DEFAULT_SHIP_X, at.z - World::DEFAULT_SHIP_Z)) < 0.1f,
            "vaisseau : posé à (10, -12) sans manifeste");
    PlayerController* player = world.player.get();
    if (!ship || !player) co_return;
    // Puts the player 2.5 to the side of the ship and lets a physics frame pass, so that the
    // search for something to interact with works from the new position.
    player->set_global_position(at + eng::Vec3(2.5f, 1.0f, 0.0f));
    co_await eng::physics_frame();
    eng::Node3D* near = player->find_interactable();
    // The filler text makes a failed check say that nothing was found, instead of passing a null
    // node on.
    const std::string label = near ? player->interaction_label(near) : "(rien)";
    t.check(label == "Embarquer dans le vaisseau", "vaisseau : invite « " + label + " »");
}

// Each step needs the state left by the one before: the menu opens and pauses the game, the Codex
// replaces the menu, closing it brings the menu back, and resuming ends the pause.
eng::Task<void> pause_menu(SelfTest& t, Hud& hud) {
    eng::SceneTree* tree = t.tree();
    hud.open_pause_menu();
    t.check(tree->paused() && AccessKey::_pause_menu(hud)->visible(), "pause : le jeu est en pause, le menu affiché");
    t.check(AccessKey::_pause_ship(hud) && AccessKey::_pause_ship(hud)->visible() && !AccessKey::_pause_ship(hud)->disabled(),
            "pause : « Retour au vaisseau » offert, hors ligne aussi");
    AccessKey::_pause_open(hud, "codex");
    t.check(!AccessKey::_pause_menu(hud)->visible() && AccessKey::_modal(hud)->visible(), "pause : le Codex s'ouvre à la place du menu");
    AccessKey::_close(hud);
    t.check(AccessKey::_pause_menu(hud)->visible(), "pause : fermer le panneau rend le menu");
    hud.resume_game();
    co_await eng::next_frame();
    t.check(!tree->paused() && !AccessKey::_pause_menu(hud)->visible(), "pause : reprise du jeu");
}

// Without a parked ship to walk to, "Retour au vaisseau" boards the cabin all the same.
eng::Task<void> aboard_through_the_pause_menu(SelfTest& t, World& world, Hud& hud) {
    // The ship is detached from the world for the length of the boarding and held in a Ref, then
    // handed back before the cockpit group starts.
    eng::Ref<eng::Node3D> ship = world.ship;
    world.ship = nullptr;
    hud.open_pause_menu();
    AccessKey::_pause_to_ship(hud);
    co_await eng::wait(0.8, true);
    // Interior::current must be the ship's cabin itself; another interior, or none, gives null and
    // fails. The pause must have ended too.
    t.check(dynamic_cast<ShipInterior*>(Interior::current) && !t.tree()->paused(),
            "vaisseau : « Retour au vaisseau » mène à la cabine");
    world.ship = ship;
    co_await run_cockpit_group(t, world);
}

}  // namespace

// The order matters: the parked ship is checked after the test manifest has been withdrawn, since
// its position is the one without a manifest, and the cabin comes last because it takes the player
// off the ground. If the world, the universe or the HUD is missing, one failed check stands for
// the whole group.
eng::Task<void> run_universe_group(SelfTest& t) {
    SelfTest::print_line("--- univers et vaisseau (hors ligne) ---");
    auto* world = dynamic_cast<World*>(t.world.get());
    auto* um = UniverseManager::get();
    Hud* hud = Hud::current();
    if (!world || !um || !hud) {
        t.check(false, "univers : monde, univers et HUD présents");
        co_return;
    }
    // Starts with no journey, so that one left from earlier cannot shape the screens opened below.
    um->journey = eng::Variant::object();
    service_replies(t);
    manifest_terrain(t);
    co_await manifest_points(t, *world, *um);
    co_await parked_ship(t, *world);
    co_await run_journey_screen_checks(t, *world, *hud);
    co_await pause_menu(t, *hud);
    co_await aboard_through_the_pause_menu(t, *world, *hud);
}

}  // namespace tv
