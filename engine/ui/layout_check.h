#pragma once
// The layout check: reads a canvas as it is drawn and reports what a player would see as broken.
//  - two texts over each other, unless one is built inside the other (a label in its own button:
//    a child of the other's control, or placed by the same container), both are words of one
//    label or rich text (it lays its lines out itself), or one is the other's shadow;
//    a text hidden under a fill drawn after it does not count;
//  - a text cut: left out in part (an ellipsis, a width limit, dropped lines), a word broken
//    across lines, or its glyphs reaching past the clipping box around it or the screen's edge
//    (a scroll area showing part of its content is not a cut);
//  - a control (button, text field, scroll area) whose centre is in sight but where a click
//    would reach another control;
//  - a tooltip still shown while the control it belongs to is hidden;
//  - a text standing in the world (seen through the window's camera) cut by the screen's edge
//    while its middle is in view.
// Texts and controls nearly transparent or outside every clip are not seen and not checked.
#include <string>
#include <vector>

#include "engine/ui/gui.h"

namespace eng {

struct LayoutFault {
    enum class Kind { Overlap, Cut, Covered, StrayTooltip };
    Kind kind;
    std::string text;   // the text, or the control's text or name
    std::string other;  // the second text, or the control a click reaches ("" for none)
    std::string path;   // the node path of the text's or control's owner
    std::string other_path;
    Rect2 where;  // target pixels
    // One line in the interface's language, for the reports of the run modes.
    std::string describe() const;
};

// Lays the canvas out first (as a frame would) and checks it at its current size.
std::vector<LayoutFault> check_layout(Gui& gui);

}  // namespace eng
