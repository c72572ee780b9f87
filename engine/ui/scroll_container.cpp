/*
 * Scrolls by giving the children new rectangles, shifted up by _scroll. sort_children measures the
 * content into _content_h, and max_scroll, the bar's geometry and the clamping all follow from
 * that height. The wheel, a touch drag, the bar and ensure_control_visible all change the position
 * through set_scroll_vertical, which also keeps _at_end current and emits scrolled.
 */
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
    // Updated before the early return, because the overflow may have changed while the position
    // has not.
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
        // The panel's vertical margins count as content: in a view 200 high with margins of 10
        // above and below, a child needing 300 gives 320, so max_scroll is 120.
        _content_h = std::max(_content_h, h + (size().y - inner.size.y));
        c->set_rect_from_container({inner.position + Vec2(0, -_scroll), {inner.size.x, h}});
    }
    // _at_end still dates from the last set_scroll_vertical, so it tells where the view stood
    // before this layout. With follow_end, a view at 100 of 100 moves to 150 when the content
    // grows by 50.
    float target = (follow_end && _at_end) ? max_scroll() : _scroll;
    if (max_scroll() != old_max || target != _scroll) set_scroll_vertical(target);
    Container::sort_children();
}

void ScrollContainer::ensure_control_visible(Control* c) {
    if (!c || !is_ancestor_of(c)) return;
    // Global positions already include the current scroll, so the overshoot is simply added to
    // _scroll. In a view 200 high, a control spanning 180 to 230 scrolls it 30 further.
    float top = c->global_position().y - global_position().y;
    float bottom = top + c->size().y;
    if (top < 0)
        set_scroll_vertical(_scroll + top);
    else if (bottom > size().y)
        set_scroll_vertical(_scroll + bottom - size().y);
}

namespace {
// The mouse finds the bar in a strip at least this wide along the right edge.
constexpr float BAR_GRAB_WIDTH = 14.0f;
}  // namespace

// An empty rectangle means there is no bar, which callers detect by its width. A view of 200 over
// content of 800 gives a bar 50 high, and at scroll 300 of 600 its top is at 75.
Rect2 ScrollContainer::_bar_rect() const {
    float w = float(get_theme_constant("scroll_bar_width"));
    if (w <= 0 || max_scroll() <= 0 || _content_h <= 0) return {};
    float h = std::max(size().y * size().y / _content_h, 16.0f);
    float y = (size().y - h) * (_scroll / max_scroll());
    return {size().x - w - 2, y, w, h};
}

bool ScrollContainer::_on_bar_strip(Vec2 local) const {
    Rect2 bar = _bar_rect();
    if (bar.size.x <= 0) return false;
    float left = std::min(bar.position.x, size().x - BAR_GRAB_WIDTH);
    return local.x >= left && local.x <= size().x && local.y >= 0 && local.y <= size().y;
}

bool ScrollContainer::takes_point_before_children(Vec2 local) const { return _on_bar_strip(local); }

// Inverse of _bar_rect: with a track of 150, y = 75 gives half of max_scroll.
void ScrollContainer::_drag_bar_to(float y) {
    Rect2 bar = _bar_rect();
    float track = size().y - bar.size.y;
    if (track <= 0) return;
    set_scroll_vertical(std::clamp(y / track, 0.0f, 1.0f) * max_scroll());
}

void ScrollContainer::gui_input(InputEvent& ev) {
    using T = InputEvent::Type;
    // Handled before the overflow test, so that a drag still ends if the content has come to fit
    // meanwhile.
    if (ev.type == T::MouseButton && ev.button == 1 && !ev.pressed && _dragging_bar) {
        _dragging_bar = false;
        accept_event();
        return;
    }
    if (max_scroll() <= 0) return;
    if (ev.type == T::MouseButton && ev.button == 1 && ev.pressed && _on_bar_strip({ev.x, ev.y})) {
        Rect2 bar = _bar_rect();
        bool on_grabber = ev.y >= bar.position.y && ev.y <= bar.position.y + bar.size.y;
        // Holding the bar where it was pressed keeps it from jumping; a press on the track takes
        // it by its middle.
        _grab_y = on_grabber ? ev.y - bar.position.y : bar.size.y / 2.0f;
        if (!on_grabber) _drag_bar_to(ev.y - _grab_y);
        _dragging_bar = true;
        accept_event();
    } else if (ev.type == T::MouseMotion && _dragging_bar) {
        _drag_bar_to(ev.y - _grab_y);
        accept_event();
    } else if (ev.type == T::MouseWheel && ev.wheel != 0) {
        float step = scroll_step > 0 ? scroll_step : std::max(size().y / 8.0f, 20.0f);
        float before = _scroll;
        set_scroll_vertical(_scroll - ev.wheel * step);
        // At either end the wheel is left to whatever is behind.
        if (_scroll != before) accept_event();
    } else if (ev.type == T::Drag) {
        set_scroll_vertical(_scroll - ev.dy);
        accept_event();
    }
}

void ScrollContainer::draw() {
    draw_theme_style("panel");
    Rect2 bar = _bar_rect();
    if (bar.size.x <= 0) return;
    auto look = make_flat_box(get_theme_color("scroll_grabber_color"), Color{0, 0, 0, 0}, int(bar.size.x / 2));
    look->draw(overlay_list(), bar);
}

}  // namespace eng
