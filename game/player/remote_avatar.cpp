/*
 * Feeds a PlayerVisual from session data through a PlayerState that both objects hold: show_motion
 * writes the record and the figure's own process reads it. register_session_figures installs the
 * callbacks that create avatars and pack looks.
 */
#include "game/player/remote_avatar.h"

#include "game/core/upward_hooks.h"
#include "game/player/appearance_manager.h"
#include "game/core/player_state.h"
#include "game/player/player_visual.h"

namespace tv {

RemoteAvatar::RemoteAvatar() : _state(std::make_shared<PlayerState>()) {}

void RemoteAvatar::add_figure() {
    auto figure = std::make_unique<PlayerVisual>();
    figure->state = _state;
    _visual = static_cast<PlayerVisual*>(add_child(std::move(figure)));
}

void RemoteAvatar::show_look(const std::string& look_text) {
    // A look that arrives before add_figure is dropped, not stored.
    if (!_visual) return;
    auto [look, companion] = AppearanceManager::unpack(look_text);
    _visual->set_look(look, companion);
}

void RemoteAvatar::show_motion(const eng::Vec3& pos, float yaw, float speed, bool scan) {
    // The speed goes on the x axis whatever the yaw, as the gait uses its size and not its
    // direction.
    _state->update_motion(pos, yaw, {speed, 0.0f, 0.0f});
    _state->set_is_scanning(scan);
}

void register_session_figures() {
    UpwardHooks& h = UpwardHooks::get();
    h.make_remote_avatar = [] { return std::make_unique<RemoteAvatar>(); };
    h.pack_look = [](const eng::Variant& appearance, const std::string& companion) {
        return AppearanceManager::pack(AppearanceManager::sanitize(appearance), companion);
    };
    h.own_look = [] {
        const AppearanceManager* am = AppearanceManager::get();
        return am ? am->pack() : std::string();
    };
}

}  // namespace tv
