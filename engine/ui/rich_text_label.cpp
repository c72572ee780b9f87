/*
 * Turns markup into styled spans, wraps them into lines of positioned runs and draws those with
 * optional scrolling. A text change reparses the whole markup and marks the line cache stale;
 * lines() rebuilds it on the next request, and height, scroll limits and drawing all work from
 * that cache. The cache remembers only the width it was built for, so other changes that affect
 * layout must clear _lines_valid.
 */
#include "engine/ui/rich_text_label.h"

#include <charconv>
#include <cmath>

#include "engine/ui/font.h"
#include "engine/ui/utf8.h"

namespace eng {

std::optional<Color> parse_bbcode_color(std::string_view v) {
    if (v.empty() || v[0] != '#') return std::nullopt;
    v.remove_prefix(1);
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    // Checking every digit first means the conversions below never see -1.
    for (char c : v)
        if (digit(c) < 0) return std::nullopt;
    float ch[4] = {0, 0, 0, 1};
    if (v.size() == 3 || v.size() == 4) {
        // One digit stands for a doubled pair, and multiplying by 17 does that: f is 15 * 17 =
        // 255, 8 is 136. Without a fourth digit alpha stays 1.
        for (size_t i = 0; i < v.size(); ++i) ch[i] = float(digit(v[i]) * 17) / 255.0f;
    } else if (v.size() == 6 || v.size() == 8) {
        for (size_t i = 0; i < v.size() / 2; ++i) ch[i] = float(digit(v[2 * i]) * 16 + digit(v[2 * i + 1])) / 255.0f;
    } else {
        return std::nullopt;
    }
    return Color{ch[0], ch[1], ch[2], ch[3]};
}

// Colours and sizes sit on separate stacks, so their tags may overlap without nesting, and a tag
// left open applies to the end of the text.
std::vector<RichSpan> parse_bbcode(std::string_view s) {
    std::vector<RichSpan> spans;
    std::vector<Color> colors;
    std::vector<int> sizes;
    std::string current;
    auto flush = [&] {
        if (current.empty()) return;
        RichSpan span;
        span.text = std::move(current);
        if (!colors.empty()) span.color = colors.back();
        span.font_size = sizes.empty() ? 0 : sizes.back();
        auto same = [](const std::optional<Color>& a, const std::optional<Color>& b) {
            return a.has_value() == b.has_value() && (!a || same_color(*a, *b));
        };
        // Joins text to the previous span when the style is the same, so an empty colour pair
        // between "a" and "b" still yields one span, "ab".
        if (!spans.empty() && same(spans.back().color, span.color) && spans.back().font_size == span.font_size)
            spans.back().text += span.text;
        else
            spans.push_back(std::move(span));
        // A moved-from string has an unspecified value, so it has to be cleared before reuse.
        current.clear();
    };
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] != '[') {
            current += s[i++];
            continue;
        }
        size_t close = s.find(']', i);
        // Without any closing bracket ahead, nothing further can be a tag and the rest is taken as
        // text.
        if (close == std::string_view::npos) {
            current += s.substr(i);
            break;
        }
        std::string_view tag = s.substr(i + 1, close - i - 1);
        bool known = true;
        if (tag == "lb") {
            current += '[';
        } else if (tag.starts_with("color=") && parse_bbcode_color(tag.substr(6))) {
            // Text collected so far must be flushed before the stack changes, or it would take on
            // the new style. The closing tags flush first for the same reason.
            flush();
            colors.push_back(*parse_bbcode_color(tag.substr(6)));
        } else if (tag == "/color" && !colors.empty()) {
            flush();
            colors.pop_back();
        } else if (tag.starts_with("font_size=")) {
            std::string_view num = tag.substr(10);
            int n = 0;
            auto res = std::from_chars(num.data(), num.data() + num.size(), n);
            // The pointer check demands that the whole value is a number, so "12px" is refused, as
            // are 0, negatives, overflow and sizes above 512.
            known = res.ec == std::errc() && res.ptr == num.data() + num.size() && n > 0 && n <= 512;
            if (known) {
                flush();
                sizes.push_back(n);
            }
        } else if (tag == "/font_size" && !sizes.empty()) {
            flush();
            sizes.pop_back();
        } else {
            known = false;
        }
        if (!known) {
            // Not markup we read: the bracket is text.
            current += '[';
            // Steps past the bracket only, not to the closing one, so a real tag inside is still
            // found: "[x[lb]" gives "[x[".
            ++i;
            continue;
        }
        i = close + 1;
    }
    flush();
    return spans;
}

// --- RichTextLabel ---

RichTextLabel::RichTextLabel(std::string text, std::string name) : Control(std::move(name)) {
    clip_contents = true;
    set_text(std::move(text));
}

