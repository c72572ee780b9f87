/*
 * Builds the interface's shared widgets in code and styles them through theme overrides. A builder
 * returns a unique_ptr, so the caller owns the widget until a parent takes it; raw pointers used
 * inside a builder refer to children their parent already owns. Small builders feed larger ones,
 * as label() does pill() and header(). touch() picks finger or mouse sizes while a widget is
 * built, so a later change of the flag doesn't resize it. Decorative content ignores the mouse,
 * which leaves the click to the button around or above it.
 */
#include "game/ui/ui_kit.h"

#include <algorithm>

#include "game/core/game_manager.h"
#include "game/ui/ui_icon.h"

namespace tv {

using eng::Button;
using eng::Color;
using eng::Control;
using eng::StyleBox;
using eng::Vec2;

namespace {

std::shared_ptr<StyleBox> no_frame() { return std::make_shared<eng::StyleBoxEmpty>(); }

// Reads one field of a list entry such as [id, text, icon, badge]. A missing or null field, or an
// entry that isn't an array, gives an empty text, which callers take as "not there"; integers are
// printed in decimal and other types use their dump.
std::string item_text(const eng::Variant& item, size_t index) {
    if (!item.is_array() || index >= item.size() || item[index].is_null()) return "";
    const eng::Variant& v = item[index];
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number_integer()) return std::to_string(v.get<int64_t>());
    return v.dump();
}

// Reaches only the controls already under root, so it has to run after the content is built;
// anything added later keeps its own mouse filter.
void ignore_mouse(Control* root) {
    root->walk([](eng::Node* n) {
        if (auto* c = dynamic_cast<Control*>(n)) c->set_mouse_filter(eng::MouseFilter::Ignore);
    });
}

// Holds a base that fills it and a badge pinned in a corner at its own minimum size.
class Overlay : public eng::Container {
public:
    Overlay(eng::Corner corner, int margin) : eng::Container("Overlay"), _corner(corner), _margin(float(margin)) {}
    Control* base = nullptr;
    Control* badge = nullptr;

    // Only the base counts: a badge larger than the base doesn't make the overlay grow.
    Vec2 get_minimum_size() const override { return base ? base->get_combined_minimum_size() : Vec2(0.0f); }

protected:
    void sort_children() override {
        Vec2 sz = size();
        if (base) fit_child_in_rect(base, eng::Rect2({0, 0}, sz));
        if (!badge) return;
        Vec2 b = badge->get_combined_minimum_size();
        bool right = _corner == eng::CORNER_TOP_RIGHT || _corner == eng::CORNER_BOTTOM_RIGHT;
        bool bottom = _corner == eng::CORNER_BOTTOM_RIGHT || _corner == eng::CORNER_BOTTOM_LEFT;
        // A size of 100 x 60, a margin of 4 and a 30 x 20 badge at the bottom right give (66, 36).
        Vec2 at(right ? sz.x - _margin - b.x : _margin, bottom ? sz.y - _margin - b.y : _margin);
        badge->set_rect_from_container(eng::Rect2(at, b));
    }

private:
    eng::Corner _corner;
    float _margin;
};

}  // namespace

// Without a game manager the answer is false, so widgets get their mouse sizes.
bool UIKit::touch() {
    GameManager* gm = GameManager::get();
    return gm && gm->is_touch;
}

std::string UIKit::tap(const std::string& target) { return (touch() ? "Touchez " : "Cliquez sur ") + target; }

// An unknown key falls back to the table's first entry, so the table must not be empty.
// rarity_name() does the same, and the two tables need the same rarity first for a pill's text and
// colour to agree.
Color UIKit::rarity_color(const std::string& key) {
    for (const auto& [k, c] : RARITY_COL)
        if (k == key) return c;
    return RARITY_COL.front().second;
}

std::string UIKit::rarity_name(const std::string& key) {
    for (const auto& [k, n] : RARITY_NAME)
        if (k == key) return n;
    return RARITY_NAME.front().second;
}

