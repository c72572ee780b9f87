#pragma once
// The HUD's own small widgets: pinning a control at its minimum size to a point of its parent, a
// toast that cancels its own fade when it goes, the framed multi-line discovery banner, and the
// aiming reticle of the first-person body.
#include <string>

#include "engine/core/object.h"
#include "engine/core/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/container.h"
#include "engine/ui/label.h"

namespace tv {

// Anchors every side at (ax, ay) of the parent (0 left/top, 0.5 centre, 1 right/bottom), moved by
// offset, and grows the control from there: rightwards/downwards at 0, both ways at 0.5, backwards at 1.
void pin(eng::Control* control, float ax, float ay, eng::Vec2 offset);

// Sets the control's font colour only when it changes (a new colour lays the interface out again).
void set_font_color(eng::Control* control, eng::Color colour);

class HudToast : public eng::PanelContainer {
public:
    HudToast() : eng::PanelContainer("Toast") {}
    eng::Ref<eng::Tween> fade;
    void exit_tree() override;
};

class HudBanner : public eng::Button {
public:
    HudBanner();
    void set_lines(const std::string& text, eng::Color colour);
    eng::Label* lines() const { return _lines; }
    eng::Vec2 get_minimum_size() const override;
    void draw() override;

private:
    static constexpr int MARGIN = 16;
    eng::Label* _lines = nullptr;
    eng::Color _colour;
};

// Drawn centred: a small white dot, or while something is within use a larger turquoise dot and ring.
class HudReticle : public eng::Control {
public:
    explicit HudReticle(const bool& on) : eng::Control("Reticle"), _on(on) {}
    void draw() override;

private:
    const bool& _on;
};

}  // namespace tv
