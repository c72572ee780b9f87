// The self-check's driver and harness: report lines, summary and exit code, the final codex-cache
// check, the waits measured in frame time, the interface searches and the delete guard.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/fs.h"
#include "engine/core/sha256.h"
#include "engine/ui/button.h"
#include "engine/ui/container.h"
#include "game/diagnostics/self_test.h"
#include "game/diagnostics/self_test_files.h"
#include "game/networking/network_manager.h"
#include "tests/game/exploration_fixture.h"

namespace {

using tv::SelfTest;
using tv::SelfTestFiles;
using tv::SelfTestGroup;

// getline drops the line ends, and a final newline adds no empty entry, so back() is the last line
// printed.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Gives each test its own world and its own user data directory. The tests prepare files and
// managers, call run() with the groups they need, then look at the returned lines, the tree's exit
// code and the files left behind. The directory in force before the test is put back in TearDown.
class SelfTestRun : public ::testing::Test {
protected:
    void SetUp() override {
        _previous_user_dir = std::getenv("TV_USER_DIR");
        fresh();
    }
    // A new game in a new user data directory.
    void fresh() {
        // The old world goes first, while TV_USER_DIR still names its directory, and the new one
        // is built only once the variable names the new directory. Swapping these steps would let
        // a world see the other one's files.
        world.reset();
        setenv("TV_USER_DIR", tvtest::make_temp_dir("selftest").c_str(), 1);
        world = std::make_unique<tvtest::ExplorationWorld>(false);
        world->sm->save_path = tv::SaveManager::TEST_SAVE;
    }
    void TearDown() override {
        world.reset();
        setenv("TV_USER_DIR", _previous_user_dir.c_str(), 1);
    }

    // Runs a self-check made of these groups to its end; its standard output, line by line.
    std::vector<std::string> run(std::vector<SelfTestGroup> groups, double frame = 1.0 / 60.0, int max_frames = 2000) {
        // Capture begins before the node is added, so text printed while it enters the tree is
        // kept too.
        testing::internal::CaptureStdout();
        node = world->tree.root()->add_new_child<SelfTest>(std::move(groups));
        // The loop ends when the self-check asks the tree to quit or after max_frames, so a stuck
        // group cannot hang the test. 2000 frames are about 33 s of game time at 1/60 s, and 200 s
        // at the 0.1 s used by the wait tests. Hitting the limit reports nothing here; the caller
        // sees it through missing lines or quit_requested().
        for (int i = 0; i < max_frames && !world->tree.quit_requested(); ++i) world->tree.advance(frame);
        return lines_of(testing::internal::GetCapturedStdout());
    }
    void write_user(const std::string& name, const std::string& text) {
        ASSERT_TRUE(eng::fs::write_text(eng::fs::user_path(name), text));
    }
    bool user_exists(const std::string& name) { return eng::fs::exists(eng::fs::user_path(name)); }

