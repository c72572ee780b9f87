/*
 * Runs the interface of one canvas: it finds the canvas roots, lays them out, hit-tests the
 * pointer and passes events from the hit control up through its parents. for_tree ties a Gui to a
 * scene tree, whose input handler calls input and whose frame hook calls step_frame; that updates
 * tooltips, lays out, then steps the views inside. Presses set captures that steer later motion,
 * drags and releases. Focus, hover, captures and popups are held as Ref, because a control can go
 * away while they point at it.
 */
#include "engine/ui/gui.h"

#include <algorithm>

#include "engine/ui/container.h"
#include "engine/ui/label.h"

namespace eng {

namespace {

// Points at the local copy a control is handling right now. deliver saves and restores it, so an
// event delivered from within a handler does not disturb the outer one.
InputEvent* g_current_event = nullptr;

std::map<const SceneTree*, std::unique_ptr<Gui>>& registry() {
    static std::map<const SceneTree*, std::unique_ptr<Gui>> guis;
    return guis;
}

CanvasTransform layer_transform(const CanvasLayer* l, float content_scale) {
    float s = content_scale;
    // The layer's offset is magnified along with its scale: scale 2 and offset 10 at content scale
    // 1.5 give scale 3 and offset 15. canvas_roots must compute the same, or hits and local
    // coordinates would disagree.
    if (l) return {Vec2(l->scale * s), l->offset * s};
    return {Vec2(s), Vec2(0.0f)};
}

bool is_mouse_event(const InputEvent& ev) {
    using T = InputEvent::Type;
    return ev.type == T::MouseButton || ev.type == T::MouseMotion || ev.type == T::MouseWheel || ev.type == T::Touch ||
           ev.type == T::Drag || ev.type == T::Pinch;
}

// p in target pixels; xf is the control's own transform.
Control* hit(Control* c, Vec2 p, const CanvasTransform& xf) {
    if (!c->visible()) return nullptr;
    Vec2 local = xf.inverse(p);
    bool inside = c->has_point(local);
    // Without clipping the search goes on, because children may stick out of their parent and
    // still be hit.
    if (c->clip_contents && !inside) return nullptr;
    bool takes = inside && c->mouse_filter != MouseFilter::Ignore;
    if (takes && c->takes_point_before_children(local)) return c;
    auto kids = c->children();
    // Last child first, so that the later sibling wins where two overlap.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto* child = node_cast<Control>(*it);
        // Top-level children do not follow this transform; control_at tests the open popups on
        // their own.
        if (!child || child->top_level) continue;
        if (Control* h = hit(child, p, xf.child(*child))) return h;
    }
    return takes ? c : nullptr;
}

bool layers_visible(const std::vector<const CanvasLayer*>& layers) {
    return std::all_of(layers.begin(), layers.end(), [](const CanvasLayer* l) { return l->visible; });
}

}  // namespace

Gui::Gui(Node* root) : _root(root) {}
Gui::~Gui() = default;

// Only records the size; the next layout call sees that it differs from _laid_size and does the
// work.
void Gui::set_size(Vec2 size) { _size = size; }

void Gui::set_content_scale(float scale) {
    // Zero and negative scales are ignored, since canvas_size divides by this value.
    if (scale > 0) _content_scale = scale;
}

CanvasTransform Gui::transform_of(const Control* control) const {
    // The control, its control parents up to a canvas root (or a top-level control), and the
    // canvas layer that root sits on.
    std::vector<const Control*> chain;
    const CanvasLayer* layer = nullptr;
    bool top = false;
    // The chain runs from the control outwards and is applied in reverse below. A top-level
    // control ends it, so neither its parents nor a canvas layer move it.
    for (const Node* n = control; n && !top; n = n->parent()) {
        auto* c = node_cast<Control>(n);
        if (!c) break;
        chain.push_back(c);
        top = c->top_level;
    }
    // The nearest layer above the outermost control counts. The walk stops at a view, because
    // layers outside it belong to another canvas.
    if (!top && !chain.empty())
        for (const Node* n = chain.back()->parent(); n && !node_cast<GuiView>(n); n = n->parent())
            if ((layer = node_cast<CanvasLayer>(n))) break;
    CanvasTransform xf = layer_transform(layer, _content_scale);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) xf = xf.child(**it);
    return xf;
}