std::unique_ptr<eng::Label> UIKit::label(const std::string& text, int size, Color color, bool wrap) {
    auto l = std::make_unique<eng::Label>(text);
    l->add_theme_font_size_override("font_size", size);
    l->add_theme_color_override("font_color", color);
    if (wrap) {
        l->set_autowrap(true);
        // The width floor keeps a narrow container from squeezing the wrapped text into a column
        // of a few letters.
        l->set_custom_minimum_size({120, 0});
    }
    return l;
}

// Leaves the "focus" box to the caller: discreet(), chips() and icon_tab() blank it, card() gives
// it an outline, and style_button() turns focus off instead.
void UIKit::set_state_boxes(Button* button, const std::shared_ptr<StyleBox>& normal,
                            const std::shared_ptr<StyleBox>& hover, const std::shared_ptr<StyleBox>& pressed,
                            const std::shared_ptr<StyleBox>& disabled) {
    button->add_theme_stylebox_override("normal", normal);
    button->add_theme_stylebox_override("hover", hover);
    button->add_theme_stylebox_override("pressed", pressed);
    button->add_theme_stylebox_override("disabled", disabled);
}

// The hover and pressed fills derive from bg, so a caller picks one shade; the disabled look is
// fixed and ignores bg, border and text.
void UIKit::style_button(Button* button, Color bg, Color border, Color text) {
    set_state_boxes(button, box(bg, border, RADIUS, 10), box(bg.lightened(0.12f), border, RADIUS, 10),
                    box(bg.darkened(0.15f), TURQ, RADIUS, 10),
                    box(PANEL_2.with_alpha(0.5f), MUTED.with_alpha(0.25f), RADIUS, 10));
    button->add_theme_color_override("font_color", text);
    button->add_theme_color_override("font_hover_color", text);
    button->add_theme_color_override("font_focus_color", text);
    button->add_theme_color_override("font_disabled_color", MUTED);
    button->set_focus_mode(eng::FocusMode::None);
}

std::unique_ptr<Button> UIKit::primary(const std::string& text, Callback on_press, bool disabled) {
    auto b = std::make_unique<Button>(text);
    b->set_custom_minimum_size({160, touch() ? float(TAP) : 44.0f});
    style_button(b.get(), CYAN.darkened(0.15f), CYAN, BG);
    b->set_disabled(disabled);
    // An empty callback is never connected, so a press can't call it; the button can still be
    // wired later through its pressed signal.
    if (on_press) b->pressed.connect(std::move(on_press));
    return b;
}

std::unique_ptr<Button> UIKit::secondary(const std::string& text, Callback on_press) {
    auto b = std::make_unique<Button>(text);
    b->set_custom_minimum_size({0, touch() ? float(TAP) : 40.0f});
    style_button(b.get(), PANEL_2, CYAN.with_alpha(0.35f), TEXT);
    if (on_press) b->pressed.connect(std::move(on_press));
    return b;
}

