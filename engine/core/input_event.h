#pragma once
// An input event as the frame loop delivers it: input() of every node, then the interface,
// then unhandled_input(). Setting handled stops the delivery.
#include <cstdint>
#include <string>

namespace eng {

struct InputEvent {
    enum class Type { Key, MouseButton, MouseMotion, MouseWheel, Touch, Drag, Pinch, Text, Action };

    Type type = Type::Key;
    bool handled = false;

    // Key: physical is the key position (SDL scancode), keycode the logical key (SDL keycode).
    int physical = 0;
    int keycode = 0;
    uint16_t modifiers = 0;
    bool pressed = false;
    bool echo = false;

    // Mouse and touch positions are in window pixels; dx/dy are relative motion.
    int button = 0;        // 1 left, 2 middle, 3 right
    bool double_click = false;
    float x = 0, y = 0;
    float dx = 0, dy = 0;
    float wheel = 0;       // notches, positive away from the user
    int index = 0;         // touch finger index
    float pinch = 1.0f;    // pinch factor since the previous pinch event

    std::string text;      // Text: typed characters (UTF-8)
    std::string action;    // Action: a simulated action press or release
    float strength = 0;

    bool is_key(int scancode) const { return type == Type::Key && physical == scancode; }
    bool is_pressed() const { return pressed; }
};

}  // namespace eng
