#pragma once
// Rich text: the BBCode subset [color=#rgb|#rrggbb|#rrggbbaa]…[/color], [font_size=N]…[/font_size]
// and [lb] for "[", with line breaks and word wrap. Any other bracket is shown as it is.
// It can grow to fit its content, or scroll inside itself and follow the end as lines arrive.
#include <optional>

#include "engine/ui/control.h"
#include "engine/ui/font.h"

namespace eng {

struct RichSpan {
    std::string text;
    std::optional<Color> color;
    int font_size = 0;  // 0: the label's own size
};

// Parses the markup into spans of plain text with their colour and size.
std::vector<RichSpan> parse_bbcode(std::string_view markup);
// Colour of a [color=…] value, or nothing when it is not one.
std::optional<Color> parse_bbcode_color(std::string_view value);
// Plain text as markup: every "[" written "[lb]", so it shows as typed and opens no tag.
std::string escape_bbcode(std::string_view plain);

class RichTextLabel : public Control {
public:
    explicit RichTextLabel(std::string text = "", std::string name = "RichTextLabel");
    std::vector<std::string> theme_types() const override { return {"RichTextLabel"}; }

    const std::string& text() const { return _text; }
    void set_text(std::string markup);
    void append_text(std::string_view markup);
    // Adds plain text: brackets are escaped.
    void add_text(std::string_view plain);
    void newline() { append_text("\n"); }
    void clear() { set_text(""); }
    std::string get_parsed_text() const;
    const std::vector<RichSpan>& spans() const { return _spans; }

    // The minimum height is the content's: the label grows instead of scrolling.
    bool fit_content = false;
    void set_fit_content(bool fit);
    // Keeps the last line in view when text is added.
    bool scroll_following = false;
    float scroll() const { return _scroll; }
    void set_scroll(float y);
    float content_height() const;
    // The width of the widest line when nothing wraps, inner margins included.
    float unwrapped_width() const;
    int line_count() const;

    Vec2 get_minimum_size() const override;
    void gui_input(InputEvent& ev) override;
    void draw() override;

protected:
    void on_resized() override;
    void on_theme_changed() override;

private:
    struct Run {
        ShapedText shaped;
        float x;
        int size;
        Color color;
    };
    struct Line {
        std::vector<Run> runs;
        float ascent = 0, height = 0;
    };
    const std::vector<Line>& lines() const;
    void changed();

    std::string _text;
    std::vector<RichSpan> _spans;
    float _scroll = 0;
    mutable std::vector<Line> _lines;
    mutable float _lines_width = -1;
    mutable bool _lines_valid = false;
};

}  // namespace eng
