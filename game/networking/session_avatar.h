#pragma once
// SessionAvatar: one verified player of a session standing in the planet scene of every peer
// whose scene is ready. The host writes its five replicated fields (position, facing, speed,
// scanning, look); every peer smooths the movement toward the replicated position, shows the
// player's name above it through terrain, and hides it for its own player and for a player
// aboard the shared ship. The figure itself is the player folder's (RemoteAvatar derives from
// this and dresses the figure); a bare SessionAvatar has no figure, as on a dedicated server.
//
// Values received from the host pass the same checks as the host's own: a position outside the
// world's bounds, a speed above a walking player's or an oversize look text is ignored.
#include <string>

#include "engine/math/math.h"
#include "engine/scene/label_3d.h"
#include "engine/scene/node3d.h"

namespace eng {
class MultiplayerSynchronizer;
}

namespace tv {

class SessionAvatar : public eng::Node3D {
public:
    static constexpr float SMOOTHING = 14.0f;     // per second: the share of the gap closed
    static constexpr float LABEL_HEIGHT = 2.2f;   // metres above the avatar's origin
    static constexpr float LABEL_PIXEL = 0.006f;  // metres per pixel of the name

    SessionAvatar();

    int peer_id = 0;
    std::string username;
    eng::Vec3 sync_pos{0.0f};
    float sync_yaw = 0.0f;
    float sync_speed = 0.0f;
    bool sync_scan = false;
    std::string sync_look;

    // Setters of the replicated fields with the host's checks; false when the value is refused.
    bool set_sync_pos(const eng::Vec3& pos);
    bool set_sync_yaw(float yaw);
    bool set_sync_speed(float speed);
    bool set_sync_look(const std::string& look);

    eng::Label3D* name_label() const { return _label; }
    eng::MultiplayerSynchronizer* synchronizer() const { return _sync; }
    const std::string& shown_look() const { return _shown_look; }

    void enter_tree() override;
    void process(double dt) override;

protected:
    // The figure: added once when the avatar enters the scene, dressed when the look changes,
    // moved from the smoothed motion every frame.
    virtual void add_figure() {}
    virtual void show_look(const std::string& look_text) { (void)look_text; }
    virtual void show_motion(const eng::Vec3& pos, float yaw, float speed, bool scan) {
        (void)pos, (void)yaw, (void)speed, (void)scan;
    }

private:
    bool _should_show() const;
    void _add_synchronizer();

    bool _built = false;
    // No look text equals it, so the first frame applies the look.
    std::string _shown_look = std::string("\x01(aucun)", 8);
    eng::Label3D* _label = nullptr;
    eng::MultiplayerSynchronizer* _sync = nullptr;
};

}  // namespace tv
