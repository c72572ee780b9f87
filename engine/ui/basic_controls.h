#pragma once
// Simple drawn controls: a panel (its "panel" style), a colour rectangle and separators.
#include "engine/ui/control.h"

namespace eng {

class Panel : public Control {
public:
    explicit Panel(std::string name = "Panel") : Control(std::move(name)) {}
    std::vector<std::string> theme_types() const override { return {"Panel"}; }
    void draw() override;
};

class ColorRect : public Control {
public:
    explicit ColorRect(Color color = Color{1, 1, 1, 1}, std::string name = "ColorRect")
        : Control(std::move(name)), _color(color) {}
    Color color() const { return _color; }
    void set_color(Color c) { _color = c; queue_redraw(); }
    void draw() override;

private:
    Color _color;
};

// A line across (horizontal) or down (vertical) the middle, "separation" pixels of room.
class Separator : public Control {
public:
    explicit Separator(bool vertical = false, std::string name = "Separator");
    std::vector<std::string> theme_types() const override { return {_vertical ? "VSeparator" : "HSeparator", "Separator"}; }
    Vec2 get_minimum_size() const override;
    void draw() override;

private:
    bool _vertical;
};

class HSeparator : public Separator {
public:
    explicit HSeparator(std::string name = "HSeparator") : Separator(false, std::move(name)) {}
};

class VSeparator : public Separator {
public:
    explicit VSeparator(std::string name = "VSeparator") : Separator(true, std::move(name)) {}
};

}  // namespace eng
