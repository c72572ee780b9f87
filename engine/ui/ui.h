#pragma once
// What the rest of the program calls: the app draws the interface after the 3D pass with
// draw_canvas and the tree routes input through the interface's handler (installed the first
// time a control enters the tree, or by install()).
#include "engine/core/scene_tree.h"

namespace eng {
class Gui;
class GuiView;
}  // namespace eng

namespace eng::ui {

// Registers the tree's interface input handler and its per-frame layout and tooltips.
void install(SceneTree& tree);
// Lays out and draws the tree's canvas (layers in order, popups, tooltip) into the bound
// framebuffer of width × height pixels. Needs a current GL 3.3 context.
void draw_canvas(SceneTree& tree, int width, int height);
// The same for an off-screen view (into whatever framebuffer the caller bound).
void draw_view(GuiView& view, int width, int height);
void draw_gui(Gui& gui, int width, int height);
// Whether the keyboard focus is in a text field (the player is typing).
bool focus_is_text_field(const SceneTree& tree);
// Frees the interface's GL objects; call before the GL context goes away.
void release_gl();

}  // namespace eng::ui
