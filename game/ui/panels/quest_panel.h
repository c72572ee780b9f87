#pragma once
// QuestPanel: the body of the HUD's quest panel. Two tabs, the starter quests in their fixed
// order and the day's three daily quests, each a card with its state and progress, beside a
// detail side with the description, progress and reward. A class-wide builder: the tab, the
// selection and the detail flag live in the panel host, which rebuilds the body on every change.
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/control.h"
#include "game/quests/quest_data.h"
#include "game/ui/panels/panel_host.h"

namespace eng {
class VBoxContainer;
}

namespace tv {

class QuestPanel {
public:
    QuestPanel() = delete;

    static std::unique_ptr<eng::Control> build(PanelHost& h);
    // "daily": the day's daily quests; anything else: the starter quests in order.
    static std::vector<const QuestData*> list_for(const std::string& tab);
    // "Terminée", "En cours" or "Verrouillée".
    static std::string state_of(const QuestData& q);
    static eng::Color state_color(const QuestData& q);
    // "+%d %s" per reward in the record's order, joined with ", "; "" without rewards.
    static std::string rewards_text(const QuestData& q);

private:
    static std::unique_ptr<eng::Control> _card(PanelHost& h, const QuestData& q);
    static std::unique_ptr<eng::Control> _detail_side(const std::string& sel);
    static void _empty_detail(eng::VBoxContainer* list);
};

}  // namespace tv