void RichTextLabel::changed() {
    // Has to come before the minimum size update, which may ask for the content height and would
    // otherwise measure old lines.
    _lines_valid = false;
    update_minimum_size();
    queue_redraw();
}

void RichTextLabel::set_text(std::string markup) {
    _text = std::move(markup);
    _spans = parse_bbcode(_text);
    _scroll = 0;
    changed();
}

void RichTextLabel::append_text(std::string_view markup) {
    float old_max = std::max(content_height() - size().y, 0.0f);
    // Taken before the text grows, since afterwards the old end is no longer the end. A reader who
    // has scrolled up is left in place.
    bool at_end = _scroll >= old_max - 0.5f;
    _text += markup;
    // Parses everything again instead of the new piece alone, so a tag opened in an earlier piece
    // carries on into this one. The cost grows with the total text.
    _spans = parse_bbcode(_text);
    changed();
    // The full height is more than the scroll limit; set_scroll cuts it back to the end.
    if (scroll_following && at_end) set_scroll(content_height());
}

std::string escape_bbcode(std::string_view plain) {
    std::string escaped;
    escaped.reserve(plain.size());
    for (char c : plain) {
        // Only the opening bracket needs escaping, because a closing one on its own is already
        // plain text.
        if (c == '[')
            escaped += "[lb]";
        else
            escaped += c;
    }
    return escaped;
}

void RichTextLabel::add_text(std::string_view plain) { append_text(escape_bbcode(plain)); }

std::string RichTextLabel::get_parsed_text() const {
    std::string out;
    for (const RichSpan& s : _spans) out += s.text;
    return out;
}

void RichTextLabel::set_fit_content(bool fit) {
    fit_content = fit;
    // A label that grows with its content does not clip; one that scrolls must.
    clip_contents = !fit;
    changed();
}

void RichTextLabel::set_scroll(float y) {
    auto style = get_theme_stylebox("normal");
    float view = size().y - style->minimum_size().y;
    // With a content height of 300, a size of 120 and margins of 20, the view is 100 and the
    // scroll runs from 0 to 200. Content shorter than the view pins it to 0.
    _scroll = std::clamp(y, 0.0f, std::max(content_height() - view, 0.0f));
    queue_redraw();
}

// The returned reference points into the cache, and its contents are replaced by the next rebuild.
const std::vector<RichTextLabel::Line>& RichTextLabel::lines() const {
    auto style = get_theme_stylebox("normal");
    float width = std::max(size().x - style->minimum_size().x, 1.0f);
    if (_lines_valid && width == _lines_width) return _lines;
    _lines.clear();
    auto font = get_theme_font();
    int base_size = get_theme_font_size("normal_font_size");
    Color base_color = get_theme_color("default_color");
    Line line;
    float x = 0;
    auto finish = [&](int empty_size) {
        // A line without runs still needs a height, taken from the font size in force at the
        // break.
        if (line.runs.empty()) {
            line.ascent = font->ascent(empty_size);
            line.height = font->height(empty_size);
        }
        _lines.push_back(std::move(line));
        line = Line();
        x = 0;
    };
    auto place = [&](ShapedText shaped, int fsize, Color color) {
        // The largest ascent in the line becomes the common baseline, so runs of different sizes
        // stand on it together.
        line.ascent = std::max(line.ascent, font->ascent(fsize));
        line.height = std::max(line.height, font->height(fsize));
        float w = shaped.width;
        line.runs.push_back({std::move(shaped), x, fsize, color});
        x += w;
    };
    for (const RichSpan& span : _spans) {
        int fsize = span.font_size > 0 ? span.font_size : base_size;
        Color color = span.color.value_or(base_color);
        size_t i = 0;
        const std::string& t = span.text;
        while (i < t.size()) {
            if (t[i] == '\n') {
                finish(fsize);
                ++i;
                continue;
            }
            // A word or a run of spaces.
            bool space = t[i] == ' ';
            size_t j = i;
            while (j < t.size() && t[j] != '\n' && (t[j] == ' ') == space) ++j;
            std::string_view piece(t.data() + i, j - i);
            i = j;
            if (space) {
                // Spaces at the start of a line are dropped, after a newline as well as after a
                // wrap. Elsewhere they are placed without a width check, so trailing ones may pass
                // the edge.
                if (x > 0) place(font->shape(piece, fsize), fsize, color);
                continue;
            }
            ShapedText shaped = font->shape(piece, fsize);
            // With a width of 100 and x at 70, a word of 40 would end at 110, so it moves to a new
            // line. Pieces end at span borders too, so a word whose style changes midway can wrap
            // there.
            if (x > 0 && x + shaped.width > width) finish(fsize);
            // If x is still above 0 the word has just been found to fit, so only a word too wide
            // for an empty line goes on to be split.
            if (shaped.width <= width || x > 0) {
                place(std::move(shaped), fsize, color);
                continue;
            }
            // A word longer than the line is broken between characters.
            ShapedText chunk;
            float base = 0;
            for (const ShapedGlyph& g : shaped.glyphs) {
                // With a width of 100 and glyphs of 30, the fourth would end at 120, so three are
                // placed and base becomes 90. A chunk takes at least one glyph, so a glyph wider
                // than the line still gets placed.
                if (!chunk.glyphs.empty() && g.x + g.advance - base > width) {
                    place(std::move(chunk), fsize, color);
                    finish(fsize);
                    chunk = ShapedText();
                    base = g.x;
                }
                ShapedGlyph moved = g;
                moved.x -= base;
                chunk.broken = true;
                chunk.text = shaped.text;
                chunk.glyphs.push_back(moved);
                chunk.width = moved.x + moved.advance;
            }
            // The remainder leaves its line open, and the following text continues after it.
            if (!chunk.glyphs.empty()) place(std::move(chunk), fsize, color);
        }
    }
    // Closes the last line. Text ending in a newline gets an empty line here, so "a" plus a
    // newline counts two, while no text at all ends with none.
    if (!line.runs.empty() || _lines.empty() || !_spans.empty()) finish(base_size);
    if (_spans.empty()) _lines.clear();
    _lines_width = width;
    _lines_valid = true;
    return _lines;
}

