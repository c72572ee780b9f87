#pragma once
// Gui: the interface state of one canvas (the scene tree's, or an off-screen view's): its size,
// layout, the control under the mouse, keyboard focus, mouse and touch captures, open popups
// and tooltips. Events arrive in canvas pixels; controls see them in local coordinates.
#include <map>
#include <memory>
#include <vector>

#include "engine/core/scene_tree.h"
#include "engine/ui/control.h"

namespace eng {

class Gui {
public:
    explicit Gui(Node* root);
    ~Gui();
    Gui(const Gui&) = delete;
    Gui& operator=(const Gui&) = delete;

    Node* root() const { return _root.get(); }
    // The target's size in pixels, and the canvas size in interface units (size / content scale).
    Vec2 size() const { return _size; }
    void set_size(Vec2 size);
    Vec2 canvas_size() const { return _size / _content_scale; }
    // Magnifies the whole interface (touch screens, high densities); events are in pixels.
    float content_scale() const { return _content_scale; }
    void set_content_scale(float scale);
    // From a control's local coordinates to the target's pixels.
    CanvasTransform transform_of(const Control* control) const;

    // Lays out every control of the canvas when something changed since the last time.
    void layout(bool force = false);
    // Delivers an event; true when a control took it (it then never reaches unhandled input).
    bool input(InputEvent& ev);
    // Per-frame work: tooltips appear after hovering for tooltip_delay seconds.
    void update(double dt);
    double tooltip_delay = 0.5;
    // update() and layout() of this canvas and of the off-screen views inside it.
    void step_frame(double dt);

    Control* focus() const { return _focus.get(); }
    void set_focus(Control* control);
    Control* hovered() const { return _hovered.get(); }
    // The topmost control under a canvas point that takes the mouse (not ignoring it).
    Control* control_at(Vec2 pos) const;

    // Popups (drop-down lists) are drawn over everything and closed by a press outside them.
    void open_popup(Control* popup);
    void close_popup(Control* popup);
    std::vector<Control*> popups() const;
    // The tooltip being shown, or null.
    Control* tooltip() const;
    // The control whose tooltip is shown, or null.
    Control* tooltip_owner() const { return _tooltip_owner.get(); }

    // Canvas roots in drawing order: controls whose parent is not a control, by canvas layer.
    struct CanvasRoot {
        Control* control;
        int layer;
        CanvasTransform parent;  // of the canvas (layer and content scale) the root sits on
    };
    std::vector<CanvasRoot> canvas_roots(std::vector<class GuiView*>* views = nullptr) const;

    // A control is leaving: drop focus, hover and captures that point at it.
    void forget(Control* control);

    // The Gui a control belongs to (null when it is in no tree); made for the tree when asked.
    static Gui* of(const Control* control, bool create = true);
    // The scene tree's Gui, made on first use; it registers the tree's interface input handler.
    static Gui& for_tree(SceneTree& tree);
    static Gui* find_for_tree(const SceneTree& tree);
    // Marks the event being delivered as taken (Control::accept_event).
    static void accept_current_event();

private:
    bool deliver(Control* target, InputEvent& ev, bool mouse);
    void set_hovered(Control* control);
    void press_focus(Control* target);
    void hide_tooltip();
    void show_tooltip(Control* owner);
    // What lies below the root, with the canvas layers it sits in (outermost first).
    struct Found {
        Node* node;  // a canvas root's control, or an off-screen view
        std::vector<const CanvasLayer*> layers;
    };
    void _find(Node* n, std::vector<const CanvasLayer*>& layers) const;
    // The search is kept while the tree's structure stays as it was: it walks every node,
    // the world's thousands included, and the interface asks for it several times a frame.
    void _refresh_found() const;

    mutable std::vector<Found> _found_roots, _found_views;
    mutable const SceneTree* _found_in = nullptr;
    mutable uint64_t _found_at = 0;

    Ref<Node> _root;
    Vec2 _size{0.0f};
    float _content_scale = 1.0f;
    Vec2 _laid_size{-1.0f};
    uint64_t _laid_serial = 0;
    Ref<Control> _focus, _hovered, _mouse_capture;
    int _buttons_down = 0;
    Vec2 _mouse{0.0f};
    std::map<int, Ref<Control>> _touch_capture;
    std::vector<Ref<Control>> _popups;
    double _hover_time = 0;
    Ref<Control> _tooltip_owner;
    std::unique_ptr<Control> _tooltip;
};

// An off-screen view: a separate canvas of a given size whose controls get only the events
// pushed into it (a screen shown on a surface in the world, a layout check at another screen
// size). The tree lays it out every frame; draw it with ui::draw_view.
class GuiView : public Node {
public:
    static constexpr uint32_t KIND = NODE_KIND_GUI_VIEW;
    uint32_t kinds() const override { return KIND; }
    explicit GuiView(std::string name = "GuiView", Vec2 size = Vec2(0.0f));
    Gui& gui() { return *_gui; }
    Vec2 size() const { return _gui->size(); }
    void set_size(Vec2 size) { _gui->set_size(size); }
    // Maps an owner's coordinates to the view's pixels: view = (p - input_offset) / input_scale.
    Vec2 input_offset{0.0f};
    float input_scale = 1.0f;
    // Feeds an event given in the owner's coordinates; true when a control took it.
    bool push_input(InputEvent ev);
    void enter_tree() override;

private:
    std::unique_ptr<Gui> _gui;
};

}  // namespace eng
