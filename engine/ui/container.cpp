/*
 * Computes how much room each container kind needs and where its children go. The two halves work
 * as a pair: get_minimum_size adds up the children's combined minimums, and sort_children, which
 * Control::layout calls once the container's own rectangle is set, hands out the actual
 * rectangles. Both start from sortable_children and read the same theme constants, so a change to
 * spacing or wrapping in one half must be matched in the other. Each sort_children here ends in
 * Container::sort_children, which emits sort_signal, so handlers see the children already placed.
 */
#include "engine/ui/container.h"

#include <cmath>
#include <limits>

namespace eng {

namespace {

// Passing !vertical reads the other axis. For a row (vertical false), axis({30, 8}, false) is 30
// along the row and axis({30, 8}, true) is 8 across it.
float axis(Vec2 v, bool vertical) { return vertical ? v.y : v.x; }
Vec2 make(float along, float across, bool vertical) { return vertical ? Vec2(across, along) : Vec2(along, across); }
int flags_on(const Control* c, bool vertical) { return vertical ? c->size_flags_vertical : c->size_flags_horizontal; }

// Shares `room` (the extra space plus the expanders' minimums) among expanding children by
// ratio; a child whose share falls below its minimum keeps its minimum and leaves the sharing.
std::vector<float> share_room(const std::vector<float>& mins, const std::vector<bool>& expand,
                              const std::vector<float>& ratios, float extra) {
    size_t n = mins.size();
    std::vector<float> out(mins);
    std::vector<bool> stretch(expand);
    // The expanders' minimums go into the pool so that ratios govern final sizes, not just the
    // surplus: minimums 10 and 30 with 60 extra and equal ratios pool 100 and end at 50 each.
    float avail = extra, ratio_total = 0;
    for (size_t i = 0; i < n; ++i)
        if (stretch[i]) {
            avail += mins[i];
            ratio_total += ratios[i];
        }
    bool refit = true;
    // Ends because each refit takes one child out of the sharing. The ratio test also guards the
    // division: with no expanders, or with ratios that add up to 0, the sizes stay at the
    // minimums.
    while (refit && ratio_total > 0) {
        refit = false;
        for (size_t i = 0; i < n; ++i) {
            if (!stretch[i]) continue;
            float share = avail * ratios[i] / ratio_total;
            if (share < mins[i]) {
                stretch[i] = false;
                ratio_total -= ratios[i];
                avail -= mins[i];
                refit = true;
                // The pool and the ratio total have both changed, so the shares must be worked out
                // again from the first child. With minimums 50 and 10, equal ratios and 20 extra,
                // the pool is 80 and the share 40; the first child leaves with its 50, and the
                // second then gets the remaining 30.
                break;
            }
            out[i] = share;
        }
    }
    return out;
}

}  // namespace

// --- Container ---

Container::Container() : Container("Container") {}
Container::Container(std::string name) : Control(std::move(name)) { mouse_filter = MouseFilter::Pass; }

// Keeps the tree order, which is the order of placement. Top-level children are left out because
// they follow their own anchors (see Control::placed_by_container).
std::vector<Control*> Container::sortable_children() const {
    std::vector<Control*> out;
    for (Node* n : children()) {
        auto* c = node_cast<Control>(n);
        if (c && c->visible() && !c->top_level) out.push_back(c);
    }
    return out;
}

void Container::fit_child_in_rect(Control* child, const Rect2& rect) {
    Vec2 min = child->get_combined_minimum_size();
    Rect2 r = rect;
    auto place = [](float& pos, float& size, float min_size, int flags) {
        // Fill is tested first, so it wins over a shrink flag set with it. With neither fill nor a
        // centre or end flag, the child stays at the start.
        if (flags & SIZE_FILL) return;
        float room = size;
        // Capping at the room keeps room - size from going negative, so a child too big for its
        // cell is not shifted back before the cell's start. In a cell 100 wide, a centred child
        // with minimum 40 moves by 30.
        size = std::min(min_size, room);
        if (flags & SIZE_SHRINK_CENTER)
            pos += std::floor((room - size) * 0.5f);
        else if (flags & SIZE_SHRINK_END)
            pos += room - size;
    };
    place(r.position.x, r.size.x, min.x, child->size_flags_horizontal);
    place(r.position.y, r.size.y, min.y, child->size_flags_vertical);
    // The minimum wins over the cell: a child needing 40 in a cell of 30 keeps its start and runs
    // 10 past the end.
    r.size = glm::max(r.size, min);
    child->set_rect_from_container(r);
}

// Each axis is taken separately, so the result may match no single child: 40x10 and 20x30 give
// 40x30. Without children it is zero.
Vec2 largest_child_minimum(const Container& c) {
    Vec2 m(0.0f);
    for (Control* child : c.sortable_children()) m = glm::max(m, child->get_combined_minimum_size());
    return m;
}

// --- BoxContainer ---

BoxContainer::BoxContainer(bool vertical, std::string name) : Container(std::move(name)), _vertical(vertical) {}

// Theme lookup tries these names in order, so the specific name comes first. Since the name
// follows the direction, switching the direction can also change the separation found.
std::vector<std::string> BoxContainer::theme_types() const {
    return {_vertical ? "VBoxContainer" : "HBoxContainer", "BoxContainer", "Container"};
}

void BoxContainer::set_vertical(bool v) {
    // Switching swaps the summed axis with the maximum axis, so the cached minimum here and in the
    // ancestors has to be dropped.
    if (v == _vertical) return;
    _vertical = v;
    update_minimum_size();
}

Vec2 BoxContainer::get_minimum_size() const {
    auto kids = sortable_children();
    float along = 0, across = 0;
    for (Control* c : kids) {
        Vec2 m = c->get_combined_minimum_size();
        along += axis(m, _vertical);
        across = std::max(across, axis(m, !_vertical));
    }
    // The guard matters because kids.size() is unsigned: for an empty box, size() - 1 would wrap
    // to a huge number. Three children of 20 with separation 4 need 68.
    if (!kids.empty()) along += float(get_theme_constant("separation")) * float(kids.size() - 1);
    return make(along, across, _vertical);
}

void BoxContainer::sort_children() {
    auto kids = sortable_children();
    if (!kids.empty()) {
        float sep = float(get_theme_constant("separation"));
        std::vector<float> mins, ratios;
        std::vector<bool> expand;
        float total = sep * float(kids.size() - 1);
        bool any_expand = false;
        for (Control* c : kids) {
            mins.push_back(axis(c->get_combined_minimum_size(), _vertical));
            expand.push_back((flags_on(c, _vertical) & SIZE_EXPAND) != 0);
            ratios.push_back(c->size_flags_stretch_ratio);
            total += mins.back();
            any_expand = any_expand || expand.back();
        }
        float length = axis(size(), _vertical);
        // When the minimums and gaps do not fit, the extra is held at 0 and the row overflows at
        // its end.
        float extra = std::max(length - total, 0.0f);
        std::vector<float> sizes = share_room(mins, expand, ratios, extra);
        float ofs = 0;
        // Alignment counts only when no child expands, since expanders are there to take the
        // extra. The centre offset is floored to a whole pixel: 21 extra starts the row at 10.
        if (!any_expand) {
            if (alignment == Alignment::Center) ofs = std::floor(extra * 0.5f);
            if (alignment == Alignment::End) ofs = extra;
        }
        float across = axis(size(), !_vertical);
        for (size_t i = 0; i < kids.size(); ++i) {
            // Rounding both edges while ofs stays unrounded keeps errors from piling up. Three
            // children of 33.33 without separation get edges 0, 33, 67 and 100, thus widths 33, 34
            // and 33 that meet exactly.
            float from = std::round(ofs), to = std::round(ofs + sizes[i]);
            Rect2 r(make(from, 0, _vertical), make(to - from, across, _vertical));
            fit_child_in_rect(kids[i], r);
            ofs += sizes[i] + sep;
        }
    }
    Container::sort_children();
}

// --- FlowContainer ---

FlowContainer::FlowContainer(bool vertical, std::string name) : Container(std::move(name)), _vertical(vertical) {}

std::vector<std::string> FlowContainer::theme_types() const {
    return {_vertical ? "VFlowContainer" : "HFlowContainer", "FlowContainer", "Container"};
}

namespace {

// A run of consecutive entries in the list given to flow_lines; first and count are only
// meaningful against that same list.
struct FlowLine {
    size_t first = 0, count = 0;
    float length = 0;   // along the line, separations included
    float thickness = 0;
};

std::vector<FlowLine> flow_lines(const std::vector<Control*>& kids, bool vertical, float limit, float sep) {
    std::vector<FlowLine> lines;
    for (size_t i = 0; i < kids.size(); ++i) {
        Vec2 m = kids[i]->get_combined_minimum_size();
        float along = axis(m, vertical), across = axis(m, !vertical);
        // A child is tested only against a line that already holds something, so one longer than
        // the limit still gets a line. With limit 100 and separation 10, lengths 40, 40 and 30
        // break before the third, as 90 + 10 + 30 exceeds 100.
        if (lines.empty() || (lines.back().count > 0 && lines.back().length + sep + along > limit)) {
            lines.push_back({i, 0, 0, 0});
        }
        // Taken after the push_back, which may move the vector's elements.
        FlowLine& l = lines.back();
        l.length += (l.count > 0 ? sep : 0) + along;
        l.thickness = std::max(l.thickness, across);
        ++l.count;
    }
    return lines;
}

}  // namespace

// Along the line only the widest child counts, so a parent may narrow the flow down to one child
// per line. Across, the answer depends on _sorted_length, so it can change after a layout with no
// change in the children.
Vec2 FlowContainer::get_minimum_size() const {
    auto kids = sortable_children();
    float sep_along = float(get_theme_constant(_vertical ? "v_separation" : "h_separation"));
    float sep_across = float(get_theme_constant(_vertical ? "h_separation" : "v_separation"));
    float widest = 0;
    for (Control* c : kids) widest = std::max(widest, axis(c->get_combined_minimum_size(), _vertical));
    // Until a layout has given it a width, a flow lays everything on one line.
    float limit = _sorted_length > 0 ? std::max(_sorted_length, widest) : std::numeric_limits<float>::infinity();
    float across = 0;
    auto lines = flow_lines(kids, _vertical, limit, sep_along);
    for (size_t i = 0; i < lines.size(); ++i) across += lines[i].thickness + (i > 0 ? sep_across : 0);
    return make(widest, across, _vertical);
}

void FlowContainer::sort_children() {
    auto kids = sortable_children();
    float sep_along = float(get_theme_constant(_vertical ? "v_separation" : "h_separation"));
    float sep_across = float(get_theme_constant(_vertical ? "h_separation" : "v_separation"));
    float limit = axis(size(), _vertical);
    auto lines = flow_lines(kids, _vertical, limit, sep_along);
    _lines = int(lines.size());
    // update_minimum_size ends in layout_changed, so calling it on each sort would report a change
    // from each layout. The new length is stored first because the minimum is computed from it.
    if (limit != _sorted_length) {
        _sorted_length = limit;
        update_minimum_size();
    }
    float across_ofs = 0;
    for (const FlowLine& line : lines) {
        std::vector<float> mins, ratios;
        std::vector<bool> expand;
        bool any_expand = false;
        for (size_t k = 0; k < line.count; ++k) {
            Control* c = kids[line.first + k];
            mins.push_back(axis(c->get_combined_minimum_size(), _vertical));
            expand.push_back((flags_on(c, _vertical) & SIZE_EXPAND) != 0);
            ratios.push_back(c->size_flags_stretch_ratio);
            any_expand = any_expand || expand.back();
        }
        // line.length already contains the gaps, so this is pure surplus. Each line shares out its
        // own, and an expander on one line has no effect on another.
        float extra = std::max(limit - line.length, 0.0f);
        std::vector<float> sizes = share_room(mins, expand, ratios, extra);
        float ofs = 0;
        if (!any_expand) {
            if (alignment == Alignment::Center) ofs = std::floor(extra * 0.5f);
            if (alignment == Alignment::End) ofs = extra;
        }
        for (size_t k = 0; k < line.count; ++k) {
            Rect2 r(make(std::round(ofs), across_ofs, _vertical), make(std::round(sizes[k]), line.thickness, _vertical));
            fit_child_in_rect(kids[line.first + k], r);
            ofs += sizes[k] + sep_along;
        }
        across_ofs += line.thickness + sep_across;
    }
    Container::sort_children();
}

// --- GridContainer ---

GridContainer::GridContainer(std::string name) : Container(std::move(name)) {}

namespace {

struct GridMetrics {
    std::vector<float> col_w, row_h;
    std::vector<bool> col_expand, row_expand;
};

GridMetrics grid_metrics(const std::vector<Control*>& kids, int columns) {
    GridMetrics g;
    // columns is a public field that can be set without the clamp in set_columns; this keeps the
    // divisions below away from zero.
    size_t cols = size_t(std::max(columns, 1));
    // Rounds up, so a partly filled last row counts: 7 children in 3 columns give 3 rows.
    size_t rows = (kids.size() + cols - 1) / cols;
    // With fewer children than columns, the unused columns get no track, and so no gaps: 2
    // children in 5 columns make 2 tracks.
    g.col_w.assign(std::min(cols, kids.size()), 0);
    g.col_expand.assign(g.col_w.size(), false);
    g.row_h.assign(rows, 0);
    g.row_expand.assign(rows, false);
    for (size_t i = 0; i < kids.size(); ++i) {
        size_t c = i % cols, r = i / cols;
        Vec2 m = kids[i]->get_combined_minimum_size();
        g.col_w[c] = std::max(g.col_w[c], m.x);
        g.row_h[r] = std::max(g.row_h[r], m.y);
        if (kids[i]->size_flags_horizontal & SIZE_EXPAND) g.col_expand[c] = true;
        if (kids[i]->size_flags_vertical & SIZE_EXPAND) g.row_expand[r] = true;
    }
    return g;
}

float sum_with_gaps(const std::vector<float>& v, float gap) {
    float s = 0;
    for (float x : v) s += x;
    return v.empty() ? 0 : s + gap * float(v.size() - 1);
}

// Gives the room left to the expanding tracks, equally.
void expand_tracks(std::vector<float>& tracks, const std::vector<bool>& expand, float room) {
    // The room is added on top of each track's minimum, so expanding tracks need not end up equal:
    // 10 and 40 sharing 30 become 25 and 55. Stretch ratios are not used, and with no room left
    // the tracks keep their minimums.
    int n = 0;
    for (bool e : expand) n += e ? 1 : 0;
    if (n == 0 || room <= 0) return;
    for (size_t i = 0; i < tracks.size(); ++i)
        if (expand[i]) tracks[i] += room / float(n);
}

}  // namespace

Vec2 GridContainer::get_minimum_size() const {
    GridMetrics g = grid_metrics(sortable_children(), columns);
    return {sum_with_gaps(g.col_w, float(get_theme_constant("h_separation"))),
            sum_with_gaps(g.row_h, float(get_theme_constant("v_separation")))};
}

void GridContainer::sort_children() {
    auto kids = sortable_children();
    float hs = float(get_theme_constant("h_separation")), vs = float(get_theme_constant("v_separation"));
    GridMetrics g = grid_metrics(kids, columns);
    expand_tracks(g.col_w, g.col_expand, size().x - sum_with_gaps(g.col_w, hs));
    expand_tracks(g.row_h, g.row_expand, size().y - sum_with_gaps(g.row_h, vs));
    // The track count, not `columns`, is the stride. The two differ only when all children fit in
    // one row, so the index below still matches grid_metrics.
    size_t cols = g.col_w.size();
    float y = 0;
    for (size_t r = 0; r < g.row_h.size(); ++r) {
        float x = 0;
        // The second condition stops inside a last row that is not full.
        for (size_t c = 0; c < cols && r * cols + c < kids.size(); ++c) {
            fit_child_in_rect(kids[r * cols + c], Rect2(std::round(x), std::round(y), std::round(g.col_w[c]),
                                                        std::round(g.row_h[r])));
            x += g.col_w[c] + hs;
        }
        y += g.row_h[r] + vs;
    }
    Container::sort_children();
}

// --- MarginContainer ---

MarginContainer::MarginContainer(std::string name) : Container(std::move(name)) {}

// Stored as overrides on this control, so they win over the margins of any theme.
void MarginContainer::set_margins(int left, int top, int right, int bottom) {
    add_theme_constant_override("margin_left", left);
    add_theme_constant_override("margin_top", top);
    add_theme_constant_override("margin_right", right);
    add_theme_constant_override("margin_bottom", bottom);
}

Vec2 MarginContainer::get_minimum_size() const {
    return largest_child_minimum(*this) +
           Vec2(get_theme_constant("margin_left") + get_theme_constant("margin_right"),
                get_theme_constant("margin_top") + get_theme_constant("margin_bottom"));
}

void MarginContainer::sort_children() {
    float l = float(get_theme_constant("margin_left")), t = float(get_theme_constant("margin_top"));
    float r = float(get_theme_constant("margin_right")), b = float(get_theme_constant("margin_bottom"));
    // Margins larger than the container leave an empty rectangle, not a negative one;
    // fit_child_in_rect then still gives the children their minimums.
    Rect2 inner(l, t, std::max(size().x - l - r, 0.0f), std::max(size().y - t - b, 0.0f));
    for (Control* c : sortable_children()) fit_child_in_rect(c, inner);
    Container::sort_children();
}

// --- CenterContainer ---

CenterContainer::CenterContainer(std::string name) : Container(std::move(name)) {}

// In top-left mode the container asks for no room, so its children may reach beyond it.
Vec2 CenterContainer::get_minimum_size() const { return use_top_left ? Vec2(0.0f) : largest_child_minimum(*this); }

// Size flags are ignored because the rectangle bypasses fit_child_in_rect. A child larger than the
// container gets a negative position and hangs over both sides: 40 - 51 halves to -5.5, floored to
// -6.
void CenterContainer::sort_children() {
    for (Control* c : sortable_children()) {
        Vec2 m = c->get_combined_minimum_size();
        Vec2 p = use_top_left ? Vec2(0.0f) : glm::floor((size() - m) * 0.5f);
        c->set_rect_from_container({p, m});
    }
    Container::sort_children();
}

// --- PanelContainer ---

PanelContainer::PanelContainer(std::string name) : Container(std::move(name)) { mouse_filter = MouseFilter::Stop; }

Vec2 PanelContainer::get_minimum_size() const {
    return largest_child_minimum(*this) + get_theme_stylebox("panel")->minimum_size();
}

void PanelContainer::draw() { draw_theme_style("panel"); }

void PanelContainer::sort_children() {
    // The same content rectangle that draw_theme_style derives from this style and size, so the
    // children sit inside the frame that draw paints.
    Rect2 inner = get_theme_stylebox("panel")->content_rect(Rect2({0, 0}, size()));
    for (Control* c : sortable_children()) fit_child_in_rect(c, inner);
    Container::sort_children();
}

}  // namespace eng
