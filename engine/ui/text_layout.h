#pragma once
// Breaking text into lines: explicit line breaks, word wrap that breaks words longer than the
// line, a line limit, and an ellipsis for lines that do not fit.
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/font.h"

namespace eng {

struct TextLine {
    ShapedText shaped;  // glyph x positions from the line start
    size_t begin = 0, end = 0;  // byte range in the text (without the ellipsis)
    bool ellipsis = false;
};

struct TextLayoutOptions {
    float width = -1;         // wrap / ellipsis limit; < 0 means unlimited
    bool wrap = false;
    bool ellipsis = false;    // cut lines wider than width with "…"
    int max_lines = -1;       // < 0: all; the last kept line gets "…" when lines were dropped and ellipsis is on
};

std::vector<TextLine> layout_text(const Font& font, std::string_view text, int size, const TextLayoutOptions& opt);

// The text of a laid-out line (with its ellipsis).
std::string line_text(std::string_view text, const TextLine& line);

}  // namespace eng