// Restyles a button the caller already made. With a mouse it gets slim margins and the given font
// size; on touch font_size is ignored, the margins are even and the height is raised to at least
// TAP, keeping the width.
void UIKit::discreet(Button* button, int font_size) {
    bool t = touch();
    std::shared_ptr<eng::StyleBoxFlat> boxes[] = {
        box(PANEL.with_alpha(0.4f), MUTED.with_alpha(0.22f), 8),
        box(PANEL_2.with_alpha(0.85f), CYAN.with_alpha(0.55f), 8),
        box(BUTTON_PRESSED.with_alpha(0.9f), TURQ, 8),
        box(PANEL.with_alpha(0.25f), MUTED.with_alpha(0.12f), 8),
    };
    for (auto& b : boxes) {
        if (t) {
            b->set_content_margin_all(6);
        } else {
            b->set_content_margin(eng::SIDE_LEFT, 10);
            b->set_content_margin(eng::SIDE_RIGHT, 10);
            b->set_content_margin(eng::SIDE_TOP, 4);
            b->set_content_margin(eng::SIDE_BOTTOM, 4);
        }
    }
    set_state_boxes(button, boxes[0], boxes[1], boxes[2], boxes[3]);
    button->add_theme_stylebox_override("focus", no_frame());
    button->add_theme_color_override("font_color", MUTED);
    button->add_theme_color_override("font_hover_color", TEXT);
    button->add_theme_color_override("font_pressed_color", TURQ);
    button->add_theme_color_override("font_hover_pressed_color", TURQ);
    button->add_theme_color_override("font_focus_color", MUTED);
    button->add_theme_color_override("font_disabled_color", MUTED.with_alpha(0.5f));
    button->add_theme_color_override("icon_normal_color", MUTED);
    button->add_theme_color_override("icon_hover_color", TEXT);
    button->add_theme_color_override("icon_pressed_color", TURQ);
    if (!t) {
        button->add_theme_font_size_override("font_size", font_size);
    } else {
        Vec2 min = button->custom_minimum_size();
        if (min.y < TAP) button->set_custom_minimum_size({min.x, float(TAP)});
    }
}

std::unique_ptr<eng::HFlowContainer> UIKit::flow(int separation) {
    auto f = std::make_unique<eng::HFlowContainer>();
    f->add_theme_constant_override("h_separation", separation);
    f->add_theme_constant_override("v_separation", separation);
    return f;
}

// An entry with three or more fields becomes an icon tab, a shorter one a plain button: ["a",
// "Tout"] gives a button, ["a", "Tout", "flora"] an icon tab without a badge, since field 3 is
// missing. The entry whose id equals current is drawn as selected; nothing here moves that mark
// after a press, which only calls on_tab.
std::unique_ptr<eng::HFlowContainer> UIKit::tabs(const eng::Variant& items, const std::string& current,
                                                 IdCallback on_tab, Color accent) {
    auto row = flow(8);
    for (const eng::Variant& item : eng::as_list(items)) {
        std::string id = item_text(item, 0), text = item_text(item, 1);
        bool on = id == current;
        if (item.is_array() && item.size() >= 3) {
            row->add_child(icon_tab(id, text, item_text(item, 2), item_text(item, 3), on, on_tab, accent));
            continue;
        }
        auto* b = row->add_new_child<Button>(text);
        b->set_meta("tab", id);
        b->set_custom_minimum_size({0, touch() ? float(TAP) : 38.0f});
        // Plain tabs keep the main accent; the accent argument colours the icon tabs.
        if (on)
            style_button(b, CYAN.with_alpha(0.18f), CYAN, CYAN);
        else
            style_button(b, PANEL_2, CYAN.with_alpha(0.2f), TEXT);
        // on_tab and id are copied into each lambda, since the loop's variables are gone by the
        // time of a press and one callback serves the whole row.
        b->pressed.connect([on_tab, id] {
            if (on_tab) on_tab(id);
        });
    }
    return row;
}

