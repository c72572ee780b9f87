#pragma once
// WaypointMarkers: where the parked ship, the hostile creatures chasing within 30 m and the other
// players of a session are. A diamond with "label · N m" over each target on screen; an arrow on
// the screen's edge, pointing its way, for each target off screen or behind the camera. The planet
// scene puts it first on the HUD's layer, so it is drawn under every HUD element. It owns no state,
// lets the mouse through and redraws every frame.
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/color.h"
#include "engine/math/math.h"
#include "engine/ui/control.h"

namespace eng {
class Camera3D;
}

namespace tv {

class World;

class WaypointMarkers : public eng::Control {
public:
    static inline const eng::Color SHIP_COLOR = eng::Color::hex("#f0b45a");
    static inline const eng::Color PLAYER_COLOR = eng::Color::hex("#34d3a6");
    static inline const eng::Color HOSTILE_COLOR = eng::Color::hex("#ff5a3c");
    static constexpr float EDGE = 36.0f;
    static constexpr float HOSTILE_RANGE = 30.0f;

    struct Target {
        eng::Vec3 point;
        std::string label;
        eng::Color color;
    };
    // Where a target is drawn: a diamond at `at` when on screen, else an arrow at `at` pointing along `dir`.
    struct Placement {
        bool on_screen = false;
        eng::Vec2 at{0.0f};
        eng::Vec2 dir{0.0f, -1.0f};
    };

    WaypointMarkers();

    eng::Ref<World> world;

    // The targets of this frame, in drawing order: the ship, the chasing hostiles, the avatars.
    std::vector<Target> targets() const;
    // Where a point shows on a view of this size (interface units) seen through the camera. Finite
    // for every point: one behind the camera, or in its plane, is mirrored far out and gets an arrow.
    static Placement place(const eng::Camera3D& camera, eng::Vec2 view, const eng::Vec3& point);

    void enter_tree() override;
    void process(double dt) override;
    void draw() override;
};

// Registers the packaged scene of the markers (World::MARKERS_SCENE).
void register_waypoint_markers_scene();

}  // namespace tv
