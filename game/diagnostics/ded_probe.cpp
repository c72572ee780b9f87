#include "game/diagnostics/ded_probe.h"

#include "engine/core/scene_tree.h"
#include "game/core/game_manager.h"
#include "game/diagnostics/mp_probe.h"
#include "game/diagnostics/probe_report.h"
#include "game/networking/multiplayer_manager.h"
#include "game/world/world.h"

namespace tv {

namespace {

namespace report = probe_report;

constexpr bool ALWAYS = true;
// Long enough for the readiness, the building list and the server's test building 3 s after
// the first player.
constexpr double SETTLE = 8.0;

int buildings_held() {
    const GameManager* gm = GameManager::get();
    return gm ? int(eng::as_list(gm->buildings).size()) : 0;
}

}  // namespace

DedicatedProbe::DedicatedProbe() : eng::Node("ded_probe") { set_process_mode(eng::ProcessMode::Always); }

void DedicatedProbe::enter_tree() { start(_run()); }

eng::Task<void> DedicatedProbe::_run() {
    co_await eng::next_frame();  // the planet scene is complete
    co_await eng::wait(1.0, ALWAYS);
    eng::Ref<MultiplayerManager> mm = MultiplayerManager::get();
    bool over = false;
    if (MultiplayerManager* service = mm.get()) {
        service->join_ip("127.0.0.1", probe_port());
        over = co_await wait_for_join(*service);
    }
    MultiplayerManager* service = mm.get();
    report::print("DED-PROBE welcome=" + report::text(over) +
                  " shared=" + report::text(service && service->shared_world) +
                  " players=" + report::text(service ? service->players : std::map<int, std::string>{}));
    // Rebuilt with the session open, the session's nodes report ready and the building list follows.
    if (service) service->attach_world(World::current());
    co_await eng::wait(SETTLE, ALWAYS);
    service = mm.get();
    const int held = buildings_held();
    const bool ok = service && service->shared_world && held == 1 && !service->shared_ship() &&
                    service->players.size() == 1;
    report::print("DED-PROBE " + report::verdict(ok) + " buildings=" + std::to_string(held));
    if (tree()) tree()->quit(0);
}

void register_dedicated_probe() {
    World::run_modes()["--tv-ded-probe"] = [] { return std::make_unique<DedicatedProbe>(); };
}

}  // namespace tv
