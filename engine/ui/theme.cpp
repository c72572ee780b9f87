/*
 * Keeps theme items in one map per kind, keyed by the pair of type and item name. The setters all
 * store through put and the getters all read through find_in, matching both strings exactly;
 * trying base types or other themes is left to the caller, which learns of a missing item from a
 * null pointer or an empty optional. make_builtin fills the fallback theme using the same setters,
 * with make_flat_box supplying most of its boxes.
 */
#include "engine/ui/theme.h"

#include "engine/ui/font.h"

namespace eng {

namespace {

// Setting an item again replaces its former value, as operator[] finds the existing entry.
template <class M, class V>
void put(M& map, const std::string& type, const std::string& name, V value) {
    map[{type, name}] = std::move(value);
}

// Returns a pointer into the map rather than a copy, so that a missing item differs from a stored
// zero. The getters copy the value out at once and the pointer never leaves this file.
template <class M>
auto find_in(const M& map, const std::string& type, const std::string& name) -> const typename M::mapped_type* {
    auto it = map.find({type, name});
    return it == map.end() ? nullptr : &it->second;
}

// The type and item strings are the contract with the controls: ScrollContainer, for one, asks for
// "panel", "scroll_bar_width" and "scroll_grabber_color", so a renamed key here is no longer found
// there.
std::shared_ptr<Theme> make_builtin() {
    auto t = std::make_shared<Theme>();
    t->default_font_size = 16;
    // The button states, borders and text below derive from these few colours, so changing one
    // here shifts everything built on it.
    Color text = Color::hex("#dfe5ec"), muted = Color::hex("#8a96a3"), accent = Color::hex("#4aa8ff");
    Color panel = Color::hex("#1d232b"), raised = Color::hex("#2a323c");
    t->set_stylebox("Panel", "panel", make_flat_box(panel, Color{0, 0, 0, 0}, 4, 0));
    t->set_stylebox("PanelContainer", "panel", make_flat_box(panel, Color{0, 0, 0, 0}, 4, 4));
    // The button boxes share one radius and one margin, so a change of state does not alter the
    // space the content needs.
    t->set_stylebox("Button", "normal", make_flat_box(raised, Color{0, 0, 0, 0}, 4, 6));
    t->set_stylebox("Button", "hover", make_flat_box(raised.lightened(0.1f), Color{0, 0, 0, 0}, 4, 6));
    t->set_stylebox("Button", "pressed", make_flat_box(raised.darkened(0.2f), Color{0, 0, 0, 0}, 4, 6));
    t->set_stylebox("Button", "disabled", make_flat_box(raised.with_alpha(0.5f), Color{0, 0, 0, 0}, 4, 6));
    // Transparent background with a visible border: StyleBoxFlat::draw skips the fill and leaves
    // just the outline, so whatever was drawn beneath stays visible.
    t->set_stylebox("Button", "focus", make_flat_box(Color{0, 0, 0, 0}, accent, 4, 6, 1));
    // With both colours transparent these boxes draw nothing, but their margin of 4 still counts
    // in minimum_size and content_rect.
    for (const char* flat : {"CheckBox", "CheckButton"}) {
        for (const char* state : {"normal", "hover", "pressed", "disabled", "hover_pressed"})
            t->set_stylebox(flat, state, make_flat_box(Color{0, 0, 0, 0}, Color{0, 0, 0, 0}, 0, 4));
    }
    // No width is passed, so the visible border gets the default of 1. The focus box differs only
    // in border colour, which keeps the text in place when focus changes.
    t->set_stylebox("LineEdit", "normal", make_flat_box(Color::hex("#11151a"), muted.with_alpha(0.5f), 4, 6));
    t->set_stylebox("LineEdit", "focus", make_flat_box(Color::hex("#11151a"), accent, 4, 6));
    t->set_stylebox("ProgressBar", "background", make_flat_box(Color::hex("#11151a"), Color{0, 0, 0, 0}, 3, 0));
    t->set_stylebox("ProgressBar", "fill", make_flat_box(accent, Color{0, 0, 0, 0}, 3, 0));
    t->set_stylebox("TooltipPanel", "panel", make_flat_box(Color::hex("#11151a"), accent, 4, 6));
    t->set_stylebox("PopupMenu", "panel", make_flat_box(panel, accent.with_alpha(0.6f), 4, 4));
    t->set_stylebox("PopupMenu", "hover", make_flat_box(raised, Color{0, 0, 0, 0}, 3, 0));
    t->set_color("PopupMenu", "font_color", text);
    t->set_color("PopupMenu", "font_hover_color", Color{1, 1, 1, 1});
    t->set_color("PopupMenu", "font_disabled_color", muted.with_alpha(0.6f));
    t->set_color("PopupMenu", "font_selected_color", accent);
    // An empty box has zero margins, so the scrolled child gets the container's full width.
    t->set_stylebox("ScrollContainer", "panel", std::make_shared<StyleBoxEmpty>());
    t->set_stylebox("RichTextLabel", "normal", std::make_shared<StyleBoxEmpty>());
    t->set_color("Label", "font_color", text);
    t->set_color("Label", "font_outline_color", Color{0, 0, 0, 1});
    t->set_color("Button", "font_color", text);
    t->set_color("Button", "font_hover_color", Color{1, 1, 1, 1});
    t->set_color("Button", "font_pressed_color", accent);
    t->set_color("Button", "font_focus_color", text);
    t->set_color("Button", "font_disabled_color", muted.with_alpha(0.6f));
    t->set_color("Button", "font_outline_color", Color{0, 0, 0, 1});
    t->set_color("Button", "icon_normal_color", Color{1, 1, 1, 1});
    t->set_color("Button", "check_color", accent);
    t->set_color("LineEdit", "font_color", text);
    t->set_color("LineEdit", "font_placeholder_color", muted);
    t->set_color("LineEdit", "caret_color", text);
    t->set_color("LineEdit", "selection_color", accent.with_alpha(0.4f));
    t->set_color("ProgressBar", "font_color", text);
    t->set_color("RichTextLabel", "default_color", text);
    t->set_color("TooltipLabel", "font_color", text);
    t->set_color("Separator", "separator_color", muted.with_alpha(0.5f));
    t->set_color("ScrollContainer", "scroll_grabber_color", muted.with_alpha(0.55f));
    t->set_constant("BoxContainer", "separation", 4);
    t->set_constant("FlowContainer", "h_separation", 4);
    t->set_constant("FlowContainer", "v_separation", 4);
    t->set_constant("GridContainer", "h_separation", 4);
    t->set_constant("GridContainer", "v_separation", 4);
    t->set_constant("Button", "h_separation", 4);
    t->set_constant("Button", "icon_max_width", 0);
    t->set_constant("Label", "line_spacing", 3);
    t->set_constant("RichTextLabel", "line_separation", 0);
    t->set_constant("Separator", "separation", 4);
    // The drawn width only; the mouse strip is wider. At 0 _bar_rect returns an empty rectangle,
    // and the bar can be neither seen nor grabbed.
    t->set_constant("ScrollContainer", "scroll_bar_width", 6);
    return t;
}

}  // namespace

// The box is shared, not cloned: changing it later changes it for every holder of the pointer.
void Theme::set_stylebox(const std::string& type, const std::string& name, std::shared_ptr<StyleBox> style) {
    put(_styles, type, name, std::move(style));
}
void Theme::set_color(const std::string& type, const std::string& name, Color color) { put(_colors, type, name, color); }
void Theme::set_constant(const std::string& type, const std::string& name, int value) {
    put(_constants, type, name, value);
}
void Theme::set_font_size(const std::string& type, const std::string& name, int size) {
    put(_font_sizes, type, name, size);
}
void Theme::set_font(const std::string& type, const std::string& name, std::shared_ptr<Font> font) {
    put(_fonts, type, name, std::move(font));
}

// A stored null pointer looks the same to the caller as a missing item.
std::shared_ptr<StyleBox> Theme::stylebox(const std::string& type, const std::string& name) const {
    auto* v = find_in(_styles, type, name);
    return v ? *v : nullptr;
}
std::optional<Color> Theme::color(const std::string& type, const std::string& name) const {
    auto* v = find_in(_colors, type, name);
    return v ? std::optional<Color>(*v) : std::nullopt;
}
// The optional keeps a stored 0 apart from an absent item: "icon_max_width" of "Button" comes back
// from the built-in theme as a set value of 0.
std::optional<int> Theme::constant(const std::string& type, const std::string& name) const {
    auto* v = find_in(_constants, type, name);
    return v ? std::optional<int>(*v) : std::nullopt;
}
std::optional<int> Theme::font_size(const std::string& type, const std::string& name) const {
    auto* v = find_in(_font_sizes, type, name);
    return v ? std::optional<int>(*v) : std::nullopt;
}
std::shared_ptr<Font> Theme::font(const std::string& type, const std::string& name) const {
    auto* v = find_in(_fonts, type, name);
    return v ? *v : nullptr;
}

const std::shared_ptr<Theme>& Theme::builtin() {
    // Built once, on the first call, and C++ makes that initialisation thread-safe. The theme
    // itself is not const, so an edit through this pointer reaches all who fall back to it.
    static std::shared_ptr<Theme> theme = make_builtin();
    return theme;
}

std::shared_ptr<StyleBoxFlat> make_flat_box(Color bg, Color border, int radius, int margin, int border_width) {
    auto box = std::make_shared<StyleBoxFlat>();
    box->bg_color = bg;
    box->border_color = border;
    // A transparent border gets width 0 whatever was passed, so the default of 1 has no effect on
    // borderless boxes. The margin is measured from the outer edge and does not grow with the
    // border: margin 6 with border 1 leaves 5 between them.
    box->set_border_width_all(color_visible(border) ? border_width : 0);
    box->set_corner_radius_all(radius);
    box->set_content_margin_all(float(margin));
    return box;
}

}  // namespace eng
