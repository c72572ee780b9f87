#include "engine/ui/line_edit.h"

#include <cmath>

#include <SDL2/SDL.h>

#include "engine/ui/font.h"
#include "engine/ui/utf8.h"

namespace eng {

namespace {

std::string cut_to(std::string_view text, int max_chars) {
    if (max_chars <= 0) return std::string(text);
    return std::string(text.substr(0, utf8::byte_offset(text, size_t(max_chars))));
}

// Typed text loses control characters (line breaks and tabs included).
std::string printable(std::string_view text) {
    std::string out;
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) out += c;
    return out;
}

}  // namespace

LineEdit::LineEdit(std::string name) : Control(std::move(name)) {
    focus_mode = FocusMode::All;
    mouse_filter = MouseFilter::Stop;
}

void LineEdit::set_text(std::string text) {
    _text = cut_to(text, max_length);
    _caret = int(utf8::length(_text));
    queue_redraw();
}

void LineEdit::set_max_length(int n) {
    max_length = std::max(n, 0);
    if (max_length > 0 && int(utf8::length(_text)) > max_length) set_text(_text);
}

void LineEdit::set_caret_column(int column) {
    _caret = std::clamp(column, 0, int(utf8::length(_text)));
    queue_redraw();
}

void LineEdit::insert_text_at_caret(std::string_view typed) {
    std::string add = printable(typed);
    int len = int(utf8::length(_text));
    if (max_length > 0) add = cut_to(add, std::max(max_length - len, 0));
    if (add.empty()) return;
    size_t at = utf8::byte_offset(_text, size_t(_caret));
    _text.insert(at, add);
    _caret += int(utf8::length(add));
    queue_redraw();
    text_changed.emit(_text);
}

void LineEdit::erase(int from, int to) {
    from = std::max(from, 0);
    to = std::min(to, int(utf8::length(_text)));
    if (from >= to) return;
    size_t b0 = utf8::byte_offset(_text, size_t(from)), b1 = utf8::byte_offset(_text, size_t(to));
    _text.erase(b0, b1 - b0);
    _caret = from;
    queue_redraw();
    text_changed.emit(_text);
}

std::string LineEdit::shown_text() const {
    if (!secret) return _text;
    std::string out;
    for (size_t i = 0, n = utf8::length(_text); i < n; ++i) out += secret_character;
    return out;
}

Vec2 LineEdit::get_minimum_size() const {
    auto font = get_theme_font();
    int fsize = get_theme_font_size();
    auto style = get_theme_stylebox("normal");
    return style->minimum_size() + Vec2(std::ceil(font->string_width("MMMM", fsize)), font->height(fsize));
}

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

void LineEdit::gui_input(InputEvent& ev) {
    using T = InputEvent::Type;
    auto style = get_theme_stylebox(has_focus() ? "focus" : "normal");
    if ((ev.type == T::MouseButton && ev.button == 1 && ev.pressed) || (ev.type == T::Touch && ev.pressed)) {
        set_caret_column(column_at(ev.x - style->offset().x + _scroll_x));
        accept_event();
        return;
    }
    if (!has_focus()) return;
    if (ev.type == T::Text) {
        if (editable) insert_text_at_caret(ev.text);
        accept_event();
        return;
    }
    if (ev.type != T::Key) return;
    // While typing, every key belongs to the field.
    accept_event();
    if (!ev.pressed) return;
    bool ctrl = (ev.modifiers & KMOD_CTRL) != 0;
    switch (ev.physical) {
        case SDL_SCANCODE_BACKSPACE:
            if (editable) erase(_caret - 1, _caret);
            break;
        case SDL_SCANCODE_DELETE:
            if (editable) erase(_caret, _caret + 1);
            break;
        case SDL_SCANCODE_LEFT: set_caret_column(_caret - 1); break;
        case SDL_SCANCODE_RIGHT: set_caret_column(_caret + 1); break;
        case SDL_SCANCODE_HOME: set_caret_column(0); break;
        case SDL_SCANCODE_END: set_caret_column(int(utf8::length(_text))); break;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER: text_submitted.emit(_text); break;
        case SDL_SCANCODE_ESCAPE: release_focus(); break;
        case SDL_SCANCODE_V:
            if (ctrl && editable && SDL_WasInit(SDL_INIT_VIDEO) && SDL_HasClipboardText()) {
                char* clip = SDL_GetClipboardText();
                if (clip) insert_text_at_caret(clip);
                SDL_free(clip);
            }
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
    float caret_x = font->string_width(shown.substr(0, utf8::byte_offset(shown, size_t(_caret))), fsize);
    // Scroll so the caret stays inside the field.
    if (caret_x - _scroll_x > inner.size.x - 2) _scroll_x = caret_x - inner.size.x + 2;
    if (caret_x - _scroll_x < 0) _scroll_x = caret_x;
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
            if (g.x < -0.5f || g.x + g.advance > inner.size.x + 0.5f) continue;
            visible.glyphs.push_back(g);
        }
        font->draw(draw_list(), {inner.position.x, baseline}, visible, fsize, get_theme_color("font_color"));
    }
    if (focused && editable) {
        float x = std::floor(inner.position.x + caret_x - _scroll_x);
        float h = font->height(fsize);
        draw_rect(Rect2(x, baseline - font->ascent(fsize), 2, h), get_theme_color("caret_color"));
    }
}

}  // namespace eng
