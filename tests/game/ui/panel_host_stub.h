#pragma once
// A panel host for tests of the panel bodies: it counts the rebuilds the controls ask for and
// remembers the buildings it was asked to place, and helpers to read what a body shows.
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "game/ui/panels/panel_host.h"

namespace tvtest {

struct PanelHostStub : tv::PanelHost {
    int renders = 0;
    std::vector<std::string> placed;
    void render_panel() override { ++renders; }
    void do_place(const tv::BuildingData& b) override { placed.push_back(b.id); }
};

// Every label text under n, depth first.
inline std::vector<std::string> label_texts(eng::Node* n) {
    std::vector<std::string> out;
    n->walk([&](eng::Node* c) {
        if (auto* l = dynamic_cast<eng::Label*>(c)) out.push_back(l->text());
    });
    return out;
}

inline bool has_label(eng::Node* n, const std::string& text) {
    for (const std::string& t : label_texts(n))
        if (t == text) return true;
    return false;
}

inline int count_labels_starting(eng::Node* n, const std::string& prefix) {
    int k = 0;
    for (const std::string& t : label_texts(n)) k += t.rfind(prefix, 0) == 0 ? 1 : 0;
    return k;
}

// The first node of type T under n (n itself included) matching pred.
template <class T, class Pred>
T* find_node(eng::Node* n, Pred pred) {
    T* found = nullptr;
    n->walk([&](eng::Node* c) {
        if (found) return;
        if (auto* t = dynamic_cast<T*>(c); t && pred(*t)) found = t;
    });
    return found;
}

inline eng::Button* button_with_text(eng::Node* n, const std::string& text) {
    return find_node<eng::Button>(n, [&](const eng::Button& b) { return b.text() == text; });
}

inline eng::Button* button_with_meta(eng::Node* n, const std::string& key, const eng::Variant& value) {
    return find_node<eng::Button>(n, [&](const eng::Button& b) { return b.get_meta(key) == value; });
}

}  // namespace tvtest
