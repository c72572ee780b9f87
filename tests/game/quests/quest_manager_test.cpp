/*
 * Drives the quest manager through inventory, discovery, building and chunk events and checks what
 * it counts, completes, rewards, saves and redraws. The fixture loads four starter quests, active
 * one at a time in order, and five dailies, of which three are drawn per day. Tests raise an event
 * on a neighbouring service or call the manager directly, then read its progress, done marks and
 * daily list. The date is a string in the fixture.
 */
#include <gtest/gtest.h>

#include "game/diagnostics/access_key.h"
#include "tests/game/exploration_fixture.h"
#include "game/core/upward_hooks.h"

using tv::QuestData;

namespace {

class Quests : public ::testing::Test {
protected:
    void SetUp() override {
        w.record("FLO-0001", "Fougère spiralée", "flora");
        w.record("FAU-0001", "Glisseur", "fauna");
        w.item("quartz", "Quartz résonant");
        w.item("fibre", "Fibre", "material", "", 5);
        w.item("fougere", "Fougère");
        w.recipe("fibre", "Fibre", {{"fougere", 1}}, "fibre");
        // The lambda reads the member at each call, so assigning a new date later is enough to
        // change the day. It must be in place before the reset below, which draws the dailies for
        // that date.
        qm.clock = [this] { return day; };
        qm.add_quest(tvtest::quest("s1_scan", "scan_category", "flora", 1, "", {{"fibre", 2}}, 1));
        qm.add_quest(tvtest::quest("s2_quartz", "collect", "quartz", 3, "", {{"fibre", 4}}, 2));
        qm.add_quest(tvtest::quest("s3_labo", "build", "laboratoire", 1, "", {}, 3));
        qm.add_quest(tvtest::quest("s4_loin", "far_chunk", "", 4, "", {}, 4));
        for (const char* id : {"d_a", "d_b", "d_c", "d_d", "d_e"}) qm.add_quest(tvtest::quest(id, "craft", "", 3, "", {}, 0, true));
        qm.reset();
    }
    tvtest::ExplorationWorld w{false};
    tv::QuestManager& qm = *w.qm;
    std::string day = "2026-01-01";
};

TEST_F(Quests, FreshStateAndSeededDailyDraw) {
    ASSERT_NE(qm.active_starter(), nullptr);
    EXPECT_EQ(qm.active_starter()->id, "s1_scan");
    EXPECT_EQ(qm.tracked(), qm.active_starter());
    EXPECT_EQ(qm.daily_ids.size(), 3u);
    EXPECT_EQ(qm.daily_day, "2026-01-01");
    EXPECT_EQ(qm.roll_for("2026-01-01"), qm.roll_for("2026-01-01"));
    EXPECT_EQ(qm.roll_for("2026-01-01"), qm.daily_ids);
    std::set<std::vector<std::string>> draws;
    for (int d = 1; d <= 28; ++d) {
        std::vector<std::string> ids = qm.roll_for("2026-02-" + std::string(d < 10 ? "0" : "") + std::to_string(d));
        EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), 3u);
        // Draws are compared as ordered lists. Three ids out of 5 can form 60 of them, so 5 or
        // fewer different draws in 28 days would mean the date hardly affects the result.
        draws.insert(ids);
    }
    EXPECT_GT(draws.size(), 5u);
    EXPECT_EQ(tv::AccessKey::_actives(qm).size(), 4u);
}

TEST_F(Quests, ChainAdvancesOneStarterAtATime) {
    w.dm->register_code("FLO-0001");
    EXPECT_TRUE(qm.is_done("s1_scan"));
    EXPECT_EQ(w.inv->count("fibre"), 2);
    EXPECT_EQ(w.toast_count("Quête terminée : Titre s1_scan  (+2 Fibre)"), 1);
    EXPECT_EQ(qm.active_starter()->id, "s2_quartz");

    w.inv->add("quartz", 2);
    EXPECT_EQ(qm.get_progress(qm.by_id["s2_quartz"]), 2);
    EXPECT_FALSE(qm.is_done("s2_quartz"));
    w.inv->add("fougere", 5);  // not the target
    // 2 + 4 makes 6 quartz, held at the goal of 3.
    w.inv->add("quartz", 4);
    EXPECT_TRUE(qm.is_done("s2_quartz"));
    EXPECT_EQ(qm.get_progress(qm.by_id["s2_quartz"]), 3);
    EXPECT_EQ(qm.progress["s2_quartz"], 3);
    // The reward is cut by the bag and the note says what the bag kept.
    EXPECT_EQ(w.inv->count("fibre"), 5);
    EXPECT_EQ(w.toast_count("Quête terminée : Titre s2_quartz  (+3 Fibre)"), 1);
}

TEST_F(Quests, ABuildingQuestCompletesAsSoonAsItsBuildingStands) {
    w.place_building("laboratoire");
    EXPECT_FALSE(qm.is_done("s3_labo"));  // not active yet
    w.dm->register_code("FLO-0001");
    // Finishing s2_quartz makes s3_labo active, and the laboratory placed earlier counts at that
    // moment, without a new building event.
    w.inv->add("quartz", 3);
    EXPECT_TRUE(qm.is_done("s3_labo"));
    EXPECT_EQ(qm.active_starter()->id, "s4_loin");
    // The reach is the larger absolute coordinate: (3, -3) gives 3, short of the goal of 4,
    // although its straight-line distance is about 4.24. (-1, -4) gives 4.
    qm.on_chunk_loaded(3, -3);
    EXPECT_FALSE(qm.is_done("s4_loin"));
    qm.on_chunk_loaded(-1, -4);
    EXPECT_TRUE(qm.is_done("s4_loin"));
    EXPECT_EQ(qm.active_starter(), nullptr);
    EXPECT_EQ(qm.tracked()->id, qm.daily_ids[0]);
}

