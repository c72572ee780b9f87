#pragma once
// ShipGhost: a crewmate walking in the shared ship's cabin, as another player aboard sees it. A
// child of the cabin, so it lives in the cabin's own frame: it shows the player figure in the
// crewmate's look, the crewmate's name floating above it (seen through the console and the walls),
// and glides to the positions the crewmate's cabin reports ten times a second.
//
// The cabin sets `username` and `look` before the ghost enters the scene, and `target` and `yaw`
// every frame afterwards. The look is fixed when the ghost enters the scene.
#include <memory>
#include <string>

#include "engine/math/math.h"
#include "engine/scene/node3d.h"

namespace eng {
class Label3D;
}

namespace tv {

class PlayerState;
class PlayerVisual;

class ShipGhost : public eng::Node3D {
public:
    static constexpr float LABEL_HEIGHT = 2.2f;       // m above the ghost's origin
    static constexpr float LABEL_PIXEL_SIZE = 0.006f;  // m per pixel of the name's picture
    static constexpr float GLIDE_RATE = 14.0f;         // share of the remaining way covered per second

    ShipGhost();
    ~ShipGhost() override;

    std::string username;
    std::string look;          // a packed look text; "" or an unreadable one gives the default look
    eng::Vec3 target{0.0f};    // the latest reported position, in the cabin's frame
    float yaw = 0.0f;          // the crewmate's first-person yaw: at 0 it looks along -z

    // What the figure follows: position, facing and speed.
    const std::shared_ptr<PlayerState>& state() const { return _state; }
    PlayerVisual* visual() const { return _visual; }
    eng::Label3D* name_label() const { return _label; }

    void enter_tree() override;
    void process(double dt) override;

private:
    std::shared_ptr<PlayerState> _state;
    PlayerVisual* _visual = nullptr;
    eng::Label3D* _label = nullptr;
    bool _placed = false;  // false until the first frame has put the ghost on its target
};

}  // namespace tv