float RichTextLabel::content_height() const {
    float h = 0;
    int separation = get_theme_constant("line_separation");
    const auto& ls = lines();
    // Separation goes between lines only: three lines of 20 with a separation of 4 make 68.
    for (size_t i = 0; i < ls.size(); ++i) h += ls[i].height + (i > 0 ? float(separation) : 0);
    return std::ceil(h);
}

float RichTextLabel::unwrapped_width() const {
    auto font = get_theme_font();
    int base_size = get_theme_font_size("normal_font_size");
    float widest = 0, x = 0;
    for (const RichSpan& span : _spans) {
        int fsize = span.font_size > 0 ? span.font_size : base_size;
        size_t start = 0;
        while (start <= span.text.size()) {
            size_t end = span.text.find('\n', start);
            std::string_view piece(span.text.data() + start, (end == std::string::npos ? span.text.size() : end) - start);
            // x carries over from one span to the next, because a style change does not break the
            // line; only a newline resets it. Leading spaces count here, although lines() drops
            // them.
            x += font->shape(piece, fsize).width;
            widest = std::max(widest, x);
            if (end == std::string::npos) break;
            x = 0;
            start = end + 1;
        }
    }
    return std::ceil(widest) + get_theme_stylebox("normal")->minimum_size().x;
}

int RichTextLabel::line_count() const { return int(lines().size()); }

Vec2 RichTextLabel::get_minimum_size() const {
    Vec2 m = get_theme_stylebox("normal")->minimum_size();
    // The height depends on how the text wraps at the current width, so on_resized has to request
    // a new minimum.
    if (fit_content) m.y += content_height();
    return m;
}

void RichTextLabel::on_resized() {
    _lines_valid = false;
    if (fit_content) update_minimum_size();
    // A following label jumps to the end on every resize, wherever it was scrolled before.
    if (scroll_following) set_scroll(content_height());
}

void RichTextLabel::on_theme_changed() {
    // The width may be unchanged while the fonts or colours stored in the runs are not, so the
    // width test alone would keep stale lines.
    _lines_valid = false;
    Control::on_theme_changed();
}

void RichTextLabel::gui_input(InputEvent& ev) {
    if (fit_content || ev.type != InputEvent::Type::MouseWheel) return;
    float before = _scroll;
    set_scroll(_scroll - ev.wheel * 3 * get_theme_font()->height(get_theme_font_size("normal_font_size")));
    // At either end the scroll does not move and the event stays unaccepted. One wheel step is
    // three lines of the normal font: 60 for a height of 20.
    if (_scroll != before) accept_event();
}

void RichTextLabel::draw() {
    Rect2 inner = draw_theme_style("normal");
    auto font = get_theme_font();
    int outline = get_theme_constant("outline_size");
    Color outline_color = get_theme_color("font_outline_color");
    int separation = get_theme_constant("line_separation");
    float y = inner.position.y - (fit_content ? 0 : _scroll);
    for (const Line& line : lines()) {
        // Lines wholly outside the control are skipped, but y still advances so that later ones
        // land in the right place.
        if (y + line.height >= 0 && y <= size().y)
            for (const Run& run : line.runs)
                font->draw(draw_list(), {inner.position.x + run.x, y + line.ascent}, run.shaped, run.size, run.color,
                           outline, outline_color);
        y += line.height + float(separation);
    }
}

}  // namespace eng
