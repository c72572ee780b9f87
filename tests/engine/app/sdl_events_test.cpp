/*
 * Builds SDL wheel events by hand and checks that translate_sdl_event turns them into MouseWheel
 * events with a signed amount and the pointer position.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "engine/app/sdl_events.h"

namespace {

using T = eng::InputEvent::Type;

TEST(SdlEvents, WheelNotchesComeWithThePointerPosition) {
    struct Case {
        const char* name;
        float precise;
        uint32_t direction;
        int x, y;
        float wheel;
    } cases[] = {
        {"away from the player", 1.0f, SDL_MOUSEWHEEL_NORMAL, 640, 360, 1.0f},
        {"towards the player, fine steps", -0.5f, SDL_MOUSEWHEEL_NORMAL, 12, 700, -0.5f},
        {"a flipped wheel", 2.0f, SDL_MOUSEWHEEL_FLIPPED, 1279, 0, -2.0f},
    };
    // A flipped wheel reports the opposite sign, so 2.0 must come out as -2.0.
    for (const Case& c : cases) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        // Only the precise amount is filled in, so a translation that read SDL's whole-number
        // field would lose the -0.5 step.
        e.wheel.preciseY = c.precise;
        e.wheel.direction = c.direction;
        e.wheel.mouseX = c.x;
        e.wheel.mouseY = c.y;
        auto ev = eng::translate_sdl_event(e, 1280, 720);
        ASSERT_TRUE(ev) << c.name;
        EXPECT_EQ(ev->type, T::MouseWheel) << c.name;
        EXPECT_EQ(ev->wheel, c.wheel) << c.name;
        EXPECT_EQ(ev->x, float(c.x)) << c.name;
        EXPECT_EQ(ev->y, float(c.y)) << c.name;
    }
}

}  // namespace
