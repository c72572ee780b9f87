/*
 * Builds the quest panel's control tree from a small board of quests and checks the lists, texts,
 * colours and selection that come out. QuestBoard fills the quest manager of an exploration world,
 * and a stub host holds the tab, the selected quest and the list-or-detail choice. A test changes
 * those host fields, directly or by emitting a button's signal, then builds the body again to see
 * the effect. Quest progress is set straight in the manager's done map, so no quest is played
 * through.
 */
#include <gtest/gtest.h>

#include "engine/ui/range_controls.h"
#include "game/ui/panels/quest_panel.h"
#include "game/ui/ui_kit.h"
#include "tests/game/exploration_fixture.h"
#include "tests/game/ui/panel_host_stub.h"

namespace {

using tv::QuestPanel;
using tvtest::has_label;

// Four starter quests in a chain plus a pool of daily ones. The fixed clock is in place before
// reset() runs, so the tests do not depend on the date of the machine.
struct QuestBoard {
    QuestBoard() {
        w.item("fibre", "Fibre");
        w.item("quartz", "Quartz");
        qm.clock = [] { return std::string("2026-01-01"); };
        qm.add_quest(tvtest::quest("s1", "collect", "fibre", 1, "Une fibre.", {{"fibre", 2}, {"quartz", 1}}, 1));
        qm.add_quest(tvtest::quest("s2", "collect", "quartz", 3, "Trois quartz.", {{"quartz", 4}}, 2));
        qm.add_quest(tvtest::quest("s3", "collect", "fibre", 5, "Cinq fibres.", {}, 3));
        qm.add_quest(tvtest::quest("s4", "collect", "fibre", 9, "Neuf fibres.", {}, 4));
        // Four candidates for a daily list of three: one is left out, so a test must not expect a
        // given id to be in the list.
        for (const char* id : {"d_a", "d_b", "d_c", "d_d"}) qm.add_quest(tvtest::quest(id, "craft", "", 3, "", {}, 0, true));
        qm.reset();
    }
    const tv::QuestData& q(const std::string& id) { return qm.by_id.at(id); }
    std::unique_ptr<eng::Control> body() { return QuestPanel::build(h); }

    tvtest::ExplorationWorld w{false};
    // Bound to the world's own manager, so w has to stay declared before it.
    tv::QuestManager& qm = *w.qm;
    tvtest::PanelHostStub h;
};

TEST(QuestPanel, StatesColoursAndRewards) {
    // With s1 and s2 done, s3 becomes the current starter and s4 stays locked behind it.
    QuestBoard b;
    b.qm.done["s1"] = true;
    b.qm.done["s2"] = true;
    struct Case {
        const char* id;
        std::string state;
        eng::Color color;
    } cases[] = {
        {"s1", "Terminée", tv::UIKit::TURQ},   {"s3", "En cours", tv::UIKit::CYAN},
        {"s4", "Verrouillée", tv::UIKit::MUTED}, {"d_a", "En cours", tv::UIKit::CYAN},
    };
    for (const Case& c : cases) {
        const tv::QuestData* quest = &b.q(c.id);
        // d_a may not be among the day's three, so the first quest actually listed takes its
        // place.
        if (quest->daily) quest = QuestPanel::list_for("daily").front();
        EXPECT_EQ(QuestPanel::state_of(*quest), c.state) << c.id;
        EXPECT_EQ(QuestPanel::state_color(*quest), c.color) << c.id;
    }
    EXPECT_EQ(QuestPanel::rewards_text(b.q("s1")), "+2 Fibre, +1 Quartz");
    EXPECT_EQ(QuestPanel::rewards_text(b.q("s3")), "");

    // Selecting a locked quest still shows its detail: the hint to finish the earlier ones, and
    // 0/9 from its target count of 9.
    b.h.quest_sel = "s4";
    auto body = b.body();
    EXPECT_TRUE(has_label(body.get(), "Terminez d'abord les quêtes précédentes."));
    EXPECT_TRUE(has_label(body.get(), "PROGRESSION  0/9"));
    auto* locked_title = tvtest::find_node<eng::Label>(body.get(), [](const eng::Label& l) { return l.text() == "Titre s4"; });
    ASSERT_NE(locked_title, nullptr);
    EXPECT_EQ(locked_title->get_theme_color("font_color"), tv::UIKit::MUTED);
    b.h.quest_sel = "s3";
    // Assigning the new body destroys the old one; locked_title pointed into that tree and must
    // not be used from here on.
    body = b.body();
    EXPECT_TRUE(has_label(body.get(), "RÉCOMPENSE"));
    EXPECT_TRUE(has_label(body.get(), ""));  // no rewards: an empty reward line
    EXPECT_FALSE(has_label(body.get(), "Terminez d'abord les quêtes précédentes."));
}

TEST(QuestPanel, TabsListsAndTheMidnightNote) {
    QuestBoard b;
    auto starters = b.body();
    std::vector<std::string> cards;
    starters->walk([&](eng::Node* n) {
        if (n->has_meta("quest")) cards.push_back(n->get_meta("quest"));
    });
    EXPECT_EQ(cards, (std::vector<std::string>{"s1", "s2", "s3", "s4"}));
    EXPECT_FALSE(has_label(starters.get(), "Nouvelles quêtes quotidiennes à minuit (heure locale)."));

    // The handler only records the tab in the host; the daily cards appear when the body is built
    // again.
    tvtest::button_with_meta(starters.get(), "tab", "daily")->pressed.emit();
    EXPECT_EQ(b.h.quest_tab, "daily");
    auto daily = b.body();
    cards.clear();
    daily->walk([&](eng::Node* n) {
        if (n->has_meta("quest")) cards.push_back(n->get_meta("quest"));
    });
    EXPECT_EQ(cards, b.qm.daily_ids);  // the order of the day's draw
    EXPECT_EQ(cards.size(), 3u);
    auto* page = static_cast<eng::Node*>(daily.get());
    auto* last = dynamic_cast<eng::Label*>(page->child(page->child_count() - 1));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->text(), "Nouvelles quêtes quotidiennes à minuit (heure locale).");
}

