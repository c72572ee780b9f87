/*
 * A coroutine on a scene node plays a fixed script: entering the tree starts _run, which opens or
 * joins the session, reports the view outside, boards through the HUD, reports the cabin and, with
 * the fly flag, the flight, then quits. Only waits of set length keep two processes in step, so
 * changing one delay or the order of steps shifts what the other process sees. _cabin carries the
 * result of boarding to the two later reports, which read the ship state afresh. The verdicts are
 * only printed; each passes on a count of exactly one other player.
 */
#include "game/diagnostics/mp_probe.h"

#include "engine/core/scene_tree.h"
#include "engine/scene/node3d.h"
#include "game/core/game_manager.h"
#include "game/core/session_service.h"
#include "game/diagnostics/probe_report.h"
#include "game/interior/fps_body.h"
#include "game/networking/multiplayer_manager.h"
#include "game/networking/network_manager.h"
#include "game/networking/server_options.h"
#include "game/networking/session_avatar.h"
#include "game/ship/shared_ship.h"
#include "game/ship/ship_ghost.h"
#include "game/ship/ship_interior.h"
#include "game/ui/hud/hud.h"
#include "game/world/world.h"

namespace tv {

namespace {

namespace report = probe_report;

constexpr bool ALWAYS = true;
// The limit adds up the waits asked for and reads no clock: a join that never ends is polled about
// 75 times, and slow frames can stretch the real time past 15 s.
constexpr double JOIN_POLL = 0.2, JOIN_LIMIT = 15.0;

// The crewmate figures the cabin shows; -1 once the cabin is gone.
std::vector<ShipGhost*> figures_in(eng::Node* node) {
    std::vector<ShipGhost*> found;
    // Searches the whole subtree depth first, without testing the starting node itself. A parent
    // comes before its descendants, so front() in _report_flight is the first figure in tree
    // order.
    for (eng::Node* child : node->children()) {
        if (auto* ghost = dynamic_cast<ShipGhost*>(child)) found.push_back(ghost);
        for (ShipGhost* deeper : figures_in(child)) found.push_back(deeper);
    }
    return found;
}

// -1 sets a missing cabin apart from an empty one (0) in the report; both fail the test for
// exactly one figure.
int figure_count(ShipInterior* cabin) { return cabin ? int(figures_in(cabin).size()) : -1; }

std::vector<int> crew_positions(const ShipState& state) {
    std::vector<int> peers;
    for (const auto& [pid, position] : state.locals) peers.push_back(pid);
    return peers;
}

const ShipState& ship_state() {
    // Callers get a reference, so the fallback must outlive the call; without a ship the reports
    // print a new, empty state.
    static const ShipState none;
    const SharedShip* ship = SharedShip::get();
    return ship ? ship->ship_state : none;
}

}  // namespace

eng::Task<bool> wait_for_join(MultiplayerManager& mm) {
    // The Ref is tested again after each wait, because the manager may go away while the coroutine
    // is suspended. A vanished manager counts as a join that is over.
    eng::Ref<MultiplayerManager> service = &mm;
    for (double waited = 0.0; service && service->joining() && waited < JOIN_LIMIT; waited += JOIN_POLL)
        co_await eng::wait(JOIN_POLL, ALWAYS);
    co_return !service || !service->joining();
}

int probe_port() {
    const GameManager* gm = GameManager::get();
    const server_options::Value port = server_options::find(gm ? gm->user_args : std::vector<std::string>{}, "port");
    return port.found ? server_options::number(port.text) : SessionService::DEFAULT_PORT;
}

SessionProbe::SessionProbe() : eng::Node("mp_probe") { set_process_mode(eng::ProcessMode::Always); }

void SessionProbe::enter_tree() { start(_run()); }

eng::Task<void> SessionProbe::_wait(double seconds) { co_await eng::wait(seconds, ALWAYS); }

eng::Task<void> SessionProbe::_run() {
    // Example for a host, in seconds: session opened at 1, outside report at 6, boarding at 8,
    // cabin report at 16, then the end at 19, or flight report at 38 and end at 41. A client calls
    // join at 3, and the time its join takes delays all its later steps.
    co_await eng::next_frame();  // the planet scene is complete
    co_await _wait(1.0);
    const bool host = GameManager::started_with("--tv-mp-host");
    const bool fly = GameManager::started_with("--tv-mp-fly");
    const std::string role = host ? "host" : "client";
    MultiplayerManager* mm = MultiplayerManager::get();
    if (mm) {
        if (!co_await _open_session(*mm, host)) {
            if (tree()) tree()->quit(1);
            co_return;
        }
        co_await _wait(3.0);
        _report_outside(role, *mm);
    }
    co_await _wait(2.0);  // nobody boards before both have looked outside
    // Without a HUD, or if boarding gives something other than a ShipInterior, _cabin stays empty
    // and the later verdicts fail through the count of -1.
    if (Hud* hud = Hud::current()) _cabin = dynamic_cast<ShipInterior*>(hud->board_ship());
    co_await _wait(8.0);
    _report_aboard(role);
    if (fly) {
        _start_departure(host);
        co_await _wait(22.0);
        _report_flight(role);
    }
    co_await _wait(3.0);
    if (tree()) tree()->quit(0);
}

eng::Task<bool> SessionProbe::_open_session(MultiplayerManager& mm, bool host) {
    eng::Ref<MultiplayerManager> service = &mm;
    if (host) {
        mm.verifier = [](const std::string&) { return eng::Variant{{"username", GUEST}}; };
        if (!mm.host("Probe", probe_port(), "code", 4)) {
            report::print("MP-PROBE host " + report::FAILED + " hébergement : port " + std::to_string(probe_port()) +
                          " indisponible");
            co_return false;
        }
        mm.attach_world(World::current());
        co_await _wait(2.0);  // the client joins meanwhile
        co_return true;
    }
    co_await _wait(2.0);
    if (!service) co_return true;
    service->join_ip("127.0.0.1", probe_port());
    // The result goes only into the report. A join that failed or timed out still attaches the
    // world and returns true, so the run goes on and the later counts decide the verdicts.
    const bool over = co_await wait_for_join(*service.get());
    if (!service) co_return true;
    report::print("MP-PROBE client welcome=" + report::text(over) + " players=" + report::text(service->players));
    service->attach_world(World::current());
    co_return true;
}

void SessionProbe::_report_outside(const std::string& role, MultiplayerManager& mm) {
    // The first number counts the children of whatever type, the second only visible avatars of
    // other peers. With both players' avatars present and shown, the line reads avatars=2
    // visibles=1 and the verdict passes; a missing world or node leaves 0 and fails.
    int avatars = 0, visible = 0;
    if (World* world = World::current())
        if (eng::Node* under = world->get_node("MPRoot/Avatars"))
            for (eng::Node* child : under->children()) {
                ++avatars;
                auto* avatar = dynamic_cast<SessionAvatar*>(child);
                if (avatar && avatar->is_visible_in_tree() && avatar->peer_id != mm.my_id()) ++visible;
            }
    report::print("MP-PROBE " + role + " dehors avatars=" + std::to_string(avatars) +
                  " visibles=" + std::to_string(visible));
    report::print("MP-PROBE " + report::verdict(visible == 1) + " dehors");
}

void SessionProbe::_report_aboard(const std::string& role) {
    const ShipState& state = ship_state();
    const int figures = figure_count(_cabin.get());
    report::print("MP-PROBE " + role + " aboard=" + report::text(state.aboard) + " locals=" +
                  report::text(crew_positions(state)) + " ghosts=" + std::to_string(figures) + " phase=" + state.phase);
    report::print("MP-PROBE " + report::verdict(figures == 1) + " sol");
}

void SessionProbe::_start_departure(bool host) {
    if (!host) {
        // A crew member's journey is refused while its web service client reads as offline.
        if (auto* nm = NetworkManager::get()) nm->status = NetworkManager::ONLINE;
        return;
    }
    // Only the host starts the countdown, in the name of peer 1. The engines go on first because
    // start_last_call refuses while they are off.
    if (SharedShip* ship = SharedShip::get()) {
        ship->ship_state.engines = true;
        ship->ship_state.start_last_call(1);
    }
}

void SessionProbe::_report_flight(const std::string& role) {
    const ShipState& state = ship_state();
    ShipInterior* cabin = _cabin.get();
    // Figures and body are looked up only if the cabin still exists; a missing one prints as "-"
    // and no pointer is followed.
    const std::vector<ShipGhost*> figures = cabin ? figures_in(cabin) : std::vector<ShipGhost*>{};
    const ShipGhost* first = figures.empty() ? nullptr : figures.front();
    const FpsBody* me = cabin ? cabin->body.get() : nullptr;
    report::print("MP-PROBE " + role + " vol aboard=" + report::text(state.aboard) + " phase=" + state.phase +
                  " ghosts=" + std::to_string(figure_count(cabin)) +
                  " ghost_pos=" + (first ? report::text(first->global_position()) : "-") +
                  " me=" + (me ? report::text(me->global_position()) : "-") +
                  " in_tree=" + report::text(first && first->is_visible_in_tree()));
    report::print("MP-PROBE " + report::verdict(figure_count(cabin) == 1) + " vol");
}

void register_session_probe() {
    World::run_modes()["--tv-mp-probe"] = [] { return std::make_unique<SessionProbe>(); };
}

}  // namespace tv
