#pragma once
// Containers place their children: each kind by its own rule, inside its own rectangle, using
// the children's combined minimum sizes and size flags. Hidden children take no space.
#include "engine/ui/control.h"

namespace eng {

class Container : public Control {
public:
    static constexpr uint32_t KIND = NODE_KIND_CONTAINER;
    uint32_t kinds() const override { return Control::kinds() | KIND; }
    Container();
    explicit Container(std::string name);
    std::vector<std::string> theme_types() const override { return {"Container"}; }

    // Places a child in a rectangle by its size flags (fill, or shrink to the begin, centre, end).
    static void fit_child_in_rect(Control* child, const Rect2& rect);
    // Visible children that the container places.
    std::vector<Control*> sortable_children() const;
    // Emitted after the built-in placement; a plain Container placed by a handler is a custom container.
    Signal<> sort_signal;

protected:
    void sort_children() override { sort_signal.emit(); }
};

// A row (or a column when vertical; switchable at run time) with "separation" pixels between
// children. Children with the expand flag share the room left, by stretch ratio.
class BoxContainer : public Container {
public:
    enum class Alignment { Begin, Center, End };
    explicit BoxContainer(bool vertical = false, std::string name = "BoxContainer");
    bool vertical() const { return _vertical; }
    void set_vertical(bool v);
    Alignment alignment = Alignment::Begin;
    void set_alignment(Alignment a) { alignment = a; layout_changed(); }
    Vec2 get_minimum_size() const override;
    std::vector<std::string> theme_types() const override;

protected:
    void sort_children() override;

private:
    bool _vertical;
};

class HBoxContainer : public BoxContainer {
public:
    explicit HBoxContainer(std::string name = "HBoxContainer") : BoxContainer(false, std::move(name)) {}
};

class VBoxContainer : public BoxContainer {
public:
    explicit VBoxContainer(std::string name = "VBoxContainer") : BoxContainer(true, std::move(name)) {}
};

// Children in lines that wrap ("h_separation" and "v_separation" apart); a child wider than the
// line stands alone on its line. Vertical flows fill columns instead. The minimum size is the
// widest child by the lines at the width of the last layout: one line until a layout gives it one.
class FlowContainer : public Container {
public:
    enum class Alignment { Begin, Center, End };
    explicit FlowContainer(bool vertical = false, std::string name = "FlowContainer");
    bool vertical() const { return _vertical; }
    void set_vertical(bool v) { _vertical = v; update_minimum_size(); }
    Alignment alignment = Alignment::Begin;
    Vec2 get_minimum_size() const override;
    std::vector<std::string> theme_types() const override;
    int line_count() const { return _lines; }

protected:
    // The height needed follows the width of the last layout.
    void sort_children() override;

private:
    bool _vertical;
    int _lines = 0;
    float _sorted_length = 0;  // the line length of the last layout; 0 before any
};

class HFlowContainer : public FlowContainer {
public:
    explicit HFlowContainer(std::string name = "HFlowContainer") : FlowContainer(false, std::move(name)) {}
};

// A grid of `columns` columns; a column is as wide as its widest child, a row as tall as its
// tallest; columns (rows) holding an expanding child share the room left.
class GridContainer : public Container {
public:
    explicit GridContainer(std::string name = "GridContainer");
    int columns = 1;
    void set_columns(int c) { columns = std::max(c, 1); update_minimum_size(); }
    Vec2 get_minimum_size() const override;
    std::vector<std::string> theme_types() const override { return {"GridContainer", "Container"}; }

protected:
    void sort_children() override;
};

// Children fill it less the constants "margin_left", "margin_top", "margin_right", "margin_bottom".
class MarginContainer : public Container {
public:
    explicit MarginContainer(std::string name = "MarginContainer");
    Vec2 get_minimum_size() const override;
    std::vector<std::string> theme_types() const override { return {"MarginContainer", "Container"}; }
    void set_margins(int left, int top, int right, int bottom);

protected:
    void sort_children() override;
};

// Children at their minimum size, centred (or at the top-left corner when use_top_left).
class CenterContainer : public Container {
public:
    explicit CenterContainer(std::string name = "CenterContainer");
    bool use_top_left = false;
    Vec2 get_minimum_size() const override;
    std::vector<std::string> theme_types() const override { return {"CenterContainer", "Container"}; }

protected:
    void sort_children() override;
};

// Draws its "panel" style and fits the children inside the style's content margins.
class PanelContainer : public Container {
public:
    explicit PanelContainer(std::string name = "PanelContainer");
    Vec2 get_minimum_size() const override;
    std::vector<std::string> theme_types() const override { return {"PanelContainer"}; }
    void draw() override;

protected:
    void sort_children() override;
};

// The largest combined minimum size of the children (plus padding): what the simple stacking
// containers need.
Vec2 largest_child_minimum(const Container& c);

}  // namespace eng
