/*
 * Keeps a list of items, shows the selected one as the button's caption and offers the rest in a
 * popup list that lives as a hidden child. A press reaches activate, which toggles the popup. A
 * release over a row goes from the list's gui_input through item_at to choose, which closes the
 * popup, selects and then emits. The list holds no items of its own: it reads the button's vector,
 * so its size and rows follow whatever the button holds.
 */
#include "engine/ui/option_button.h"

#include <cmath>

#include "engine/ui/font.h"
#include "engine/ui/gui.h"

namespace eng {

namespace {
constexpr const char* ARROW = "\xE2\x96\xBE";  // ▾
}

OptionButton::OptionButton(std::string name) : Button("", std::move(name)) {
    alignment = HAlign::Left;
    auto popup = std::make_unique<PopupList>(this);
    popup->hide();
    // The child tree takes ownership; _popup is only a borrowed pointer, valid as long as the
    // child stays attached.
    _popup = static_cast<PopupList*>(add_child(std::move(popup)));
}

OptionButton::~OptionButton() = default;

void OptionButton::add_item(std::string text, int id) {
    // The automatic id is read before the vector grows, so the first item gets 0. It can equal an
    // explicit id: after an item added with id 1, a second one without an id gets 1 as well.
    _items.push_back({std::move(text), id < 0 ? int(_items.size()) : id});
    // With nothing selected, item 0 becomes the selection, so a filled list starts with a caption.
    // This does not emit item_selected.
    if (_selected < 0) select(0);
    update_minimum_size();
    _popup->update_minimum_size();
}

void OptionButton::clear() {
    _items.clear();
    select(-1);
    _popup->update_minimum_size();
}

std::string OptionButton::item_text(int index) const {
    return index >= 0 && index < item_count() ? _items[size_t(index)].text : "";
}

int OptionButton::item_id(int index) const { return index >= 0 && index < item_count() ? _items[size_t(index)].id : -1; }

int OptionButton::item_index(int id) const {
    // With duplicate ids the lowest index wins.
    for (int i = 0; i < item_count(); ++i)
        if (_items[size_t(i)].id == id) return i;
    return -1;
}

void OptionButton::set_item_text(int index, std::string text) {
    if (index < 0 || index >= item_count()) return;
    _items[size_t(index)].text = std::move(text);
    // The caption is set from the item's text and does not follow it, so renaming the selected
    // item has to set it again.
    if (index == _selected) set_text(_items[size_t(index)].text);
    update_minimum_size();
}

void OptionButton::set_item_disabled(int index, bool disabled) {
    if (index >= 0 && index < item_count()) _items[size_t(index)].disabled = disabled;
    _popup->queue_redraw();
}

bool OptionButton::is_item_disabled(int index) const {
    return index >= 0 && index < item_count() && _items[size_t(index)].disabled;
}

// An index out of range counts as -1 and empties the caption. The disabled flag is not looked at
// here; it only stops a choice made through choose.
void OptionButton::select(int index) {
    _selected = (index >= 0 && index < item_count()) ? index : -1;
    set_text(_selected >= 0 ? _items[size_t(_selected)].text : "");
    queue_redraw();
}

void OptionButton::choose(int index) {
    if (index < 0 || index >= item_count() || _items[size_t(index)].disabled) return;
    // Closing and selecting come before the signal, so a listener finds the popup shut and
    // selected() already new. Choosing the current item again emits too.
    close_popup();
    select(index);
    item_selected.emit(index);
}

bool OptionButton::is_open() const { return _popup->visible(); }

void OptionButton::show_popup() {
    Gui* g = gui();
    if (!g || _items.empty()) return;
    // Position and size are worked out in canvas coordinates and set before the popup opens. With
    // a canvas 720 high, a button at y 560 that is 30 high and a list of 200, the list would end
    // at 790, so it opens upward at 360.
    _popup->top_level = true;
    Vec2 m = _popup->get_combined_minimum_size();
    Vec2 size(std::max(m.x, this->size().x), m.y);
    Vec2 at = global_position() + Vec2(0, this->size().y);
    Vec2 canvas = g->canvas_size();
    // Opens upward when there is no room below; never leaves the canvas.
    if (at.y + size.y > canvas.y && global_position().y - size.y >= 0) at.y = global_position().y - size.y;
    at.x = std::clamp(at.x, 0.0f, std::max(canvas.x - size.x, 0.0f));
    size.y = std::min(size.y, canvas.y);
    // Catches the case with no room on either side: a list of 600 under a button at y 150 is
    // pulled up to 120 and overlaps the button. The height was cut to the canvas first, and the
    // max with 0 keeps the upper bound from falling below the lower one, which std::clamp
    // requires.
    at.y = std::clamp(at.y, 0.0f, std::max(canvas.y - size.y, 0.0f));
    _popup->set_position(at);
    _popup->set_size(size);
    g->open_popup(_popup);
}

void OptionButton::close_popup() {
    if (Gui* g = gui()) g->close_popup(_popup);
    // Hides the list even when there is no Gui to close it, because is_open goes by visibility
    // alone.
    _popup->hide();
}

void OptionButton::activate() {
    Button::activate();
    if (is_open())
        close_popup();
    else
        show_popup();
}

// Measures every item, not just the selected one, so the width does not jump when the selection
// changes. With a widest text of 80.3, a style of 16 and an arrow with gap of 16, the width is 81
// + 16 + 16 = 113, unless the base button asks for more.
Vec2 OptionButton::get_minimum_size() const {
    auto font = get_theme_font();
    int fsize = get_theme_font_size();
    float widest = 0;
    for (const Item& it : _items) widest = std::max(widest, font->string_width(it.text, fsize));
    Vec2 m = Button::get_minimum_size();
    float arrow = font->string_width(ARROW, fsize) + float(get_theme_constant("h_separation"));
    return {std::max(m.x, std::ceil(widest) + get_theme_stylebox("normal")->minimum_size().x) + arrow, m.y};
}

void OptionButton::draw() {
    Button::draw();
    auto font = get_theme_font();
    int fsize = get_theme_font_size();
    Rect2 inner = get_theme_stylebox("normal")->content_rect(Rect2({0, 0}, size()));
    ShapedText arrow = font->shape(ARROW, fsize);
    // Text is drawn from its baseline: centre the line, then add the ascent. An inner height of 30
    // with a font height of 20 and an ascent of 15 gives 5 + 15 = 20.
    float y = inner.position.y + std::floor((inner.size.y - font->height(fsize)) * 0.5f) + font->ascent(fsize);
    font->draw(draw_list(), {inner.end().x - arrow.width, y}, arrow, fsize, state_font_color());
}

// --- PopupList ---

PopupList::PopupList(OptionButton* owner) : Control("Popup"), _owner(owner) { top_level = true; }

// Sizing, hit testing and drawing all use this height, so rows and clicks stay aligned. The extra
// 8 leaves about 4 above and below the text.
float PopupList::item_height() const {
    return std::ceil(get_theme_font()->height(get_theme_font_size()) + 8);
}

Vec2 PopupList::get_minimum_size() const {
    auto font = get_theme_font();
    int fsize = get_theme_font_size();
    float widest = 0;
    for (const auto& it : _owner->_items) widest = std::max(widest, font->string_width(it.text, fsize));
    // The 16 is the 8 left of the text, where draw starts it, and the same on the right.
    return get_theme_stylebox("panel")->minimum_size() +
           Vec2(std::ceil(widest) + 16, item_height() * float(_owner->_items.size()));
}

int PopupList::item_at(Vec2 local) const {
    Vec2 off = get_theme_stylebox("panel")->offset();
    // floor matters above the first row: -0.3 becomes -1 and is rejected, while a plain cast would
    // give row 0. With an offset of 4 and rows of 28, y 60 gives 56 / 28 = row 2.
    int i = int(std::floor((local.y - off.y) / item_height()));
    return (local.x >= 0 && local.x < size().x && i >= 0 && i < _owner->item_count()) ? i : -1;
}

void PopupList::on_mouse_exit() {
    _hover = -1;
    queue_redraw();
}

void PopupList::gui_input(InputEvent& ev) {
    using T = InputEvent::Type;
    Vec2 p(ev.x, ev.y);
    if (ev.type == T::MouseMotion) {
        int h = item_at(p);
        if (h != _hover) {
            _hover = h;
            queue_redraw();
        }
    } else if ((ev.type == T::MouseButton && ev.button == 1 && !ev.pressed) || (ev.type == T::Touch && !ev.pressed)) {
        int i = item_at(p);
        if (i >= 0) _owner->choose(i);
    }
    accept_event();
}

void PopupList::draw() {
    Rect2 inner = draw_theme_style("panel");
    auto font = get_theme_font();
    int fsize = get_theme_font_size();
    float h = item_height();
    for (int i = 0; i < _owner->item_count(); ++i) {
        Rect2 row(inner.position.x, inner.position.y + float(i) * h, inner.size.x, h);
        bool off = _owner->is_item_disabled(i);
        if (i == _hover && !off) draw_style_box(get_theme_stylebox("hover"), row);
        Color c = get_theme_color(off ? "font_disabled_color" : (i == _hover ? "font_hover_color" : "font_color"));
        // Comes last, so the selected row keeps its colour even when hovered or disabled.
        if (i == _owner->selected()) c = get_theme_color("font_selected_color");
        float y = row.position.y + std::floor((h - font->height(fsize)) * 0.5f) + font->ascent(fsize);
        font->draw(draw_list(), {row.position.x + 8, y}, font->shape(_owner->item_text(i), fsize), fsize, c);
    }
}

}  // namespace eng