Gui* Gui::of(const Control* control, bool create) {
    // The innermost enclosing view wins over the scene tree's own Gui.
    for (const Node* n = control; n; n = n->parent())
        if (auto* v = node_cast<GuiView>(n)) return &const_cast<GuiView*>(v)->gui();
    SceneTree* tree = control->tree();
    if (!tree) return nullptr;
    return create ? &for_tree(*tree) : find_for_tree(*tree);
}

Gui* Gui::find_for_tree(const SceneTree& tree) {
    auto it = registry().find(&tree);
    // The registry is keyed by address, so the root is compared too; a Gui made for a different
    // root is not returned.
    if (it == registry().end() || it->second->root() != tree.root()) return nullptr;
    return it->second.get();
}

Gui& Gui::for_tree(SceneTree& tree) {
    if (Gui* g = find_for_tree(tree)) return *g;
    auto& slot = registry()[&tree];
    slot = std::make_unique<Gui>(tree.root());
    Gui* gui = slot.get();
    // The handler keeps a plain pointer. It is set again whenever the registry slot gets a new
    // Gui, so the two stay in step.
    tree.gui_input_handler = [gui](InputEvent& ev) { return gui->input(ev); };
    tree.frame_hooks.push_back([&tree](double dt) {
        Gui* g = find_for_tree(tree);
        if (g) g->step_frame(dt);
    });
    return *gui;
}

void Gui::step_frame(double dt) {
    std::vector<GuiView*> views;
    canvas_roots(&views);
    update(dt);
    layout();
    for (GuiView* v : views) v->gui().step_frame(dt);
}

void Gui::accept_current_event() {
    if (g_current_event) g_current_event->handled = true;
}

void Gui::_find(Node* n, std::vector<const CanvasLayer*>& layers) const {
    for (int i = 0; i < n->child_count(); ++i) {  // by index: no copy of the child list per node
        Node* child = n->child(i);
        if (node_cast<GuiView>(child)) {
            // The search does not go into a view: its own Gui finds the controls below it.
            _found_views.push_back({child, layers});
            continue;
        }
        if (auto* l = node_cast<CanvasLayer>(child)) {
            // layers acts as a stack shared by the whole walk. Each find copies it, and it must be
            // popped again before the next sibling is visited.
            layers.push_back(l);
            _find(l, layers);
            layers.pop_back();
            continue;
        }
        auto* c = node_cast<Control>(child);
        // A control directly under a control is reached through its parent. For control A, plain
        // node N below it and control B below N, both A and B become roots, which matches
        // transform_of, whose chain also breaks at N.
        if (c && !c->top_level && !node_cast<Control>(n)) _found_roots.push_back({c, layers});
        // Controls below non-control nodes inside it start canvas roots of their own.
        _find(child, layers);
    }
}

void Gui::_refresh_found() const {
    Node* r = root();
    const SceneTree* tree = r ? r->tree() : nullptr;
    // The kept lists hold plain node pointers, so this relies on structure_version changing
    // whenever nodes come or go. With no tree there is no version to compare, and the search runs
    // every time.
    if (tree && tree == _found_in && tree->structure_version() == _found_at) return;
    _found_roots.clear();
    _found_views.clear();
    _found_in = tree;
    _found_at = tree ? tree->structure_version() : 0;
    if (!r) return;
    std::vector<const CanvasLayer*> layers;
    if (node_cast<Control>(r))
        _found_roots.push_back({r, layers});
    else
        _find(r, layers);
}

std::vector<Gui::CanvasRoot> Gui::canvas_roots(std::vector<GuiView*>* views) const {
    _refresh_found();
    std::vector<CanvasRoot> out;
    for (const Found& f : _found_roots) {
        // Visibility is checked on every call rather than kept with the search. One hidden layer
        // anywhere above hides the root, while scale, offset and order come from the innermost
        // layer alone.
        if (!layers_visible(f.layers)) continue;
        const CanvasLayer* on = f.layers.empty() ? nullptr : f.layers.back();
        out.push_back({static_cast<Control*>(f.node), on ? on->layer : 0,
                       {Vec2(on ? on->scale : 1.0f), on ? on->offset : Vec2(0.0f)}});
    }
    if (views)
        for (const Found& f : _found_views)
            if (layers_visible(f.layers)) views->push_back(static_cast<GuiView*>(f.node));
    for (CanvasRoot& root : out) {
        root.parent.scale *= _content_scale;
        root.parent.offset *= _content_scale;
    }
    // The sort is stable so that roots on the same layer keep their tree order; a root on no layer
    // counts as layer 0.
    std::stable_sort(out.begin(), out.end(), [](const CanvasRoot& a, const CanvasRoot& b) { return a.layer < b.layer; });
    return out;
}

