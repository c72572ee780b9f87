#pragma once
// TouchJoystick: the arithmetic of the touch interface, without state. The response curve and run
// threshold of the on-screen movement stick, the interface scale that keeps touch targets the same
// physical size on every screen density, and the display's safe area turned into interface insets.
#include "engine/math/math.h"

namespace eng {
class SceneTree;
}

namespace tv {

class TouchJoystick {
public:
    TouchJoystick() = delete;

    static constexpr float DEAD_ZONE = 0.12f;      // deflection (share of the radius) with no movement
    static constexpr float RUN_THRESHOLD = 0.85f;  // deflection above which the walker runs
    static constexpr float RADIUS = 90.0f;         // interface pixels from the origin to full deflection
    static constexpr float BASE_PPI = 250.0f;      // logical pixel density of scale 1

    // Zero inside the dead zone; else the same direction with a magnitude eased from 0 at the dead
    // zone to 1 at full deflection (t^1.5).
    static eng::Vec2 shape(eng::Vec2 raw);
    static bool is_run(eng::Vec2 raw);
    // clamp(dpi * base_short / short_px / BASE_PPI, 0.75, 1.5); 1 when the density or side is unknown.
    static float ui_scale(int dpi, int short_px, int base_short);

    struct Insets {
        float left = 0, top = 0, right = 0, bottom = 0;
    };
    // The distances from the window's edges to the safe area (x, y, width, height, window pixels),
    // scaled to the view's size; all zero for an empty area or window.
    static Insets safe_insets(eng::IVec2 area_pos, eng::IVec2 area_size, eng::IVec2 win, eng::Vec2 view);
    // The display's safe area (the platform's, or the tests' stand-in) as insets of a view that size.
    static Insets screen_insets(eng::Vec2 view);
};

// The shorter side of the size the interface is laid out for (1600 x 900).
inline constexpr int BASE_VIEW_SHORT = 900;

// The touch interface scale of the screen, set as the tree's interface content scale.
void apply_touch_ui_scale(eng::SceneTree& tree);

}  // namespace tv