TEST(QuestPanel, EmptyDetailSaysHowToChoose) {
    // (On a touch device the list shows alone until a quest is chosen, so this side is a desktop one.)
    struct Case {
        bool all_done;
        std::string text;
    } cases[] = {
        {false, "Cliquez sur une quête pour son détail.\nActuelle : Titre s1"},
        {true, "Cliquez sur une quête pour son détail.\nToutes les quêtes de démarrage sont terminées."},
    };
    for (const Case& c : cases) {
        QuestBoard b;
        if (c.all_done) {
            // Once s1 to s4 are done there is no current starter to name, so the text changes from
            // "Actuelle : Titre s1" to the finished message.
            for (const tv::QuestData* q : b.qm.starters) b.qm.done[q->id] = true;
            for (const std::string& id : b.qm.daily_ids) b.qm.done[id] = true;
        }
        auto body = b.body();
        EXPECT_TRUE(has_label(body.get(), "Quêtes"));
        EXPECT_TRUE(has_label(body.get(), c.text)) << c.text;
    }
}

TEST(QuestPanel, TouchShowsOneSideAtATime) {
    QuestBoard b;
    b.w.gm->is_touch = true;
    auto list = b.body();
    auto* card = tvtest::find_node<eng::Button>(list.get(), [](const eng::Button& x) { return x.get_meta("quest") == "s2"; });
    ASSERT_NE(card, nullptr);
    // One press sets both the selection and page_detail; on a touch device the second is what
    // swaps the list for the detail.
    card->pressed.emit();
    EXPECT_EQ(b.h.quest_sel, "s2");
    EXPECT_TRUE(b.h.page_detail);
    auto page = b.body();
    EXPECT_EQ(tvtest::button_with_meta(page.get(), "tab", "start"), nullptr);
    EXPECT_TRUE(has_label(page.get(), "Trois quartz."));
    EXPECT_TRUE(has_label(page.get(), "Verrouillée"));
    b.h.page_detail = false;  // the host's back button
    // The temporary body lives until the comparison is over, so the button found in it is still
    // valid there; it could not be kept in a variable.
    EXPECT_NE(tvtest::button_with_meta(b.body().get(), "tab", "start"), nullptr);
}

}  // namespace
