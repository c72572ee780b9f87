#pragma once
// Input pushed into the platform's event queue, as a player's keyboard and mouse would send it:
// the frame loop reads these events with the others at its next frame and they take the same
// road (translation, input feed, interface, unhandled input). Used by the play journeys' driver.
// The mouse position is the last one moved to; buttons and the wheel act there.
#include <string>

namespace eng::injected {

// A key by its position's name as SDL names it ("Escape", "Tab", "W", "Left Shift"); 0 when
// the name is unknown.
int scancode_of(const std::string& name);
// Presses or releases a key position; modifiers are SDL's KMOD bits held with it.
bool key(int scancode, bool pressed, int modifiers = 0);
// Moves the pointer to a window pixel (relative motion from the last position).
bool mouse_move(float x, float y);
// Presses or releases a mouse button (1 left, 2 middle, 3 right) at the pointer; clicks counts
// the presses in a row (2 for a double click).
bool mouse_button(int button, bool pressed, int clicks = 1);
// Turns the wheel at the pointer by notches (positive away from the user).
bool wheel(float notches);
// Typed text (UTF-8), split into events of whole characters.
bool text(const std::string& utf8);
// The window's close button.
bool close_window();

}  // namespace eng::injected
