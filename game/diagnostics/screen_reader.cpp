#include "game/diagnostics/screen_reader.h"

#include <functional>

#include "engine/core/scene_tree.h"
#include "engine/ui/button.h"
#include "engine/ui/gui.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/rich_text_label.h"

namespace tv {

namespace {

// The text a control shows, and whether it is a control that shows one.
bool text_of(const eng::Control* c, std::string& out) {
    if (auto* b = dynamic_cast<const eng::Button*>(c)) return out = b->text(), true;
    if (auto* l = dynamic_cast<const eng::Label*>(c)) return out = l->shown_text(), true;
    if (auto* r = dynamic_cast<const eng::RichTextLabel*>(c)) return out = r->get_parsed_text(), true;
    if (auto* f = dynamic_cast<const eng::LineEdit*>(c)) return out = f->text(), true;
    return false;
}

// The rectangle of a control on the target, in pixels.
eng::Rect2 pixel_rect(const eng::Gui& gui, const eng::Control* c) {
    const eng::CanvasTransform xf = gui.transform_of(c);
    const eng::Vec2 a = xf.apply({0, 0});
    const eng::Vec2 b = xf.apply(c->size());
    return {glm::min(a, b), glm::abs(b - a)};
}

using Visit = std::function<void(eng::Control*, const eng::Rect2& shown, const eng::Rect2& full)>;

// Walks the visible controls under a root with the part of the screen left to them.
void walk(const eng::Gui& gui, eng::Control* c, eng::Rect2 visible,
          const Visit& visit) {
    if (!c->visible()) return;
    const eng::Rect2 rect = pixel_rect(gui, c);
    visit(c, rect.intersection(visible), rect);
    if (c->clip_contents) visible = rect.intersection(visible);
    for (eng::Node* child : c->children())
        if (auto* control = dynamic_cast<eng::Control*>(child))
            walk(gui, control, control->top_level ? eng::Rect2({0, 0}, gui.size()) : visible, visit);
}

void walk_screen(eng::SceneTree& tree, const Visit& visit) {
    eng::Gui& gui = eng::Gui::for_tree(tree);
    const eng::Rect2 screen({0, 0}, gui.size());
    for (const eng::Gui::CanvasRoot& root : gui.canvas_roots())
        if (root.control->is_visible_in_tree()) walk(gui, root.control, screen, visit);
    for (eng::Control* popup : gui.popups()) walk(gui, popup, screen, visit);
}

}  // namespace

std::vector<ShownText> shown_texts(eng::SceneTree& tree) {
    std::vector<ShownText> out;
    walk_screen(tree, [&](eng::Control* c, const eng::Rect2& rect, const eng::Rect2& full) {
        std::string text;
        if (rect.has_area() && text_of(c, text) && !text.empty()) out.push_back({c, text, rect, full});
    });
    return out;
}

const ShownText* find_shown(const std::vector<ShownText>& shown, const std::string& text, bool buttons_only) {
    const ShownText* containing = nullptr;
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
        if (buttons_only && !dynamic_cast<eng::BaseButton*>(it->control)) continue;
        if (it->text == text) return &*it;
        if (!containing && it->text.find(text) != std::string::npos) containing = &*it;
    }
    return containing;
}

std::vector<ShownText> shown_fields(eng::SceneTree& tree) {
    std::vector<ShownText> out;
    walk_screen(tree, [&](eng::Control* c, const eng::Rect2& rect, const eng::Rect2& full) {
        if (auto* field = dynamic_cast<eng::LineEdit*>(c); field && rect.has_area())
            out.push_back({c, field->placeholder_text, rect, full});
    });
    return out;
}

bool takes_click_at(eng::SceneTree& tree, const eng::Control* control, eng::Vec2 pixel) {
    eng::Gui& gui = eng::Gui::for_tree(tree);
    const eng::Control* hit = gui.control_at(pixel);
    for (const eng::Node* n = hit; n; n = n->parent())
        if (n == control) return true;
    for (const eng::Node* n = control; n; n = n->parent())
        if (n == hit) return true;
    return false;
}

}  // namespace tv
