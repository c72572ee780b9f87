// The avatars of a session: the host spawns one per ready player's scene, shows each to the
// peers whose planet scene is ready, and writes their state; every peer builds them from the
// same checked spawn data.
#include "game/core/game_manager.h"
#include "game/core/upward_hooks.h"
#include "game/networking/multiplayer_manager.h"
#include "game/networking/session_avatar.h"

namespace tv {

eng::Variant MultiplayerManager::avatar_data(int pid) const {
    auto it = players.find(pid);
    eng::Vec3 pos{0.0f};
    std::string look;
    // Peer 1 is the host itself, so its place and look come from the local game. Another player's
    // look comes from `looks`, and the avatar starts at the origin until _apply_state() moves it.
    if (pid == 1) {
        if (const GameManager* gm = GameManager::get(); gm && gm->local_player_state) pos = gm->local_player_state->position;
        const UpwardHooks& h = UpwardHooks::get();
        if (h.own_look) look = h.own_look();
    } else if (auto l = looks.find(pid); l != looks.end()) {
        look = l->second;
    }
    return {{"id", pid},
            {"name", it != players.end() ? it->second : "?"},
            {"pos", eng::Variant::array({pos.x, pos.y, pos.z})},
            {"look", look}};
}

std::unique_ptr<eng::Node> MultiplayerManager::_make_avatar(const eng::Variant& data) const {
    // A null result means the data was refused. The id, name and position are required, while the
    // look may be absent but must be text when given.
    if (!data.is_object()) return nullptr;
    const int64_t id = eng::get_int(data, "id", 0);
    auto name = data.find("name");
    auto pos = data.find("pos");
    auto look = data.find("look");
    if (id < 1 || id > peer_args::MAX_PEER_ID || name == data.end() || !name->is_string() || pos == data.end() ||
        !peer_args::world_position(*pos) || (look != data.end() && !look->is_string()))
        return nullptr;
    const UpwardHooks& h = UpwardHooks::get();
    std::unique_ptr<eng::Node3D> made = h.make_remote_avatar ? h.make_remote_avatar() : nullptr;
    std::unique_ptr<SessionAvatar> avatar(dynamic_cast<SessionAvatar*>(made.get()));
    // After a successful cast both pointers own the same object, so `made` must let go or it would
    // be deleted twice. When the hook built another type, `made` keeps it and deletes it, and a
    // plain SessionAvatar takes its place.
    if (avatar)
        made.release();
    else
        avatar = std::make_unique<SessionAvatar>();
    avatar->peer_id = int(id);
    avatar->username = peer_args::player_name(name->get<std::string>());
    avatar->set_sync_pos(*peer_args::world_position(*pos));
    if (look != data.end() && !avatar->set_sync_look(look->get<std::string>())) return nullptr;
    return avatar;
}

void MultiplayerManager::_spawn_for(int pid) {
    // The avatar(pid) test makes repeated calls harmless: a player who already has an avatar does
    // not get a second one.
    if (!_spawner || !_mp || !is_host || avatar(pid)) return;
    _spawner->spawn(avatar_data(pid));
    // The spawner hides new nodes by default, so without this call no peer would be shown the
    // avatar.
    refresh_visibility();
}

SessionAvatar* MultiplayerManager::avatar(int pid) const {
    if (!_avatars) return nullptr;
    for (eng::Node* child : _avatars->children()) {
        auto* avatar = dynamic_cast<SessionAvatar*>(child);
        // An avatar waiting for deletion does not count, so a new one can be spawned for the same
        // id in the same frame.
        if (avatar && avatar->peer_id == pid && !avatar->is_queued_for_deletion()) return avatar;
    }
    return nullptr;
}

void MultiplayerManager::refresh_visibility() {
    if (!_mp_root || !_spawner || !is_host || !_mp) return;
    const std::vector<int> peers = _mp->peer().peer_ids();
    for (eng::Node* node : _spawner->spawned_nodes()) {
        auto* avatar = dynamic_cast<SessionAvatar*>(node);
        if (!avatar || !avatar->synchronizer()) continue;
        // Visibility is set both ways, so a peer that is no longer ready loses the avatars again.
        for (int p : peers) _spawner->set_visible_to(node, p, _ready_peers.count(p) != 0);
    }
}

void MultiplayerManager::_apply_state(int pid, const eng::Vec3& pos, float yaw, float speed, bool scan) {
    SessionAvatar* found = avatar(pid);
    // State for a player without an avatar is dropped.
    if (!found) return;
    found->set_sync_pos(pos);
    found->set_sync_yaw(yaw);
    found->set_sync_speed(speed);
    found->sync_scan = scan;
}

}  // namespace tv
