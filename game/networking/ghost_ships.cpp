// Ship records and ghost ships of a shared world: every client sends where its own ship stands;
// the server keeps the last record of each client and broadcasts them all; each client shows
// the others' ships as ghosts that glide toward the last broadcast.
#include <algorithm>
#include <cmath>

#include "engine/math/variant_math.h"
#include "engine/scene/node3d.h"
#include "game/core/upward_hooks.h"
#include "game/networking/multiplayer_manager.h"

namespace tv {

using peer_args::Arg;
using eng::CallAccess;

namespace {

constexpr double GHOST_RATE = 8.0;  // share of the way to the target covered per second

// The server's dictionary, every record checked; nothing when any key or record is malformed.
std::optional<std::map<int, MultiplayerManager::ShipRecord>> checked_ships(const eng::Variant& d) {
    // The entry count is bounded before any record is read, so an oversized dictionary costs no
    // parsing.
    if (!d.is_object() || d.size() > size_t(MultiplayerManager::MAX_GHOSTS)) return std::nullopt;
    std::map<int, MultiplayerManager::ShipRecord> out;
    for (auto it = d.begin(); it != d.end(); ++it) {
        const std::string& key = it.key();
        // Ten digits at most keep std::stoll from throwing: 9999999999 fits a long long. The range
        // check that follows is what makes the later cast to int exact.
        if (key.empty() || key.size() > 10 || key.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        const long long pid = std::stoll(key);
        if (pid < 1 || pid > peer_args::MAX_PEER_ID) return std::nullopt;
        // The shape is checked before the elements are read by index and type; get<bool>() on
        // another type would fail.
        if (!peer_args::match(it.value(), {Arg::Vec3, Arg::Real, Arg::Bool, Arg::Bool})) return std::nullopt;
        auto pos = peer_args::world_position(it.value()[0]);
        if (!pos) return std::nullopt;
        out[int(pid)] = {*pos, float(peer_args::real(it.value()[1])), it.value()[2].get<bool>(),
                         it.value()[3].get<bool>()};
    }
    return out;
}

// The peer id a ghost is named with, 0 for any other name.
int peer_id_of(const std::string& name) {
    if (name.empty() || name.size() > 10 || name.find_first_not_of("0123456789") != std::string::npos) return 0;
    const long long id = std::stoll(name);
    return id <= peer_args::MAX_PEER_ID ? int(id) : 0;
}

// Turns the short way round. From 3.0 to -3.0 the plain difference is -6.0, but the remainder by a
// full turn is about 0.283, so the ship crosses the half-turn mark instead of spinning back almost
// a whole circle.
float angle_toward(float from, float to, float k) {
    const float diff = std::remainder(to - from, eng::TAU);
    return from + diff * k;
}

}  // namespace

void MultiplayerManager::_add_ship_calls() {
    // The four arguments are position, yaw, visible and flame, in the order that
    // _send_ship_record() writes them and checked_ships() expects them. Change the order in all
    // these places together.
    add_call("_srv_ship", CallAccess::ToHost, {Arg::Vec3, Arg::Real, Arg::Bool, Arg::Bool},
             [this](int s, const eng::Variant& a) { _srv_ship(s, a); });
    add_call("_cli_ships", CallAccess::HostOnly, {Arg::Dict}, [this](int, const eng::Variant& a) { _cli_ships(a[0]); });
}

// --- server ---

void MultiplayerManager::_srv_ship(int sender, const eng::Variant& args) {
    if (!shared_world) return;
    auto pos = peer_args::world_position(args[0]);
    if (!pos) return drop(sender, "ship record out of bounds");
    // Folds the angle into half a turn either way, so 7.0 is stored as about 0.717 and a huge
    // angle is not passed on to the other clients.
    const float yaw = float(std::remainder(peer_args::real(args[1]), 2.0 * M_PI));
    // The key is the sender's id and not something read from the arguments, so a client can only
    // replace its own record.
    ships[sender] = ShipRecord{*pos, yaw, args[2].get<bool>(), args[3].get<bool>()};
}

eng::Variant MultiplayerManager::ships_variant() const {
    eng::Variant d = eng::Variant::object();
    // Object keys are text, so peer 7 becomes "7"; checked_ships() turns it back into a number.
    for (const auto& [pid, r] : ships)
        d[std::to_string(pid)] = eng::Variant::array({eng::vec3_to_variant(r.pos), r.yaw, r.visible, r.flame});
    return d;
}

// --- client ---

void MultiplayerManager::_send_ship_record() {
    const UpwardHooks& h = UpwardHooks::get();
    ShipRecord r;
    // Without the hook, or when it answers false, there is no ship to report and nothing is sent.
    if (!h.own_ship_record || !h.own_ship_record(r.pos, r.yaw, r.visible, r.flame)) return;
    // Sent unreliably because a lost record is soon replaced by the next one; resending it would
    // only deliver an outdated place.
    send(1, "_srv_ship", eng::Variant::array({eng::vec3_to_variant(r.pos), r.yaw, r.visible, r.flame}),
         eng::Transfer::UnreliableOrdered);
}

void MultiplayerManager::_cli_ships(const eng::Variant& d) {
    if (!shared_world || !_ghosts) return;
    auto records = checked_ships(d);
    if (!records) return drop(1, "malformed ship records");
    const UpwardHooks& h = UpwardHooks::get();
    const int me = my_id();
    // The broadcast includes this client's own ship. Erasing it here prevents a ghost of it and
    // also lets the sweep below remove one that exists.
    records->erase(me);
    for (const auto& [pid, r] : *records) {
        const std::string name = std::to_string(pid);
        auto* ghost = dynamic_cast<eng::Node3D*>(_ghosts->get_node(name));
        if (!ghost) {
            std::unique_ptr<eng::Node3D> made = h.make_ghost_ship ? h.make_ghost_ship() : nullptr;
            // Without a ghost model a bare node is used, so the position, target and visibility
            // steps work the same.
            if (!made) made = std::make_unique<eng::Node3D>();
            made->set_name(name);
            // A new ghost is put straight at its place; otherwise it would glide in from the
            // origin. Known ghosts only receive a new target, which _step_ghosts() approaches
            // frame by frame.
            made->set_position(r.pos);
            made->set_rotation({0.0f, r.yaw, 0.0f});
            ghost = static_cast<eng::Node3D*>(_ghosts->add_child(std::move(made)));
        }
        _ghost_target[pid] = GhostTarget{r.pos, r.yaw};
        ghost->set_visible(r.visible);
        if (h.set_ghost_flame) h.set_ghost_flame(ghost, r.flame);
    }
    // Removes the ghosts absent from this broadcast. A child whose name is no peer id gives 0,
    // which is never a key of the records, so it goes as well.
    for (eng::Node* ghost : _ghosts->children()) {
        const int pid = peer_id_of(ghost->name());
        if (records->count(pid)) continue;
        _ghost_target.erase(pid);
        _ghosts->remove_child(ghost);
    }
}

void MultiplayerManager::_step_ghosts(double dt) {
    if (!_ghosts) return;
    // At 60 frames per second k is about 0.13. The clamp matters for frames longer than 0.125 s,
    // which would otherwise overshoot the target.
    const float k = float(std::clamp(dt * GHOST_RATE, 0.0, 1.0));
    for (const auto& [pid, target] : _ghost_target) {
        auto* ghost = dynamic_cast<eng::Node3D*>(_ghosts->get_node(std::to_string(pid)));
        if (!ghost) continue;
        ghost->set_position(ghost->position() + (target.pos - ghost->position()) * k);
        ghost->set_rotation({0.0f, angle_toward(ghost->rotation().y, target.yaw, k), 0.0f});
    }
}

}  // namespace tv
