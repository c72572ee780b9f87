#include "engine/ui/scroll_container.h"

#include <cmath>

namespace eng {

ScrollContainer::ScrollContainer(std::string name) : Container(std::move(name)) {
    clip_contents = true;
    mouse_filter = MouseFilter::Pass;
}

float ScrollContainer::max_scroll() const { return std::max(_content_h - size().y, 0.0f); }

void ScrollContainer::set_scroll_vertical(float value) {
    float v = std::clamp(std::round(value), 0.0f, max_scroll());
    _at_end = v >= max_scroll();
    if (v == _scroll) return;
    _scroll = v;
    for (Control* c : sortable_children()) c->set_rect_from_container({{0, -_scroll}, c->size()});
    queue_redraw();
    layout_changed();
    scrolled.emit();
}

Vec2 ScrollContainer::get_minimum_size() const {
    // Only the width is needed: the height scrolls.
    Vec2 m(0.0f);
    for (Control* c : sortable_children()) m.x = std::max(m.x, c->get_combined_minimum_size().x);
    return m + get_theme_stylebox("panel")->minimum_size();
}

void ScrollContainer::sort_children() {
    Rect2 inner = get_theme_stylebox("panel")->content_rect(Rect2({0, 0}, size()));
    float old_max = max_scroll();
    _content_h = 0;
    for (Control* c : sortable_children()) {
        Vec2 m = c->get_combined_minimum_size();
        float h = std::max(m.y, inner.size.y);
        _content_h = std::max(_content_h, h + (size().y - inner.size.y));
        c->set_rect_from_container({inner.position + Vec2(0, -_scroll), {inner.size.x, h}});
    }
    float target = (follow_end && _at_end) ? max_scroll() : _scroll;
    if (max_scroll() != old_max || target != _scroll) set_scroll_vertical(target);
    Container::sort_children();
}

void ScrollContainer::ensure_control_visible(Control* c) {
    if (!c || !is_ancestor_of(c)) return;
    float top = c->global_position().y - global_position().y;
    float bottom = top + c->size().y;
    if (top < 0)
        set_scroll_vertical(_scroll + top);
    else if (bottom > size().y)
        set_scroll_vertical(_scroll + bottom - size().y);
}

void ScrollContainer::gui_input(InputEvent& ev) {
    if (max_scroll() <= 0) return;
    if (ev.type == InputEvent::Type::MouseWheel && ev.wheel != 0) {
        float step = scroll_step > 0 ? scroll_step : std::max(size().y / 8.0f, 20.0f);
        float before = _scroll;
        set_scroll_vertical(_scroll - ev.wheel * step);
        // At either end the wheel is left to whatever is behind.
        if (_scroll != before) accept_event();
    } else if (ev.type == InputEvent::Type::Drag) {
        set_scroll_vertical(_scroll - ev.dy);
        accept_event();
    }
}

void ScrollContainer::draw() {
    draw_theme_style("panel");
    if (max_scroll() <= 0 || _content_h <= 0) return;
    float w = float(get_theme_constant("scroll_bar_width"));
    if (w <= 0) return;
    float h = std::max(size().y * size().y / _content_h, 16.0f);
    float y = (size().y - h) * (_scroll / max_scroll());
    auto bar = make_flat_box(get_theme_color("scroll_grabber_color"), Color{0, 0, 0, 0}, int(w / 2));
    bar->draw(overlay_list(), Rect2(size().x - w - 2, y, w, h));
}

}  // namespace eng
