/*
 * Places, colours and draws the HUD's small controls. Positions come from anchors and a growth
 * direction, so a control follows its content without being placed again. The banner is a button
 * with an empty caption whose text lives in a child label, so it computes its own size and draws
 * its own frame.
 */
#include "game/ui/hud/hud_widgets.h"

#include "game/ui/ui_theme.h"

namespace tv {

using eng::Vec2;

namespace {

eng::GrowDirection grow_for(float anchor) {
    if (anchor <= 0.0f) return eng::GrowDirection::End;
    if (anchor >= 1.0f) return eng::GrowDirection::Begin;
    return eng::GrowDirection::Both;
}

}  // namespace

void pin(eng::Control* control, float ax, float ay, Vec2 offset) {
    // Opposite sides share one anchor and offset, leaving a rectangle of zero size; the minimum
    // size then makes the control grow in the directions set below.
    for (auto side : {eng::SIDE_LEFT, eng::SIDE_RIGHT}) {
        control->set_anchor(side, ax, false);
        control->set_offset(side, offset.x);
    }
    for (auto side : {eng::SIDE_TOP, eng::SIDE_BOTTOM}) {
        control->set_anchor(side, ay, false);
        control->set_offset(side, offset.y);
    }
    control->set_h_grow_direction(grow_for(ax));
    control->set_v_grow_direction(grow_for(ay));
}

void set_font_color(eng::Control* control, eng::Color colour) {
    // The override must exist as well: a matching colour from the theme alone would still change
    // with the theme.
    if (control->has_theme_color_override("font_color") && eng::same_color(control->get_theme_color("font_color"), colour))
        return;
    control->add_theme_color_override("font_color", colour);
}

void HudToast::exit_tree() {
    // The tween is stopped before the toast leaves the tree, so it does not go on fading a control
    // that is gone.
    if (auto* t = fade.get()) t->kill();
    fade = nullptr;
    eng::PanelContainer::exit_tree();
}

HudBanner::HudBanner() : eng::Button("", "Banner") {
    set_focus_mode(eng::FocusMode::None);
    _colour = UITheme::CYAN;
    auto lines = std::make_unique<eng::Label>("", "Lines");
    lines->set_mouse_filter(eng::MouseFilter::Ignore);
    lines->set_horizontal_alignment(eng::HAlign::Center);
    lines->add_theme_font_size_override("font_size", 19);
    lines->set_anchors_preset(eng::LayoutPreset::FullRect);
    for (auto side : {eng::SIDE_LEFT, eng::SIDE_TOP}) lines->set_offset(side, float(MARGIN));
    // Right and bottom offsets point inwards when negative, giving a 16-unit margin on each side.
    for (auto side : {eng::SIDE_RIGHT, eng::SIDE_BOTTOM}) lines->set_offset(side, -float(MARGIN));
    _lines = static_cast<eng::Label*>(add_child(std::move(lines)));
    for (const char* state : {"normal", "pressed", "focus"})
        add_theme_stylebox_override(state, UITheme::box(UITheme::PANEL.with_alpha(0.94f), UITheme::CYAN, 14, MARGIN, 2));
    add_theme_stylebox_override("hover", UITheme::box(UITheme::PANEL_2.with_alpha(0.96f), UITheme::TURQ, 14, MARGIN, 2));
}

void HudBanner::set_lines(const std::string& text, eng::Color colour) {
    _colour = colour;
    _lines->set_text(text);
    _lines->add_theme_color_override("font_color", colour);
}

Vec2 HudBanner::get_minimum_size() const {
    // The button's own caption is empty, so the size must come from the label plus the frame's
    // margins.
    return _lines->get_combined_minimum_size() + get_theme_stylebox("normal")->minimum_size();
}

void HudBanner::draw() { draw_theme_style(is_hovered() ? "hover" : "normal"); }

void HudReticle::draw() {
    Vec2 c = size() * 0.5f;
    // _on is a reference to the creator's flag, which must outlive the reticle.
    if (!_on) {
        draw_circle(c, 3.0f, eng::Color{1, 1, 1, 0.55f});
        return;
    }
    eng::Color colour = UITheme::TURQ.with_alpha(0.95f);
    draw_circle(c, 5.0f, colour);
    draw_arc(c, 12.0f, 0.0f, 6.2831853f, 32, colour, 1.5f);
}

}  // namespace tv
