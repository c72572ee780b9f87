#include "engine/ui/layout_check.h"

#include <algorithm>
#include <array>
#include <optional>

#include "engine/ui/button.h"
#include "engine/ui/canvas_walk.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/rich_text_label.h"
#include "engine/ui/scroll_container.h"
#include "engine/scene/label_3d.h"
#include "engine/ui/world_texts.h"

namespace eng {

namespace {

// Below this opacity a text or a control is not seen; from this one a fill hides what is under it.
constexpr float SEEN_ALPHA = 0.15f;
constexpr float HIDING_ALPHA = 0.5f;
// Glyph boxes may touch or share a pixel without the texts running into each other.
constexpr float SLACK = 1.0f;

struct SeenText {
    DrawList::TextRun run;
    Control* owner;  // null for a text standing in the world
    size_t order;  // of the list that drew it, in drawing order
    std::optional<Rect2> clip;
    const Control* clipper;
    std::string path;
    bool in_sight = true;  // some of it is not hidden under a later fill
};

struct Fill {
    std::array<Vec2, 3> corner;
    Rect2 bounds;
    std::optional<Rect2> clip;
    Control* owner;
    size_t order;
};

struct SeenControl {
    Control* control;
    Vec2 centre;
    std::optional<Rect2> clip;
    float alpha;
    size_t order;
};

float cross(Vec2 a, Vec2 b, Vec2 p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); }

bool in_triangle(const std::array<Vec2, 3>& t, Vec2 p) {
    float d0 = cross(t[0], t[1], p), d1 = cross(t[1], t[2], p), d2 = cross(t[2], t[0], p);
    bool neg = d0 < 0 || d1 < 0 || d2 < 0, pos = d0 > 0 || d1 > 0 || d2 > 0;
    return !(neg && pos);
}

bool in_clip(const std::optional<Rect2>& clip, Vec2 p) { return !clip || clip->has_point(p); }

Rect2 clipped(Rect2 r, const std::optional<Rect2>& clip) { return clip ? r.intersection(*clip) : r; }

Rect2 to_target(const CanvasTransform& xf, const Rect2& r) { return {xf.apply(r.position), r.size * xf.scale}; }

// The last few names of a node's path: enough to find it, short enough to read.
std::string short_path(const Node* n) {
    std::vector<std::string> names;
    for (; n && names.size() < 3; n = n->parent()) names.push_back(n->name());
    std::string out;
    for (auto it = names.rbegin(); it != names.rend(); ++it) out += (out.empty() ? "" : "/") + *it;
    return out;
}

// Whether `inner` is laid out inside `outer`: its child, or placed there by containers.
bool built_inside(const Control* outer, const Control* inner) {
    for (const Control* c = inner; c; c = c->parent_control()) {
        const Control* parent = c->parent_control();
        if (parent == outer) return true;
        if (!c->placed_by_container()) return false;
    }
    return false;
}

const Control* common_ancestor(const Control* a, const Control* b) {
    for (const Control* c = a; c; c = c->parent_control())
        if (c == b || c->is_ancestor_of(b)) return c;
    return nullptr;
}

// A label or a rich text places the words of its lines itself: their outlines may touch.
bool lays_out_its_words(const Control* c) {
    return dynamic_cast<const Label*>(c) || dynamic_cast<const RichTextLabel*>(c);
}

// Texts that overlap because of how they are built: one inside the other's control, both placed by
// the same container, the words of one label, or a shadow drawn under its own text.
bool meant_together(const SeenText& a, const SeenText& b) {
    if (a.owner == b.owner) return a.run.text == b.run.text || lays_out_its_words(a.owner);
    if (built_inside(a.owner, b.owner) || built_inside(b.owner, a.owner)) return true;
    const Control* c = common_ancestor(a.owner, b.owner);
    return c && node_cast<Container>(c) && built_inside(c, a.owner) && built_inside(c, b.owner);
}

bool is_blank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; });
}

// A control a player clicks, types into or scrolls.
bool takes_clicks(const Control* c) {
    if (c->mouse_filter == MouseFilter::Ignore) return false;
    if (auto* b = dynamic_cast<const BaseButton*>(c)) return !b->disabled();
    if (dynamic_cast<const LineEdit*>(c)) return true;
    if (auto* s = dynamic_cast<const ScrollContainer*>(c)) return s->max_scroll() > 0;
    return false;
}

std::string control_text(const Control* c) {
    if (auto* b = dynamic_cast<const Button*>(c); b && !b->text().empty()) return b->text();
    if (auto* e = dynamic_cast<const LineEdit*>(c); e && !e->placeholder_text.empty()) return e->placeholder_text;
    return c->name();
}