// Reads fields 0, 1 and 3 and skips field 2, the icon kind in tabs(), so both can take the same
// list. ["flora", "Flore", "flora", 12] shows the name, two spaces and 12.
std::unique_ptr<eng::HFlowContainer> UIKit::chips(const eng::Variant& items, const std::string& current,
                                                  IdCallback on_chip, Color accent) {
    auto row = flow(4);
    for (const eng::Variant& item : eng::as_list(items)) {
        std::string id = item_text(item, 0), text = item_text(item, 1), count = item_text(item, 3);
        if (!count.empty()) text += "  " + count;
        bool on = id == current;
        auto* b = row->add_new_child<Button>(text);
        b->set_meta("tab", id);
        b->set_focus_mode(eng::FocusMode::None);
        b->add_theme_font_size_override("font_size", 13);
        b->set_custom_minimum_size({0, touch() ? float(TAP) : 28.0f});
        auto chip = [](Color bg) {
            auto s = box(bg, TRANSPARENT, 14, 0);
            s->set_content_margin(eng::SIDE_LEFT, 10);
            s->set_content_margin(eng::SIDE_RIGHT, 10);
            s->set_content_margin(eng::SIDE_TOP, 2);
            s->set_content_margin(eng::SIDE_BOTTOM, 2);
            return s;
        };
        set_state_boxes(b, chip(on ? accent.with_alpha(0.14f) : TRANSPARENT),
                        chip(on ? accent.with_alpha(0.2f) : TEXT.with_alpha(0.06f)), chip(accent.with_alpha(0.24f)),
                        chip(TRANSPARENT));
        b->add_theme_stylebox_override("focus", no_frame());
        b->add_theme_color_override("font_color", on ? accent : MUTED);
        b->add_theme_color_override("font_focus_color", on ? accent : MUTED);
        b->add_theme_color_override("font_hover_color", on ? accent : TEXT);
        b->add_theme_color_override("font_pressed_color", accent);
        b->add_theme_color_override("font_disabled_color", MUTED.with_alpha(0.35f));
        b->pressed.connect([on_chip, id] {
            if (on_chip) on_chip(id);
        });
    }
    return row;
}

// Builds two layers in one panel: the icon, name and badge below, and an empty button over them
// that takes the clicks. The panel shows whether the tab is selected, so the button only has to
// draw hover and pressed frames.
std::unique_ptr<eng::PanelContainer> UIKit::icon_tab(const std::string& id, const std::string& text,
                                                     const std::string& icon_kind, const std::string& badge, bool on,
                                                     IdCallback on_tab, Color accent) {
    bool t = touch();
    auto tab = std::make_unique<eng::PanelContainer>("IconTab");
    tab->add_theme_stylebox_override(
        "panel", box(on ? accent.with_alpha(0.18f) : PANEL_2, on ? accent : accent.with_alpha(0.2f), RADIUS, 0, on ? 2 : 1));
    auto* margins = tab->add_new_child<eng::MarginContainer>();
    margins->set_margins(12, 6, 12, 6);
    margins->set_custom_minimum_size({0, t ? float(TAP) : 40.0f});
    auto* row = margins->add_new_child<eng::HBoxContainer>();
    row->add_theme_constant_override("separation", 8);
    float side = t ? 30.0f : 24.0f;
    auto* icon = row->add_new_child<UIIcon>(icon_kind, on ? accent : MUTED, Vec2(side, side));
    icon->radius = 6;
    auto* name = static_cast<eng::Label*>(row->add_child(label(text, 16, on ? accent : TEXT)));
    std::vector<Control*> centred = {icon, name};
    if (!badge.empty()) centred.push_back(static_cast<Control*>(row->add_child(pill(badge, on ? TURQ : MUTED))));
    for (Control* c : centred) c->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
    // Runs once the row is complete, as ignore_mouse() needs; the button below is a child of tab,
    // not of margins, and keeps receiving the mouse.
    ignore_mouse(margins);

    // Drawn as a frame on hover only: not a "flat" button, which would draw no state at all.
    auto* press = tab->add_new_child<Button>();
    press->set_meta("tab", id);
    press->set_tooltip_text(text);
    press->set_focus_mode(eng::FocusMode::None);
    set_state_boxes(press, no_frame(), box(TEXT.with_alpha(0.05f), accent.with_alpha(0.6f), RADIUS, 0),
                    box(BG.with_alpha(0.2f), TURQ, RADIUS, 0), no_frame());
    press->add_theme_stylebox_override("focus", no_frame());
    press->pressed.connect([on_tab, id] {
        if (on_tab) on_tab(id);
    });
    return tab;
}

