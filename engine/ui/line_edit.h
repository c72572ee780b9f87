#pragma once
// A one-line text field: placeholder, secret entry, a length limit in characters, a caret that
// follows the keyboard and the mouse, submit on Enter, and Escape to leave the field.
#include "engine/ui/control.h"

namespace eng {

class LineEdit : public Control {
public:
    explicit LineEdit(std::string name = "LineEdit");
    std::vector<std::string> theme_types() const override { return {"LineEdit"}; }
    bool is_text_field() const override { return true; }

    const std::string& text() const { return _text; }
    // Sets the text (cut to max_length) without emitting text_changed; the caret goes to the end.
    void set_text(std::string text);
    std::string placeholder_text;
    void set_placeholder(std::string p) { placeholder_text = std::move(p); queue_redraw(); }
    bool secret = false;
    std::string secret_character = "\xE2\x80\xA2";
    void set_secret(bool s) { secret = s; queue_redraw(); }
    // At most this many characters; 0 means no limit.
    int max_length = 0;
    void set_max_length(int n);
    bool editable = true;
    int caret_column() const { return _caret; }
    void set_caret_column(int column);
    // Inserts at the caret as if typed (limit applied); emits text_changed when something went in.
    void insert_text_at_caret(std::string_view text);

    Signal<std::string> text_changed;
    Signal<std::string> text_submitted;

    Vec2 get_minimum_size() const override;
    void gui_input(InputEvent& ev) override;
    void draw() override;

private:
    std::string shown_text() const;
    int column_at(float x) const;
    void erase(int from, int to);
    std::string _text;
    int _caret = 0;
    float _scroll_x = 0;
};

}  // namespace eng
