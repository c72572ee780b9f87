#pragma once
// What a player sees of the interface, read as it is drawn: every text on the canvas (labels,
// buttons, rich texts, fields, and what controls draw themselves: read-outs, waypoint labels) and
// the texts standing in the world before them (names over avatars, scan markers),
// with the part of its glyphs left on screen in window pixels once the screen's edges and every
// clipping parent have cut it, and the control that drew it; and the visible text fields by
// their placeholders. The play journeys find what to click here and assert on what is shown.
#include <string>
#include <vector>

#include "engine/ui/control.h"

namespace eng {
class SceneTree;
}

namespace tv {

struct ShownText {
    eng::Control* control = nullptr;  // the control that drew it; none for a text standing in the world
    std::string text;     // as drawn (a field: its placeholder)
    eng::Rect2 rect;      // on screen, window pixels
    eng::Rect2 full;      // the whole text (a field: the whole control), cut or not
};

// Every text seen on the tree's interface, in drawing order (what is drawn last comes last),
// the texts in the world first.
std::vector<ShownText> shown_texts(eng::SceneTree& tree);

// The text drawn last that is `text`, else the last one that contains it; with buttons_only,
// only texts drawn by buttons count. Null when none is shown.
const ShownText* find_shown(const std::vector<ShownText>& shown, const std::string& text, bool buttons_only);

// Every visible text field, with its placeholder as the text.
std::vector<ShownText> shown_fields(eng::SceneTree& tree);

// Whether the control (or a control inside it, the one it sits in, or a button its container lays
// over it) takes the mouse at a pixel:
// false when something else drawn over it would get the click.
bool takes_click_at(eng::SceneTree& tree, const eng::Control* control, eng::Vec2 pixel);

}  // namespace tv