class Checker {
public:
    explicit Checker(Gui& gui) : _gui(gui), _screen(Vec2(0.0f), gui.size()) {}

    std::vector<LayoutFault> run() {
        _gui.layout();
        gather_world_texts();
        walk_canvas(_gui, [this](const DrawnList& d) { gather(d); });
        check_texts();
        check_overlaps();
        check_controls();
        check_tooltip();
        return std::move(_faults);
    }

private:
    void gather(const DrawnList& d) {
        size_t order = _order++;
        if (d.list == &d.control->recorded())
            _controls.push_back({d.control, d.xf.apply(d.control->size() * 0.5f), d.clip, d.modulate.a, order});
        for (const DrawList::TextRun& run : d.list->texts()) {
            if (run.alpha * d.modulate.a < SEEN_ALPHA || is_blank(run.text)) continue;
            SeenText seen{run, d.control, order, d.clip, d.clipper, short_path(d.control)};
            seen.run.ink = to_target(d.xf, run.ink);
            if (clipped(clipped(seen.run.ink, d.clip), _screen).has_area()) _texts.push_back(std::move(seen));
        }
        gather_fills(d, order);
    }

    void gather_fills(const DrawnList& d, size_t order) {
        const auto& verts = d.list->vertices();
        const auto& idx = d.list->indices();
        for (const DrawList::Command& cmd : d.list->commands()) {
            if (cmd.source == DrawList::Source::Atlas) continue;
            for (uint32_t i = cmd.first_index; i + 3 <= cmd.first_index + cmd.index_count; i += 3) {
                Fill f{{}, {}, d.clip, d.control, order};
                bool opaque = true;
                for (int k = 0; k < 3; ++k) {
                    const UiVertex& v = verts[idx[i + uint32_t(k)]];
                    opaque = opaque && v.color.a * d.modulate.a >= HIDING_ALPHA;
                    f.corner[size_t(k)] = d.xf.apply(v.pos);
                }
                if (!opaque) continue;
                Vec2 lo = glm::min(glm::min(f.corner[0], f.corner[1]), f.corner[2]);
                Vec2 hi = glm::max(glm::max(f.corner[0], f.corner[1]), f.corner[2]);
                f.bounds = Rect2(lo, hi - lo);
                if (f.bounds.size.x >= SLACK && f.bounds.size.y >= SLACK) _fills.push_back(f);
            }
        }
    }

    // The fill drawn after `order` that hides p, if any; the fills of `except` and of the
    // controls above it (a scroll bar, a frame drawn over its own content) are left out.
    const Fill* hidden_by(Vec2 p, size_t order, const Control* except) const {
        for (const Fill& f : _fills) {
            if (f.order <= order || !f.bounds.grown(0.01f).has_point(p) || !in_clip(f.clip, p)) continue;
            if (except && (f.owner == except || f.owner->is_ancestor_of(except))) continue;
            if (in_triangle(f.corner, p)) return &f;
        }
        return nullptr;
    }

    // Points along the middle of a rectangle and a little above and below it.
    static std::vector<Vec2> samples(const Rect2& r, int across) {
        std::vector<Vec2> out;
        for (float fy : {0.3f, 0.5f, 0.7f})
            for (int i = 0; i < across; ++i)
                out.push_back(r.position + r.size * Vec2((float(i) + 0.5f) / float(across), fy));
        return out;
    }

    void add(LayoutFault::Kind kind, const SeenText& t, std::string other, std::string other_path) {
        _faults.push_back({kind, t.run.text, std::move(other), t.path, std::move(other_path), t.run.ink});
    }

    // One cut per control: the lines of a label cut in the same way are one fault.
    void check_texts() {
        std::vector<const Control*> cut;
        for (SeenText& t : _texts) {
            Rect2 shown = clipped(clipped(t.run.ink, t.clip), _screen);
            int seen = 0;
            for (Vec2 p : samples(shown, 8)) seen += hidden_by(p, t.order, t.owner) ? 0 : 1;
            t.in_sight = seen > 0;
            if (!t.in_sight) continue;
            if (std::find(cut.begin(), cut.end(), t.owner) != cut.end()) continue;
            size_t before = _faults.size();
            if (t.run.cut)
                add(LayoutFault::Kind::Cut, t, "abrégé", "");
            else if (t.run.broken)
                add(LayoutFault::Kind::Cut, t, "mot coupé en fin de ligne", "");
            else if (!_screen.grown(SLACK).encloses(t.run.ink))
                add(LayoutFault::Kind::Cut, t, "par le bord de l'écran", "");
            else if (t.clip && !dynamic_cast<const ScrollContainer*>(t.clipper) && !t.clip->grown(SLACK).encloses(t.run.ink))
                add(LayoutFault::Kind::Cut, t, "par son cadre", short_path(t.clipper));
            if (_faults.size() > before) cut.push_back(t.owner);
        }
    }

