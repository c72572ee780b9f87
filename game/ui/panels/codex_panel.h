#pragma once
// CodexPanel: the body of the HUD's codex panel. A browser of every entry the game knows,
// discovered or not: the count of documented entries, a search field, rarity and found filters,
// category tabs with counters, the history of discoveries, a mosaic of cards and one page per
// entry. It is a class-wide builder: what must survive a rebuild (filters, selection, detail
// flag, pending reveal) lives in the panel host, and every control writes the host's field and
// asks it to rebuild the whole panel.
// Of an entry the player has not discovered it never shows the name, summary, description,
// properties or sections, and a search by its name does not find it; its code, category, rarity
// colour, discovery conditions and identification progress (or hint) are shown.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/variant.h"
#include "engine/ui/control.h"
#include "game/ui/panels/panel_host.h"
#include "game/ui/ui_icon.h"

namespace eng {
class ScrollContainer;
class VBoxContainer;
}  // namespace eng

namespace tv {

class CodexArt;

class CodexPanel {
public:
    CodexPanel() = delete;

    static inline const std::string SEARCH_PLACEHOLDER = "Rechercher dans le Codex (nom, FAU-0001…)";

    // The detail page of the selected entry when detail_open, else the list view.
    static std::unique_ptr<eng::Control> build(PanelHost& h);
    // A code is selected and either the game is not in touch mode or the host shows the detail page.
    static bool detail_open(const PanelHost& h);
    // The codes passing the host's category, rarity, found and search filters, in sorted code order.
    static std::vector<std::string> codes_filtered(const PanelHost& h);
    // Discovered entries first by name (natural order), then the undiscovered by code.
    static std::vector<std::string> sorted_codes(std::vector<std::string> codes);
    // "feature" for 0, "wide" when i mod 7 is 4, else "".
    static std::string card_mode(int i);

private:
    friend struct AccessKey;

    // Parts of the panel, also built alone by the self-check.
    // The count line and, outside the history, the search row.
    static std::unique_ptr<eng::VBoxContainer> _header(PanelHost& h);
    static std::unique_ptr<eng::Control> _cat_bar(PanelHost& h);
    static std::unique_ptr<eng::Control> _card(PanelHost& h, const std::string& code, const std::string& mode = "");
    static std::unique_ptr<eng::ScrollContainer> _detail(PanelHost& h, const std::string& code);
    static std::unique_ptr<UIIcon> _icon_for(const std::string& code, const eng::Variant& entry, bool known,
                                             eng::Vec2 size);

    // What the list needs of every code, read once per build (one codex entry per code).
    struct Row {
        std::string code, category, rarity, name;
        bool known = false;
    };
    static std::vector<Row> rows();
    static std::vector<std::string> filtered(const PanelHost& h, const std::vector<Row>& rows);
    static std::unique_ptr<eng::VBoxContainer> header_of(PanelHost& h, const std::vector<Row>& rows);
    static std::unique_ptr<eng::Control> cat_bar_of(PanelHost& h, const std::vector<Row>& rows);
    static std::unique_ptr<eng::Control> _search_row(PanelHost& h);
    static std::unique_ptr<eng::Control> _cat_tab(PanelHost& h, const std::string& id, const std::string& name,
                                                  const std::string& icon, const std::string& counter);
    static std::unique_ptr<eng::Control> _list_side(PanelHost& h, const std::vector<Row>& rows);
    static std::unique_ptr<eng::Control> _history(PanelHost& h);
    static std::unique_ptr<CodexArt> _art(const std::string& code, const eng::Variant& entry, bool known,
                                          eng::Vec2 min_size, bool marks);
    static std::unique_ptr<eng::Control> _breadcrumb(PanelHost& h, const std::string& category);
    static std::unique_ptr<eng::Control> _link(const std::string& text, std::function<void()> on_press);
    static std::unique_ptr<eng::Control> _hero(PanelHost& h, const std::string& code, const eng::Variant& entry,
                                               bool known);
    static std::unique_ptr<eng::Control> _dossier(const std::string& code, const eng::Variant& entry, bool known);
    static void _add_sections(eng::VBoxContainer* page, const std::string& code, const eng::Variant& entry,
                              bool known);
};

}  // namespace tv
