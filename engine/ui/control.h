#pragma once
// Control: a rectangle of the interface. Outside containers its rectangle follows anchors (a
// share of the parent's size per side) plus offsets in pixels, never smaller than its combined
// minimum size (grown in its grow directions); inside a container the container places it by
// its size flags. Controls receive input through gui_input() in local coordinates.
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/canvas_item.h"
#include "engine/ui/theme.h"

namespace eng {

class Gui;
class Control;

// Where a control's local coordinates land on the target: p * scale + offset (no rotation).
struct CanvasTransform {
    Vec2 scale{1.0f};
    Vec2 offset{0.0f};
    Vec2 apply(Vec2 p) const { return p * scale + offset; }
    Vec2 inverse(Vec2 p) const { return (p - offset) / scale; }
    // The transform of a child placed in this one (its position, scale and pivot).
    CanvasTransform child(const Control& c) const;
};

enum class MouseFilter { Stop, Pass, Ignore };
enum class FocusMode { None, Click, All };
enum class GrowDirection { Begin, End, Both };
enum class LayoutPreset {
    TopLeft, TopRight, BottomLeft, BottomRight, CenterLeft, CenterTop, CenterRight, CenterBottom, Center,
    LeftWide, TopWide, RightWide, BottomWide, VCenterWide, HCenterWide, FullRect
};

// Size flags, combined as bits: FILL, EXPAND; SHRINK_CENTER and SHRINK_END replace FILL.
enum SizeFlags : int {
    SIZE_SHRINK_BEGIN = 0,
    SIZE_FILL = 1,
    SIZE_EXPAND = 2,
    SIZE_EXPAND_FILL = 3,
    SIZE_SHRINK_CENTER = 4,
    SIZE_SHRINK_END = 8,
};

class Control : public CanvasItem {
public:
    static constexpr uint32_t KIND = NODE_KIND_CONTROL;
    uint32_t kinds() const override { return CanvasItem::kinds() | KIND; }
    Control();
    explicit Control(std::string name);
    ~Control() override;

    // --- rectangle (position relative to the parent control, or to the canvas) ---
    Vec2 position() const { return _pos; }
    Vec2 size() const { return _size; }
    Rect2 rect() const { return {_pos, _size}; }
    Vec2 global_position() const;
    Rect2 global_rect() const { return {global_position(), _size}; }
    // Moves the control keeping its size (offsets follow, anchors stay).
    void set_position(Vec2 p);
    void set_size(Vec2 s);
    void set_global_position(Vec2 p);
    // Shrinks the control to its combined minimum size.
    void reset_size() { set_size(Vec2(0.0f)); }

    float anchor(Side side) const { return _anchor[side]; }
    float offset(Side side) const { return _offset[side]; }
    void set_anchor(Side side, float value, bool keep_offset = true);
    void set_offset(Side side, float value);
    void set_anchors_preset(LayoutPreset preset);
    // Anchors and offsets of the preset at the current (minimum) size, margin pixels in.
    void set_anchors_and_offsets_preset(LayoutPreset preset, int margin = 0);
    void set_offsets_preset(LayoutPreset preset, int margin = 0);
    GrowDirection h_grow = GrowDirection::End;
    GrowDirection v_grow = GrowDirection::End;
    void set_h_grow_direction(GrowDirection g) { h_grow = g; layout_changed(); }
    void set_v_grow_direction(GrowDirection g) { v_grow = g; layout_changed(); }

    // --- minimum size ---
    Vec2 custom_minimum_size() const { return _custom_min; }
    void set_custom_minimum_size(Vec2 s);
    // The control's own minimum for its content (overridden by each kind of control).
    virtual Vec2 get_minimum_size() const { return Vec2(0.0f); }
    // max(custom minimum, own minimum); cached until update_minimum_size().
    Vec2 get_combined_minimum_size() const;
    // Call when what get_minimum_size() depends on changed; containers above re-sort.
    void update_minimum_size();

    // --- size flags ---
    int size_flags_horizontal = SIZE_FILL;
    int size_flags_vertical = SIZE_FILL;
    float size_flags_stretch_ratio = 1.0f;
    void set_h_size_flags(int f) { size_flags_horizontal = f; layout_changed(); }
    void set_v_size_flags(int f) { size_flags_vertical = f; layout_changed(); }
    void set_stretch_ratio(float r) { size_flags_stretch_ratio = r; layout_changed(); }

    // --- look ---
    // Drawing (and hit testing) scaled around pivot_offset; layout ignores it.
    Vec2 scale{1.0f};
    Vec2 pivot_offset{0.0f};
    void set_scale(Vec2 s) { scale = s; }
    void set_pivot_offset(Vec2 p) { pivot_offset = p; }
    bool clip_contents = false;
    void set_clip_contents(bool c) { clip_contents = c; queue_redraw(); }
    // A top-level control ignores its parent's place and clipping (popups).
    bool top_level = false;
    std::string tooltip_text;
    void set_tooltip_text(std::string t) { tooltip_text = std::move(t); }

