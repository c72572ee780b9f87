/*
 * Edits one line of UTF-8 text with a caret, a selection, the mouse and the keyboard. The caret
 * and the anchor are columns counted in characters, while the text is stored in bytes, so each
 * edit converts columns with utf8::byte_offset first. Input events enter through gui_input, which
 * passes key presses to on_key; typing and pasting end in insert_text_at_caret, deleting and
 * cutting in erase, and both emit text_changed. draw() updates the horizontal scroll that
 * gui_input uses to turn a pointer position into a column.
 */
#include "engine/ui/line_edit.h"

#include <cmath>

#include <SDL2/SDL_keycode.h>
#include <SDL2/SDL_scancode.h>

#include "engine/input/clipboard.h"
#include "engine/ui/font.h"
#include "engine/ui/utf8.h"

namespace eng {

namespace {

// Counts characters, not bytes, so a multi-byte character is never split. A max_chars of zero or
// less means no limit and returns the whole text.
std::string cut_to(std::string_view text, int max_chars) {
    if (max_chars <= 0) return std::string(text);
    return std::string(text.substr(0, utf8::byte_offset(text, size_t(max_chars))));
}

// Typed text loses control characters (line breaks and tabs included).
std::string printable(std::string_view text) {
    std::string out;
    // The cast matters where char is signed: bytes of multi-byte characters would compare as
    // negative and be dropped.
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) out += c;
    return out;
}

// Letters and digits of any script make words; blanks and signs separate them.
bool is_word_char(char32_t c) {
    return c >= 0x80 || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

}  // namespace

LineEdit::LineEdit(std::string name) : Control(std::move(name)) {
    focus_mode = FocusMode::All;
    mouse_filter = MouseFilter::Stop;
}

size_t LineEdit::length() const { return utf8::length(_text); }

// Puts the caret at the end, drops the selection and emits no text_changed: that signal is for
// edits made through the field.
void LineEdit::set_text(std::string text) {
    _text = cut_to(text, max_length);
    _caret = _anchor = int(length());
    queue_redraw();
}

void LineEdit::set_max_length(int n) {
    max_length = std::max(n, 0);
    // Shortening goes through set_text, so it also moves the caret to the end and drops the
    // selection.
    if (max_length > 0 && int(length()) > max_length) set_text(_text);
}

void LineEdit::set_caret_column(int column) { move_caret(column, false); }

void LineEdit::move_caret(int column, bool extend) {
    _caret = std::clamp(column, 0, int(length()));
    if (!extend) _anchor = _caret;
    queue_redraw();
}

// The anchor takes `from` and the caret takes `to`, so a later move with Shift extends from the
// `to` side. Both are clamped to the text.
void LineEdit::select(int from, int to) {
    const int n = int(length());
    _anchor = std::clamp(from, 0, n);
    _caret = std::clamp(to, 0, n);
    queue_redraw();
}

std::string LineEdit::selected_text() const {
    const size_t b0 = utf8::byte_offset(_text, size_t(selection_from()));
    const size_t b1 = utf8::byte_offset(_text, size_t(selection_to()));
    return _text.substr(b0, b1 - b0);
}

// Leaves the redraw and the signal to the caller, so that replacing a selection by typed text
// emits text_changed once.
bool LineEdit::remove_selection() {
    if (!has_selection()) return false;
    const int from = selection_from();
    const size_t b0 = utf8::byte_offset(_text, size_t(from));
    const size_t b1 = utf8::byte_offset(_text, size_t(selection_to()));
    _text.erase(b0, b1 - b0);
    _caret = _anchor = from;
    return true;
}

void LineEdit::insert_text_at_caret(std::string_view typed) {
    std::string add = printable(typed);
    // Input made only of control characters returns here, before the selection is removed.
    if (add.empty()) return;
    const bool removed = remove_selection();
    const int len = int(length());
    if (max_length > 0) add = cut_to(add, std::max(max_length - len, 0));
    if (!add.empty()) {
        _text.insert(utf8::byte_offset(_text, size_t(_caret)), add);
        _caret = _anchor = _caret + int(utf8::length(add));
    }
    queue_redraw();
    if (removed || !add.empty()) text_changed.emit(_text);
}

// An existing selection takes precedence over the given range. Backspace with the caret at 3
// passes 2 and 3; at 0 the range is clamped to nothing, so no signal is emitted.
void LineEdit::erase(int from, int to) {
    if (!has_selection()) select(from, to);
    if (!remove_selection()) return;
    queue_redraw();
    text_changed.emit(_text);
}

void LineEdit::copy_selection() {
    if (has_selection() && !secret) clipboard::set_text(selected_text());
}

// Columns of this string are used as columns of _text by column_at and draw, so secret_character
// has to be a single character.
std::string LineEdit::shown_text() const {
    if (!secret) return _text;
    std::string out;
    for (size_t i = 0, n = length(); i < n; ++i) out += secret_character;
    return out;
}

Vec2 LineEdit::get_minimum_size() const {
    auto font = get_theme_font();
    int fsize = get_theme_font_size();
    auto style = get_theme_stylebox("normal");
    // Depends on the font and style but not on the text, so typing never changes the size asked
    // for.
    return style->minimum_size() + Vec2(std::ceil(font->string_width("MMMM", fsize)), font->height(fsize));
}

// Takes x from the start of the text and returns the nearest gap between characters. For a
// character spanning 10 to 20, x = 14 gives the column before it and x = 16 the one after.
int LineEdit::column_at(float x) const {
    std::string shown = shown_text();
    auto font = get_theme_font();
    int fsize = get_theme_font_size();
    int n = int(utf8::length(shown));
    for (int i = 0; i < n; ++i) {
        float a = font->string_width(shown.substr(0, utf8::byte_offset(shown, size_t(i))), fsize);
        float b = font->string_width(shown.substr(0, utf8::byte_offset(shown, size_t(i + 1))), fsize);
        if (x < (a + b) * 0.5f) return i;
    }
    return n;
}

std::pair<int, int> LineEdit::word_at(int column) const {
    const std::vector<char32_t> cps = utf8::decode(_text);
    const int n = int(cps.size());
    if (n == 0) return {0, 0};
    // A secret field shows no words: the whole of it.
    if (secret) return {0, n};
    // A column at the end of the text picks the last character. In "ab  cd" column 6 gives 4 to 6,
    // and column 2 gives the run of blanks, 2 to 4.
    const int at = std::clamp(column < n ? column : n - 1, 0, n - 1);
    const bool word = is_word_char(cps[size_t(at)]);
    int from = at, to = at + 1;
    while (from > 0 && is_word_char(cps[size_t(from - 1)]) == word) --from;
    while (to < n && is_word_char(cps[size_t(to)]) == word) ++to;
    return {from, to};
}

void LineEdit::on_focus_exit() {
    // Ends a drag as well, or later mouse motion would go on extending the selection.
    _mouse_selecting = false;
    deselect();
    Control::on_focus_exit();
}

void LineEdit::gui_input(InputEvent& ev) {
    using T = InputEvent::Type;
    auto style = get_theme_stylebox(has_focus() ? "focus" : "normal");
    // Undoes the shift applied when drawing: with ev.x at 50, an offset of 8 and a scroll of 30,
    // the position in the text is 72.
    const auto column_under = [&] { return column_at(ev.x - style->offset().x + _scroll_x); };
    if (ev.type == T::MouseButton && ev.button == 1) {
        if (ev.pressed && ev.double_click) {
            const auto [from, to] = word_at(column_under());
            select(from, to);
            _mouse_selecting = false;
        } else if (ev.pressed) {
            // Caret and anchor both land here; the anchor then stays put while motion extends the
            // selection.
            set_caret_column(column_under());
            _mouse_selecting = true;
        } else {
            _mouse_selecting = false;
        }
        accept_event();
        return;
    }
    if (ev.type == T::MouseMotion && _mouse_selecting) {
        move_caret(column_under(), true);
        accept_event();
        return;
    }
    if (ev.type == T::Touch && ev.pressed) {
        set_caret_column(column_under());
        accept_event();
        return;
    }
    if (!has_focus()) return;
    if (ev.type == T::Text) {
        // A read-only field still accepts the event, without changing its text.
        if (editable) insert_text_at_caret(ev.text);
        accept_event();
        return;
    }
    if (ev.type != T::Key) return;
    // While typing, every key belongs to the field.
    accept_event();
    if (ev.pressed) on_key(ev);
}

void LineEdit::on_key(const InputEvent& ev) {
    const bool ctrl = (ev.modifiers & KMOD_CTRL) != 0;
    const bool shift = (ev.modifiers & KMOD_SHIFT) != 0;
    // Without Shift an arrow first ends the selection at its side.
    const auto arrow = [&](int step) {
        // With 2 to 5 selected, Left goes to 2 and Right to 5, wherever the caret was.
        if (shift || !has_selection())
            move_caret(_caret + step, shift);
        else
            set_caret_column(step < 0 ? selection_from() : selection_to());
    };
    switch (ev.physical) {
        case SDL_SCANCODE_BACKSPACE:
            if (editable) erase(_caret - 1, _caret);
            break;
        case SDL_SCANCODE_DELETE:
            if (editable) erase(_caret, _caret + 1);
            break;
        case SDL_SCANCODE_LEFT: arrow(-1); break;
        case SDL_SCANCODE_RIGHT: arrow(1); break;
        case SDL_SCANCODE_HOME: move_caret(0, shift); break;
        case SDL_SCANCODE_END: move_caret(int(length()), shift); break;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER: text_submitted.emit(_text); break;
        case SDL_SCANCODE_ESCAPE: release_focus(); break;
        case SDL_SCANCODE_A:
            if (ctrl) select_all();
            break;
        case SDL_SCANCODE_C:
            if (ctrl) copy_selection();
            break;
        case SDL_SCANCODE_X:
            // A secret field must be excluded here: copy_selection would copy nothing and the
            // erase would then lose the text.
            if (ctrl && editable && !secret && has_selection()) {
                copy_selection();
                erase(selection_from(), selection_to());
            }
            break;
        case SDL_SCANCODE_V:
            // Pasted text is filtered like typed text, so line breaks in it disappear.
            if (ctrl && editable) insert_text_at_caret(clipboard::text());
            break;
        default: break;
    }
}

void LineEdit::draw() {
    Rect2 r({0, 0}, size());
    bool focused = has_focus();
    auto style = get_theme_stylebox(focused && has_theme_stylebox("focus") ? "focus" : "normal");
    draw_style_box(style, r);
    Rect2 inner = style->content_rect(r);
    auto font = get_theme_font();
    int fsize = get_theme_font_size();
    float baseline = inner.position.y + std::floor((inner.size.y - font->height(fsize)) * 0.5f) + font->ascent(fsize);
    std::string shown = shown_text();
    // Measured from the start of the text, before scrolling. With an inner width of 100 and a
    // caret at 150, the scroll becomes 52 and the caret, 2 wide, sits at 98, just inside.
    float caret_x = font->string_width(shown.substr(0, utf8::byte_offset(shown, size_t(_caret))), fsize);
    // Scroll so the caret stays inside the field.
    if (caret_x - _scroll_x > inner.size.x - 2) _scroll_x = caret_x - inner.size.x + 2;
    if (caret_x - _scroll_x < 0) _scroll_x = caret_x;
    if (has_selection() && focused) {
        const auto x_of = [&](int column) {
            float x = font->string_width(shown.substr(0, utf8::byte_offset(shown, size_t(column))), fsize) - _scroll_x;
            // Selection ends scrolled out of view are held at the field's edges, so the highlight
            // stays within the content.
            return inner.position.x + std::clamp(x, 0.0f, inner.size.x);
        };
        const float x0 = x_of(selection_from()), x1 = x_of(selection_to());
        draw_rect(Rect2(x0, baseline - font->ascent(fsize), x1 - x0, font->height(fsize)), get_theme_color("selection_color"));
    }
    if (shown.empty()) {
        _scroll_x = 0;
        if (!placeholder_text.empty()) {
            ShapedText p = font->shape(placeholder_text, fsize);
            font->draw(draw_list(), {inner.position.x, baseline}, p, fsize, get_theme_color("font_placeholder_color"));
        }
    } else {
        // Glyphs scrolled out to the left are skipped; the right side is cut by the clip.
        ShapedText s = font->shape(shown, fsize);
        ShapedText visible;
        for (ShapedGlyph g : s.glyphs) {
            g.x -= _scroll_x;
            // A glyph reaching more than half a pixel past either edge is left out whole.
            if (g.x < -0.5f || g.x + g.advance > inner.size.x + 0.5f) continue;
            visible.glyphs.push_back(g);
        }
        font->draw(draw_list(), {inner.position.x, baseline}, visible, fsize, get_theme_color("font_color"));
    }
    // A read-only field keeps its selection highlight but shows no caret.
    if (focused && editable) {
        float x = std::floor(inner.position.x + caret_x - _scroll_x);
        float h = font->height(fsize);
        draw_rect(Rect2(x, baseline - font->ascent(fsize), 2, h), get_theme_color("caret_color"));
    }
}

}  // namespace eng
