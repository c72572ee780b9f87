/*
 * Looks a panel name up in one static table and runs the matching row's title and builder on the
 * given HUD. Some builders hand back a new control, while the others go through own(), which calls
 * a Hud render method and yields null. The caller therefore tells an unknown panel by the known
 * flag, not by a null body.
 */
#include "game/ui/hud/panel_bodies.h"

#include <functional>
#include <vector>

#include "game/ui/hud/hud.h"
#include "game/ui/panels/codex_panel.h"
#include "game/ui/panels/inventory_panel.h"
#include "game/ui/panels/quest_panel.h"

namespace tv {

namespace {

struct PanelRow {
    std::string name;
    std::function<std::string(const Hud&)> title;
    std::function<std::unique_ptr<eng::Control>(Hud&)> build;
};

std::function<std::string(const Hud&)> fixed(std::string title) {
    return [title](const Hud&) { return title; };
}

// The builders that fill the body in place return null.
template <void (Hud::*render)()>
std::unique_ptr<eng::Control> own(Hud& hud) {
    (hud.*render)();
    return nullptr;
}

// The table is built on the first call and shared afterwards, so rows must hold no state of one
// HUD; they receive it as an argument.
const std::vector<PanelRow>& panel_rows() {
    static const std::vector<PanelRow> rows = {
        {"codex", fixed("Codex"), [](Hud& h) { return CodexPanel::build(h); }},
        {"inventory", [](const Hud& h) { return std::string(h.bench_mode ? "Établi de recherche" : "Inventaire"); },
         [](Hud& h) { return InventoryPanel::build(h); }},
        {"quests", fixed("Quêtes"), [](Hud& h) { return QuestPanel::build(h); }},
        {"network", fixed("Paramètres · Vevazudevaru"), own<&Hud::render_network>},
        {"analysis", fixed("Terminal d'analyse"), own<&Hud::render_analysis>},
        {"storage", fixed("Rangement du laboratoire"), own<&Hud::render_storage>},
        {"players", fixed("Joueurs de la session"), own<&Hud::render_players>},
    };
    return rows;
}

}  // namespace

PanelBody build_panel_body(const std::string& name, Hud& hud) {
    // The first row with the name wins. Braced initialisers run left to right, so the title is
    // computed before the builder touches the HUD.
    for (const PanelRow& row : panel_rows())
        if (row.name == name) return {true, row.title(hud), row.build(hud)};
    return {};
}

}  // namespace tv
