// The content check groups on the packaged content: the coherence group's report shape and the
// server content group, which must leave the bag, the content cache path and the user folder as
// it found them.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/core/fs.h"
#include "game/diagnostics/check_groups.h"
#include "game/diagnostics/self_test.h"
#include "game/networking/content_sync.h"
#include "tests/game/exploration_fixture.h"

namespace {

using tv::SelfTest;

// Gives each test a fresh user folder and an exploration world, and turns a check group's printed
// output into lines that can be compared. The tests judge a group by that text and by the node's
// count of failures.
class ContentGroups : public ::testing::Test {
protected:
    void SetUp() override {
        _previous_user_dir = std::getenv("TV_USER_DIR");
        // Set before the world is built, so that user files it touches land in the temporary
        // folder.
        setenv("TV_USER_DIR", tvtest::make_temp_dir("groups").c_str(), 1);
        world = std::make_unique<tvtest::ExplorationWorld>(true);
    }
    void TearDown() override {
        // The world goes first, while the variable still points at the temporary folder.
        world.reset();
        setenv("TV_USER_DIR", _previous_user_dir.c_str(), 1);
    }
    // Runs one group to its end on a self-check node that runs nothing else; its report lines.
    std::vector<std::string> run_group(std::function<eng::Task<void>(SelfTest&)> group) {
        node = world->tree.root()->add_new_child<SelfTest>(std::vector<tv::SelfTestGroup>{});
        testing::internal::CaptureStdout();
        // The output is collected right after this call, so a group has to finish inside it; one
        // that waited for a later frame would have its remaining lines left out.
        node->start(group(*node));
        std::vector<std::string> lines;
        std::istringstream in(testing::internal::GetCapturedStdout());
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    static int count_prefix(const std::vector<std::string>& lines, const std::string& prefix) {
        int n = 0;
        // Searching backwards from position 0 can only match at the very start, so the leading
        // spaces of a prefix count.
        for (const std::string& l : lines) n += l.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }

    std::unique_ptr<tvtest::ExplorationWorld> world;
    SelfTest* node = nullptr;

private:
    std::string _previous_user_dir;
};

TEST_F(ContentGroups, CoherenceOfThePackagedContentHolds) {
    const auto lines = run_group([](SelfTest& t) { return tv::run_coherence_group(t, "contenu intégré"); });
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "--- cohérence : contenu intégré ---");
    EXPECT_EQ(lines[1], "  OK   cohérence contenu intégré : 0 problème(s)");
    EXPECT_EQ(count_prefix(lines, "  FAIL "), 0);
    EXPECT_EQ(node->fails, 0);
}

TEST_F(ContentGroups, CoherenceProblemsArePrintedRightAboveTheFailedCheck) {
    // This one record yields exactly one problem, printed with its name before the line that
    // carries the total.
    world->building("hangar", "Hangar", {{"quartz", 2}}).scene_path = "scenes/buildings/hangar";
    const auto lines = run_group([](SelfTest& t) { return tv::run_coherence_group(t, "contenu intégré"); });
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "--- cohérence : contenu intégré ---");
    EXPECT_EQ(lines[1].substr(0, 7), "       ");
    EXPECT_NE(lines[1].find("hangar"), std::string::npos);
    EXPECT_EQ(lines[2], "  FAIL cohérence contenu intégré : 1 problème(s)");
    EXPECT_GE(node->fails, 1);
}

TEST_F(ContentGroups, ServerContentGroupHoldsAndPutsBackWhatItChanged) {
    // A bag that is not empty makes a missing restore show up.
    world->inv->add("quartz", 3);
    const tv::Bag bag = world->inv->items;
    // The group works on a test path, so the real one is put in place to see that it comes back.
    // The folder is new, and finding no file under the real name afterwards proves that none was
    // written there.
    tv::ContentSync::cache_path = tv::ContentSync::REAL_PATH;
    const auto lines = run_group(tv::run_content_group);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "--- contenu serveur : cache, repli intégré, effets ---");
    EXPECT_EQ(count_prefix(lines, "  FAIL "), 0) << ::testing::PrintToString(lines);
    // Pins the number of checks: adding one to the group means raising this figure.
    EXPECT_EQ(count_prefix(lines, "  OK   "), 15);
    EXPECT_EQ(world->inv->items, bag);
    EXPECT_EQ(tv::ContentSync::cache_path, tv::ContentSync::REAL_PATH);
    EXPECT_FALSE(eng::fs::exists(eng::fs::user_path(tv::ContentSync::TEST_PATH)));
    EXPECT_FALSE(eng::fs::exists(eng::fs::user_path(tv::ContentSync::REAL_PATH)));
    // The service records stay in the catalogues for the rest of the run.
    EXPECT_NE(world->inv->building_by_id("generateur"), nullptr);
    // The path is static and outlives the fixture, so it is emptied for the tests that follow.
    tv::ContentSync::cache_path.clear();
}

}  // namespace