void Gui::layout(bool force) {
    if (!force && _laid_serial == Control::s_layout_serial && _laid_size == _size) return;
    // A size change can change a minimum size (wrapped text, flows); lay out until stable.
    for (int pass = 0; pass < 4; ++pass) {
        uint64_t before = Control::s_layout_serial;
        // Each root gets the size in its own units: 1920 pixels at a total scale of 2 become 960.
        for (const CanvasRoot& r : canvas_roots())
            if (r.control->visible()) r.control->layout(_size / r.parent.scale);
        for (Control* p : popups()) p->layout(canvas_size());
        if (Control::s_layout_serial == before) break;
    }
    // Taken after the passes, so that changes made by the layout itself do not cause another one
    // next frame.
    _laid_serial = Control::s_layout_serial;
    _laid_size = _size;
}

Control* Gui::control_at(Vec2 pos) const {
    // Popups come first, the latest opened before the others, then the roots from the top layer
    // down.
    auto pops = popups();
    for (auto it = pops.rbegin(); it != pops.rend(); ++it)
        if (Control* h = hit(*it, pos, transform_of(*it))) return h;
    auto roots = canvas_roots();
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) {
        if (!it->control->is_visible_in_tree()) continue;
        if (Control* h = hit(it->control, pos, it->parent.child(*it->control))) return h;
    }
    return nullptr;
}

bool Gui::deliver(Control* target, InputEvent& ev, bool mouse) {
    // Wheel, drag and pinch go on past controls that stop the mouse, so that a scroll area
    // behind buttons still scrolls; they count as taken all the same.
    using T = InputEvent::Type;
    bool scrolling = ev.type == T::MouseWheel || ev.type == T::Drag || ev.type == T::Pinch;
    bool stopped = false;
    // A handler may remove its own control, so the target is held by Ref and checked again after
    // each call.
    Ref<Control> ref(target);
    while (Control* c = ref.get()) {
        // Key and text events ignore the mouse filter. A control that cannot process is passed
        // over and its parent is tried.
        bool takes = !mouse || c->mouse_filter != MouseFilter::Ignore;
        if (takes && c->can_process()) {
            CanvasTransform xf = transform_of(c);
            // Each control gets its own copy in local coordinates, so the climb always starts from
            // the canvas pixels in ev. Movement is only divided by the scale: a dx of 10 at scale
            // 2 becomes 5.
            InputEvent local = ev;
            local.handled = false;
            Vec2 p = xf.inverse(Vec2(ev.x, ev.y));
            local.x = p.x;
            local.y = p.y;
            local.dx = ev.dx / xf.scale.x;
            local.dy = ev.dy / xf.scale.y;
            InputEvent* saved = g_current_event;
            g_current_event = &local;
            c->gui_input(local);
            if (ref.get() && !local.handled) c->gui_input_signal.emit(&local);
            g_current_event = saved;
            if (local.handled) return true;
            // A control that went away during the event counts as having taken it; there is no
            // parent left to climb to.
            if (!ref.get()) return true;
            if (mouse && c->mouse_filter == MouseFilter::Stop) {
                if (!scrolling) return true;
                stopped = true;
            }
        }
        // A top-level control ends the climb, so events in a popup do not reach the control that
        // owns it.
        ref = c->top_level ? nullptr : c->parent_control();
    }
    return stopped;
}

void Gui::set_hovered(Control* control) {
    if (_hovered.get() == control) return;
    Ref<Control> old = _hovered;
    // Changed before the callbacks run, so they already see the new hovered control.
    _hovered = control;
    _hover_time = 0;
    hide_tooltip();
    if (Control* o = old.get()) {
        o->on_mouse_exit();
        o->mouse_exited.emit();
    }
    if (control) {
        control->on_mouse_enter();
        control->mouse_entered.emit();
    }
}

