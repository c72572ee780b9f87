/*
 * Turns what the interface has drawn into lists of texts and fields with their visible rectangles,
 * and answers searches and click questions about them. The two listing functions walk the canvas
 * and cut each rectangle by the screen, then by the clip if there is one. The search works on such
 * a list alone, while the click test asks the interface again.
 */
#include "game/diagnostics/screen_reader.h"

#include "engine/core/scene_tree.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_walk.h"
#include "engine/ui/gui.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/world_texts.h"

namespace tv {

namespace {

// A text drawn fainter than this is not seen.
constexpr float MIN_SEEN_ALPHA = 0.05f;

}  // namespace

std::vector<ShownText> shown_texts(eng::SceneTree& tree) {
    std::vector<ShownText> out;
    eng::Gui& gui = eng::Gui::for_tree(tree);
    const eng::Rect2 screen({0, 0}, gui.size());
    // These entries have no control, so a search limited to buttons passes over them. Their
    // visible rectangle may be empty: unlike the canvas texts below, they are not dropped for
    // having no area.
    for (const eng::WorldText& w : eng::world_texts(gui))
        if (!w.text.empty()) out.push_back({nullptr, w.text, w.rect.intersection(screen), w.rect});
    eng::walk_canvas(gui, [&](const eng::DrawnList& d) {
        for (const eng::DrawList::TextRun& run : d.list->texts()) {
            // The two opacities multiply: a run at 0.2 under a modulate of 0.2 comes to 0.04 and
            // is skipped.
            if (run.alpha * d.modulate.a < MIN_SEEN_ALPHA || run.text.empty()) continue;
            const eng::Rect2 full(d.xf.apply(run.ink.position), run.ink.size * d.xf.scale);
            eng::Rect2 rect = full.intersection(screen);
            if (d.clip) rect = rect.intersection(*d.clip);
            if (rect.has_area()) out.push_back({d.control, run.text, rect, full});
        }
    });
    return out;
}

const ShownText* find_shown(const std::vector<ShownText>& shown, const std::string& text, bool buttons_only) {
    const ShownText* containing = nullptr;
    // Walking backwards meets the last drawn text first. A partial match is only remembered, so an
    // exact one drawn earlier still wins: "Menu" is preferred to a later "Menu principal". The
    // result points into `shown` and lasts no longer than that list.
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
        if (buttons_only && !dynamic_cast<eng::BaseButton*>(it->control)) continue;
        if (it->text == text) return &*it;
        if (!containing && it->text.find(text) != std::string::npos) containing = &*it;
    }
    return containing;
}

std::vector<ShownText> shown_fields(eng::SceneTree& tree) {
    std::vector<ShownText> out;
    eng::Gui& gui = eng::Gui::for_tree(tree);
    const eng::Rect2 screen({0, 0}, gui.size());
    eng::walk_canvas(gui, [&](const eng::DrawnList& d) {
        auto* field = dynamic_cast<eng::LineEdit*>(d.control);
        // Only the field's own recorded list counts, so another list carrying the same control
        // adds no second entry.
        if (!field || d.list != &field->recorded()) return;
        const eng::Rect2 full(d.xf.offset, field->size() * d.xf.scale);
        eng::Rect2 rect = full.intersection(screen);
        if (d.clip) rect = rect.intersection(*d.clip);
        if (rect.has_area()) out.push_back({field, field->placeholder_text, rect, full});
    });
    return out;
}

bool takes_click_at(eng::SceneTree& tree, const eng::Control* control, eng::Vec2 pixel) {
    eng::Gui& gui = eng::Gui::for_tree(tree);
    const eng::Control* hit = gui.control_at(pixel);
    for (const eng::Node* n = hit; n; n = n->parent())
        if (n == control) return true;
    // When nothing was hit this loop cannot match, since n is never null inside it.
    for (const eng::Node* n = control; n; n = n->parent())
        if (n == hit) return true;
    // A press area its container lays over the text (an icon tab: icon and name under one button).
    const eng::Control* holder = hit ? hit->parent_control() : nullptr;
    return holder && hit->placed_by_container() && dynamic_cast<const eng::BaseButton*>(hit) &&
           holder->is_ancestor_of(control);
}

}  // namespace tv
