// The creature group: the limit on active creatures, the three behaviour modes, night hostility,
// the scanner's repel, creatures leaving and coming back with their chunk, and a knock-out that
// never kills. It drives the creatures it makes by their think step, ten steps a second.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/format.h"
#include "engine/core/scene_tree.h"
#include "game/core/game_manager.h"
#include "game/core/save_manager.h"
#include "game/creatures/creature.h"
#include "game/creatures/creature_manager.h"
#include "game/diagnostics/check_groups.h"
#include "game/diagnostics/self_test.h"
#include "game/discovery/discovery_manager.h"
#include "game/inventory/inventory_manager.h"
#include "game/player/player_controller.h"
#include "game/scanner/scannable_object.h"
#include "game/world/chunk_manager.h"
#include "game/world/day_night.h"
#include "game/core/platform.h"
#include "game/world/terrain.h"
#include "game/world/world.h"

namespace tv {

namespace {

// One think call stands for this many seconds, so the step counts below read as creature time
// passed without waiting for frames: 15 steps are 1.5 s, 60 steps are 6 s.
constexpr double STEP = 0.1;

// Creatures already queued for deletion still sit in the group until they are freed, so they are
// left out. The pointers are plain and not owned: ask again after a frame has passed instead of
// keeping the list.
std::vector<Creature*> living(eng::SceneTree* tree) {
    std::vector<Creature*> out;
    if (!tree) return out;
    for (eng::Node* n : tree->get_nodes_in_group(Creature::GROUP))
        if (auto* c = dynamic_cast<Creature*>(n); c && !c->is_queued_for_deletion()) out.push_back(c);
    return out;
}

// A creature of the species on a new object on the ground, driven by the group only.
Creature* make_creature(World& world, CreatureManager& manager, const std::string& code, const std::string& id,
                        const eng::Vec3& at) {
    // An unknown code gives nullptr and spawns nothing. The callers pass that null on to think()
    // and test it in their checks, so a missing species shows up as failed checks and not as a
    // crash.
    auto data = world.data_for(code, "", code);
    if (!data) return nullptr;
    ScannableObject* object = world.spawn(data, world.ground(at.x, at.z), id);
    auto creature = std::make_unique<Creature>();
    // The manager and the manual mode are set before add_child, because ownership then moves to
    // the object. The returned pointer is only borrowed: freeing the object frees its creature
    // too.
    creature->manager = &manager;
    creature->auto_ = false;
    object->creature = true;
    return static_cast<Creature*>(object->add_child(std::move(creature)));
}

// Height is left out, so a slope between creature and player does not count as having fled or come
// closer.
float horizontal_distance(const eng::Vec3& a, const eng::Vec3& b) { return glm::length(eng::Vec2(a.x - b.x, a.z - b.z)); }

// A null creature makes this a no-op. The night question is asked again at each step, so a
// creature sees the clock as it stands during the run.
void think(Creature* c, int steps, const eng::Vec3& pp, const std::function<bool()>& night) {
    for (int i = 0; c && i < steps; ++i) c->think(STEP, pp, night());
}

}  // namespace

eng::Task<void> run_creature_group(SelfTest& t) {
    SelfTest::print_line("--- créatures ---");
    auto* world = dynamic_cast<World*>(t.world.get());
    CreatureManager* manager = world ? world->creatures.get() : nullptr;
    DayNight* dn = world ? world->day_night.get() : nullptr;
    PlayerController* player = world ? world->player.get() : nullptr;
    if (!manager || !dn || !player) {
        t.check(false, "créatures : gestionnaire, cycle jour-nuit et joueur présents");
        co_return;
    }
    // Taken before anything moves the player. The test creatures are placed and measured against
    // this point, and the player is put back on it at the end, because the knock-out wakes them
    // near the ship.
    const eng::Vec3 pp = player->global_position();
    // This asks the manager instead of returning a constant, so setting dn->time is what switches
    // the hostile creature between its day and night behaviour.
    auto night = [manager] { return manager->is_night(); };

    // Counted before the group makes its own creatures, so the minimum of one must be met by what
    // the world itself has populated.
    const int active = manager->active_count();
    t.check(active >= 1 && active <= manager->max_active,
            eng::format("créatures actives : %d (limite %d)", active, manager->max_active));
    t.check(manager->max_active == (MOBILE_PLATFORM ? 6 : 12), "créatures : limite de 6 sur mobile, 12 ailleurs");
    // The creatures already in the world are switched to manual as well, so the frames awaited
    // below do not move them on their own.
    for (Creature* c : living(t.tree())) c->auto_ = false;

    Creature* calm = make_creature(*world, *manager, "FAU-0003", "t:calm", pp + eng::Vec3(8, 0, 0));
    co_await eng::next_frame();
    t.check(calm && calm->mode == Creature::Mode::PEACEFUL && calm->family == "floater",
            "créatures : la méduse est paisible et flotte");
    const eng::Vec3 calm_from = calm ? calm->obj->global_position() : eng::Vec3(0.0f);
    think(calm, 60, pp, [] { return false; });
    t.check(calm && glm::length(calm->obj->global_position() - calm_from) > 0.3f, "créatures : la paisible se déplace");
    t.check(calm && calm->obj->is_in_group("scannable") && calm->obj->data->code == "FAU-0003",
            "créatures : l'objet reste scannable avec son code");

    Creature* shy = make_creature(*world, *manager, "FAU-0001", "t:shy", pp + eng::Vec3(4, 0, 0));
    co_await eng::next_frame();
    t.check(shy && shy->mode == Creature::Mode::SKITTISH, "créatures : le planeur est farouche");
    // It starts about 4 m from the player and has 1.5 s to gain more than 3 m, which takes an
    // average above 2 m/s. Without a creature both distances are 0 and the check fails.
    const float shy_from = shy ? horizontal_distance(shy->obj->global_position(), pp) : 0.0f;
    think(shy, 15, pp, [] { return false; });
    const float shy_to = shy ? horizontal_distance(shy->obj->global_position(), pp) : 0.0f;
    t.check(shy_to > shy_from + 3.0f, eng::format("le farouche fuit (%.1f -> %.1f m)", shy_from, shy_to));

    Creature* host = make_creature(*world, *manager, "FAU-0002", "t:host", pp + eng::Vec3(10, 0, 0));
    co_await eng::next_frame();
    t.check(host && host->mode == Creature::Mode::HOSTILE, "créatures : le guetteur est hostile");
    // Health starts full so that a loss seen after the night chase can be put down to that chase.
    // On this clock 0.25 is noon and 0.75 midnight.
    manager->health = CreatureManager::MAX_HEALTH;
    dn->time = 0.25;
    t.check(!dn->is_night(), "créatures : il fait jour à midi");
    think(host, 30, pp, night);
    t.check(host && !host->chasing && manager->health == CreatureManager::MAX_HEALTH,
            "créatures : l'hostile ne chasse pas le jour");
    // The daytime steps may have moved it, so it goes back to 10 m. The night run then has a known
    // gap to close: from 10 m to under 3 m within 8 s.
    if (host) host->obj->set_global_position(world->ground(pp.x + 10, pp.z));
    dn->time = 0.75;
    t.check(dn->is_night() && dn->daylight() < 0.1, "créatures : il fait nuit à minuit");
    think(host, 80, pp, night);
    const float reach = host ? horizontal_distance(host->obj->global_position(), pp) : 1e9f;
    t.check(host && host->chasing && reach < 3.0f, eng::format("créatures : l'hostile chasse la nuit (%.1f m)", reach));
    t.check(manager->health < CreatureManager::MAX_HEALTH,
            eng::format("créatures : dégâts au contact (santé %.0f)", manager->health));
    manager->repel(pp, 18.0f, 4.0);
    // Night is forced to true for these two seconds, so if the creature gives up the chase, the
    // repel is the cause and not daylight. It must end more than 3 m farther away than where the
    // chase left it.
    think(host, 20, pp, [] { return true; });
    const float driven = host ? horizontal_distance(host->obj->global_position(), pp) : 0.0f;
    t.check(driven > reach + 3.0f && host && !host->chasing,
            eng::format("créatures : l'impulsion repousse l'hostile (%.1f -> %.1f m)", reach, driven));
    for (Creature* c : {calm, shy, host})
        if (c) c->obj->queue_free();
    // The frame lets the queued objects go, and their creatures with them, before the limit is
    // tested.
    co_await eng::next_frame();

    std::vector<ScannableObject*> crowd;
    auto data = world->data_for("FAU-0001", "", "FAU-0001");
    // Twenty objects exceed both limits, 6 and 12, so the manager has to turn some down even if no
    // other creature were active. Its answer is not read: the count afterwards is what is checked.
    for (int i = 0; data && i < 20; ++i) {
        ScannableObject* o = world->spawn(data, world->ground(pp.x + 30 + i, pp.z + 30), eng::format("t:lim%d", i));
        manager->try_attach(*o);
        crowd.push_back(o);
    }
    co_await eng::next_frame();
    t.check(manager->active_count() <= manager->max_active,
            eng::format("limite d'actifs respectée (%d/%d)", manager->active_count(), manager->max_active));
    for (ScannableObject* o : crowd) o->queue_free();
    co_await eng::next_frame();

    // A chunk's creature leaves with its chunk and comes back when the chunk loads again.
    Creature* first = nullptr;
    int cx = 0, cz = 0;
    for (Creature* c : living(t.tree())) {
        eng::Node* holder = c->obj ? c->obj->parent() : nullptr;
        // Both numbers must be read for the holder to count as a chunk. "Chunk_3_-2" gives cx = 3
        // and cz = -2, which are used below to unload and reload that same chunk.
        if (holder && std::sscanf(holder->name().c_str(), "Chunk_%d_%d", &cx, &cz) == 2) {
            first = c;
            break;
        }
    }
    // The id is copied because the creature dies with its chunk. After the unload, first may only
    // be tested for null, never followed, and the creature is looked up again by this id.
    const std::string node_id = first ? first->obj->node_id : "";
    auto has_creature = [&t, &node_id] {
        for (Creature* c : living(t.tree()))
            if (c->obj && c->obj->node_id == node_id) return true;
        return false;
    };
    if (first && world->chunks)
        if (auto* chunk = world->chunks->find_chunk(cx, cz)) world->chunks->unload(*chunk);
    co_await eng::next_frame();
    co_await eng::next_frame();
    t.check(first && !has_creature(), eng::format("créatures : parties avec le chunk (%d, %d)", cx, cz));
    if (world->chunks)
        world->chunks->load_around({(float(cx) + 0.5f) * Terrain::CHUNK, 0.0f,
                                    (float(cz) + 0.5f) * Terrain::CHUNK},
                                   0);
    t.check(first && has_creature(), "créatures : revenues avec le chunk rechargé");

    auto* gm = GameManager::get();
    auto* dm = DiscoveryManager::get();
    auto* inv = InventoryManager::get();
    int64_t quartz = 0;
    if (inv) {
        inv->add("quartz", 10);
        // The real count is read back instead of assuming 10, since the bag may already hold
        // quartz and has a stack limit.
        quartz = inv->count("quartz");
    }
    // Counted after the quartz arrives: a first quartz opens its codex page, which is history too.
    const size_t buildings = gm && gm->buildings.is_array() ? gm->buildings.size() : 0;
    const size_t history = dm ? dm->history.size() : 0;
    // Everything after this blow is checked in the same frame, so health, lost resources and the
    // wake-up position must be settled before hurt() returns.
    manager->hurt(1000.0);
    t.check(manager->health > 0.0, eng::format("créatures : assommé mais vivant (santé %.0f)", manager->health));
    t.check(inv && inv->count("quartz") < quartz, "créatures : une part des ressources brutes perdue");
    eng::Node3D* parked = world->ship.get();
    const float from_ship = parked ? glm::length(player->global_position() - parked->global_position()) : 1e9f;
    t.check(from_ship < 8.0f, eng::format("créatures : réveil près du vaisseau (%.1f m)", from_ship));
    t.check((gm ? gm->buildings.size() : 0) == buildings && (dm ? dm->history.size() : 0) == history,
            "créatures : découvertes et constructions intactes");
    auto* sm = SaveManager::get();
    t.check(sm && sm->save_path == SaveManager::TEST_SAVE, "créatures : sauvegarde de test (" +
                                                               (sm ? sm->save_path : std::string("?")) + ")");
    // The clock goes to a fixed hour, not to the one found at the start, and the player leaves the
    // ship for the starting point.
    dn->time = 0.12;
    player->set_global_position(pp);
    co_await eng::next_frame();
}

}  // namespace tv
