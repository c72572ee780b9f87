#pragma once
// A vertical scroll area: its child takes the full width and at least the full height, and is
// moved up by the scroll amount (kept between 0 and the overflow). The mouse wheel and a touch
// drag scroll it; a thin bar shows where the view is when the child overflows, and the mouse
// drags it (a press on the bar's track brings the bar under the pointer first).
#include "engine/ui/container.h"

namespace eng {

class ScrollContainer : public Container {
public:
    explicit ScrollContainer(std::string name = "ScrollContainer");
    std::vector<std::string> theme_types() const override { return {"ScrollContainer", "Container"}; }

    float scroll_vertical() const { return _scroll; }
    void set_scroll_vertical(float value);
    // How far the child reaches beyond the view (0 when it fits).
    float max_scroll() const;
    // Pixels a wheel notch scrolls; 0 means an eighth of the view, at least 20.
    float scroll_step = 0;
    // Keeps the end in view when the content grows while the view is at the end.
    bool follow_end = false;
    // Scrolls the least amount that shows a descendant whole.
    void ensure_control_visible(Control* descendant);

    Vec2 get_minimum_size() const override;
    bool takes_point_before_children(Vec2 local) const override;
    void gui_input(InputEvent& ev) override;
    void draw() override;
    Signal<> scrolled;

protected:
    void sort_children() override;

private:
    // The bar as drawn, and the strip along the right edge that the mouse grabs it by.
    Rect2 _bar_rect() const;
    bool _on_bar_strip(Vec2 local) const;
    // Scrolls so that the bar's top lies at y.
    void _drag_bar_to(float y);

    float _scroll = 0;
    bool _dragging_bar = false;
    float _grab_y = 0;  // where the pointer holds the bar, from the bar's top
    float _content_h = 0;
    bool _at_end = true;
};

}  // namespace eng
