#pragma once
// Label: text in the theme's font, size and colour ("font_color", "font_size", "line_spacing",
// "outline_size" with "font_outline_color"), with wrapping, an ellipsis, a line limit,
// alignment and upper case.
#include "engine/ui/control.h"
#include "engine/ui/text_layout.h"

namespace eng {

class Label : public Control {
public:
    explicit Label(std::string text = "", std::string name = "Label");
    std::vector<std::string> theme_types() const override { return {"Label"}; }

    const std::string& text() const { return _text; }
    void set_text(std::string text);
    bool autowrap() const { return _wrap; }
    // Wraps at word boundaries; a word longer than the line is broken.
    void set_autowrap(bool wrap);
    // Lines wider than the label end in "…" (and the label asks for no width of its own).
    void set_ellipsis(bool on);
    bool ellipsis() const { return _ellipsis; }
    void set_max_lines_visible(int lines);
    void set_uppercase(bool on);
    HAlign horizontal_alignment = HAlign::Left;
    VAlign vertical_alignment = VAlign::Top;
    void set_horizontal_alignment(HAlign a) { horizontal_alignment = a; queue_redraw(); }
    void set_vertical_alignment(VAlign a) { vertical_alignment = a; queue_redraw(); }

    // The text as shown (upper-cased when asked).
    std::string shown_text() const;
    // The lines as drawn at the current width, ellipses included.
    std::vector<std::string> visible_lines() const;
    int line_count() const { return int(lines().size()); }
    float line_height() const;

    Vec2 get_minimum_size() const override;
    void draw() override;

protected:
    void on_resized() override;
    void on_theme_changed() override;

private:
    const std::vector<TextLine>& lines() const;
    void text_changed();

    std::string _text;
    bool _wrap = false, _ellipsis = false, _upper = false;
    int _max_lines = -1;
    mutable std::vector<TextLine> _lines;
    mutable std::string _shown;
    mutable float _lines_width = -2;
    mutable int _lines_size = 0;
    mutable bool _lines_valid = false;
};

}  // namespace eng
