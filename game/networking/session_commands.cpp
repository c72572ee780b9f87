// The slash commands of a session, executed by the host for the player who typed them: the player
// list, private messages and teleport requests that the target accepts or denies within a minute.
// Every answer goes to one player only: a local system message for the host's own player, a
// `_cli_sys` line for a client, nothing for a player whose link has closed.
#include <cmath>
#include <limits>

#include "engine/core/format.h"
#include "engine/core/text.h"
#include "game/core/game_manager.h"
#include "game/core/upward_hooks.h"
#include "game/core/world_host.h"
#include "game/networking/multiplayer_manager.h"
#include "game/networking/session_avatar.h"

namespace tv {

using peer_args::Arg;
using eng::CallAccess;

namespace {

// Puts the arriving player about 2.8 m away horizontally, so the two bodies do not share one spot.
const eng::Vec3 TELEPORT_OFFSET{2.0f, 0.0f, 2.0f};
constexpr float ABOVE_GROUND = 0.5f;

eng::Variant color_variant(const eng::Color& c) { return eng::Variant::array({c.r, c.g, c.b, c.a}); }

// A colour from the host: four numbers between 0 and 1.
std::optional<eng::Color> checked_color(const eng::Variant& v) {
    if (!v.is_array() || v.size() != 4) return std::nullopt;
    float c[4];
    for (size_t i = 0; i < 4; ++i) {
        if (!v[i].is_number()) return std::nullopt;
        const double x = v[i].get<double>();
        // The finite test is needed because NaN passes both range comparisons.
        if (!std::isfinite(x) || x < 0.0 || x > 1.0) return std::nullopt;
        c[i] = float(x);
    }
    return eng::Color{c[0], c[1], c[2], c[3]};
}

// Joins the words from index `from` with single spaces; {"Bob", "on", "y", "va"} from 1 gives "on
// y va". A `from` past the end gives an empty text.
std::string joined(const std::vector<std::string>& words, size_t from) {
    std::string out;
    for (size_t i = from; i < words.size(); ++i) out += (out.empty() ? "" : " ") + words[i];
    return out;
}

}  // namespace

void MultiplayerManager::_add_command_calls() {
    // The command runs for s, the calling peer, and no argument names the player. The host cuts
    // the line itself, so the limit does not depend on the client having done so.
    add_call("_srv_cmd", CallAccess::ToHost, {Arg::Text}, [this](int s, const eng::Variant& a) {
        _exec_cmd(s, eng::text::substr_chars(a[0].get<std::string>(), 0, MAX_CHARS));
    });
    // A bad colour drops the call, while a text that is empty after chat_text is skipped without a
    // report.
    add_call("_cli_sys", CallAccess::HostOnly, {Arg::Text, Arg::List}, [this](int, const eng::Variant& a) {
        auto col = checked_color(a[1]);
        const std::string text = peer_args::chat_text(a[0].get<std::string>());
        if (!col) return drop(1, "malformed system line colour");
        if (!text.empty()) system_message.emit(text, *col);
    });
    add_call("_cli_tp", CallAccess::HostOnly, {Arg::Vec3}, [this](int, const eng::Variant& a) {
        auto pos = peer_args::world_position(a[0]);
        if (!pos) return drop(1, "teleport out of bounds");
        _teleport_to(*pos);
    });
}

void MultiplayerManager::session_command(const std::string& text) {
    if (is_host)
        _exec_cmd(my_id(), text);
    else
        send(1, "_srv_cmd", eng::Variant::array({eng::text::substr_chars(text, 0, MAX_CHARS)}));
}

// The host's own player gets the signal directly; a client gets the colour as four numbers, the
// form checked_color expects on arrival.
void MultiplayerManager::_reply(int pid, const std::string& text, const eng::Color& col) {
    if (pid == my_id() && is_host)
        system_message.emit(text, col);
    else if (_connected(pid))
        send(pid, "_cli_sys", eng::Variant::array({text, color_variant(col)}));
}

// The host's own player is read from the local state, other players from the replicated position
// of their avatar. An unknown position comes back infinite on each axis, since zero would be a
// real place; callers must test it with isfinite before use.
eng::Vec3 MultiplayerManager::player_pos(int pid) const {
    const GameManager* gm = GameManager::get();
    if (pid == 1 && is_host && !dedicated && gm && gm->local_player_state) return gm->local_player_state->position;
    if (const SessionAvatar* found = avatar(pid)) return found->sync_pos;
    const float inf = std::numeric_limits<float>::infinity();
    return {inf, inf, inf};
}

void MultiplayerManager::_exec_cmd(int pid, const std::string& text) {
    const Command cmd = parse(text);
    auto known = players.find(pid);
    const std::string me = known != players.end() ? known->second : "?";
    const std::vector<std::string>& args = cmd.args;
    if (cmd.word == "list") {
        std::vector<std::string> names;
        for (const auto& [id, name] : players) names.push_back(name);
        _reply(pid, eng::format("Joueurs (%d) : %s", int(names.size()), eng::text::join(names, ", ")), GOLD);
    } else if (cmd.word == "msg" || cmd.word == "w") {
        // Zero means nobody, so a missing name and an unknown one lead to the same usage answer.
        const int target = args.empty() ? 0 : find_player(args[0]);
        if (args.size() < 2 || !target)
            return _reply(pid, "Usage : /msg <joueur> <texte> (joueur introuvable)", ORANGE);
        const std::string body = joined(args, 1);
        _reply(target, eng::format("[%s -> vous] %s", me, body), VIOLET);
        _reply(pid, eng::format("[vous -> %s] %s", players[target], body), VIOLET);
    } else if (cmd.word == "tp" || cmd.word == "tpa") {
        const int target = args.empty() ? 0 : find_player(args[0]);
        if (!target || target == pid) return _reply(pid, "Usage : /tp <joueur> (joueur introuvable)", ORANGE);
        // Requests are keyed by the target, so a later request to the same player replaces the
        // earlier one and restarts its time. If A and then B ask C, /tpaccept from C answers B.
        _tp_requests[target] = TpRequest{pid, _clock};
        _reply(target, eng::format("%s demande à se téléporter vers vous : /tpaccept ou /tpdeny (60 s)", me), GOLD);
        _reply(pid, eng::format("Demande envoyée à %s.", players[target]), GOLD);
    } else if (cmd.word == "tpaccept" || cmd.word == "tpdeny") {
        _answer_tp(pid, me, cmd.word == "tpaccept");
    } else {
        _reply(pid, "Commande inconnue. " + CMD_HELP, ORANGE);
    }
}

// Answers the request waiting for pid. It is taken out of the map before it is judged, so
// accepting, denying or finding it expired uses it up and a second /tpaccept finds nothing.
void MultiplayerManager::_answer_tp(int pid, const std::string& me, bool accept) {
    auto found = _tp_requests.find(pid);
    std::optional<TpRequest> request;
    if (found != _tp_requests.end()) {
        request = found->second;
        _tp_requests.erase(found);
    }
    // An age of exactly TP_TIMEOUT still counts. The roster test covers a requester who left in
    // the meantime.
    if (!request || _clock - request->t > TP_TIMEOUT || !players.count(request->from))
        return _reply(pid, "Aucune demande de téléportation en attente.", ORANGE);
    if (!accept) {
        _reply(request->from, eng::format("%s a refusé votre demande.", me), ORANGE);
        return _reply(pid, "Demande refusée.", GOLD);
    }
    const eng::Vec3 pos = player_pos(pid);
    if (!std::isfinite(pos.x) || !std::isfinite(pos.y) || !std::isfinite(pos.z))
        return _reply(pid, "Position inconnue, réessayez.", ORANGE);
    _reply(pid, "Téléportation acceptée.", GREEN);
    // Peer 1 is the host, whose player is moved right here; a client receives the position and
    // moves its own body. The outer array is the argument list, the inner one its single vector
    // argument.
    if (request->from == 1 && !dedicated)
        _teleport_to(pos);
    else
        send(request->from, "_cli_tp", eng::Variant::array({eng::Variant::array({pos.x, pos.y, pos.z})}));
    _reply(request->from, eng::format("Téléportation vers %s.", me), GREEN);
}

// Runs on the machine of the player being moved. Without a world or a player body it does nothing,
// and inside an interior it answers with a message and leaves the body where it is.
void MultiplayerManager::_teleport_to(const eng::Vec3& pos) {
    const GameManager* gm = GameManager::get();
    const UpwardHooks& h = UpwardHooks::get();
    eng::Node3D* body = h.scene_player ? h.scene_player() : nullptr;
    if (!gm || !gm->world.get() || !body) return;
    if (h.current_interior && h.current_interior())
        return system_message.emit("Sortez du vaisseau pour être téléporté.", ORANGE);
    eng::Vec3 to = pos + TELEPORT_OFFSET;
    // The height is read after the offset, because the ground there can differ from the ground
    // under the target. A target at (10, 50, 4) gives x 12 and z 6, with y half a metre above the
    // terrain at that point; without a world host y stays 50.
    if (WorldHost* world = world_host()) to.y = world->height_at(to.x, to.z) + ABOVE_GROUND;
    body->set_global_position(to);
}

}  // namespace tv