    // --- input ---
    MouseFilter mouse_filter = MouseFilter::Stop;
    void set_mouse_filter(MouseFilter f) { mouse_filter = f; }
    // Whether a local point is inside (override for round controls).
    virtual bool has_point(Vec2 local) const { return Rect2({0, 0}, _size).has_point(local); }
    // Whether the control takes the mouse at a local point before its children do (a scroll
    // bar drawn over the content).
    virtual bool takes_point_before_children(Vec2 local) const { return false; }
    // Receives events with x/y in local coordinates; accept_event() marks them taken.
    virtual void gui_input(InputEvent& ev) {}
    void accept_event();
    Signal<InputEvent*> gui_input_signal;  // after gui_input(); set handled to take the event

    FocusMode focus_mode = FocusMode::None;
    void set_focus_mode(FocusMode m) { focus_mode = m; }
    void grab_focus();
    void release_focus();
    bool has_focus() const;
    // Text fields report true so "is the player typing" can be answered.
    virtual bool is_text_field() const { return false; }
    // The interface this control is part of (the tree's, or an off-screen view's).
    Gui* gui() const;
    bool is_hovered() const;

    // --- theme ---
    void set_theme(std::shared_ptr<Theme> theme);
    const std::shared_ptr<Theme>& theme() const { return _theme; }
    // Names the type looked up before the control's own (a variation defined by a theme).
    std::string theme_type_variation;
    void add_theme_stylebox_override(const std::string& name, std::shared_ptr<StyleBox> style);
    void add_theme_color_override(const std::string& name, Color color);
    void add_theme_constant_override(const std::string& name, int value);
    void add_theme_font_size_override(const std::string& name, int size);
    void add_theme_font_override(const std::string& name, std::shared_ptr<Font> font);
    void remove_theme_color_override(const std::string& name);
    void remove_theme_stylebox_override(const std::string& name);
    std::shared_ptr<StyleBox> get_theme_stylebox(const std::string& name) const;
    Color get_theme_color(const std::string& name) const;
    int get_theme_constant(const std::string& name) const;
    int get_theme_font_size(const std::string& name = "font_size") const;
    std::shared_ptr<Font> get_theme_font(const std::string& name = "font") const;
    bool has_theme_color_override(const std::string& name) const;
    // Whether an override, a theme up the tree or the built-in theme defines the item.
    bool has_theme_stylebox(const std::string& name) const;
    bool has_theme_color(const std::string& name) const;
    // Draws the named theme style box over the whole control; gives the content rectangle inside it.
    Rect2 draw_theme_style(const std::string& name);
    // Own type first, then the types it derives from (e.g. "CheckBox", "Button").
    virtual std::vector<std::string> theme_types() const { return {"Control"}; }

    // --- signals ---
    Signal<> resized;
    Signal<> minimum_size_changed;
    Signal<> mouse_entered;
    Signal<> mouse_exited;
    Signal<> focus_entered;
    Signal<> focus_exited;

    // --- layout, driven by the canvas once a frame (and by tests) ---
    // Lays out this control's subtree inside a parent rectangle of parent_size.
    void layout(Vec2 parent_size);
    // Places the control from a container: sets position and size, no anchors.
    void set_rect_from_container(const Rect2& r);
    bool placed_by_container() const;
    Control* parent_control() const;

    // Hover, focus and theme changes reach the control through these.
    virtual void on_mouse_enter() { queue_redraw(); }
    virtual void on_mouse_exit() { queue_redraw(); }
    virtual void on_focus_enter() { queue_redraw(); }
    virtual void on_focus_exit() { queue_redraw(); }
    virtual void on_theme_changed() { update_minimum_size(); queue_redraw(); }

    // Any change that may move or resize controls; the canvas lays out again when set.
    static void layout_changed() { ++s_layout_serial; }
    static uint64_t s_layout_serial;

    void enter_tree() override;
    void exit_tree() override;

protected:
    // Containers place their children here; the size has just been set.
    virtual void sort_children() {}
    virtual void on_resized() {}
    void on_visibility_changed() override;
    void propagate_theme_changed();

private:
    struct Overrides;
    template <class T, class F>
    T lookup(F&& find, T fallback) const;
    void apply_size(Vec2 s);
    void update_rect_from_anchors(Vec2 parent_size);
    Vec2 parent_size_hint() const;

    Vec2 _pos{0.0f}, _size{0.0f};
    float _anchor[4] = {0, 0, 0, 0};
    float _offset[4] = {0, 0, 0, 0};
    Vec2 _custom_min{0.0f};
    Vec2 _parent_size{0.0f};
    mutable Vec2 _min_cache{0.0f};
    mutable bool _min_valid = false;
    std::shared_ptr<Theme> _theme;
    std::unique_ptr<Overrides> _overrides;
};

}  // namespace eng
