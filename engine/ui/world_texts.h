#pragma once
// Texts standing in the world (3D labels) as the window's camera shows them: each visible label
// with the rectangle its picture covers, in the interface's pixels. The layout check reads them
// against the screen's edge; the play journeys look for them as a player would (a name over an
// avatar, a marker over a plant).
#include <string>
#include <vector>

#include "engine/ui/gui.h"

namespace eng {

class Label3D;

struct WorldText {
    Label3D* label;
    std::string text;
    Rect2 rect;  // may reach past the screen
};

// Below this opacity a label is not seen.
constexpr float WORLD_TEXT_SEEN_ALPHA = 0.15f;

// Labels in front of the camera whose rectangle meets the screen, in walking order.
std::vector<WorldText> world_texts(Gui& gui);

}  // namespace eng