std::unique_ptr<eng::Container> UIKit::overlay(std::unique_ptr<Control> base, std::unique_ptr<Control> badge,
                                               eng::Corner corner, int margin) {
    auto holder = std::make_unique<Overlay>(corner, margin);
    if (base) {
        // The flags must be read before base is moved from. The holder takes them over so that its
        // parent lays it out in width as it would the base alone.
        holder->size_flags_horizontal = base->size_flags_horizontal;
        holder->base = static_cast<Control*>(holder->add_child(std::move(base)));
    }
    if (badge) holder->badge = static_cast<Control*>(holder->add_child(std::move(badge)));
    return holder;
}

// Tint, frame and text come from one colour at different opacities. The pill ignores the mouse, so
// laid on a button it doesn't block the click.
std::unique_ptr<eng::PanelContainer> UIKit::pill(const std::string& text, Color color) {
    auto p = std::make_unique<eng::PanelContainer>("Pill");
    p->add_theme_stylebox_override("panel", box(color.with_alpha(0.16f), color.with_alpha(0.7f), 20, 4));
    p->add_child(label(text, 12, color));
    ignore_mouse(p.get());
    return p;
}

std::unique_ptr<eng::PanelContainer> UIKit::rarity_pill(const std::string& key) {
    return pill(rarity_name(key), rarity_color(key));
}

// The caller gets the box to place and the list to fill. The box owns the list, so s.list stays
// valid only while the box lives; moving s.box into a parent doesn't disturb it. Items added to
// the list follow the heading.
UIKit::Section UIKit::section_box(const std::string& title, Color accent) {
    Section s;
    s.box = std::make_unique<eng::PanelContainer>("Section");
    s.box->add_theme_stylebox_override("panel", box(PANEL.with_alpha(0.8f), accent.with_alpha(0.25f), 8, 10));
    s.list = s.box->add_new_child<eng::VBoxContainer>();
    s.list->set_meta("box", s.box->object_id());  // the framed box of this column
    s.list->add_theme_constant_override("separation", 4);
    auto* heading = static_cast<eng::Label*>(s.list->add_child(label(title, 12, accent)));
    heading->set_uppercase(true);
    return s;
}

std::unique_ptr<eng::PanelContainer> UIKit::table_row(const std::string& key, const std::string& value, bool odd) {
    auto p = std::make_unique<eng::PanelContainer>("TableRow");
    p->add_theme_stylebox_override("panel", box(odd ? PANEL_2.with_alpha(0.7f) : TRANSPARENT, TRANSPARENT, 4, 6));
    auto* row = p->add_new_child<eng::HBoxContainer>();
    auto* k = static_cast<Control*>(row->add_child(label(key, 14, MUTED)));
    // The same minimum key width in each row lines the values up as a column, as long as the key
    // fits in 130 pixels.
    k->set_custom_minimum_size({130, 0});
    auto* v = static_cast<Control*>(row->add_child(label(value, 14, TEXT, true)));
    v->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    return p;
}

std::unique_ptr<eng::ProgressBar> UIKit::bar(double value, double maximum, Color color, int height) {
    auto b = std::make_unique<eng::ProgressBar>();
    // The floor avoids an empty range: a maximum of 0 with a value of 0 becomes 0 of 0.0001, an
    // empty bar.
    b->set_range(0.0, std::max(maximum, 0.0001));
    b->set_value(value);
    b->set_show_percentage(false);
    b->set_custom_minimum_size({0, float(height)});
    b->set_mouse_filter(eng::MouseFilter::Ignore);
    b->add_theme_stylebox_override("fill", box(color, TRANSPARENT, 6, 0));
    return b;
}

std::unique_ptr<eng::HBoxContainer> UIKit::header(const std::string& title, const std::string& close_text,
                                                  Callback on_close) {
    auto row = std::make_unique<eng::HBoxContainer>("Header");
    row->add_theme_constant_override("separation", GAP);
    auto* t = static_cast<Control*>(row->add_child(label(title, 24, CYAN)));
    // The title takes the spare width and so pushes the close button to the right edge.
    t->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    row->add_child(secondary(close_text, std::move(on_close)));
    return row;
}

