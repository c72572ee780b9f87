/*
 * Builds the scene node of one player, checks the values replicated into it and eases the drawn
 * position toward them. The synchronizer reads the sync fields to send them, and what it receives
 * goes back through the setters, except the scan flag, which is stored directly. process then
 * turns those fields into visibility, look and motion. Set peer_id, username and sync_pos before
 * the node enters the tree, because the children are built there once.
 */
#include "game/networking/session_avatar.h"

#include <algorithm>
#include <cmath>

#include "engine/net/replication.h"
#include "game/networking/multiplayer_manager.h"
#include "game/networking/peer_args.h"

namespace tv {

using Kind = eng::MultiplayerSynchronizer::Kind;

SessionAvatar::SessionAvatar() : eng::Node3D("Avatar") {}

bool SessionAvatar::set_sync_pos(const eng::Vec3& pos) {
    eng::Variant v = eng::Variant::array({pos.x, pos.y, pos.z});
    auto checked = peer_args::world_position(v);
    if (!checked) return false;
    sync_pos = *checked;
    return true;
}

bool SessionAvatar::set_sync_yaw(float yaw) {
    if (!std::isfinite(yaw)) return false;
    // Wraps the angle to the half turn on either side of zero: 3.5 becomes about -2.78.
    sync_yaw = std::remainder(yaw, 2.0f * float(M_PI));
    return true;
}

bool SessionAvatar::set_sync_speed(float speed) {
    if (!std::isfinite(speed) || speed < 0.0f || speed > peer_args::MAX_SPEED) return false;
    sync_speed = speed;
    return true;
}

bool SessionAvatar::set_sync_look(const std::string& look) {
    if (look.size() > peer_args::MAX_TEXT_BYTES) return false;
    sync_look = look;
    return true;
}

void SessionAvatar::enter_tree() {
    eng::Node3D::enter_tree();
    // Entering the tree again keeps the first label and synchronizer instead of adding a second
    // pair.
    if (!_built) {
        _built = true;
        set_name(std::to_string(peer_id));
        // Starting on the replicated position keeps the avatar from gliding in from the origin.
        set_position(sync_pos);
        add_figure();
        auto label = std::make_unique<eng::Label3D>("NameLabel", username);
        label->billboard = true;
        label->no_depth_test = true;
        label->pixel_size = LABEL_PIXEL;
        label->set_position({0.0f, LABEL_HEIGHT, 0.0f});
        _label = static_cast<eng::Label3D*>(add_child(std::move(label)));
        _add_synchronizer();
    }
    set_visible(_should_show());
    auto* mm = MultiplayerManager::get();
    if (mm && mm->is_host) mm->refresh_visibility();
}

void SessionAvatar::_add_synchronizer() {
    auto sync = std::make_unique<eng::MultiplayerSynchronizer>();
    sync->interval = MultiplayerManager::SEND_INTERVAL;
    sync->add_property("sync_pos", Kind::Vec3, [this] { return eng::Variant::array({sync_pos.x, sync_pos.y, sync_pos.z}); },
                       [this](const eng::Variant& v) { set_sync_pos(peer_args::vec3(v)); });
    sync->add_property("sync_yaw", Kind::Number, [this] { return eng::Variant(sync_yaw); },
                       [this](const eng::Variant& v) { set_sync_yaw(float(peer_args::real(v))); });
    sync->add_property("sync_speed", Kind::Number, [this] { return eng::Variant(sync_speed); },
                       [this](const eng::Variant& v) { set_sync_speed(float(peer_args::real(v))); });
    sync->add_property("sync_scan", Kind::Bool, [this] { return eng::Variant(sync_scan); },
                       [this](const eng::Variant& v) { sync_scan = v.get<bool>(); });
    sync->add_property("sync_look", Kind::String, [this] { return eng::Variant(sync_look); },
                       [this](const eng::Variant& v) { set_sync_look(v.get<std::string>()); });
    _sync = static_cast<eng::MultiplayerSynchronizer*>(add_child(std::move(sync)));
}

bool SessionAvatar::_should_show() const {
    auto* mm = MultiplayerManager::get();
    if (!mm || !mm->transport()) return false;
    return peer_id != mm->my_id() && !mm->is_aboard(peer_id);
}

void SessionAvatar::process(double dt) {
    set_visible(_should_show());
    if (sync_look != _shown_look) {
        _shown_look = sync_look;
        show_look(sync_look);
    }
    // A frame of 1/60 s gives k of about 0.23, so a 3 m gap shrinks by 0.7 m. From 1/14 s upward
    // the clamp holds k at 1: a slow frame lands on the target and does not overshoot it.
    const float k = std::clamp(float(dt) * SMOOTHING, 0.0f, 1.0f);
    set_position(position() + (sync_pos - position()) * k);
    show_motion(position(), sync_yaw, sync_speed, sync_scan);
}

}  // namespace tv
