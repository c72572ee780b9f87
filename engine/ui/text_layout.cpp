/*
 * layout_text splits the text at line breaks, shapes each paragraph and lets wrap_paragraph cut
 * the glyphs into lines through slice. The line limit comes next and the ellipsis last, since a
 * dropped line may require one on the last line kept. Clusters are byte offsets into the whole
 * text throughout, so line_text must be given the same text that was laid out.
 */
#include "engine/ui/text_layout.h"

namespace eng {

namespace {

constexpr const char* ELLIPSIS = "\xE2\x80\xA6";

// glyph_end: the byte after the line's last drawn character.
TextLine slice(std::string_view text, const ShapedText& s, size_t g0, size_t g1, size_t byte_begin, size_t byte_end,
               size_t glyph_end) {
    TextLine line;
    line.begin = byte_begin;
    line.end = byte_end;
    // A line without glyphs still carries its byte range.
    if (g0 >= g1) return line;
    line.shaped.text = std::string(text.substr(s.glyphs[g0].cluster, glyph_end - s.glyphs[g0].cluster));
    // Positions become relative to the line: glyphs at 40 and 52 move to 0 and 12.
    float base = s.glyphs[g0].x;
    for (size_t i = g0; i < g1; ++i) {
        ShapedGlyph g = s.glyphs[i];
        g.x -= base;
        line.shaped.glyphs.push_back(g);
    }
    const ShapedGlyph& last = s.glyphs[g1 - 1];
    line.shaped.width = last.x - base + last.advance;
    return line;
}

bool is_space(std::string_view text, const ShapedGlyph& g) { return g.cluster < text.size() && text[g.cluster] == ' '; }

// Wraps one paragraph (no line breaks inside) into lines no wider than width.
void wrap_paragraph(std::string_view text, size_t para_begin, size_t para_end, const ShapedText& s, float width,
                    bool wrap, std::vector<TextLine>& out) {
    size_t n = s.glyphs.size();
    // An empty paragraph also ends up here and yields one line, so blank lines keep their place.
    if (!wrap || width < 0 || n == 0) {
        TextLine l = slice(text, s, 0, n, para_begin, para_end, para_end);
        out.push_back(l);
        return;
    }
    size_t start = 0;
    while (start < n) {
        // Leading spaces of a wrapped line are dropped.
        while (start < n && is_space(text, s.glyphs[start]) && start > 0) ++start;
        if (start >= n) break;
        size_t last_space = SIZE_MAX;
        size_t i = start;
        float x0 = s.glyphs[start].x;
        // Spaces never cause a break, so they may hang past the width. Requiring i > start leaves
        // at least one glyph on each line, without which a very narrow width would loop forever.
        for (; i < n; ++i) {
            const ShapedGlyph& g = s.glyphs[i];
            if (is_space(text, g)) {
                last_space = i;
                continue;
            }
            if (g.x + g.advance - x0 > width + 0.01f && i > start) break;
        }
        size_t cut;  // first glyph of the next line
        size_t line_end;
        bool broken = false;
        if (i >= n) {
            cut = line_end = n;
        } else if (last_space != SIZE_MAX && last_space > start) {
            // With glyphs 10 wide and a width of 50, "aa bb cc" overflows at glyph 6; the last
            // space is glyph 5, so the line is "aa bb" and the next starts at 6.
            line_end = last_space;
            cut = last_space + 1;
        } else {
            line_end = cut = i;  // a word longer than the line is broken
            broken = true;
        }
        size_t b0 = s.glyphs[start].cluster;
        // The byte range runs up to the next line's first glyph and so takes in the space at the
        // break, while the shaped text stops before it.
        size_t b1 = cut < n ? s.glyphs[cut].cluster : para_end;
        TextLine l = slice(text, s, start, line_end, b0, b1, line_end < n ? s.glyphs[line_end].cluster : para_end);
        l.shaped.broken = broken;
        out.push_back(l);
        start = cut;
    }
}

// Drops glyphs from the end until the line and "…" fit in width, then appends "…".
void add_ellipsis(const Font& font, int size, TextLine& line, float width) {
    ShapedText dots = font.shape(ELLIPSIS, size);
    auto& glyphs = line.shaped.glyphs;
    while (!glyphs.empty() && glyphs.back().x + glyphs.back().advance + dots.width > width) glyphs.pop_back();
    // If even the dots are wider than the line, no glyphs are left and the dots start at 0.
    float x = glyphs.empty() ? 0 : glyphs.back().x + glyphs.back().advance;
    for (ShapedGlyph g : dots.glyphs) {
        g.x += x;
        // Lying at line.end puts the dots outside the line's own bytes, which is how line_text
        // tells them from real characters.
        g.cluster = uint32_t(line.end);
        glyphs.push_back(g);
    }
    line.shaped.width = x + dots.width;
    line.shaped.cut = true;
    line.ellipsis = true;
}

}  // namespace

std::vector<TextLine> layout_text(const Font& font, std::string_view text, int size, const TextLayoutOptions& opt) {
    std::vector<TextLine> lines;
    size_t p = 0;
    // The test includes text.size(), so empty text gives one line and "a\n" gives two.
    while (p <= text.size()) {
        size_t nl = text.find('\n', p);
        size_t e = nl == std::string_view::npos ? text.size() : nl;
        ShapedText s = font.shape(text.substr(p, e - p), size);
        // Shaping saw only the paragraph: in "ab\ncd" the second one's clusters 0 and 1 become 3
        // and 4.
        for (ShapedGlyph& g : s.glyphs) g.cluster += uint32_t(p);
        wrap_paragraph(text, p, e, s, opt.width, opt.wrap, lines);
        if (nl == std::string_view::npos) break;
        p = nl + 1;
    }
    bool dropped = false;
    if (opt.max_lines >= 0 && int(lines.size()) > opt.max_lines) {
        lines.resize(size_t(opt.max_lines));
        dropped = true;
        if (!lines.empty()) lines.back().shaped.cut = true;
    }
    if (opt.ellipsis && opt.width >= 0) {
        for (TextLine& l : lines)
            if (l.shaped.width > opt.width + 0.01f) add_ellipsis(font, size, l, opt.width);
        // Skips a line that was already shortened for its width, which would otherwise get a
        // second ellipsis.
        if (dropped && !lines.empty() && !lines.back().ellipsis) add_ellipsis(font, size, lines.back(), opt.width);
        for (TextLine& l : lines)
            if (l.ellipsis) l.shaped.text = line_text(text, l);
    }
    return lines;
}

std::string line_text(std::string_view text, const TextLine& line) {
    size_t end = line.end;
    if (line.ellipsis) {
        // Only the characters still drawn before the ellipsis.
        end = line.begin;
        // Finds the start of the last character still drawn, then steps over its UTF-8
        // continuation bytes: a two-byte character at 4 gives 5, then 6. With no glyph left, the
        // result is the ellipsis alone.
        for (const ShapedGlyph& g : line.shaped.glyphs)
            if (g.cluster < line.end && g.cluster >= end) end = g.cluster + 1;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    }
    std::string s(text.substr(line.begin, end - line.begin));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return line.ellipsis ? s + ELLIPSIS : s;
}

}  // namespace eng