std::unique_ptr<Button> UIKit::card(std::unique_ptr<Control> content, Vec2 min_size, bool selected, Color accent,
                                    Callback on_press) {
    auto b = std::make_unique<Button>("", "Card");
    b->set_focus_mode(eng::FocusMode::None);
    b->set_custom_minimum_size(min_size);
    auto normal = box(PANEL_2, selected ? accent : accent.with_alpha(0.28f), RADIUS, PAD, selected ? 2 : 1);
    auto hover = box(PANEL_2.lightened(0.08f), accent, RADIUS, PAD, 2);
    auto pressed = box(PANEL_2.darkened(0.1f), TURQ, RADIUS, PAD, 2);
    set_state_boxes(b.get(), normal, hover, pressed, normal);
    b->add_theme_stylebox_override("focus", box(TRANSPARENT, accent, RADIUS, PAD, 1));
    if (content) {
        auto* c = static_cast<Control*>(b->add_child(std::move(content)));
        // FullRect ties the content to the card's size with an 8-pixel inset; ignore_mouse() then
        // lets clicks through to the card, so a button inside the content wouldn't react to them.
        c->set_anchors_and_offsets_preset(eng::LayoutPreset::FullRect, 8);
        ignore_mouse(c);
    }
    if (on_press) b->pressed.connect(std::move(on_press));
    return b;
}

std::unique_ptr<eng::HFlowContainer> UIKit::grid() {
    auto g = flow(GAP);
    g->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    return g;
}

std::unique_ptr<eng::ScrollContainer> UIKit::scroll(std::unique_ptr<Control> child) {
    auto s = std::make_unique<eng::ScrollContainer>();
    s->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    s->set_v_size_flags(eng::SIZE_EXPAND_FILL);
    if (child) {
        // Set before the move below, which empties child. The flag lets the content take the full
        // width of the scroll area.
        child->set_h_size_flags(eng::SIZE_EXPAND_FILL);
        s->add_child(std::move(child));
    }
    return s;
}

std::unique_ptr<eng::PanelContainer> UIKit::detail_panel() {
    auto p = std::make_unique<eng::PanelContainer>("DetailPanel");
    p->add_theme_stylebox_override("panel", box(BG.with_alpha(0.55f), CYAN.with_alpha(0.2f), RADIUS, PAD));
    return p;
}

// On touch only one side is returned and the other is destroyed with this call, so pointers into
// it must not be kept. With a mouse both sides appear and show_detail has no effect. A null side
// is skipped in the row, but on touch a null chosen side comes back as null.
std::unique_ptr<Control> UIKit::split(std::unique_ptr<Control> list_side, std::unique_ptr<Control> detail_side,
                                      bool show_detail) {
    if (touch()) return show_detail ? std::move(detail_side) : std::move(list_side);
    auto row = std::make_unique<eng::HBoxContainer>("Split");
    row->add_theme_constant_override("separation", GAP);
    if (list_side) {
        list_side->set_h_size_flags(eng::SIZE_EXPAND_FILL);
        row->add_child(std::move(list_side));
    }
    if (detail_side) {
        Vec2 min = detail_side->custom_minimum_size();
        // Holds the detail side to at least 380 wide: 300 becomes 380, 500 stays. The list side
        // takes the remaining width because only it expands.
        detail_side->set_custom_minimum_size({std::max(min.x, 380.0f), min.y});
        detail_side->set_h_size_flags(eng::SIZE_FILL);
        row->add_child(std::move(detail_side));
    }
    return row;
}

// Wraps, so a long message breaks into lines instead of widening its panel.
std::unique_ptr<eng::Label> UIKit::empty_state(const std::string& text) { return label(text, 15, MUTED, true); }

}  // namespace tv
