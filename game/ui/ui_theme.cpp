/*
 * Turns the palette into one complete interface theme: every style box and text colour is stored
 * under a widget type and a key, and box() supplies the flat boxes, with a one-pixel border unless
 * a caller passes another width.
 */
#include "game/ui/ui_theme.h"

#include "engine/ui/font.h"

namespace tv {

std::shared_ptr<eng::StyleBoxFlat> UITheme::box(eng::Color bg, eng::Color border, int radius, int pad, int bw) {
    return eng::make_flat_box(bg, border, radius, pad, bw);
}

std::shared_ptr<eng::Theme> UITheme::build() {
    auto t = std::make_shared<eng::Theme>();
    t->default_font_size = FONT_SIZE;
    t->default_font = std::make_shared<eng::Font>(eng::Font::default_families());

    // Both panel types share this one box object, so a later change made through either shows on
    // both.
    auto panel = box(PANEL.with_alpha(0.94f), CYAN.with_alpha(0.25f), 12, 16);
    t->set_stylebox("PanelContainer", "panel", panel);
    t->set_stylebox("Panel", "panel", panel);

    t->set_stylebox("Button", "normal", box(PANEL_2, CYAN.with_alpha(0.35f), 8, 10));
    t->set_stylebox("Button", "hover", box(BUTTON_HOVER, CYAN, 8, 10));
    t->set_stylebox("Button", "pressed", box(BUTTON_PRESSED, TURQ, 8, 10));
    // The fill is transparent, so focus adds just an outline and hides nothing beneath it.
    t->set_stylebox("Button", "focus", box(TRANSPARENT, CYAN.with_alpha(0.6f), 8, 10));
    t->set_stylebox("Button", "disabled", box(PANEL_2.with_alpha(0.5f), MUTED.with_alpha(0.2f), 8, 10));

    t->set_stylebox("LineEdit", "normal", box(BG, CYAN.with_alpha(0.3f), 8, 10));
    t->set_stylebox("LineEdit", "focus", box(BG, CYAN, 8, 10));

    t->set_stylebox("ProgressBar", "background", box(BG, CYAN.with_alpha(0.2f), 6, 0));
    // Zero padding on both boxes leaves no inset between track and fill; the transparent border
    // colour means the fill gets no outline.
    t->set_stylebox("ProgressBar", "fill", box(CYAN, TRANSPARENT, 6, 0));

    t->set_stylebox("TooltipPanel", "panel", box(BG, CYAN, 6, 8));
    // An empty box keeps a scroll area inside a panel from drawing a second frame.
    t->set_stylebox("ScrollContainer", "panel", std::make_shared<eng::StyleBoxEmpty>());

    t->set_color("Label", "font_color", TEXT);
    t->set_color("Button", "font_color", TEXT);
    t->set_color("Button", "font_hover_color", CYAN);
    t->set_color("Button", "font_pressed_color", TURQ);
    t->set_color("Button", "font_focus_color", TEXT);
    t->set_color("LineEdit", "font_color", TEXT);
    t->set_color("LineEdit", "font_placeholder_color", MUTED);
    t->set_color("ProgressBar", "font_color", BG);
    t->set_color("RichTextLabel", "default_color", TEXT);
    return t;
}

}  // namespace tv
