/*
 * Builds a theme from one palette and a panel that shows many kinds of control under it. The theme
 * is set on the panel alone, and a few controls replace single colours, sizes or spacings with
 * overrides of their own. A column holds the rows from top to bottom, ending with a custom-drawn
 * strip and a warning label. The parent owns everything that is built; the screenshot test depends
 * on the margin, the panel's opacity and the number of labels.
 */
#include "sample_panel.h"

#include <cmath>

#include "engine/render/texture.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/option_button.h"
#include "engine/ui/range_controls.h"
#include "engine/ui/rich_text_label.h"

namespace uitest {

using namespace eng;

// Makes a new theme at each call, so changing one result does not affect controls that use
// another. Entries are found by a pair of plain strings, control class and item name, which the
// compiler cannot check for spelling.
std::shared_ptr<Theme> sample_theme() {
    Palette p;
    auto t = std::make_shared<Theme>();
    t->default_font_size = 17;
    // The screenshot test mixes 0.06 of the clear colour into the panel colour to match this 0.94,
    // so the two numbers have to change together.
    t->set_stylebox("PanelContainer", "panel", make_flat_box(p.panel.with_alpha(0.94f), p.cyan.with_alpha(0.25f), 12, 16));
    t->set_stylebox("Panel", "panel", make_flat_box(p.panel.with_alpha(0.94f), p.cyan.with_alpha(0.25f), 12, 16));
    t->set_stylebox("Button", "normal", make_flat_box(p.panel2, p.cyan.with_alpha(0.35f), 8, 10));
    t->set_stylebox("Button", "hover", make_flat_box(Color::hex("#18324a"), p.cyan, 8, 10));
    t->set_stylebox("Button", "pressed", make_flat_box(Color::hex("#0f4a55"), p.turq, 8, 10));
    // The fill is fully transparent and leaves just the outline, so a box drawn beneath it keeps
    // its colour.
    t->set_stylebox("Button", "focus", make_flat_box(Color{0, 0, 0, 0}, p.cyan.with_alpha(0.6f), 8, 10));
    t->set_stylebox("Button", "disabled", make_flat_box(p.panel2.with_alpha(0.5f), p.muted.with_alpha(0.2f), 8, 10));
    t->set_stylebox("LineEdit", "normal", make_flat_box(p.bg, p.cyan.with_alpha(0.3f), 8, 10));
    t->set_stylebox("LineEdit", "focus", make_flat_box(p.bg, p.cyan, 8, 10));
    t->set_stylebox("ProgressBar", "background", make_flat_box(p.bg, p.cyan.with_alpha(0.2f), 6, 0));
    // Uses the same radius of 6 as the background, so that the two have matching corners. The
    // transparent border is not drawn.
    t->set_stylebox("ProgressBar", "fill", make_flat_box(p.cyan, Color{0, 0, 0, 0}, 6, 0));
    t->set_color("Label", "font_color", p.text);
    t->set_color("Button", "font_color", p.text);
    t->set_color("Button", "font_hover_color", p.cyan);
    t->set_color("Button", "font_pressed_color", p.turq);
    t->set_color("Button", "font_focus_color", p.text);
    t->set_color("Button", "font_disabled_color", p.muted);
    t->set_color("LineEdit", "font_color", p.text);
    t->set_color("LineEdit", "font_placeholder_color", p.muted);
    t->set_color("ProgressBar", "font_color", p.bg);
    t->set_color("RichTextLabel", "default_color", p.text);
    return t;
}

namespace {

// Custom drawing: discs, rings, arcs, lines, dashes, a multicoloured polygon, text at a
// baseline and a picture built pixel by pixel.
class Sketch : public Control {
public:
    Sketch() : Control("Sketch") {
        // Asks for no width but for 90 pixels of height, because draw() uses fixed coordinates
        // that reach down to y = 76. They also reach x = 550 and do not adapt to a narrower
        // control.
        set_custom_minimum_size({0, 90});
        Image img(16, 16);
        // Squares of 4 by 4 pixels alternate like a chessboard: (0, 0) gives 0 and is dark, (4, 0)
        // gives 1 and is orange, (5, 6) gives 1 + 1 = 2 and is dark again. Drawn at 64 pixels,
        // each square is 16 wide.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                img.set_pixel(x, y, ((x / 4 + y / 4) % 2) ? Rgba8{245, 165, 36, 255} : Rgba8{20, 32, 48, 255});
        // Made once here, so that draw() does not build a texture for each frame.
        _picture = std::make_shared<ImageTexture>(std::move(img));
    }
    void draw() override {
        Palette p;
        draw_circle({30, 40}, 22, p.turq);
        draw_arc({90, 40}, 22, 0, TAU, 40, p.cyan, 3);
        // From a quarter turn before zero to half a turn after it: three quarters of a circle,
        // which leaves a visible gap.
        draw_arc({90, 40}, 12, -PI * 0.5f, PI, 24, p.warn, 2);
        draw_line({130, 15}, {190, 65}, p.text, 2);
        draw_dashed_line({130, 75}, {250, 75}, p.muted, 2, 6, 4);
        // Each corner has the colour at the same position in the second list, so a point added to
        // one list needs a colour in the other.
        draw_polygon({{200, 15}, {250, 25}, {240, 65}, {205, 55}},
                     {Color{1, 0, 0, 1}, Color{0, 1, 0, 1}, Color{0, 0, 1, 1}, Color{1, 1, 0, 1}});
        draw_texture_rect(_picture, Rect2(270, 10, 64, 64));
        auto font = get_theme_font();
        // The three lines share the same start and a width of 200, so only their alignment sets
        // them apart. The frame drawn last spans the same 350 to 550 and makes that visible.
        draw_string(font, {350, 30}, "Gauche", HAlign::Left, 200, 15, p.text);
        draw_string(font, {350, 50}, "Centré", HAlign::Center, 200, 15, p.cyan);
        draw_string(font, {350, 70}, "À droite", HAlign::Right, 200, 15, p.warn);
        draw_rect(Rect2(350, 14, 200, 62), p.muted.with_alpha(0.6f), false, 1);
    }

private:
    std::shared_ptr<Texture> _picture;
};

}  // namespace

// The returned pointer is borrowed: the parent owns the panel, and the pointer is good only while
// the panel exists.
PanelContainer* build_sample_panel(Node* parent) {
    Palette p;
    // add_child hands back a less specific type; the cast holds because the node made on this very
    // line is a PanelContainer.
    auto* panel = static_cast<PanelContainer*>(parent->add_child(std::make_unique<PanelContainer>("Sample")));
    panel->set_theme(sample_theme());
    panel->set_anchors_and_offsets_preset(LayoutPreset::FullRect, 20);
    auto* col = panel->add_new_child<VBoxContainer>();
    col->add_theme_constant_override("separation", 10);
    auto* title = col->add_new_child<Label>("Journal de bord — Écho de la forêt");
    title->add_theme_color_override("font_color", p.cyan);
    title->add_theme_font_size_override("font_size", 24);
    auto* body = col->add_new_child<Label>(
        "Échantillon analysé à 87 % · créature « Lumiœil » repérée près du lac gelé. Déplacez-vous vers "
        "l'est pour continuer l'exploration…");
    // A wrapping label asks for no minimum width, so this long text does not push the panel wider.
    body->set_autowrap(true);
    // The same twenty symbols open the list in the font test, which checks that each has a glyph.
    auto* symbols = col->add_new_child<Label>("✕ ‹ ← ● ☾ ☀ ✔ ✖ ▾ → − × … · — ◆ ◇ « » 🔒");
    symbols->add_theme_font_size_override("font_size", 22);
    auto* row = col->add_new_child<HBoxContainer>();
    row->add_theme_constant_override("separation", 12);
    row->add_new_child<Button>("Fabriquer");
    auto* off = row->add_new_child<Button>("Indisponible");
    off->set_disabled(true);
    auto* on = row->add_new_child<Button>("Activé ✔");
    on->toggle_mode = true;
    // No input reaches the panel in the screenshot, so the pressed look has to be set from code.
    on->set_pressed(true);
    auto* wide = row->add_new_child<Button>("Fermer ✕");
    wide->set_h_size_flags(SIZE_EXPAND_FILL);
    auto* checks = col->add_new_child<HBoxContainer>();
    checks->add_theme_constant_override("separation", 24);
    auto* cb = checks->add_new_child<CheckBox>("Sons activés");
    cb->set_pressed(true);
    checks->add_new_child<CheckBox>("Mode tactile");
    auto* sw = checks->add_new_child<CheckButton>("Thème sombre ☾");
    sw->set_pressed(true);
    checks->add_new_child<CheckButton>("Clair ☀");
    auto* fields = col->add_new_child<HBoxContainer>();
    fields->add_theme_constant_override("separation", 12);
    auto* name = fields->add_new_child<LineEdit>();
    name->set_placeholder("Nom du vaisseau");
    name->set_h_size_flags(SIZE_EXPAND_FILL);
    auto* pass = fields->add_new_child<LineEdit>();
    pass->set_secret(true);
    pass->set_text("secret");
    pass->set_h_size_flags(SIZE_EXPAND_FILL);
    auto* pick = fields->add_new_child<OptionButton>();
    pick->add_item("Planète", 1);
    pick->add_item("Session", 2);
    auto* bar = col->add_new_child<ProgressBar>();
    bar->set_value(62);
    bar->set_custom_minimum_size({0, 22});
    // The [lb] tag stands for a literal opening bracket; written plainly, the bracket before the
    // code would start a tag.
    auto* rich = col->add_new_child<RichTextLabel>(
        "[color=#34d3a6]Analyse terminée[/color] — [font_size=22]Quartz[/font_size] [color=#888]([lb]MAT-0001])[/color]");
    rich->set_fit_content(true);
    col->add_new_child<HSeparator>();
    col->add_new_child<Sketch>();
    // With the title, the body and the symbols this makes the four labels that the screenshot test
    // requires.
    auto* warn = col->add_new_child<Label>("Attention : inventaire presque plein");
    warn->add_theme_color_override("font_color", p.warn);
    warn->add_theme_font_size_override("font_size", 13);
    return panel;
}

}  // namespace uitest
