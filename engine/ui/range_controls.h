#pragma once
// A progress bar (its "background" trough, its "fill" and an optional percentage) and a
// texture rectangle with stretch modes.
#include "engine/ui/control.h"

namespace eng {

class ProgressBar : public Control {
public:
    explicit ProgressBar(std::string name = "ProgressBar");
    std::vector<std::string> theme_types() const override { return {"ProgressBar"}; }

    double min_value = 0, max_value = 100;
    double value() const { return _value; }
    // Kept between min_value and max_value.
    void set_value(double v);
    void set_range(double min, double max);
    // Share of the range reached, 0 when the range is empty.
    double ratio() const;
    bool show_percentage = true;
    void set_show_percentage(bool s) { show_percentage = s; update_minimum_size(); queue_redraw(); }
    Signal<double> value_changed;

    Vec2 get_minimum_size() const override;
    void draw() override;

private:
    double _value = 0;
};

class TextureRect : public Control {
public:
    enum class StretchMode { Scale, Tile, Keep, KeepCentered, KeepAspect, KeepAspectCentered, KeepAspectCovered };
    // KeepSize asks for the texture's size as minimum; IgnoreSize asks for nothing.
    enum class ExpandMode { KeepSize, IgnoreSize };
    explicit TextureRect(std::shared_ptr<Texture> texture = nullptr, std::string name = "TextureRect");

    const std::shared_ptr<Texture>& texture() const { return _texture; }
    void set_texture(std::shared_ptr<Texture> t);
    StretchMode stretch_mode = StretchMode::Scale;
    ExpandMode expand_mode = ExpandMode::KeepSize;
    void set_stretch_mode(StretchMode m) { stretch_mode = m; queue_redraw(); }
    void set_expand_mode(ExpandMode m) { expand_mode = m; update_minimum_size(); }
    bool flip_h = false, flip_v = false;
    // Where the picture lands and which part of it is shown, for the current size.
    void picture_rects(Rect2& dest, Rect2& source) const;

    Vec2 get_minimum_size() const override;
    void draw() override;

private:
    std::shared_ptr<Texture> _texture;
};

}  // namespace eng
