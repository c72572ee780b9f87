#pragma once
// A one-line text field: placeholder, secret entry, a length limit in characters, a caret that
// follows the keyboard and the mouse, submit on Enter, and Escape to leave the field. Text is
// selected with Shift and the arrows, Home or End, a mouse drag, a double click (a word) or
// Ctrl+A; Ctrl+C, Ctrl+X and Ctrl+V copy, cut and paste through the clipboard, and what is typed
// or pasted replaces the selection. A secret field never gives its text to the clipboard.
#include <algorithm>
#include <utility>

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
    // Moves the caret there; the selection goes.
    void set_caret_column(int column);
    // Inserts at the caret as if typed (replacing the selection, limit applied); emits
    // text_changed when something went in.
    void insert_text_at_caret(std::string_view text);

    // The selection runs from the anchor to the caret, in characters.
    bool has_selection() const { return _anchor != _caret; }
    int selection_from() const { return std::min(_anchor, _caret); }
    int selection_to() const { return std::max(_anchor, _caret); }
    std::string selected_text() const;
    // Selects from one column to the other; the caret ends at `to`.
    void select(int from, int to);
    void select_all() { select(0, int(length())); }
    void deselect() { select(_caret, _caret); }

    Signal<std::string> text_changed;
    Signal<std::string> text_submitted;

    Vec2 get_minimum_size() const override;
    void gui_input(InputEvent& ev) override;
    void draw() override;
    void on_focus_exit() override;

private:
    size_t length() const;
    std::string shown_text() const;
    int column_at(float x) const;
    // The word (or the run of blanks or signs) around a column, as [from, to).
    std::pair<int, int> word_at(int column) const;
    // Deletes the selection, or else the characters from..to, and tells when something went.
    void erase(int from, int to);
    // Removes the selection without telling; true when there was one.
    bool remove_selection();
    void move_caret(int column, bool extend);
    void on_key(const InputEvent& ev);
    void copy_selection();
    std::string _text;
    int _caret = 0;
    int _anchor = 0;
    bool _mouse_selecting = false;
    float _scroll_x = 0;
};

}  // namespace eng
