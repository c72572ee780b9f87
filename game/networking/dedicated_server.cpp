// Dedicated hosting: the session of a server that is no player, its every-frame work (heartbeat,
// ghost-ship broadcast) and its own calls to the web service with the server's bearer token:
// player verification, heartbeat and the land claims of its planet.
#include <algorithm>

#include "engine/core/log.h"
#include "game/networking/api_config.h"
#include "game/networking/multiplayer_manager.h"
#include "game/networking/network_manager.h"

namespace tv {

bool MultiplayerManager::host_dedicated(const std::string& name, int port, int max_players_, int planet,
                                        const std::string& token, const std::string& api) {
    if (active || port < 1 || port > 65535) return false;
    const int slots = std::max(1, max_players_);
    auto mp = make_peer(true, "", port, slots + JoiningLinks::JOINING_ROOM);
    if (!mp) return false;
    _install(std::move(mp));
    active = is_host = dedicated = shared_world = true;
    _player_slots = slots;
    session_name = name;
    players.clear();
    world_planet = planet;
    server_token = token;
    const auto* nm = NetworkManager::get();
    api_base = !api.empty() ? api : nm ? nm->base_url : ApiConfig::BASE_URL;
    max_players = slots;
    listen_port = port;
    _ded_hb = 0.0;
    _ded_ship_t = 0.0;
    session_started.emit();
    return true;
}

void MultiplayerManager::_ded_tick(double dt) {
    _ded_hb -= dt;
    if (_ded_hb <= 0.0) {
        _ded_hb = SERVER_HEARTBEAT;
        _ded_heartbeat();
    }
    _ded_ship_t -= dt;
    if (_ded_ship_t <= 0.0 && !ships.empty()) {
        _ded_ship_t = SHIP_BROADCAST;
        send(0, "_cli_ships", eng::Variant::array({ships_variant()}), eng::Transfer::UnreliableOrdered);
    }
}

void MultiplayerManager::_ded_heartbeat() {
    if (server_token.empty() || !announce) return;
    eng::Variant body = {{"version", game_version()},
                         {"players_count", int(players.size())},
                         {"max_players", max_players},
                         {"port", listen_port},
                         {"planet_id", world_planet}};
    if (!public_address.empty()) body["address"] = public_address;
    refresh_server_claims();
    _server_call("servers/heartbeat", body, [this](int status, const eng::Variant&) {
        server_heartbeat.emit(status, int(players.size()));
    });
}

void MultiplayerManager::refresh_server_claims() {
    _server_call("servers/claims?planet=" + std::to_string(world_planet), eng::Variant::object(),
                 [this](int status, const eng::Variant& reply) {
                     auto data = reply.find("data");
                     if (status != 200 || data == reply.end() || !data->is_array() || !dedicated) return;
                     server_claims = *data;
                     server_claims_loaded = true;
                 },
                 eng::HttpMethod::Get);
}

void MultiplayerManager::_server_call(const std::string& path, const eng::Variant& body, ServerReply cb,
                                      eng::HttpMethod method) {
    const auto* nm = NetworkManager::get();
    const std::string base = !api_base.empty() ? api_base : nm ? nm->base_url : ApiConfig::BASE_URL;
    auto* http = add_new_child<eng::HttpRequest>("ServerCall");
    http->set_timeout(SERVER_CALL_TIMEOUT);
    http->set_max_bytes(ApiConfig::LIST_REPLY_LIMIT);
    eng::Ref<eng::HttpRequest> ref(http);
    http->completed.connect(this, [ref, cb](const eng::HttpResponse& r) {
        eng::Variant reply = r.result == eng::HttpResult::Success ? eng::parse_json(r.body) : eng::Variant();
        if (!reply.is_object()) reply = eng::Variant::object();
        if (auto* node = ref.get()) node->queue_free();
        if (cb) cb(r.result == eng::HttpResult::Success ? r.status : 0, reply);
    });
    const std::vector<std::string> headers = {"Content-Type: application/json", "Accept: application/json",
                                              "Authorization: Bearer " + server_token};
    const std::string text = method == eng::HttpMethod::Get ? "" : eng::to_json(body);
    if (http->request(base + "/" + path, headers, method, text) == 0) return;
    http->queue_free();
    if (cb) cb(0, eng::Variant::object());
}

// --- verification of joiners ---

// At most MAX_VERIFY_CALLS run at once, so a crowd of joiners cannot pile calls onto the service;
// the others wait their turn (and still end at their verification deadline).
void MultiplayerManager::_verify_with_server(int pid, const std::string& token) {
    _verify_queue.emplace_back(pid, token);
    _next_verification();
}

void MultiplayerManager::_next_verification() {
    while (_verify_calls < MAX_VERIFY_CALLS && !_verify_queue.empty()) {
        auto [pid, token] = _verify_queue.front();
        _verify_queue.erase(_verify_queue.begin());
        if (!_pending.count(pid)) continue;  // left or timed out while waiting
        ++_verify_calls;
        // A binding is captured by copy under a name of its own: clang 14 cannot capture one by itself.
        _server_call("servers/verify-player", {{"token", token}}, [this, pid = pid](int status, const eng::Variant& reply) {
            _verify_calls = std::max(0, _verify_calls - 1);
            if (_pending.count(pid)) {
                auto data = reply.find("data");
                const bool ok = status == 200 && data != reply.end() && data->is_object();
                _finish_verify(pid, ok ? *data : eng::Variant::object());
            }
            _next_verification();
        });
    }
}

}  // namespace tv
