// The multiplayer group: a real session hosted on the loopback address, its chat, the host's
// avatar, the commands, the overlay chat, the refusal of an unverified player, then the shared
// ship (the ship state on its own and the host's handling of boarding and levers) and the
// dedicated server. Every other peer is a roster entry made up
// here; no message reaches anybody.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/format.h"
#include "engine/core/fs.h"
#include "engine/net/free_port.h"
#include "engine/net/multiplayer.h"
#include "game/audio/ambience.h"
#include "game/diagnostics/access_key.h"
#include "game/diagnostics/check_groups.h"
#include "game/diagnostics/self_test.h"
#include "game/networking/multiplayer_manager.h"
#include "game/networking/session_avatar.h"
#include "game/ship/shared_ship.h"
#include "game/ship/ship_state.h"
#include "game/ui/chat_panel.h"
#include "game/ui/hud/hud.h"
#include "game/ui/mc_chat.h"

namespace tv {

namespace {

// Order counts as well as membership: {1, 2} means that 1 boarded before 2.
bool aboard_is(const ShipState& s, const std::vector<int>& crew) { return s.aboard == crew; }

// Works on plain ShipState values, with no session or ship node. Each check starts from the state
// the previous one left, so moving or removing a step changes those after it. Time is passed in by
// hand, as the last argument of press_lever or the argument of tick, so nothing waits.
void ship_state_checks(SelfTest& t) {
    ShipState s;
    t.check(s.phase == "ground" && s.aboard.empty() && s.assist && !s.engines,
            "vaisseau : état neuf au sol, vide, assistance active, moteurs coupés");
    t.check(!s.press_lever(2, "thrust", 0.5).ok, "vaisseau : levier refusé sans équipage");
    // The three calls run from left to right, so 2 is already aboard when it boards again.
    const bool b1 = s.board(1), b2 = s.board(2), again = s.board(2);
    t.check(b1 && b2 && !again && aboard_is(s, {1, 2}), "vaisseau : embarquement 1 et 2, le second 2 refusé");
    // The phase is written directly to reach flight without a countdown.
    s.phase = "flight";
    t.check(s.press_lever(1, "thrust", 0.5, "A", 1.0).ok && s.thrust == 0.5, "vaisseau : poussée 0.5 par A");
    // The minimum gap between presses is kept per player: B at 1.01 is accepted although A pressed
    // at 1.00, while B again at 1.02 is refused and thrust stays at 0.25.
    const bool later = s.press_lever(2, "thrust", 0.25, "B", 1.01).ok;
    t.check(later && s.thrust == 0.25 && s.last_by["thrust"].peer == 2,
            "vaisseau : poussée 0.25 par B 0.01 s plus tard (deux joueurs)");
    t.check(!s.press_lever(2, "thrust", 1.0, "B", 1.02).ok && s.thrust == 0.25,
            "vaisseau : même joueur 0.01 s plus tard refusé");
    // Peer 1 last pressed at 1.0 and asks again at 5.0, so the refusal comes from the phase and
    // not from the gap between presses.
    s.phase = "lifting";
    t.check(!s.press_lever(1, "brake", 1.0, "A", 5.0).ok, "vaisseau : aucun levier pendant le décollage");
    s.phase = "flight";
    // Both press at 6.0, long after their own last press, so the second is refused only because
    // the manual seat is taken.
    const bool first = s.press_lever(1, "manual", 1.0, "A", 6.0).ok;
    const bool second = s.press_lever(2, "manual", 1.0, "B", 6.0).ok;
    t.check(first && !second && s.manual_pilot == 1, "vaisseau : pilote manuel unique (1)");
    s.unboard(1);
    t.check(s.manual_pilot == 0 && aboard_is(s, {2}), "vaisseau : débarquer libère le pilotage");
    // The crew and phase copied here differ from those of a new state, so a key lost on the way
    // through the dictionary would show.
    ShipState copy;
    copy.apply_dict(s.to_dict());
    t.check(aboard_is(copy, {2}) && copy.thrust == 0.25 && copy.phase == "flight",
            "vaisseau : le dictionnaire d'état recopie équipage, poussée et phase");

    // A second state, still on the ground, for the countdown and the arrival.
    ShipState c;
    c.board(1);
    c.board(2);
    t.check(!c.start_last_call(1), "compte à rebours : refusé moteurs coupés");
    c.press_lever(1, "console", 1.0, "A", 1.0);
    const bool started = c.start_last_call(1);
    t.check(c.engines && started && c.last_call == ShipState::LAST_CALL_TIME,
            eng::format("compte à rebours : moteurs allumés, %.0f s", ShipState::LAST_CALL_TIME));
    // tick returns true only when the countdown runs out, so 4 s must not be enough. Peer 2
    // cancels what peer 1 started, and a negative last_call means that no countdown is running.
    const bool ended_early = c.tick(4.0);
    const bool cancelled = c.cancel_last_call(2);
    t.check(!ended_early && cancelled && c.last_call < 0.0 && c.phase == "ground",
            "compte à rebours : annulé par un autre membre, toujours au sol");
    // The countdown starts again from its full length, so 10.5 s must cover all of LAST_CALL_TIME.
    // A constant of 4 s or less, or above 10.5 s, would break these checks.
    c.start_last_call(1);
    t.check(c.tick(10.5) && c.phase == "lifting", "compte à rebours : fini, décollage");
    c.unboard(2);
    t.check(aboard_is(c, {1}), "compte à rebours : qui est descendu ne part pas");
    c.ready_peers.insert(1);
    const bool ready = c.all_ready();
    // all_ready is read before arrive, which returns the crew it puts ashore and leaves aboard
    // empty.
    const std::vector<int> who = c.arrive();
    t.check(ready && who == std::vector<int>{1} && c.aboard.empty() && c.phase == "ground",
            "arrivée : l'équipage [1] débarque, vaisseau au sol");
}

// Same rules as seen through the host's SharedShip and the manager. Needs the open session; peer 2
// exists only in the roster and is erased at the end, and the ship is reset before and after so
// that no crew carries over.
void host_ship_checks(SelfTest& t, MultiplayerManager& mm, SharedShip& ship) {
    ship.reset();
    mm.players[2] = "Pair2";
    t.check(!ship.handle_lever(2, "thrust", 1.0).ok, "hôte : levier de Pair2 refusé (pas à bord)");
    AccessKey::_do_board(ship, 1, true);
    AccessKey::_do_board(ship, 2, true);
    t.check(mm.is_aboard(1) && mm.is_aboard(2), "hôte : 1 et Pair2 à bord");
    // Written directly, as no countdown runs here, to reach a phase in which the cruise lever is
    // accepted.
    ship.ship_state.phase = "flight";
    t.check(ship.handle_lever(2, "cruise", 1.0).ok && ship.ship_state.cruise, "hôte : croisière par Pair2");
    ship.ship_state.phase = "ground";
    AccessKey::_do_board(ship, 2, false);
    t.check(!mm.is_aboard(2) && mm.is_aboard(1), "hôte : Pair2 descend, 1 reste à bord");
    mm.players.erase(2);
    ship.reset();
    mm.active = false;
    // Both answers are taken while the session is marked inactive and the flag is put back before
    // the check, with no suspension in between, so no other coroutine sees the session closed.
    const bool aboard = mm.is_aboard(1), together = ship.can_land_together();
    mm.active = true;
    t.check(!aboard && together, "hors session : personne à bord, atterrissage libre");
}

// A player that really connected but whose identity came back empty is refused, not let in.
eng::Task<void> unverified_peer_check(SelfTest& t, MultiplayerManager& mm, int port) {
    // A real second peer in the same process, polled by hand. The waits between polls let the
    // host's side run, for about 2 s at most (100 times 0.02 s).
    std::unique_ptr<eng::Multiplayer> client = mm.make_peer(false, "127.0.0.1", port);
    int pid = 0;
    for (int i = 0; i < 100 && client && pid == 0; ++i) {
        client->poll();
        const int id = client->unique_id();
        // Id 1 is the host's. The loop ends only when the client knows its own id and the host's
        // transport lists it too; otherwise pid stays 0 and the check fails.
        if (id > 1 && mm.transport() && mm.transport()->peer().has_peer(id)) pid = id;
        else co_await eng::wait(0.02, true);
    }
    if (pid) AccessKey::_finish_verify(mm, pid, eng::Variant::object());
    t.check(pid > 1 && !mm.players.count(pid), "multijoueur : joueur non vérifié refusé");
}

}  // namespace

// The session opened here serves all the checks down to leave(), including the ship and dedicated
// server ones, so it must stay open until they are done.
eng::Task<void> run_multiplayer_group(SelfTest& t) {
    MultiplayerManager* mm = MultiplayerManager::get();
    SharedShip* ship = SharedShip::get();
    if (!mm || !ship) {
        t.check(false, "multijoueur : service absent");
        co_return;
    }
    SelfTest::print_line("--- multijoueur (hôte local 127.0.0.1) ---");
    // The handler shares ownership of the list, so it stays valid even if the signal fires after
    // this coroutine has ended.
    auto chat = std::make_shared<std::vector<std::string>>();
    mm->chat_received.connect(&t, [chat](std::string, std::string text) { chat->push_back(text); });

    // Free ports, so that runs side by side on one machine never meet.
    const int port = eng::free_udp_port();
    t.check(mm->make_peer(false, "127.0.0.1", port) != nullptr, "multijoueur : client créé sans hôte");
    t.check(mm->host("Test", port, "code", 4), "multijoueur : session \"Test\" ouverte");
    t.check(mm->active && mm->is_host && mm->players.count(1), "multijoueur : hôte, pair 1 dans la liste");
    // Tried on another free port, so the refusal comes from the session already open and not from
    // a busy port.
    t.check(!mm->host("Autre", eng::free_udp_port(), "public", 4), "multijoueur : seconde session refusée");
    mm->send_chat("bonjour");
    // Comparing the whole list also catches a line delivered twice.
    t.check(*chat == std::vector<std::string>{"bonjour"}, "multijoueur : sa propre ligne arrive une fois");
    mm->mark_ready(1);
    AccessKey::_spawn_for(*mm, 1);
    co_await eng::next_frame();
    t.check(mm->avatar(1) != nullptr, "multijoueur : avatar de l'hôte");
    // A made-up player for the name search and the commands, erased after them. "bob" finds
    // "Bobette" because the search takes the start of a name and ignores case; 0 means no match.
    mm->players[7] = "Bobette";
    auto system_lines = std::make_shared<std::vector<std::string>>();
    // Connected before the command checks, which are handed this list of replies.
    mm->system_message.connect(&t, [system_lines](std::string text, eng::Color) { system_lines->push_back(text); });
    t.check(mm->find_player("bob") == 7 && mm->find_player("zzz") == 0, "multijoueur : joueur trouvé par son début");
    session_command_checks(t, *mm, *system_lines);
    mm->players.erase(7);
    Hud* hud = Hud::current();
    McChat* overlay = hud ? hud->mc_chat.get() : nullptr;
    t.check(overlay && hud->chat && !hud->chat->visible(), "multijoueur : chat superposé présent, ancien panneau masqué");
    if (overlay) overlay->add_line("test");
    t.check(overlay && !overlay->lines().empty(), "multijoueur : le chat superposé reçoit une ligne");
    co_await unverified_peer_check(t, *mm, port);

    std::vector<std::string> names;
    // The lambda returns a copy of the tracks, which the loop keeps alive while it runs. Without a
    // world or an Ambience the copy is empty, "ship" is counted 0 times and the check below fails.
    for (const Ambience::Track& track : [&] {
             auto* amb = t.world ? t.world->find_child_of_type<Ambience>() : nullptr;
             return amb ? amb->tracks : std::vector<Ambience::Track>();
         }())
        names.push_back(track.name);
    t.check(Ambience::main_track() == "planet" && eng::fs::exists(eng::fs::res_path("assets/audio/amb_space.ogg")) &&
                std::count(names.begin(), names.end(), "ship") == 1,
            "ambiance : planète au sol, amb_space.ogg présent, amb_ship.ogg chargé");
    SelfTest::print_line("--- vaisseau partagé (ShipState) ---");
    ship_state_checks(t);
    host_ship_checks(t, *mm, *ship);
    co_await dedicated_checks(t, *mm);

    mm->leave();
    t.check(!mm->active && mm->players.empty(), "multijoueur : session quittée, liste vide");
    co_await eng::next_frame();
}

}  // namespace tv
