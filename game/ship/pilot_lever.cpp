/*
 * Draws a vertical slider and turns pointer positions on it into a value from 0 to 1. Pointer
 * input goes through value_at into set_value, which stores the value, emits changed and asks for a
 * redraw; draw then places the fill by the same track margins, so the handle sits under the
 * pointer. The lock stops pointer input only: set_value called from code still moves the lever.
 */
#include "game/ship/pilot_lever.h"

#include <algorithm>

#include "engine/core/format.h"
#include "engine/core/input_event.h"
#include "engine/input/input.h"

namespace tv {

namespace {

const eng::Color GREEN{0.2f, 0.83f, 0.65f, 0.95f};
const eng::Color CYAN{0.3f, 0.9f, 1.0f, 0.8f};

}  // namespace

PilotLever::PilotLever() : eng::Control("PilotLever") {
    set_anchor(eng::SIDE_LEFT, 1.0f, false);
    set_anchor(eng::SIDE_RIGHT, 1.0f, false);
    set_anchor(eng::SIDE_TOP, 0.5f, false);
    set_anchor(eng::SIDE_BOTTOM, 0.5f, false);
    // Offsets from the right edge, -110 to -24, give the 86 of WIDTH; the vertical ones around the
    // middle give a height of 320.
    set_offset(eng::SIDE_LEFT, -110.0f);
    set_offset(eng::SIDE_RIGHT, -24.0f);
    set_offset(eng::SIDE_TOP, -HALF_HEIGHT);
    set_offset(eng::SIDE_BOTTOM, HALF_HEIGHT);
    mouse_filter = eng::MouseFilter::Stop;
}

void PilotLever::set_value(float v) {
    value = std::clamp(v, 0.0f, 1.0f);
    changed.emit(value);
    queue_redraw();
}

void PilotLever::set_locked(bool on, const std::string& why) {
    if (on == locked && why == locked_text) return;
    locked = on;
    locked_text = why;
    queue_redraw();
}

// The top of the track gives 1 and the bottom 0. At height 320 the span is 260, so y = 95 gives 1
// - 65 / 260 = 0.75. The floor of 1 on the span avoids a division by zero in a very short control.
float PilotLever::value_at(float y) const {
    float span = std::max(size().y - 2.0f * TRACK_MARGIN, 1.0f);
    return 1.0f - std::clamp((y - TRACK_MARGIN) / span, 0.0f, 1.0f);
}

void PilotLever::gui_input(eng::InputEvent& ev) {
    using T = eng::InputEvent::Type;
    bool moves = (ev.type == T::MouseButton && ev.button == 1 && ev.pressed) ||
                 (ev.type == T::MouseMotion && eng::Input::get().is_mouse_button_pressed(1)) || ev.type == T::Touch || ev.type == T::Drag;
    if (!locked && moves) set_value(value_at(ev.y));
    // Pointer events are accepted even when locked or when they move nothing.
    if (ev.type == T::MouseButton || ev.type == T::MouseMotion || ev.type == T::Touch || ev.type == T::Drag ||
        ev.type == T::MouseWheel)
        accept_event();
}

void PilotLever::draw() {
    const float w = size().x, h = size().y;
    const auto font = get_theme_font();
    const float track_x = w / 2.0f - 14.0f, track_top = TRACK_MARGIN, track_h = h - 2.0f * TRACK_MARGIN;
    draw_string(font, {0.0f, 12.0f}, mode, eng::HAlign::Center, w, 12, GREEN);
    draw_string(font, {0.0f, 26.0f}, "VITESSE", eng::HAlign::Center, w, 11, CYAN);
    const eng::Rect2 track({track_x, track_top}, {28.0f, track_h});
    draw_rect(track, {0.02f, 0.05f, 0.09f, 0.65f});
    draw_rect(track, {0.3f, 0.9f, 1.0f, locked ? 0.35f : 0.7f}, false, 2.0f);
    const float fill_h = track_h * value;
    // The fill grows from the bottom: at 0.75 of a 260 track it is 195 high and starts at y 95,
    // the inverse of value_at.
    const float fill_top = track_top + track_h - fill_h;
    draw_rect(eng::Rect2({track_x + 3.0f, fill_top}, {22.0f, fill_h}),
              locked ? eng::Color{0.4f, 0.45f, 0.5f, 0.5f} : eng::Color{0.2f, 0.83f, 0.65f, 0.85f});
    if (locked) {
        draw_string(font, {0.0f, track_top + track_h / 2.0f}, "🔒", eng::HAlign::Center, w, 18, {1, 1, 1, 0.7f});
        draw_string(font, {0.0f, h - 6.0f}, locked_text, eng::HAlign::Center, w, 11, {1.0f, 0.85f, 0.5f, 0.9f});
        return;
    }
    draw_rect(eng::Rect2({track_x - 8.0f, fill_top - 5.0f}, {28.0f + 16.0f, 10.0f}), {0.9f, 1.0f, 1.0f, 0.95f});
    draw_string(font, {0.0f, h - 6.0f}, eng::format("%d %%", int(value * 100.0f)), eng::HAlign::Center, w, 14,
                {1, 1, 1, 0.9f});
}

}  // namespace tv
