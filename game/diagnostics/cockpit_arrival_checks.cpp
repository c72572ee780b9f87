// The cockpit group's last stage: landing from an orbit of the departure planet, the heading and
// the arrival rules of a journey, the flight physics, anomalies placed and scanned, a landing
// refused before the journey's time, the guided descent to touchdown, then the controls left, the
// cockpit again and the airlock, back exactly where the player boarded.
#include <chrono>
#include <cmath>
#include <memory>
#include <string>

#include "engine/core/format.h"
#include "engine/scene/camera_3d.h"
#include "game/diagnostics/access_key.h"
#include "game/diagnostics/check_groups.h"
#include "game/diagnostics/cockpit_stages.h"
#include "game/diagnostics/self_test.h"
#include "game/discovery/discovery_manager.h"
#include "game/interior/fps_body.h"
#include "game/player/camera_rig.h"
#include "game/player/player_controller.h"
#include "game/ship/flight.h"
#include "game/ship/live_window.h"
#include "game/ship/ship_interior.h"
#include "game/ui/hud/hud.h"
#include "game/universe/universe_manager.h"
#include "game/world/world.h"

namespace tv {

namespace {

bool begins(const std::string& s, const char* head) { return s.rfind(head, 0) == 0; }

eng::Variant anomaly_records() {
    return eng::Variant::array(
        {{{"idx", 0}, {"id", "a:7:0"}, {"kind", "beacon"}, {"codex_code", "ANO-0001"}, {"name", "Test"},
          {"rarity", "rare"}, {"x", 0.25}, {"y", -0.1}, {"z", 0.5}},
         {{"idx", 1}, {"id", "a:7:1"}, {"kind", "wreck"}, {"codex_code", "ANO-0002"}, {"name", "Test2"},
          {"rarity", "common"}, {"x", -0.5}, {"y", 0.0}, {"z", 0.1}}});
}

// What the airlock did with the walker in the first 0.8 s of its cycle.
struct AirlockWatch {
    bool held = false;     // in the chamber and disabled at every frame while the cycle ran
    float z = 0.0f;        // the walker's z at the last frame looked at
    double waited = 0.0;   // seconds waited
};

// Watches frame by frame: the cycle (1 s) must still hold the walker 0.8 s in. A slow frame may
// carry the cycle to its end before the watch looks again; that is no fault once 0.8 s are past.
eng::Task<AirlockWatch> watch_airlock(eng::Ref<ShipInterior> cabin, FpsBody& walker) {
    constexpr double LOOK_AT = 0.8;
    AirlockWatch w;
    eng::Ref<FpsBody> body = &walker;
    auto timer = cabin.get()->tree()->create_timer(LOOK_AT, true);
    w.held = true;
    while (true) {
        ShipInterior* c = cabin.get();
        FpsBody* b = body.get();
        const bool cycling = c && Interior::current == c && AccessKey::_cycling(*c);
        const bool past = timer->time_left <= 0.0;
        if (!cycling) {
            if (!past) w.held = false;
            break;
        }
        w.z = b ? b->position().z : 0.0f;
        if (!b || b->enabled || w.z <= 4.2f) w.held = false;
        if (past || !w.held) break;
        co_await eng::next_frame();
    }
    w.waited = LOOK_AT - std::max(timer->time_left, 0.0);
    co_return w;
}

// Heading and arrival rules, on the flight and its class-wide helpers.
void arrival_rules(SelfTest& t, Flight& f, UniverseManager& um) {
    const float R = Flight::R_ORIGIN;
    f.velocity = eng::Vec3(0.0f);
    f.to_id = 0;
    f.to_name = "";
    f.ship->set_position(f.origin_pos + eng::Vec3(0.0f, 0.0f, 2.0f * R));
    t.check(f.can_land() && begins(f.land_label(), "Atterrir sur") && !begins(f.prompt_fps(), "Atterrir"),
            eng::format("atterrissage : possible en orbite (« %s »)", f.land_label().c_str()));
    f.interact_fps();
    t.check(!f.descent, "atterrissage : interagir ne pose pas le vaisseau");
    f.land();
    t.check(f.descent, "atterrissage : le bouton lance la descente");
    f.descent = false;
    f.ship->set_position(f.origin_pos + eng::Vec3(0.0f, 0.0f, 12.0f * R));
    t.check(!f.can_land(), "atterrissage : impossible loin de la planète");

    const Flight::HeadingInfo ahead = Flight::heading_info({0, 0, 0}, {0, 0, -1}, {0, 0, -1000});
    t.check(std::abs(ahead.distance - 1000.0f) < 0.01f && std::abs(ahead.angle) < 0.01f, "cap : distance et angle droit devant");
    const Flight::HeadingInfo side = Flight::heading_info({0, 0, 0}, {0, 0, -1}, {1000, 0, 0});
    t.check(std::abs(side.angle - 90.0f) < 0.01f, "cap : 90° sur le côté");
    t.check(Flight::arrival_state(false, 0, true) == "approach" && Flight::arrival_state(true, 30, true) == "wait",
            "arrivée : « approach » hors orbite, « wait » avant l'heure");
    t.check(Flight::arrival_state(true, 0, false) == "confirm" && Flight::arrival_state(true, 0, true) == "ready",
            "arrivée : « confirm » puis « ready »");

    const double now = unix_time_now();
    const eng::Variant pending = {
        {"in_transit", true}, {"local_arrival", now + 60.0}, {"to_planet_id", 999}, {"duration_seconds", 100}};
    f.to_id = 999;
    f.to_name = "Test";
    f.target_pos = {5000.0f, 0.0f, 0.0f};
    f.ship->set_position({5000.0f, 0.0f, 1500.0f});
    um.journey = pending;
    um.planet_id = 998;
    t.check(f.arrival() == "wait" && !f.can_land(), eng::format("voyage en cours : « %s », pas d'atterrissage", f.arrival().c_str()));
    eng::Variant elapsed = pending;
    elapsed["local_arrival"] = now - 1.0;
    um.journey = elapsed;
    t.check(f.arrival() == "confirm" && !f.can_land(), eng::format("heure passée : « %s » en attendant le service", f.arrival().c_str()));
    um.journey = {{"in_transit", false}, {"to_planet_id", 999}};
    um.planet_id = 999;
    um.manifest = {{"regions", eng::Variant::array({eng::Variant::object()})}, {"seed", 1}};
    t.check(f.arrival() == "ready" && f.can_land(), eng::format("arrivée confirmée : « %s », atterrissage possible", f.arrival().c_str()));
    f.velocity = {300.0f, 0.0f, 0.0f};
    t.check(!f.can_land(), "arrivée : trop rapide pour l'orbite");
}

// Two anomalies of the departure system placed in space, then one scanned.
void anomaly_checks(SelfTest& t, Flight& f, UniverseManager& um) {
    const eng::Variant records = anomaly_records();
    const eng::Vec3 at = Flight::anomaly_pos(records[0]), copy = Flight::anomaly_pos(eng::Variant(records[0]));
    const eng::Vec3 want = eng::Vec3(0.25f, -0.04f, 0.5f) * Flight::ANOMALY_SPREAD;
    t.check(at == copy && glm::length(at - want) < 1.0f, "anomalies : position tirée de l'enregistrement");
    um.anomalies[std::to_string(um.system_of(f.from_id))] = records;
    AccessKey::_spawn_anomalies(f);
    t.check(f.anomaly_nodes.size() == 2, eng::format("anomalies : placées dans l'espace (%d)", int(f.anomaly_nodes.size())));
    if (f.anomaly_nodes.empty()) return;

    f.ship->set_position(f.anomaly_nodes[0].pos + eng::Vec3(0.0f, 0.0f, 100.0f));
    f.velocity = eng::Vec3(0.0f);
    DiscoveryManager* dm = DiscoveryManager::get();
    if (dm) dm->reset();
    bool made = false;
    for (int i = 0; i < 12 && !made; ++i) made = f.scan_tick(f.nearest_anomaly(), 0.5);
    t.check(made && dm && dm->is_discovered("ANO-0001") &&
                eng::get_string(dm->discovery_info("ANO-0001"), "source") == "space_scan",
            "anomalie : scannée en 3 s, découverte « space_scan »");
    t.check((f.nearest_anomaly() == 0 && f.prompt_fps().empty()) || !f.can_land(), "anomalie : la plus proche, sans invite");
}

}  // namespace

double unix_time_now() {
    if (UniverseManager* um = UniverseManager::get(); um && um->unix_now) return um->unix_now();
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

eng::Task<void> run_cockpit_arrival_checks(CockpitRun& run) {
    SelfTest& t = run.t;
    ShipInterior* cabin = run.cabin.get();
    Flight* f = run.flight.get();
    UniverseManager* um = UniverseManager::get();
    FpsBody* walker = cabin->body.get();
    Hud* hud = Hud::current();
    if (!um || !walker) co_return;
    arrival_rules(t, *f, *um);
    f->to_id = 0;
    um->planet_id = run.planet_id;
    um->manifest = run.manifest;
    um->journey = run.journey;
    co_await run_flight_physics_checks(t, *f);
    if (!run.alive()) co_return;
    anomaly_checks(t, *f, *um);

    // A landing before the journey's time is refused; without a destination the descent begins.
    f->ship->set_position(f->origin_pos + eng::Vec3(0.0f, 2.0f * Flight::R_ORIGIN, 0.0f));
    f->velocity = eng::Vec3(0.0f);
    const eng::Variant kept = um->journey;
    f->to_id = 7;
    um->journey = {{"in_transit", true}, {"local_arrival", unix_time_now() + 600.0}, {"to_planet_id", 7}};
    f->land();
    t.check(!f->descent, "atterrissage : refusé avant l'heure du voyage");
    um->journey = kept;
    f->to_id = 0;
    f->to_name = "";
    f->land();
    t.check(f->descent && walker->camera->current(), "descente guidée : commencée, vue du cockpit");
    const float speed = f->desc_speed;
    AccessKey::_descent_step(*f, 0.5, true, false);
    t.check(f->desc_speed > speed, eng::format("descente : plus vite (%.0f m/s)", f->desc_speed));
    AccessKey::_descent_step(*f, 0.5, false, true);
    AccessKey::_descent_step(*f, 0.5, false, true);
    t.check(f->desc_speed < speed + 60.0f, eng::format("descente : plus lentement (%.0f m/s)", f->desc_speed));
    co_await _window_check(t, run.cabin, "descente");
    if (!run.alive()) co_return;
    for (int i = 0; i < 400 && run.alive() && f->descent && !f->landing; ++i) AccessKey::_descent_step(*f, 0.2, true, false);
    co_await eng::wait(1.0, true);
    // Slow frames; the freed flight stays current until the end of the frame it was freed in.
    for (int i = 0; i < 40 && run.cabin.get() && (cabin->flight.get() || cabin->busy || Flight::current); ++i)
        co_await eng::wait(0.1, true);
    if (!run.cabin.get()) co_return;
    t.check(!Flight::current && !cabin->flight.get() && cabin->phase == "ground" && !cabin->engines && walker->enabled,
            "posé : plus de vol, moteurs coupés, le joueur marche");
    co_await _window_check(t, run.cabin, "au sol (atterri)");
    if (!run.cabin.get()) co_return;

    cabin->leave_controls();
    t.check(walker->enabled && hud && hud->fps.get() == walker, "posé : commandes quittées");
    if (hud) hud->return_to_cockpit();
    co_await eng::next_frame();
    if (!run.cabin.get()) co_return;
    t.check(!cabin->flight.get() && walker->enabled && walker->position().z < -1.0f && walker->camera->current() && hud &&
                hud->fps.get() == walker,
            "retour au poste de pilotage");
    cabin->leave_controls();
    eng::Ref<LiveWindow> front = cabin->window;
    t.check(front.get() && front->viewport && front->viewport->size.x >= 512, "verrière : encore là avant de sortir");

    // Where the cabin puts the player back, read the moment it lets them go (on slow frames the
    // whole exit can pass between two looks of the watch below).
    auto out = std::make_shared<eng::Vec3>(NAN);
    PlayerController* player = run.world.player.get();
    eng::Ref<PlayerController> outside = player;
    cabin->left.connect(&t, [outside, out] {
        if (PlayerController* p = outside.get()) *out = p->global_position();
    });
    cabin->aim_at("door");
    walker->interact_fps();
    const AirlockWatch held = co_await watch_airlock(run.cabin, *walker);
    t.check(held.held, eng::format("sas : le cycle tourne, le joueur dans le sas (z %.1f)", held.z));
    co_await eng::wait(3.0 - held.waited, true);
    co_await left_interior();
    player = outside.get();
    const eng::Vec3 gap = *out - run.boarding;
    t.check(!Interior::current && player && player->visible() && *out == run.boarding,
            eng::format("sas : dehors, au point d'embarquement exact (%.2f, %.2f, %.2f)", gap.x, gap.y, gap.z));
    co_await eng::next_frame();
    t.check(!front.get(), "sas : les vues de la cabine sont libérées");
    CameraRig* rig = run.world.camera_rig.get();
    t.check(rig && rig->camera && rig->camera->current() && hud && !hud->fps.get(), "dehors : la caméra du monde, plus de marcheur");
    if (DiscoveryManager* dm = DiscoveryManager::get()) dm->reset();
}

}  // namespace tv
