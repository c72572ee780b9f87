/*
 * Visits draw lists from back to front, with the transform, colour and clip each one needs. Canvas
 * roots come first, then popups, then the tooltip, so later ones cover earlier ones. Within a
 * control the order is its own list, its children, then its overlay.
 */
#include "engine/ui/canvas_walk.h"

namespace eng {

namespace {

struct Walk {
    const std::function<void(const DrawnList&)>& visit;

    void control(Control* c, const CanvasTransform& xf, Color modulate, std::optional<Rect2> clip,
                 const Control* clipper) {
        if (!c->visible()) return;
        // Returning before the update leaves a pending redraw waiting until some area shows again.
        if (clip && !clip->has_area()) return;
        c->update_draw_list();
        Color mod = color_mul(modulate, c->modulate());
        // Clipping a control's contents clips its own drawing too.
        if (c->clip_contents) {
            // In canvas units: size (100, 50) at scale 2 covers 200 by 100. Nested clips can only
            // shrink.
            Rect2 r(xf.offset, c->size() * xf.scale);
            clip = clip ? clip->intersection(r) : r;
            clipper = c;
        }
        // Colours this control's two lists only; children inherit mod.
        Color self = color_mul(mod, c->self_modulate());
        visit({c, &c->recorded(), xf, self, clip, clipper});
        for (Node* n : c->children()) {
            auto* child = node_cast<Control>(n);
            if (child && !child->top_level) control(child, xf.child(*child), mod, clip, clipper);
        }
        visit({c, &c->recorded_overlay(), xf, self, clip, clipper});
    }
};

}  // namespace

void walk_canvas(Gui& gui, const std::function<void(const DrawnList&)>& visit) {
    Walk walk{visit};
    const Color white{1, 1, 1, 1};
    for (const Gui::CanvasRoot& r : gui.canvas_roots()) {
        if (!r.control->is_visible_in_tree()) continue;
        Color mod = white;
        // The walk starts at the root, so colours from above are gathered here.
        for (Node* n = r.control->parent(); n; n = n->parent())
            if (auto* ci = node_cast<CanvasItem>(n)) mod = color_mul(mod, ci->modulate());
        walk.control(r.control, r.parent.child(*r.control), mod, std::nullopt, nullptr);
    }
    for (Control* p : gui.popups()) walk.control(p, gui.transform_of(p), white, std::nullopt, nullptr);
    CanvasTransform canvas{Vec2(gui.content_scale()), Vec2(0.0f)};
    if (Control* t = gui.tooltip()) walk.control(t, canvas.child(*t), white, std::nullopt, nullptr);
}

}  // namespace eng