void Gui::set_focus(Control* control) {
    if (_focus.get() == control) return;
    Ref<Control> old = _focus;
    _focus = control;
    if (Control* o = old.get()) {
        o->on_focus_exit();
        o->focus_exited.emit();
    }
    // The exit callbacks may have moved the focus again; the enter callbacks run only if this
    // control still has it.
    if (control && _focus.get() == control) {
        control->on_focus_enter();
        control->focus_entered.emit();
    }
}

void Gui::press_focus(Control* target) {
    // A press on something that cannot take focus takes it away from the focused control.
    if (target && target->focus_mode != FocusMode::None)
        set_focus(target);
    else
        set_focus(nullptr);
}

void Gui::forget(Control* control) {
    if (_focus.get() == control) set_focus(nullptr);
    // Hover is dropped without the exit callbacks, unlike focus, which goes through set_focus.
    if (_hovered.get() == control) _hovered = nullptr;
    if (_mouse_capture.get() == control) _mouse_capture = nullptr;
    if (_tooltip_owner.get() == control) hide_tooltip();
    for (auto it = _touch_capture.begin(); it != _touch_capture.end();)
        it = it->second.get() == control ? _touch_capture.erase(it) : std::next(it);
    std::erase_if(_popups, [&](const Ref<Control>& p) { return !p.get() || p.get() == control; });
}

bool Gui::input(InputEvent& ev) {
    using T = InputEvent::Type;
    if (!root()) return false;
    Vec2 pos(ev.x, ev.y);
    bool mouse = is_mouse_event(ev);
    if (mouse) _mouse = pos;
    bool press = (ev.type == T::MouseButton || ev.type == T::Touch) && ev.pressed;
    if (press) hide_tooltip();
    // A press outside every open popup closes them and is taken by the closing.
    if (press && !_popups.empty()) {
        Control* h = control_at(pos);
        auto pops = popups();
        bool inside = h && std::any_of(pops.begin(), pops.end(), [&](Control* p) { return p == h || p->is_ancestor_of(h); });
        if (!inside) {
            // pops is a separate list, so close_popup can erase from _popups during this loop.
            for (Control* p : pops) close_popup(p);
            return true;
        }
    }
    switch (ev.type) {
        case T::MouseMotion: {
            set_hovered(control_at(pos));
            // The capturing control gets the motion even when the pointer has left it, while hover
            // still follows the pointer.
            Control* target = _mouse_capture.get() ? _mouse_capture.get() : _hovered.get();
            return target && deliver(target, ev, true);
        }
        case T::MouseButton: {
            // Clamped so that the shift stays in range; buttons from 15 up share one bit.
            int bit = 1 << std::clamp(ev.button, 0, 15);
            if (ev.pressed) {
                Control* target = _mouse_capture.get() ? _mouse_capture.get() : control_at(pos);
                // The first button down picks the capture, which lasts until all are up. Press 1
                // over A (mask 2), then 2 over B (mask 6): A gets both. Releasing 1 leaves mask 4
                // and the capture; releasing 2 ends it.
                if (_buttons_down == 0) _mouse_capture = target;
                _buttons_down |= bit;
                set_hovered(control_at(pos));
                if (ev.button >= 1 && ev.button <= 3) press_focus(target);
                return target && deliver(target, ev, true);
            }
            // Read before the capture is cleared, so the last release still reaches the control
            // that got the press.
            Control* target = _mouse_capture.get() ? _mouse_capture.get() : control_at(pos);
            _buttons_down &= ~bit;
            if (_buttons_down == 0) _mouse_capture = nullptr;
            return target && deliver(target, ev, true);
        }
        case T::MouseWheel:
        case T::Pinch: {
            Control* target = control_at(pos);
            return target && deliver(target, ev, true);
        }
        case T::Touch: {
            if (ev.pressed) {
                Control* target = control_at(pos);
                // Stored even when null: a finger that went down on nothing keeps that entry, and
                // its drags and release are not given to a control it later passes over.
                _touch_capture[ev.index] = target;
                press_focus(target);
                return target && deliver(target, ev, true);
            }
            auto it = _touch_capture.find(ev.index);
            Control* target = it != _touch_capture.end() ? it->second.get() : control_at(pos);
            if (it != _touch_capture.end()) _touch_capture.erase(it);
            return target && deliver(target, ev, true);
        }
        case T::Drag: {
            auto it = _touch_capture.find(ev.index);
            Control* target = it != _touch_capture.end() ? it->second.get() : control_at(pos);
            return target && deliver(target, ev, true);
        }
        case T::Key:
        case T::Text: {
            Control* f = _focus.get();
            return f && f->is_visible_in_tree() && deliver(f, ev, false);
        }
        case T::Action: return false;
    }
    return false;
}

