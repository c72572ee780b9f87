/*
 * Runs the touch joystick's static functions on fixed inputs, with no scene or player, and records
 * each result as a check.
 */
#include <cmath>

#include "engine/core/format.h"
#include "game/diagnostics/check_groups.h"
#include "game/diagnostics/self_test.h"
#include "game/ui/touch_joystick.h"

namespace tv {

// Pure computations of the touch interface; no header of its own: its lines follow the group before.
eng::Task<void> run_touch_group(SelfTest& t) {
    using TJ = TouchJoystick;
    t.check(TJ::shape({0.1f, 0.0f}) == eng::Vec2(0.0f), "joystick : zone morte (0.1 -> 0)");
    float soft = TJ::shape({0.5f, 0.0f}).x;
    t.check(soft > 0.0f && soft < 0.5f, eng::format("joystick : réponse douce (0.5 -> %.2f)", double(soft)));
    t.check(std::fabs(TJ::shape({1.0f, 0.0f}).x - 1.0f) < 0.001f, "joystick : pleine déviation -> 1");
    t.check(!TJ::is_run({0.8f, 0.0f}) && TJ::is_run({0.9f, 0.0f}), "joystick : course au-delà de 85 %");
    t.check(std::fabs(TJ::DEAD_ZONE - 0.12f) < 0.001f && std::fabs(TJ::RUN_THRESHOLD - 0.85f) < 0.001f,
            "joystick : zone morte 0.12 et seuil de course 0.85");
    // A density of 0 stands for unknown and must leave the scale at exactly 1.0.
    t.check(TJ::ui_scale(0, 1080, 900) == 1.0f && TJ::ui_scale(420, 1080, 900) > 0.75f,
            "échelle tactile : 1.0 sans densité connue, agrandie à 420 ppp");
    // Screen pixels become interface units at 1080 / 2160 = 0.5: left 40 gives 20, right 2160 -
    // (40 + 2000) = 120 gives 60, bottom 1080 - 1000 = 80 gives 40.
    auto in = TJ::safe_insets({40, 0}, {2000, 1000}, {2160, 1080}, {1080, 540});
    t.check(std::fabs(in.left - 20.0f) < 0.01f && std::fabs(in.right - 60.0f) < 0.01f &&
                std::fabs(in.bottom - 40.0f) < 0.01f,
            "zone sûre : marges gauche 20, droite 60, bas 40");
    // Nothing above awaits, so this statement is what makes the function a coroutine.
    co_return;
}

}  // namespace tv
