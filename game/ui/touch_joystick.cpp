/*
 * Turns touch and display measurements into interface values. The stick, scale and inset formulas
 * work from their arguments alone. apply_touch_ui_scale() and screen_insets() gather the
 * measurements from the app or a platform hook and hand them to those formulas.
 */
#include "game/ui/touch_joystick.h"

#include <algorithm>
#include <cmath>

#include "engine/app/app.h"
#include "engine/ui/gui.h"
#include "game/core/upward_hooks.h"

namespace tv {

eng::Vec2 TouchJoystick::shape(eng::Vec2 raw) {
    float l = glm::length(raw);
    // The negated test also stops a NaN length, and a zero length never reaches the division
    // below.
    if (!(l > DEAD_ZONE)) return eng::Vec2(0.0f);
    // A deflection of 0.56 gives t = 0.44 / 0.88 = 0.5 and a magnitude of about 0.35.
    float t = std::clamp((l - DEAD_ZONE) / (1.0f - DEAD_ZONE), 0.0f, 1.0f);
    return raw / l * std::pow(t, 1.5f);
}

bool TouchJoystick::is_run(eng::Vec2 raw) { return glm::length(raw) > RUN_THRESHOLD; }

float TouchJoystick::ui_scale(int dpi, int short_px, int base_short) {
    if (dpi <= 0 || short_px <= 0) return 1.0f;
    // 400 dpi, a 1080-pixel short side and a base of 900 give 333.3 / 250 = 1.33.
    double s = double(dpi) * double(base_short) / double(short_px) / double(BASE_PPI);
    return float(std::clamp(s, 0.75, 1.5));
}

TouchJoystick::Insets TouchJoystick::safe_insets(eng::IVec2 area_pos, eng::IVec2 area_size, eng::IVec2 win,
                                                 eng::Vec2 view) {
    if (area_size.x <= 0 || area_size.y <= 0 || win.x <= 0 || win.y <= 0) return {};
    float sx = view.x / float(win.x), sy = view.y / float(win.y);
    Insets in;
    in.left = float(std::max(area_pos.x, 0)) * sx;
    in.top = float(std::max(area_pos.y, 0)) * sy;
    // In a 2400-pixel-wide window, an area from x 100 to 2300 leaves 100 pixels here; max() turns
    // an area reaching past the edge into 0.
    in.right = float(std::max(win.x - (area_pos.x + area_size.x), 0)) * sx;
    in.bottom = float(std::max(win.y - (area_pos.y + area_size.y), 0)) * sy;
    return in;
}

void apply_touch_ui_scale(eng::SceneTree& tree) {
    eng::App* app = eng::App::current();
    if (!app) return;
    eng::IVec2 win = app->window_size();
    float scale = TouchJoystick::ui_scale(int(std::lround(app->screen_dpi())), std::min(win.x, win.y), BASE_VIEW_SHORT);
    eng::Gui::for_tree(tree).set_content_scale(scale);
}

TouchJoystick::Insets TouchJoystick::screen_insets(eng::Vec2 view) {
    const UpwardHooks& hooks = UpwardHooks::get();
    // A set hook wins over the app and brings its own window size, so area and window share one
    // source.
    if (hooks.platform_safe_area) {
        UpwardHooks::SafeArea a = hooks.platform_safe_area();
        return safe_insets({a.x, a.y}, {a.width, a.height}, {a.window_width, a.window_height}, view);
    }
    eng::App* app = eng::App::current();
    if (!app) return {};
    eng::SafeArea a = app->safe_area();
    return safe_insets({a.x, a.y}, {a.width, a.height}, app->window_size(), view);
}

}  // namespace tv
