#pragma once
// The walk of a canvas in drawing order: every recorded list of every visible control (its own
// drawing, then its children, then its overlay), then the open popups, then the tooltip. The
// renderer draws what it visits; the layout check reads the same lists at the same places.
#include <functional>
#include <optional>

#include "engine/ui/gui.h"

namespace eng {

struct DrawnList {
    Control* control = nullptr;
    const DrawList* list = nullptr;
    CanvasTransform xf;  // the control's own transform, its place included
    Color modulate{1, 1, 1, 1};
    std::optional<Rect2> clip;       // in target pixels
    const Control* clipper = nullptr;  // the nearest control whose clipping made clip
};

// Redraws what is pending on the way, as drawing would.
void walk_canvas(Gui& gui, const std::function<void(const DrawnList&)>& visit);

}  // namespace eng