    std::unique_ptr<tvtest::ExplorationWorld> world;
    SelfTest* node = nullptr;

private:
    std::string _previous_user_dir;
};

// Builds a group that reports one check per outcome. The outcomes are captured by value because
// the vector dies when this function returns, while the coroutine reads them later through the
// closure kept in the group.
SelfTestGroup checks(std::vector<bool> outcomes) {
    return {"essai", [outcomes](SelfTest& t) -> eng::Task<void> {
                for (size_t i = 0; i < outcomes.size(); ++i) t.check(outcomes[i], "vérification " + std::to_string(i));
                co_return;
            }};
}

TEST_F(SelfTestRun, ReportSummaryAndExitCodeFollowTheFailedChecks) {
    struct Case {
        std::vector<bool> outcomes;
        std::string summary;
        int exit_code;
    };
    // The exit code says only whether something failed: three failures still give 1, and the
    // number appears in the summary alone.
    const std::vector<Case> cases = {
        {{true, true}, "=== SUCCÈS (0 échec(s)) ===", 0},
        {{true, false}, "=== ÉCHEC (1 échec(s)) ===", 1},
        {{false, false, true, false}, "=== ÉCHEC (3 échec(s)) ===", 1},
    };
    for (const Case& c : cases) {
        // The quit request and the exit code live in the world's tree, so each case needs a new
        // one; with the old tree the loop in run() would stop before its first frame.
        fresh();
        // The second group has a name but no function. It must add neither a line nor a failure,
        // which the exact comparison below verifies.
        const auto lines = run({checks(c.outcomes), {"pas encore là", {}}});
        ASSERT_TRUE(world->tree.quit_requested());
        EXPECT_EQ(world->tree.exit_code(), c.exit_code);
        // The full report is the title, one line per check, the codex-cache check and the summary.
        // Two outcomes therefore give five lines, and the cache check passes here even when others
        // fail.
        std::vector<std::string> expected = {"=== TESSAROVEN self-test ==="};
        for (size_t i = 0; i < c.outcomes.size(); ++i)
            expected.push_back((c.outcomes[i] ? "  OK   " : "  FAIL ") + ("vérification " + std::to_string(i)));
        expected.push_back("  OK   tests : le vrai cache du Codex n'a pas été modifié");
        expected.push_back(c.summary);
        EXPECT_EQ(lines, expected);
    }
}

TEST_F(SelfTestRun, RemovesItsOwnSaveAndBackupAtTheEnd) {
    // Both files exist before the run, so their absence afterwards can only come from the
    // self-check itself.
    write_user("test_save.json", "{}");
    write_user("test_save.json.bak", "{}");
    run({checks({true})});
    EXPECT_FALSE(user_exists("test_save.json"));
    EXPECT_FALSE(user_exists("test_save.json.bak"));
}

TEST_F(SelfTestRun, NeverRemovesThePlayersSaveEvenWhenTheSavePathWasLeftOnIt) {
    write_user("tessaroven_save.json", "{\"version\": 1}");
    write_user("tessaroven_save.json.bak", "{\"version\": 1}");
    // Acts like a group that changes the save path and ends without putting it back. If the final
    // cleanup simply deleted whatever save_path names, the player's save and its backup would go.
    run({{"laisse le chemin normal", [this](SelfTest&) -> eng::Task<void> {
              world->sm->save_path = tv::SaveManager::NORMAL_SAVE;
              co_return;
          }}});
    EXPECT_TRUE(user_exists("tessaroven_save.json"));
    EXPECT_TRUE(user_exists("tessaroven_save.json.bak"));
}

// The group makes no check of its own, so the single failure in the summary is the final one. The
// cache file is absent from the new directory, which makes its mere appearance count as a
// modification.
TEST_F(SelfTestRun, CodexCacheWrittenDuringTheRunFailsTheFinalCheck) {
    const auto lines = run({{"écrit le cache", [this](SelfTest&) -> eng::Task<void> {
                                 write_user(tv::NetworkManager::REAL_CACHE_PATH, "{}");
                                 co_return;
                             }}});
    // Stops the test before size() - 2 could wrap round on a report with fewer than two lines.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "  FAIL tests : le vrai cache du Codex n'a pas été modifié");
    EXPECT_EQ(lines.back(), "=== ÉCHEC (1 échec(s)) ===");
    EXPECT_EQ(world->tree.exit_code(), 1);
}

TEST_F(SelfTestRun, StartsAfterTwoFramesAndRunsGroupsInOrderEachToItsEnd) {
    std::vector<std::string> order;
    uint64_t first_frame = 0;
    // The first group stays suspended for half a second, about 30 frames at 1/60 s. "b" must still
    // come after "a-fin": a driver that started the groups together would log it between the two.
    const auto lines = run({{"attend", [&](SelfTest& t) -> eng::Task<void> {
                                 first_frame = world->tree.process_frames();
                                 order.push_back("a-début");
                                 co_await eng::wait(0.5);
                                 order.push_back("a-fin");
                                 t.check(true, "a");
                             }},
                            {"ensuite", [&](SelfTest&) -> eng::Task<void> {
                                 order.push_back("b");
                                 co_return;
                             }}});
    EXPECT_EQ(order, (std::vector<std::string>{"a-début", "a-fin", "b"}));
    EXPECT_EQ(first_frame, 2u);
    EXPECT_EQ(lines.back(), "=== SUCCÈS (0 échec(s)) ===");
}

TEST_F(SelfTestRun, MarksEveryStarterAndDailyQuestDoneAndResetsTheServices) {
    auto starter = tvtest::quest("q_depart", "scan", "FLO-0001", 1);
    auto daily = tvtest::quest("q_jour", "craft", "", 2, "", {}, 0, true);
    // The manager receives the addresses of the two local quests, so both have to outlive run().
    world->qm->starters = {&starter};
    world->qm->dailies_pool = {&daily};
    world->item("quartz", "Quartz");
    world->inv->add("quartz", 4);
    world->place_building("laboratoire");
    bool all_done = false, reset = false;
    run({{"regarde", [&](SelfTest&) -> eng::Task<void> {
              // Read from inside the first group, because what matters is the state the groups
              // find: quests already done, bag and buildings already emptied. Reading after run()
              // could not tell a reset at the start from one at the end.
              all_done = world->qm->is_done("q_depart") && world->qm->is_done("q_jour");
              reset = world->inv->items.empty() && world->gm->buildings.empty();
              co_return;
          }}});
    EXPECT_TRUE(all_done);
    EXPECT_TRUE(reset);
}

TEST_F(SelfTestRun, FingerprintsTellAbsentEmptyAndWrittenFilesApart) {
    // A missing file has a marker that is no digest, so creating an empty file still changes the
    // fingerprint.
    EXPECT_EQ(SelfTest::_file_fingerprint("manquant.json"), "(absent)");
    write_user("vide.json", "");
    EXPECT_EQ(SelfTest::_file_fingerprint("vide.json"), eng::sha256_hex(""));
    // The check above uses sha256_hex on the expected side; a literal digest also catches a change
    // in that function.
    EXPECT_EQ(SelfTest::_file_fingerprint("vide.json"),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    write_user("plein.json", "abc");
    EXPECT_EQ(SelfTest::_file_fingerprint("plein.json"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

// --- waits ---

class Emitter : public eng::Node {
public:
    // The signals differ in shape to suit the wait helpers: _wait takes only the fact of an
    // emission, _wait_args returns the first argument, and _wait_tag matches a leading string and
    // returns the int after it.
    eng::Signal<int, std::string> two;
    eng::Signal<> none;
    eng::Signal<std::string, int, eng::Variant> responses;
};

TEST_F(SelfTestRun, WaitsCountSummedFrameTimeAndIgnoreLateSignals) {
    auto* emitter = world->tree.root()->add_new_child<Emitter>();
    // The starting values are the opposite of what is expected, or at least different from it, so
    // a group that never reached its assignments fails the checks.
    bool late = true, in_time = false;
    int other_tag = 0, right_tag = 0;
    std::vector<int> first_arg;
    std::vector<eng::Variant> no_arg;
    std::vector<int> nothing = {1};
    double flight_seconds = 0;
    // A frame every 0.1 s: the signal comes at 0.25 s of waiting.
    auto emit_after = [&](double seconds, auto fire) {
        world->tree.create_timer(seconds, true)->timeout.connect(fire);
    };
    run({{"attentes", [&](SelfTest& t) -> eng::Task<void> {
              emit_after(0.25, [&] { emitter->two.emit(4, "x"); });
              // Time advances in 0.1 s steps, so the 0.15 s limit is passed after two frames and
              // the 0.25 s timer after three: the wait gives up first and returns false.
              late = co_await t._wait(emitter->two, 0.15);
              emit_after(0.25, [&] { emitter->two.emit(5, "y"); });
              in_time = co_await t._wait(emitter->two, 1.0);
              emit_after(0.15, [&] { emitter->responses.emit("uni_autre", 200, eng::Variant()); });
              // A response under another tag does not end the wait. It runs to its 0.5 s limit and
              // returns -1, not the 200 that went by.
              other_tag = co_await t._wait_tag(emitter->responses, "uni_test", 0.5);
              emit_after(0.15, [&] { emitter->responses.emit("uni_autre", 500, eng::Variant()); });
              emit_after(0.25, [&] { emitter->responses.emit("uni_test", 201, eng::Variant()); });
              // The 500 for the other tag arrives first and is skipped; the wait goes on until
              // uni_test brings 201.
              right_tag = co_await t._wait_tag(emitter->responses, "uni_test", 1.0);
              emit_after(0.15, [&] { emitter->two.emit(7, "z"); });
              // Of the emitted pair (7, "z") only the leading int comes back, as a vector of one
              // element.
              first_arg = co_await t._wait_args(emitter->two, 1.0);
              emit_after(0.15, [&] { emitter->none.emit(); });
              // A signal without arguments yields one null element, so that an empty vector can
              // keep a single meaning: the time ran out. The next wait, with no emission, gives
              // that empty vector.
              no_arg = co_await t._wait_args(emitter->none, 1.0);
              nothing = co_await t._wait_args(emitter->two, 0.3);
              const double before = t.frame_clock();
              // flight_current is not set in this test, so the wait lasts to its full limit of 8
              // s.
              co_await t._wait_flight();
              flight_seconds = t.frame_clock() - before;
          }}},
        0.1);
    EXPECT_FALSE(late);
    EXPECT_TRUE(in_time);
    EXPECT_EQ(other_tag, -1);
    EXPECT_EQ(right_tag, 201);
    EXPECT_EQ(first_arg, std::vector<int>{7});
    ASSERT_EQ(no_arg.size(), 1u);
    EXPECT_TRUE(no_arg[0].is_null());
    EXPECT_TRUE(nothing.empty());
    // The tolerance leaves room for about three frames of 0.1 s, since a wait can end only on a
    // frame.
    EXPECT_NEAR(flight_seconds, 8.0, 0.35);
}

TEST_F(SelfTestRun, WaitFlightStopsOnceFlightHasBegun) {
    double seconds = 0;
    run({{"vol", [&](SelfTest& t) -> eng::Task<void> {
              const double start = t.frame_clock();
              // start is copied because the function stays stored in the self-check after this
              // coroutine's locals are gone; t is the self-check itself and can be held by
              // reference.
              t.flight_current = [&t, start] { return t.frame_clock() - start > 0.45; };
              co_await t._wait_flight();
              seconds = t.frame_clock() - start;
          }}},
        0.1);
    // Flight begins just after 0.45 s, so the wait ends within a few frames of it, far from the 8
    // s limit.
    EXPECT_LT(seconds, 1.0);
}

// --- interface searches ---

TEST(SelfTestSearch, FindsTheFirstDescendantButtonByCaptionOrTab) {
    eng::VBoxContainer root;
    auto* box = root.add_new_child<eng::VBoxContainer>();
    auto* outer = box->add_new_child<eng::Button>("Jouer");
    // inner lies three levels down and later only one, yet inner must be found first. That fixes a
    // depth-first search in child order; a search level by level would return later.
    auto* inner = outer->add_new_child<eng::Button>("Codex");
    auto* later = root.add_new_child<eng::Button>("Codex");
    auto* tab = root.add_new_child<eng::Button>("Onglet");
    // The tab is known by its metadata, not its caption: this button reads "Onglet" and is still
    // the one found for "codex".
    tab->set_meta("tab", "codex");
    auto* other_tab = root.add_new_child<eng::Button>("Autre");
    other_tab->set_meta("tab", "inventory");

    EXPECT_EQ(SelfTest::_find_text(&root, "Jouer"), outer);
    EXPECT_EQ(SelfTest::_find_text(&root, "Codex"), inner);  // inside the button met first
    EXPECT_EQ(SelfTest::_find_text(box, "Codex"), inner);
    EXPECT_NE(SelfTest::_find_text(&root, "Codex"), later);
    // Captions must match exactly: neither a change of case nor a trailing space is tolerated.
    EXPECT_EQ(SelfTest::_find_text(&root, "codex"), nullptr);
    EXPECT_EQ(SelfTest::_find_text(&root, "Jouer "), nullptr);
    EXPECT_EQ(SelfTest::_find_text(outer, "Jouer"), nullptr);  // never the node itself
    EXPECT_EQ(SelfTest::_find_text(outer, "Codex"), inner);
    EXPECT_EQ(SelfTest::_find_tab(&root, "codex"), tab);
    EXPECT_EQ(SelfTest::_find_tab(&root, "inventory"), other_tab);
    EXPECT_EQ(SelfTest::_find_tab(&root, "quests"), nullptr);
    EXPECT_EQ(SelfTest::_find_tab(nullptr, "codex"), nullptr);
}

// --- delete guard ---

TEST(SelfTestFilesGuard, RefusesEveryNameThatIsNotTheSelfChecksOwn) {
    const std::string dir = tvtest::make_temp_dir("guard");
    // Relative names are resolved under a temporary directory, which keeps a wrongly accepted one
    // away from a real player's files.
    setenv("TV_USER_DIR", dir.c_str(), 1);
    const std::vector<std::string> refused = {
        "tessaroven_save.json", "tessaroven_save.json.bak", "story_save.json", "session.cfg", "settings.cfg",
        "net_queue.json", "appearance.json", "characters.json", "codex_cache.json", "content_cache.json",
        "galaxy_cache.json", "universe_cache.json", "chunk_cache.json", "touch_settings.cfg",
        "shared_server.cfg", "./test_save.json", "../test_save.json", "x/../test_save.json",
        "test_save.json/", "/test_save.json", dir + "/test_save.json", "user://test_save.json", "", "..",
        "test_save.json\n", "TEST_SAVE.JSON", "updates", "test_updates", "codex_images"};
    for (const std::string& name : refused) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(SelfTestFiles::is_self_test_file(name));
        EXPECT_FALSE(SelfTestFiles::remove(name));
    }
    // The player's files stay where they are.
    for (const char* name : {"tessaroven_save.json", "story_save.json", "session.cfg", "settings.cfg",
                             "net_queue.json", "appearance.json", "characters.json"}) {
        // The files are really written here, so a false from remove() cannot be due to a missing
        // file, and exists() shows that nothing was deleted before the refusal.
        ASSERT_TRUE(eng::fs::write_text(eng::fs::user_path(name), "x"));
        EXPECT_FALSE(SelfTestFiles::remove(name));
        EXPECT_TRUE(eng::fs::exists(eng::fs::user_path(name))) << name;
    }
}

TEST(SelfTestFilesGuard, RemovesTheSelfChecksOwnFiles) {
    setenv("TV_USER_DIR", tvtest::make_temp_dir("guard-own").c_str(), 1);
    // Goes through the guard's own list, so a name added there is tested without a change here.
    for (const std::string& name : SelfTestFiles::names()) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(eng::fs::write_text(eng::fs::user_path(name), "x"));
        EXPECT_TRUE(SelfTestFiles::remove(name));
        EXPECT_FALSE(eng::fs::exists(eng::fs::user_path(name)));
        // True means that the file is gone, not that this call deleted it. A cleanup can therefore
        // be repeated, and false stands out for a refused name.
        EXPECT_TRUE(SelfTestFiles::remove(name));  // already gone
    }
}

// The save manager and the guard each hold these names. Renaming one side alone would leave a
// self-check file that the guard refuses to delete, and this test fails first.
TEST(SelfTestFilesGuard, OwnersSelfCheckNamesAreTheReservedOnes) {
    for (const std::string& name : {tv::SaveManager::TEST_SAVE, tv::SaveManager::TEST_SAVE + ".bak",
                                    tv::SaveManager::TEST_STORY_SAVE})
        EXPECT_TRUE(SelfTestFiles::is_self_test_file(name)) << name;
}

}  // namespace
