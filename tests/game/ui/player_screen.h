#pragma once
// What a player looks for on screen, for the tests that drive the game through SDL's event queue:
// a control's point as a window pixel, a visible button by its text, a field by its placeholder,
// a label by its text; and a planet scene with its HUD at 1280 x 720 under a player's hands.
#include <string>

#include "engine/ui/button.h"
#include "engine/ui/gui.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "tests/game/ui/hud_fixture.h"
#include "tests/support/player_events.h"

namespace tvtest {

// A point of a control (in its own units) as a pixel of the window.
inline eng::Vec2 on_screen(eng::Control* c, eng::Vec2 local) {
    return eng::Gui::of(c)->transform_of(c).apply(local);
}
inline eng::Vec2 centre_of(eng::Control* c) { return on_screen(c, c->size() / 2.0f); }

// The first visible control of that kind under root that `match` accepts.
template <class C, class Match>
C* visible_with(eng::Node* root, Match match) {
    C* found = nullptr;
    root->walk([&](eng::Node* n) {
        auto* c = dynamic_cast<C*>(n);
        if (!found && c && c->is_visible_in_tree() && !c->is_queued_for_deletion() && match(*c)) found = c;
    });
    return found;
}
inline eng::Button* shown_button(eng::Node* root, const std::string& text) {
    return visible_with<eng::Button>(root, [&](const eng::Button& b) { return b.text() == text; });
}
inline eng::LineEdit* shown_field(eng::Node* root, const std::string& placeholder) {
    return visible_with<eng::LineEdit>(root, [&](const eng::LineEdit& f) { return f.placeholder_text == placeholder; });
}

struct HudPlayer {
    HudPlayer() {
        eng::Gui::for_tree(scene.tree).set_size({1280, 720});
        player.frame();
    }
    HudScene scene;
    PlayerEvents player{scene.tree};
};

}  // namespace tvtest
