/*
 * Holds a control's rectangle, minimum size, tree hooks, focus requests and theme lookup. Layout
 * runs downward: layout takes the rectangle from anchors and offsets unless a Container parent has
 * already set it, places the children, then descends into them. Size needs run upward:
 * update_minimum_size drops the cached minimums through the parents and reports the change with
 * layout_changed. Theme values come from the control's own overrides first, then from the themes
 * on it and its ancestors, then from the built-in theme.
 */
#include "engine/ui/control.h"

#include <cmath>
#include <map>

#include "engine/ui/container.h"
#include "engine/ui/font.h"
#include "engine/ui/gui.h"

namespace eng {

uint64_t Control::s_layout_serial = 1;

// Created by the first override, so a control without any only carries an empty pointer; readers
// must check it.
struct Control::Overrides {
    std::map<std::string, std::shared_ptr<StyleBox>> styles;
    std::map<std::string, Color> colors;
    std::map<std::string, int> constants;
    std::map<std::string, int> font_sizes;
    std::map<std::string, std::shared_ptr<Font>> fonts;
};

namespace {

// Fractions of the parent's size. Equal values on an axis pin the control to a point, different
// ones stretch it.
struct PresetAnchors {
    float l, t, r, b;
};

PresetAnchors preset_anchors(LayoutPreset p) {
    switch (p) {
        case LayoutPreset::TopLeft: return {0, 0, 0, 0};
        case LayoutPreset::TopRight: return {1, 0, 1, 0};
        case LayoutPreset::BottomLeft: return {0, 1, 0, 1};
        case LayoutPreset::BottomRight: return {1, 1, 1, 1};
        case LayoutPreset::CenterLeft: return {0, 0.5f, 0, 0.5f};
        case LayoutPreset::CenterTop: return {0.5f, 0, 0.5f, 0};
        case LayoutPreset::CenterRight: return {1, 0.5f, 1, 0.5f};
        case LayoutPreset::CenterBottom: return {0.5f, 1, 0.5f, 1};
        case LayoutPreset::Center: return {0.5f, 0.5f, 0.5f, 0.5f};
        case LayoutPreset::LeftWide: return {0, 0, 0, 1};
        case LayoutPreset::TopWide: return {0, 0, 1, 0};
        case LayoutPreset::RightWide: return {1, 0, 1, 1};
        case LayoutPreset::BottomWide: return {0, 1, 1, 1};
        case LayoutPreset::VCenterWide: return {0.5f, 0, 0.5f, 1};
        case LayoutPreset::HCenterWide: return {0, 0.5f, 1, 0.5f};
        case LayoutPreset::FullRect: return {0, 0, 1, 1};
    }
    return {0, 0, 0, 0};
}

// Offsets on one axis for anchors a0..a1: the minimum size at the anchored edge, margin in.
void preset_offsets(float a0, float a1, float min, float margin, float& o0, float& o1) {
    // Exact float comparison works here because the anchors come straight from the preset table
    // (0, 0.5 or 1). A stretched axis uses only the margin and ignores the minimum. Pinned to the
    // far edge with minimum 80 and margin 10, the offsets are -90 and -10.
    if (a0 != a1) {
        o0 = margin;
        o1 = -margin;
    } else if (a0 == 0.0f) {
        o0 = margin;
        o1 = margin + min;
    } else if (a0 == 1.0f) {
        o0 = -margin - min;
        o1 = -margin;
    } else {
        // A centred axis ignores the margin. Flooring keeps whole pixels: a minimum of 81 gives
        // -41 and 40.
        o0 = std::floor(-min * 0.5f);
        o1 = o0 + min;
    }
}

// Growth goes away from the pinned edge, so a control at the right edge widens to the left and
// stays inside.
GrowDirection preset_grow(float a0, float a1) {
    if (a0 != a1 || a0 == 0.0f) return GrowDirection::End;
    return a0 == 1.0f ? GrowDirection::Begin : GrowDirection::Both;
}

}  // namespace

CanvasTransform CanvasTransform::child(const Control& c) const {
    // Where the control's origin lands when it is scaled about its pivot. With position 10, pivot
    // 50 and scale 2 the origin goes to -40, and the pivot stays at -40 + 100 = 60, where it is
    // without scaling.
    Vec2 local = c.position() + c.pivot_offset - c.pivot_offset * c.scale;
    return {scale * c.scale, offset + scale * local};
}

Control::Control() : Control("Control") {}
Control::Control(std::string name) : CanvasItem(std::move(name)) {}
// Defined in this file because Overrides is a complete type only here.
Control::~Control() = default;

Control* Control::parent_control() const { return node_cast<Control>(parent()); }

bool Control::placed_by_container() const { return !top_level && node_cast<Container>(parent()) != nullptr; }

// Adds up positions only; scale and pivot play no part. The sum stops after a top-level ancestor,
// whose position does not depend on its parents.
Vec2 Control::global_position() const {
    Vec2 p = _pos;
    if (top_level) return p;
    for (const Control* c = parent_control(); c; c = c->parent_control()) {
        p += c->_pos;
        if (c->top_level) break;
    }
    return p;
}

// Without a parent to ask, or for a top-level control, this is the size given to the last
// update_rect_from_anchors.
Vec2 Control::parent_size_hint() const {
    if (Control* p = parent_control(); p && !top_level) return p->_size;
    return _parent_size;
}

void Control::set_position(Vec2 p) {
    // The anchors stay and the offsets are solved from edge = anchor * parent size + offset, so
    // the next layout arrives at the same rectangle. With a right anchor of 1, a parent 200 wide,
    // position 50 and width 100, the right offset becomes 150 - 200 = -50.
    Vec2 ps = parent_size_hint();
    _offset[SIDE_LEFT] = p.x - _anchor[SIDE_LEFT] * ps.x;
    _offset[SIDE_TOP] = p.y - _anchor[SIDE_TOP] * ps.y;
    _offset[SIDE_RIGHT] = p.x + _size.x - _anchor[SIDE_RIGHT] * ps.x;
    _offset[SIDE_BOTTOM] = p.y + _size.y - _anchor[SIDE_BOTTOM] * ps.y;
    _pos = p;
    layout_changed();
}

void Control::set_size(Vec2 s) {
    Vec2 ps = parent_size_hint();
    // Only the right and bottom edges move, and never to less than the minimum size. The offsets
    // are written before apply_size, so resize handlers already find them up to date.
    Vec2 size = glm::max(s, get_combined_minimum_size());
    _offset[SIDE_RIGHT] = _pos.x + size.x - _anchor[SIDE_RIGHT] * ps.x;
    _offset[SIDE_BOTTOM] = _pos.y + size.y - _anchor[SIDE_BOTTOM] * ps.y;
    apply_size(size);
    layout_changed();
}

void Control::set_global_position(Vec2 p) {
    Control* parent = top_level ? nullptr : parent_control();
    set_position(parent ? p - parent->global_position() : p);
}

void Control::set_anchor(Side side, float value, bool keep_offset) {
    if (!keep_offset) {
        // Keep the edge where it is.
        Vec2 ps = parent_size_hint();
        float extent = (side == SIDE_LEFT || side == SIDE_RIGHT) ? ps.x : ps.y;
        // Moving the left anchor from 0 to 1 in a parent 200 wide turns offset 10 into -190, and
        // the edge stays at 200 - 190 = 10.
        _offset[side] += (_anchor[side] - value) * extent;
    }
    _anchor[side] = value;
    layout_changed();
}

void Control::set_offset(Side side, float value) {
    _offset[side] = value;
    layout_changed();
}

// Leaves the offsets alone, so the control usually moves or stretches; set_offsets_preset is the
// other half.
void Control::set_anchors_preset(LayoutPreset preset) {
    PresetAnchors a = preset_anchors(preset);
    _anchor[SIDE_LEFT] = a.l;
    _anchor[SIDE_TOP] = a.t;
    _anchor[SIDE_RIGHT] = a.r;
    _anchor[SIDE_BOTTOM] = a.b;
    layout_changed();
}

void Control::set_offsets_preset(LayoutPreset preset, int margin) {
    PresetAnchors a = preset_anchors(preset);
    // The minimum is read once, at this call. Later growth is not written to the offsets but
    // handled by the grow directions in update_rect_from_anchors.
    Vec2 min = get_combined_minimum_size();
    preset_offsets(a.l, a.r, min.x, float(margin), _offset[SIDE_LEFT], _offset[SIDE_RIGHT]);
    preset_offsets(a.t, a.b, min.y, float(margin), _offset[SIDE_TOP], _offset[SIDE_BOTTOM]);
    layout_changed();
}

void Control::set_anchors_and_offsets_preset(LayoutPreset preset, int margin) {
    set_anchors_preset(preset);
    set_offsets_preset(preset, margin);
    PresetAnchors a = preset_anchors(preset);
    h_grow = preset_grow(a.l, a.r);
    v_grow = preset_grow(a.t, a.b);
}

void Control::set_custom_minimum_size(Vec2 s) {
    if (s == _custom_min) return;
    _custom_min = s;
    update_minimum_size();
}

// A container's minimum asks each child in turn, so the cache saves walking the subtree at every
// query. It stays in force until update_minimum_size clears it, so code that changes what
// get_minimum_size returns must call that.
Vec2 Control::get_combined_minimum_size() const {
    if (!_min_valid) {
        _min_cache = glm::max(_custom_min, get_minimum_size());
        _min_valid = true;
    }
    return _min_cache;
}

void Control::update_minimum_size() {
    // A parent's minimum may depend on this one, so the caches are dropped all the way up. The
    // walk ends after a top-level control because containers leave it out of their sums. The
    // signal goes out at each step even if the value turns out the same.
    for (Control* c = this; c; c = c->top_level ? nullptr : c->parent_control()) {
        c->_min_valid = false;
        c->minimum_size_changed.emit();
    }
    layout_changed();
}

void Control::apply_size(Vec2 s) {
    // An unchanged size must do nothing: layout comes through here each time, and going on would
    // redraw and report a layout change without end. The new size is stored before the hooks run,
    // so they read it.
    if (s == _size) return;
    _size = s;
    queue_redraw();
    layout_changed();
    on_resized();
    resized.emit();
}

void Control::update_rect_from_anchors(Vec2 ps) {
    _parent_size = ps;
    float edge[4];
    // With anchors 0 and 1, offsets 10 and -10 and a parent 200 wide, the edges are 10 and 190.
    for (int s = 0; s < 4; ++s) edge[s] = _anchor[s] * ((s == SIDE_LEFT || s == SIDE_RIGHT) ? ps.x : ps.y) + _offset[s];
    Vec2 min = get_combined_minimum_size();
    auto grow = [](float& a, float& b, float m, GrowDirection dir) {
        // Edges that are too close, or even crossed, are spread to the minimum. Edges 150 and 190
        // with minimum 60 become 130..190 for Begin, 150..210 for End and 140..200 for both ways.
        if (b - a >= m) return;
        if (dir == GrowDirection::Begin) {
            a = b - m;
        } else if (dir == GrowDirection::End) {
            b = a + m;
        } else {
            float c = (a + b) * 0.5f;
            a = c - m * 0.5f;
            b = a + m;
        }
    };
    grow(edge[SIDE_LEFT], edge[SIDE_RIGHT], min.x, h_grow);
    grow(edge[SIDE_TOP], edge[SIDE_BOTTOM], min.y, v_grow);
    // Set before apply_size, so a resize handler sees position and size from the same layout.
    _pos = {edge[SIDE_LEFT], edge[SIDE_TOP]};
    apply_size({edge[SIDE_RIGHT] - edge[SIDE_LEFT], edge[SIDE_BOTTOM] - edge[SIDE_TOP]});
}

// Anchors and offsets are not touched, so they apply again if the control leaves its container.
void Control::set_rect_from_container(const Rect2& r) {
    _pos = r.position;
    apply_size(r.size);
}

void Control::layout(Vec2 parent_size) {
    // The order matters: sort_children needs this control's final size, and the children need
    // their rectangles from it before their own layout runs.
    if (!placed_by_container()) update_rect_from_anchors(parent_size);
    sort_children();
    for (Node* n : children()) {
        auto* c = node_cast<Control>(n);
        if (c && c->visible() && !c->top_level) c->layout(_size);
    }
}

void Control::on_visibility_changed() {
    // Containers count only visible children, so showing or hiding one changes what the parent
    // needs.
    if (Control* p = parent_control()) p->update_minimum_size();
    layout_changed();
}

void Control::enter_tree() {
    // The tree's interface starts taking input as soon as it has a control.
    Gui::of(this);
    if (Control* p = parent_control()) p->update_minimum_size();
    layout_changed();
}

void Control::exit_tree() {
    // The interface refers to controls by pointer, as focus() and hovered() do, so it has to drop
    // this one as it leaves.
    if (Gui* g = Gui::of(this, false)) g->forget(this);
    if (Control* p = parent_control()) p->update_minimum_size();
    layout_changed();
}

// --- input and focus ---

void Control::accept_event() { Gui::accept_current_event(); }

Gui* Control::gui() const { return Gui::of(this); }

void Control::grab_focus() {
    if (focus_mode == FocusMode::None) return;
    if (Gui* g = gui()) g->set_focus(this);
}

void Control::release_focus() {
    // Only the control that holds the focus may clear it; otherwise this call would take it from
    // another.
    if (Gui* g = gui(); g && g->focus() == this) g->set_focus(nullptr);
}

bool Control::has_focus() const {
    Gui* g = gui();
    return g && g->focus() == this;
}

bool Control::is_hovered() const {
    Gui* g = gui();
    return g && g->hovered() == this;
}

// --- theme ---

void Control::set_theme(std::shared_ptr<Theme> theme) {
    _theme = std::move(theme);
    // Controls below find their values through this theme too, so they have to be told as well.
    propagate_theme_changed();
}

void Control::propagate_theme_changed() {
    walk([](Node* n) {
        if (auto* c = node_cast<Control>(n)) c->on_theme_changed();
    });
}

// Only this control is notified, without propagation, because lookup reads the themes of ancestors
// but not their overrides.
#define TV_OVERRIDE_SETTER(fn, field, type)                                  \
    void Control::fn(const std::string& name, type value) {                 \
        if (!_overrides) _overrides = std::make_unique<Overrides>();         \
        _overrides->field[name] = std::move(value);                          \
        on_theme_changed();                                                  \
    }
TV_OVERRIDE_SETTER(add_theme_stylebox_override, styles, std::shared_ptr<StyleBox>)
TV_OVERRIDE_SETTER(add_theme_color_override, colors, Color)
TV_OVERRIDE_SETTER(add_theme_constant_override, constants, int)
TV_OVERRIDE_SETTER(add_theme_font_size_override, font_sizes, int)
TV_OVERRIDE_SETTER(add_theme_font_override, fonts, std::shared_ptr<Font>)
#undef TV_OVERRIDE_SETTER

void Control::remove_theme_color_override(const std::string& name) {
    if (_overrides) _overrides->colors.erase(name);
    on_theme_changed();
}

void Control::remove_theme_stylebox_override(const std::string& name) {
    if (_overrides) _overrides->styles.erase(name);
    on_theme_changed();
}

bool Control::has_theme_color_override(const std::string& name) const {
    return _overrides && _overrides->colors.count(name) != 0;
}

Rect2 Control::draw_theme_style(const std::string& name) {
    Rect2 r({0, 0}, _size);
    auto style = get_theme_stylebox(name);
    draw_style_box(style, r);
    return style->content_rect(r);
}

bool Control::has_theme_stylebox(const std::string& name) const {
    // True for a value in the built-in theme as well. Unlike get_theme_stylebox, this can tell a
    // style that was found from the empty fallback.
    if (_overrides && _overrides->styles.count(name)) return true;
    return lookup([&](const Theme& th, const std::string& t) { return th.stylebox(t, name) ? std::optional<bool>(true) : std::nullopt; }, false);
}

bool Control::has_theme_color(const std::string& name) const {
    if (_overrides && _overrides->colors.count(name)) return true;
    return lookup([&](const Theme& th, const std::string& t) { return th.color(t, name) ? std::optional<bool>(true) : std::nullopt; }, false);
}

template <class T, class F>
T Control::lookup(F&& find, T fallback) const {
    std::vector<std::string> types = theme_types();
    if (!theme_type_variation.empty()) types.insert(types.begin(), theme_type_variation);
    // The nearest theme wins over the more specific type: a "Container" entry in a close theme
    // beats a "VBoxContainer" entry further up. Following Node parents rather than parent_control
    // lets the search pass through nodes that are not controls.
    for (const Node* n = this; n; n = n->parent()) {
        auto* c = node_cast<Control>(n);
        if (!c || !c->_theme) continue;
        for (const std::string& t : types)
            if (auto v = find(*c->_theme, t)) return *v;
    }
    for (const std::string& t : types)
        if (auto v = find(*Theme::builtin(), t)) return *v;
    return fallback;
}

std::shared_ptr<StyleBox> Control::get_theme_stylebox(const std::string& name) const {
    if (_overrides) {
        auto it = _overrides->styles.find(name);
        if (it != _overrides->styles.end()) return it->second;
    }
    // One empty box shared by all controls, returned when no theme has the name.
    static const std::shared_ptr<StyleBox> empty = std::make_shared<StyleBoxEmpty>();
    return lookup(
        [&](const Theme& th, const std::string& t) {
            auto s = th.stylebox(t, name);
            // A null pointer must become nullopt; wrapped in an optional it would count as found
            // and end the search too early.
            return s ? std::optional<std::shared_ptr<StyleBox>>(s) : std::nullopt;
        },
        empty);
}

Color Control::get_theme_color(const std::string& name) const {
    if (_overrides) {
        auto it = _overrides->colors.find(name);
        if (it != _overrides->colors.end()) return it->second;
    }
    // Opaque white when no theme defines the name.
    return lookup([&](const Theme& th, const std::string& t) { return th.color(t, name); }, Color{1, 1, 1, 1});
}

int Control::get_theme_constant(const std::string& name) const {
    if (_overrides) {
        auto it = _overrides->constants.find(name);
        if (it != _overrides->constants.end()) return it->second;
    }
    return lookup([&](const Theme& th, const std::string& t) { return th.constant(t, name); }, 0);
}

int Control::get_theme_font_size(const std::string& name) const {
    if (_overrides) {
        auto it = _overrides->font_sizes.find(name);
        if (it != _overrides->font_sizes.end()) return it->second;
    }
    int size = lookup([&](const Theme& th, const std::string& t) { return th.font_size(t, name); }, 0);
    // Zero or less from a theme means not set, and the default sizes are tried, nearest theme
    // first. An override is returned as it is. As lookup ends in the built-in theme, a named size
    // there comes before a nearer theme's default size.
    if (size > 0) return size;
    for (const Node* n = this; n; n = n->parent())
        if (auto* c = node_cast<Control>(n); c && c->_theme && c->_theme->default_font_size > 0)
            return c->_theme->default_font_size;
    return Theme::builtin()->default_font_size;
}

std::shared_ptr<Font> Control::get_theme_font(const std::string& name) const {
    if (_overrides) {
        auto it = _overrides->fonts.find(name);
        if (it != _overrides->fonts.end()) return it->second;
    }
    auto font = lookup(
        [&](const Theme& th, const std::string& t) {
            auto f = th.font(t, name);
            return f ? std::optional<std::shared_ptr<Font>>(f) : std::nullopt;
        },
        std::shared_ptr<Font>());
    // The same order as for font sizes: a named font anywhere, then the nearest theme's default
    // font, then the global default.
    if (font) return font;
    for (const Node* n = this; n; n = n->parent())
        if (auto* c = node_cast<Control>(n); c && c->_theme && c->_theme->default_font)
            return c->_theme->default_font;
    return Font::get_default();
}

}  // namespace eng
