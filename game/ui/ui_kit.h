#pragma once
// Widget builders of the in-game interface (HUD frame, its panels, chat panel, touch overlay).
// Every builder returns a new widget tree for the caller to add; the kit keeps no state. On touch
// devices every touch target is at least TAP high and list/detail layouts show one side at a time.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/variant.h"
#include "engine/ui/button.h"
#include "engine/ui/container.h"
#include "engine/ui/label.h"
#include "engine/ui/range_controls.h"
#include "engine/ui/scroll_container.h"
#include "game/ui/ui_theme.h"

namespace tv {

class UIKit : public UITheme {
public:
    UIKit() = delete;

    static constexpr int GAP = 12;
    static constexpr int RADIUS = 12;
    static constexpr int PAD = 14;
    static constexpr int TAP = 56;

    // Rarity keys in the order lists of rarities offer them.
    static inline const std::vector<std::pair<std::string, eng::Color>> RARITY_COL = {
        {"common", eng::Color::hex("#9fb3c8")},   {"uncommon", eng::Color::hex("#34d3a6")},
        {"rare", eng::Color::hex("#2dd4e0")},     {"epic", eng::Color::hex("#b28cff")},
        {"legendary", eng::Color::hex("#ffc857")},
    };
    static inline const std::vector<std::pair<std::string, std::string>> RARITY_NAME = {
        {"common", "Commun"}, {"uncommon", "Peu commun"}, {"rare", "Rare"}, {"epic", "Épique"},
        {"legendary", "Légendaire"},
    };

    using Callback = std::function<void()>;
    using IdCallback = std::function<void(const std::string&)>;

    // The list of a titled section and its enclosing panel (the one to add to the page).
    struct Section {
        std::unique_ptr<eng::PanelContainer> box;
        eng::VBoxContainer* list = nullptr;
    };

    static bool touch();
    static std::string tap(const std::string& target);
    static eng::Color rarity_color(const std::string& key);
    static std::string rarity_name(const std::string& key);

    static std::unique_ptr<eng::Label> label(const std::string& text, int size = 16, eng::Color color = TEXT,
                                             bool wrap = false);
    static std::unique_ptr<eng::Button> primary(const std::string& text, Callback on_press, bool disabled = false);
    static std::unique_ptr<eng::Button> secondary(const std::string& text, Callback on_press);
    static void discreet(eng::Button* button, int font_size = 14);
    // items: a list of [id, text] (plain tab) or [id, text, icon kind(, badge)] (icon tab).
    static std::unique_ptr<eng::HFlowContainer> tabs(const eng::Variant& items, const std::string& current,
                                                     IdCallback on_tab, eng::Color accent = CYAN);
    // items: a list of [id, text(, icon kind(, count))].
    static std::unique_ptr<eng::HFlowContainer> chips(const eng::Variant& items, const std::string& current,
                                                      IdCallback on_chip, eng::Color accent = CYAN);
    static std::unique_ptr<eng::PanelContainer> icon_tab(const std::string& id, const std::string& text,
                                                         const std::string& icon_kind, const std::string& badge,
                                                         bool on, IdCallback on_tab, eng::Color accent = CYAN);
    static std::unique_ptr<eng::Container> overlay(std::unique_ptr<eng::Control> base,
                                                   std::unique_ptr<eng::Control> badge,
                                                   eng::Corner corner = eng::CORNER_TOP_RIGHT, int margin = 6);
    static std::unique_ptr<eng::PanelContainer> pill(const std::string& text, eng::Color color);
    static std::unique_ptr<eng::PanelContainer> rarity_pill(const std::string& key);
    static Section section_box(const std::string& title, eng::Color accent = TURQ);
    static std::unique_ptr<eng::PanelContainer> table_row(const std::string& key, const std::string& value, bool odd);
    static std::unique_ptr<eng::ProgressBar> bar(double value, double maximum, eng::Color color = CYAN,
                                                 int height = 8);
    static std::unique_ptr<eng::HBoxContainer> header(const std::string& title, const std::string& close_text,
                                                      Callback on_close);
    static std::unique_ptr<eng::Button> card(std::unique_ptr<eng::Control> content, eng::Vec2 min_size,
                                             bool selected, eng::Color accent, Callback on_press);
    static std::unique_ptr<eng::HFlowContainer> grid();
    static std::unique_ptr<eng::ScrollContainer> scroll(std::unique_ptr<eng::Control> child);
    static std::unique_ptr<eng::PanelContainer> detail_panel();
    static std::unique_ptr<eng::Control> split(std::unique_ptr<eng::Control> list_side,
                                               std::unique_ptr<eng::Control> detail_side, bool show_detail);
    static std::unique_ptr<eng::Label> empty_state(const std::string& text);

private:
    // The look shared by primary, secondary and plain tabs.
    static void style_button(eng::Button* button, eng::Color bg, eng::Color border, eng::Color text);
    static void set_state_boxes(eng::Button* button, const std::shared_ptr<eng::StyleBox>& normal,
                                const std::shared_ptr<eng::StyleBox>& hover,
                                const std::shared_ptr<eng::StyleBox>& pressed,
                                const std::shared_ptr<eng::StyleBox>& disabled);
    static std::unique_ptr<eng::HFlowContainer> flow(int separation);
};

}  // namespace tv
