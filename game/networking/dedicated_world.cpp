/*
 * Runs a server without a player: ready() turns the command line into a hosted session, and from
 * then on the session's signals drive the console lines. Options are read first, the session is
 * opened next, and only then are the world and the console attached, so a port that cannot be
 * opened ends the program before anything is connected. process() does nothing but count down to
 * the optional test building, which the first roster change sets going.
 */
#include "game/networking/dedicated_world.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/audio/audio.h"
#include "engine/core/format.h"
#include "engine/core/scene_tree.h"
#include "game/core/game_manager.h"
#include "game/inventory/inventory_manager.h"
#include "game/networking/multiplayer_manager.h"
#include "game/networking/server_options.h"

namespace tv {

namespace {

const std::vector<std::string>& user_args() {
    static const std::vector<std::string> none;
    const GameManager* gm = GameManager::get();
    return gm ? gm->user_args : none;
}

bool has_arg(const std::string& arg) { return GameManager::args_have(user_args(), arg); }

// The cast matters where char is signed: the bytes of an accented letter would be negative there,
// compare below 0x20 and be blanked. Line breaks are blanked too, so a chat text cannot spread
// over several console lines.
std::string console_safe(const std::string& line) {
    std::string out = line;
    for (char& c : out)
        if ((unsigned char)c < 0x20 || c == 0x7f) c = ' ';
    return out;
}

std::string roster_names(const std::map<int, std::string>& players) {
    std::string names;
    for (const auto& [pid, name] : players) names += (names.empty() ? "" : ", ") + name;
    return names;
}

}  // namespace

DedicatedWorld::DedicatedWorld() : eng::Node3D("DedicatedWorld") { set_process_mode(eng::ProcessMode::Always); }

std::string DedicatedWorld::arg(const std::string& name_, const std::string& default_) {
    const server_options::Value v = server_options::find(user_args(), name_);
    if (!v.found) return default_;
    if (v.cut) std::fprintf(stderr, "[serveur] --%s= : valeur coupée au second « = »\n", name_.c_str());
    return v.text;
}

void DedicatedWorld::say(const std::string& line) {
    std::fputs((console_safe(line) + "\n").c_str(), stdout);
    std::fflush(stdout);
}

void DedicatedWorld::ready() {
    eng::AudioServer::get().set_bus_mute("Master", true);
    MultiplayerManager* mm = MultiplayerManager::get();
    if (!mm) return;
    // The environment supplies the token when --token= is absent; the option wins when both are
    // given.
    const char* env_token = std::getenv("TV_SERVER_TOKEN");
    const std::string name = arg("name", DEFAULT_NAME);
    const int port = server_options::number(arg("port", std::to_string(SessionService::DEFAULT_PORT)));
    // The roster never holds more than 16 players: a --max= outside 1..16 is clamped, and said.
    const int asked_max = server_options::number(arg("max", std::to_string(DEFAULT_MAX)));
    // --max=40 gives 16 and --max=0 gives 1. asked_max is kept so that the last line of ready()
    // can report the difference.
    const int max = std::clamp(asked_max, 1, MultiplayerManager::MAX_PLAYERS);
    const int planet = server_options::number(arg("planet", "0"));
    const std::string token = arg("token", env_token ? env_token : "");
    const std::string api = arg("api", "");
    mm->public_address = server_options::find(user_args(), "public-address", true).text;
    const bool probe = has_arg("--tv-mp-probe");
    if (probe) {
        // Guests are admitted without the service: such a server is for this machine only and
        // never announces itself.
        mm->bind_address = "127.0.0.1";
        // Both fields must be set before host_dedicated(), because make_peer() reads the bind
        // address when it opens the port.
        mm->announce = false;
    }
    if (!mm->host_dedicated(name, port, max, planet, token, api)) {
        std::fprintf(stderr, "[serveur] port %d indisponible\n", port);
        if (eng::SceneTree* t = tree()) t->quit(1);
        return;
    }
    // Attached after hosting, so attach_world() finds the endpoint and the active session and can
    // wire the spawner to them at once.
    mm->attach_world(this);
    if (probe) mm->verifier = [](const std::string&) { return eng::Variant{{"username", GUEST}}; };
    _test_build = has_arg("--tv-ded-build");
    _connect_console();
    if (eng::SceneTree* t = tree())
        t->close_requested.connect(this, [] {
            if (auto* m = MultiplayerManager::get()) m->leave();
        });
    say(eng::format("[serveur] « %s » démarré : UDP %d, planète %d, v%s%s", name.c_str(), port, planet,
                    mm->game_version().c_str(), token.empty() ? " (SANS jeton : non publié sur Laravel)" : ""));
    const std::string clamped =
        max == asked_max ? "" : eng::format(" (--max=%d ramené à 1..%d)", asked_max, MultiplayerManager::MAX_PLAYERS);
    say(eng::format("[serveur] joueurs au plus : %d%s", max, clamped.c_str()));
}

void DedicatedWorld::_connect_console() {
    MultiplayerManager* mm = MultiplayerManager::get();
    // The test building's wait starts before the roster line is printed.
    mm->roster_changed.connect(this, [this] {
        // Only the first roster change starts the wait. Clearing the flag keeps later arrivals and
        // departures from restarting it.
        if (!_test_build) return;
        _test_build = false;
        _test_build_in = TEST_BUILD_DELAY;
    });
    mm->chat_received.connect(this, [](std::string who, std::string text) {
        say("[chat] " + who + " : " + text);
    });
    mm->roster_changed.connect(this, [mm] { say("[serveur] joueurs : " + roster_names(mm->players)); });
    mm->server_heartbeat.connect(this, [](int status, int count) {
        say(eng::format("[serveur] heartbeat -> HTTP %d (%d joueur(s))", status, count));
    });
}

void DedicatedWorld::process(double dt) {
    // A negative value means idle. The count starts at 3.0, and once it reaches zero it is put
    // back to -1.0 before the placing, so the building is placed once.
    if (_test_build_in < 0.0) return;
    _test_build_in -= dt;
    if (_test_build_in <= 0.0) {
        _test_build_in = -1.0;
        _place_test_building();
    }
}

// Uses the first building the inventory knows, and gives up without a word when there is none. The
// console line tells whether the session accepted it.
void DedicatedWorld::_place_test_building() {
    const auto* inv = InventoryManager::get();
    MultiplayerManager* mm = MultiplayerManager::get();
    if (!inv || !mm || inv->buildings.empty()) return;
    const eng::Variant placed = mm->server_place(inv->buildings.front()->id, {50.0f, 0.0f, 50.0f}, 0.0f, "Serveur");
    say(std::string("[serveur] test : ") + (eng::get_bool(placed, "ok", false) ? "true" : "false"));
}

}  // namespace tv