TEST_F(Quests, EventsAndWhatTheyCount) {
    qm.add_quest(tvtest::quest("d_decouvre", "discover", "", 2, "", {}, 0, true));
    qm.add_quest(tvtest::quest("d_faune", "scan_category", "fauna", 1, "", {}, 0, true));
    qm.add_quest(tvtest::quest("d_cueille", "collect", "", 10, "", {{"fougere", 1}}, 0, true));
    // The drawn list is replaced by hand, since only the listed dailies are active.
    qm.daily_ids = {"d_a", "d_decouvre", "d_faune", "d_cueille"};

    w.dm->register_code("FAU-0001");
    EXPECT_EQ(qm.progress["d_decouvre"], 1);
    EXPECT_TRUE(qm.is_done("d_faune"));
    EXPECT_FALSE(qm.is_done("s1_scan"));  // flora only

    w.inv->add("fougere", 4);
    EXPECT_EQ(qm.progress["d_cueille"], 4);
    // An empty string means success. The batch turns 3 of the 4 fougères into 3 fibres.
    EXPECT_EQ(w.inv->craft(*w.inv->recipes[0], "", 3), "");
    EXPECT_TRUE(qm.is_done("d_a"));  // three crafts at once count three
    EXPECT_EQ(qm.progress["d_cueille"], 4);  // crafted outputs are not collected
    // Puts d_a back in play, so the last check can tell whether gathering or a reward is mistaken
    // for crafting.
    qm.done.erase("d_a");
    qm.progress["d_a"] = 0;
    w.inv->add("fougere", 6);
    EXPECT_TRUE(qm.is_done("d_cueille"));
    EXPECT_EQ(qm.progress["d_cueille"], 10);  // its reward was not collected either
    EXPECT_EQ(qm.progress["d_a"], 0);
}

TEST_F(Quests, SaveSectionAndOldSaves) {
    w.inv->add("quartz", 1);
    w.dm->register_code("FLO-0001");
    qm.progress[qm.daily_ids[0]] = 2;
    // Going through JSON text gives from_dict the value types of a loaded save rather than those
    // to_dict built.
    eng::Variant saved = eng::parse_json(eng::to_json(qm.to_dict()));
    qm.reset();
    EXPECT_TRUE(qm.done.empty());
    qm.from_dict(saved);
    EXPECT_TRUE(qm.is_done("s1_scan"));
    EXPECT_EQ(qm.progress[qm.daily_ids[0]], 2);

    qm.from_dict(eng::Variant::object());
    EXPECT_TRUE(qm.done.empty());
    EXPECT_EQ(qm.active_starter()->id, "s1_scan");
    EXPECT_EQ(qm.daily_ids.size(), 3u);

    // A save from yesterday: its dailies' progress and done marks are dropped, today's are drawn.
    eng::Variant old = saved;
    old["daily_day"] = "2025-12-31";
    // The second id matches no quest, so restoring must also cope with a stale list naming one it
    // cannot find.
    old["daily_ids"] = eng::parse_json(R"(["d_a", "inconnue"])");
    old["done"]["d_a"] = true;
    old["progress"]["d_a"] = 2.0;
    qm.from_dict(old);
    EXPECT_FALSE(qm.is_done("d_a"));
    EXPECT_FALSE(qm.progress.count("d_a"));
    EXPECT_TRUE(qm.is_done("s1_scan"));
    EXPECT_EQ(qm.daily_day, "2026-01-01");
    EXPECT_EQ(qm.daily_ids, qm.roll_for("2026-01-01"));
}

TEST_F(Quests, ANewDayDrawsNewDailiesWithinASecondEvenWhilePaused) {
    std::string first = qm.daily_ids[0];
    qm.progress[first] = 1;
    w.tree.set_paused(true);
    day = "2026-01-02";
    // The date is polled about once a second: 0.5 s is too early, 1.1 s in total is enough.
    w.tree.advance(0.5);
    EXPECT_EQ(qm.daily_day, "2026-01-01");
    w.tree.advance(0.6);
    EXPECT_EQ(qm.daily_day, "2026-01-02");
    EXPECT_EQ(qm.daily_ids, qm.roll_for("2026-01-02"));
    EXPECT_FALSE(qm.progress.count(first));
}

// The planet scene hands over each chunk load (see the world's scene tests); the reach counts in chunks.
TEST_F(Quests, FarChunkCountsTheReachOfALoadedChunk) {
    // Marking the first three done directly makes s4_loin the active starter without going through
    // their events.
    qm.done["s1_scan"] = qm.done["s2_quartz"] = qm.done["s3_labo"] = true;
    qm.on_chunk_loaded(3, -3);
    EXPECT_FALSE(qm.is_done("s4_loin"));
    qm.on_chunk_loaded(0, -4);
    EXPECT_TRUE(qm.is_done("s4_loin"));
}

TEST_F(Quests, ProgressNeverExceedsTheGoalAndDoneQuestsStayDone) {
    const QuestData& q = qm.by_id["s2_quartz"];
    qm.set_progress(q, 2);
    EXPECT_EQ(qm.get_progress(q), 2);
    qm.set_progress(q, 50);
    EXPECT_EQ(qm.progress["s2_quartz"], 3);
    int completions = 0;
    // Connected after the quest was completed, so a single call here would mean a second
    // completion.
    qm.quest_completed.connect([&](std::string) { ++completions; });
    qm.set_progress(q, 99);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(qm.get_progress(q), 3);
    EXPECT_FALSE(qm.is_active(q));
}

}  // namespace
