#pragma once
// RemoteAvatar: a session avatar with the player's procedural figure. The figure is dressed in
// the look text the avatar receives (the defaults, without companion, for an empty or unreadable
// one) and animated from the avatar's own motion record, fed with the smoothed position, the
// replicated facing, speed and scanning flag.
//
// register_session_figures() gives the session (a lower folder) its avatar factory and the look
// texts it needs; start-up calls it.
#include <memory>

#include "game/networking/session_avatar.h"

namespace tv {

class PlayerState;
class PlayerVisual;

class RemoteAvatar : public SessionAvatar {
public:
    RemoteAvatar();
    PlayerVisual* visual() const { return _visual; }
    const std::shared_ptr<PlayerState>& motion() const { return _state; }

protected:
    void add_figure() override;
    void show_look(const std::string& look_text) override;
    void show_motion(const eng::Vec3& pos, float yaw, float speed, bool scan) override;

private:
    PlayerVisual* _visual = nullptr;
    std::shared_ptr<PlayerState> _state;
};

void register_session_figures();

}  // namespace tv