void Gui::open_popup(Control* popup) {
    if (!popup) return;
    // Removed first, so reopening moves a popup to the top of the list instead of adding it twice.
    close_popup(popup);
    _popups.push_back(popup);
    popup->show();
    Control::layout_changed();
}

void Gui::close_popup(Control* popup) {
    auto before = _popups.size();
    std::erase_if(_popups, [&](const Ref<Control>& p) { return !p.get() || p.get() == popup; });
    if (_popups.size() != before && popup) popup->hide();
}

std::vector<Control*> Gui::popups() const {
    std::vector<Control*> out;
    for (const Ref<Control>& p : _popups)
        if (Control* c = p.get(); c && c->visible() && c->is_inside_tree()) out.push_back(c);
    return out;
}

// --- tooltips ---

Control* Gui::tooltip() const { return _tooltip && _tooltip_owner.get() ? _tooltip.get() : nullptr; }

void Gui::hide_tooltip() {
    _tooltip_owner = nullptr;
    _tooltip.reset();
}

void Gui::show_tooltip(Control* owner) {
    auto panel = std::make_unique<PanelContainer>("Tooltip");
    panel->theme_type_variation = "TooltipPanel";
    panel->mouse_filter = MouseFilter::Ignore;
    // The panel is never added to the tree, so it is given the nearest theme found from the owner
    // upwards.
    for (const Node* n = owner; n; n = n->parent())
        if (auto* c = node_cast<Control>(n); c && c->theme()) {
            panel->set_theme(c->theme());
            break;
        }
    auto* label = panel->add_new_child<Label>(owner->tooltip_text);
    label->theme_type_variation = "TooltipLabel";
    Vec2 size = panel->get_combined_minimum_size();
    Vec2 canvas = canvas_size();
    // _mouse is in pixels, while the panel is placed in interface units.
    Vec2 mouse = _mouse / _content_scale;
    Vec2 p = mouse + Vec2(10, 18);
    // On a canvas 800 wide, a panel 100 wide with the mouse at 750 would end at 860, so it moves
    // left to 700.
    if (p.x + size.x > canvas.x) p.x = std::max(0.0f, canvas.x - size.x);
    // Too low, it goes above the pointer: mouse at 590, height 30, canvas 600 gives 556.
    if (p.y + size.y > canvas.y) p.y = std::max(0.0f, mouse.y - size.y - 4);
    panel->set_position(p);
    panel->layout(canvas);
    _tooltip = std::move(panel);
    _tooltip_owner = owner;
}

void Gui::update(double dt) {
    // A tooltip goes with its control when a panel closes under the pointer.
    if (Control* owner = _tooltip_owner.get(); owner && !owner->is_visible_in_tree()) hide_tooltip();
    // A control without a tooltip text shows that of its nearest parent with one. Time adds up
    // only while there is such a text and no tooltip is up.
    Control* h = _hovered.get();
    while (h && h->tooltip_text.empty()) h = h->parent_control();
    if (!h || _tooltip_owner.get()) return;
    _hover_time += dt;
    if (_hover_time >= tooltip_delay && h->is_visible_in_tree()) show_tooltip(h);
}

// --- GuiView ---

GuiView::GuiView(std::string name, Vec2 size) : Node(std::move(name)), _gui(std::make_unique<Gui>(this)) {
    _gui->set_size(size);
}

void GuiView::enter_tree() {
    // The tree lays out and updates its views every frame.
    if (tree()) Gui::for_tree(*tree());
}

bool GuiView::push_input(InputEvent ev) {
    // With offset 100 and scale 0.5, an x of 150 becomes 100 and a dx of 10 becomes 20.
    // input_scale must not be zero.
    Vec2 p = (Vec2(ev.x, ev.y) - input_offset) / input_scale;
    ev.x = p.x;
    ev.y = p.y;
    ev.dx /= input_scale;
    ev.dy /= input_scale;
    return _gui->input(ev);
}

}  // namespace eng