    void check_overlaps() {
        for (size_t i = 0; i < _texts.size(); ++i)
            for (size_t j = i + 1; j < _texts.size(); ++j) {
                const SeenText& a = _texts[i];
                const SeenText& b = _texts[j];
                // A text in the world moves with the view: it is only checked against the screen's edge.
                if (!a.in_sight || !b.in_sight || !a.owner || !b.owner) continue;
                Rect2 both = clipped(clipped(clipped(a.run.ink.intersection(b.run.ink), a.clip), b.clip), _screen);
                if (both.size.x <= SLACK || both.size.y <= SLACK || meant_together(a, b)) continue;
                // Seen only where nothing drawn after the first text hides the place.
                bool seen = false;
                for (Vec2 p : samples(both, 4)) seen = seen || !hidden_by(p, a.order, nullptr);
                if (seen) add(LayoutFault::Kind::Overlap, a, b.run.text, b.path);
            }
    }

    void check_controls() {
        for (const SeenControl& s : _controls) {
            if (s.alpha < SEEN_ALPHA || !takes_clicks(s.control)) continue;
            if (!in_clip(s.clip, s.centre) || !_screen.has_point(s.centre)) continue;
            Control* hit = _gui.control_at(s.centre);
            if (hit == s.control || (hit && s.control->is_ancestor_of(hit))) continue;
            // Hidden under something drawn over it: not in sight, so nobody clicks it.
            bool hidden = false;
            for (const Fill& f : _fills) {
                if (f.order <= s.order || f.owner == s.control || s.control->is_ancestor_of(f.owner)) continue;
                if (f.owner->is_ancestor_of(s.control)) continue;
                if (f.bounds.grown(0.01f).has_point(s.centre) && in_clip(f.clip, s.centre) &&
                    in_triangle(f.corner, s.centre)) {
                    hidden = true;
                    break;
                }
            }
            if (hidden) continue;
            _faults.push_back({LayoutFault::Kind::Covered, control_text(s.control), hit ? control_text(hit) : "",
                               short_path(s.control), hit ? short_path(hit) : "",
                               Rect2(s.centre, Vec2(0.0f))});
        }
    }

    void check_tooltip() {
        Control* tip = _gui.tooltip();
        Control* owner = _gui.tooltip_owner();
        if (!tip || !owner || owner->is_visible_in_tree()) return;
        _faults.push_back({LayoutFault::Kind::StrayTooltip, owner->tooltip_text, "", short_path(owner), "",
                           tip->global_rect()});
    }

    // Texts standing in the world, seen through the window's camera: drawn before the interface.
    // One whose middle is out of view names something out of view, leaving with it as the
    // camera turns: only a text whose middle is in view is checked.
    void gather_world_texts() {
        const size_t order = _order++;
        for (const WorldText& w : world_texts(_gui)) {
            if (!_screen.has_point(w.rect.center())) continue;
            DrawList::TextRun run{w.text, w.rect, 1.0f, false, false};
            _texts.push_back({run, nullptr, order, std::nullopt, nullptr, short_path(w.label)});
        }
    }

    Gui& _gui;
    Rect2 _screen;
    size_t _order = 0;
    std::vector<SeenText> _texts;
    std::vector<Fill> _fills;
    std::vector<SeenControl> _controls;
    std::vector<LayoutFault> _faults;
};

std::string quoted(const std::string& s) { return "« " + s + " »"; }

}  // namespace

std::string LayoutFault::describe() const {
    switch (kind) {
        case Kind::Overlap:
            return "textes superposés : " + quoted(text) + " (" + path + ") et " + quoted(other) + " (" + other_path + ")";
        case Kind::Cut:
            return "texte coupé : " + quoted(text) + " (" + path + ") " + other +
                   (other_path.empty() ? "" : " (" + other_path + ")");
        case Kind::Covered:
            return "contrôle couvert : " + quoted(text) + " (" + path + ") : un clic en son centre atteint " +
                   (other_path.empty() ? std::string("le monde") : quoted(other) + " (" + other_path + ")");
        case Kind::StrayTooltip:
            return "infobulle restée : " + quoted(text) + " alors que " + path + " est caché";
    }
    return "";
}

std::vector<LayoutFault> check_layout(Gui& gui) { return Checker(gui).run(); }

}  // namespace eng
