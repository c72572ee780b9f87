/*
 * Packs children into a grid by first fit and derives the mosaic's height from the result.
 * sort_children() runs _layout() before the base class's own sorting; _layout() takes its column
 * count from columns_for() and keeps the height in _min_h, which get_minimum_size() reports.
 */
#include "game/ui/codex_mosaic.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

namespace tv {

namespace {

int span(const eng::Control& c, const char* key) {
    const eng::Variant v = c.get_meta(key);
    return v.is_number() ? std::max(1, int(v.get<double>())) : 1;
}

}  // namespace

CodexMosaic::CodexMosaic() : eng::Container("CodexMosaic") {}

int CodexMosaic::columns_for(float width) const {
    // The last column needs no gap after it, so one gap is added to the width: with the defaults,
    // 624 gives 636 / 212 = 3 columns and 623 gives 2.
    return std::clamp(int(std::floor((width + gap) / float(min_col + gap))), 1, 4);
}

void CodexMosaic::sort_children() {
    _layout();
    eng::Container::sort_children();
}

void CodexMosaic::_layout() {
    const float w = size().x;
    const int cols = columns_for(w);
    const float colw = std::max((w - float(gap * (cols - 1))) / float(cols), 40.0f);
    const float rh = float(cols > 1 ? row_h : row_h + 40);
    std::set<std::pair<int, int>> taken;  // (column, row)
    int rows = 0;
    auto free_at = [&](int col, int row, int sx, int sy) {
        for (int x = col; x < col + sx; ++x)
            for (int y = row; y < row + sy; ++y)
                if (taken.count({x, y})) return false;
        return true;
    };
    for (eng::Control* child : sortable_children()) {
        // A span wider than the grid would fit nowhere and the row search below would never end,
        // so it is capped at cols.
        const int sx = std::min(span(*child, "sx"), cols);
        const int sy = cols > 1 ? span(*child, "sy") : 1;
        int col = -1, row = 0;
        for (;; ++row) {
            for (int c = 0; c <= cols - sx && col < 0; ++c)
                if (free_at(c, row, sx, sy)) col = c;
            if (col >= 0) break;
        }
        for (int x = col; x < col + sx; ++x)
            for (int y = row; y < row + sy; ++y) taken.insert({x, y});
        rows = std::max(rows, row + sy);
        // A card also covers the gaps inside its span: two columns of 200 with a gap of 12 make it
        // 412 wide.
        child->set_rect_from_container(
            eng::Rect2(float(col) * (colw + float(gap)), float(row) * (rh + float(gap)),
                       float(sx) * colw + float((sx - 1) * gap), float(sy) * rh + float((sy - 1) * gap)));
    }
    const float h = rows > 0 ? float(rows) * rh + float(std::max(rows - 1, 0) * gap) : 0.0f;
    if (h != _min_h) {
        _min_h = h;
        update_minimum_size();
    }
}

}  // namespace tv
