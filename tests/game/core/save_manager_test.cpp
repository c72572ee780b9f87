/*
 * Drives the save manager against real files: when a save is written, what it holds, what is left
 * after a failed write, which file a load takes, and how story mode switches paths. Saving needs a
 * planet scene, so tests that expect a file call load_planet first, while loading works without
 * one. Tests of timing connect count_signals and then move time with run, which keeps a clock
 * beside the tree's. Tests of sections register small owners whose callbacks record what they were
 * handed and in what order.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "game/diagnostics/access_key.h"
#include "tests/game/core/core_fixture.h"

namespace {

using tvtest::CoreFixture;

class SaveManagerTest : public CoreFixture {
protected:
    // Counts the saves and loads, and records the tree time of each save.
    void count_signals() {
        // run() moves `elapsed` before it advances the tree, so a save made during a step is
        // stamped with the end of that step.
        save->saved.connect([this] { save_times.push_back(elapsed); });
        save->loaded.connect([this] { ++loads; });
    }
    void run(double seconds, double dt = 0.1) {
        // The margin absorbs rounding: ten steps of 0.1 add up to slightly less than 1.0, and
        // without it run(1.0) would take an eleventh step.
        for (double t = 0; t < seconds - 1e-9; t += dt) {
            elapsed += dt;
            tree.advance(dt);
        }
    }
    // A save section owner that records what it was handed.
    struct Owner : eng::Object {
        eng::Variant state = eng::Variant::object();
        eng::Variant received;
        bool saw_loading = false;
    };
    // Passes the callbacks in the order save, load, reset, after load. They hold the owner by
    // reference, so they must not run once it is destroyed; the owner's pointer goes along with
    // them, and SectionOfDestroyedOwnerIsDropped checks that the section ends with it. `calls` may
    // be null when the order does not matter.
    void register_owner(Owner& owner, const std::string& name, std::vector<std::string>* calls = nullptr) {
        save->register_section(name, &owner,
                               {[&owner] { return owner.state; },
                                [this, &owner, name, calls](const eng::Variant& d) {
                                    owner.received = d;
                                    // Taken inside the callback, because the flag is down again by
                                    // the time load_game returns.
                                    owner.saw_loading = save->loading;
                                    if (calls) calls->push_back("load " + name);
                                },
                                [&owner, name, calls] {
                                    owner.state = eng::Variant::object();
                                    if (calls) calls->push_back("reset " + name);
                                },
                                [name, calls] {
                                    if (calls) calls->push_back("after " + name);
                                }});
    }

    double elapsed = 0;
    std::vector<double> save_times;
    int loads = 0;
};

TEST_F(SaveManagerTest, BurstOfRequestsGivesOneSaveAfterTheLast) {
    load_planet();
    count_signals();
    for (int i = 0; i < 10; ++i) {
        save->request_save();
        run(0.5);
    }
    // Requests fall at 0, 0.5, ... 4.5 s, and each one restarts the 1.5 s wait, so the save is due
    // at 6.0 s. A wait that did not restart would already have saved at about 1.5 s. The tolerance
    // of 0.11 is one step of 0.1 and some rounding.
    double last_request = 4.5;
    run(3.0);
    ASSERT_EQ(save_times.size(), 1u);
    EXPECT_NEAR(save_times[0], last_request + 1.5, 0.11);
}

TEST_F(SaveManagerTest, RequestedSaveRunsWhilePaused) {
    load_planet();
    count_signals();
    // Paused before the request, so the whole 1.5 s wait has to run out in a paused tree.
    tree.set_paused(true);
    save->request_save();
    run(2.0);
    EXPECT_EQ(save_times.size(), 1u);
}

TEST_F(SaveManagerTest, PeriodRunsIndependentlyOfOtherSaves) {
    load_planet();
    count_signals();
    save->autosave_interval = 10.0;
    // Steps of 0.5 add up without rounding, which allows the tight 0.01 below. The run ends at 12
    // s: a period restarted by the direct save at 4 s would end at 14 s, and one restarted by the
    // save at 6 s at 16 s, so either would leave the third save out.
    run(4.0, 0.5);
    save->request_save();  // written once 1.5 s have run out, at 6 s; the period must not restart
    EXPECT_TRUE(save->save_game());
    run(8.0, 0.5);
    // The direct save, the requested one, then the period at 10 s.
    ASSERT_EQ(save_times.size(), 3u);
    EXPECT_NEAR(save_times[1], 6.0, 0.01);
    EXPECT_NEAR(save_times[2], 10.0, 0.01);
}

TEST_F(SaveManagerTest, NothingIsWrittenWithoutPlanetScene) {
    count_signals();
    save->autosave_interval = 2.0;
    save->request_save();
    // Long enough for the 1.5 s wait of the request and two periods of 2 s to run out; with the
    // direct call after it, each of the three ways to save is tried.
    run(5.0);
    EXPECT_FALSE(save->save_game());
    EXPECT_TRUE(save_times.empty());
    EXPECT_FALSE(eng::fs::exists(path(save->save_path)));
    EXPECT_FALSE(eng::fs::exists(path(save->save_path + ".tmp")));
}

TEST_F(SaveManagerTest, PlanetSceneThatNoLongerExistsCountsAsNone) {
    load_planet();
    // gm->world is not cleared here: the manager has to notice by itself that the planet scene was
    // replaced.
    tree.set_current_scene(std::make_unique<eng::Node>("Menu"));
    EXPECT_FALSE(save->save_game());
    EXPECT_FALSE(eng::fs::exists(path(save->save_path)));
}

TEST_F(SaveManagerTest, DedicatedProcessNeverWrites) {
    // With a planet loaded, the refusal comes from the dedicated flag and not from a missing
    // scene.
    load_planet();
    gm->dedicated = true;
    EXPECT_FALSE(save->save_game());
    EXPECT_FALSE(eng::fs::exists(path(save->save_path)));
}

TEST_F(SaveManagerTest, CloseRequestSavesWhenPlanetLoadedThenQuits) {
    struct Case {
        bool planet;
        bool file_expected;
    };
    for (Case c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.planet);
        eng::fs::remove_file(path(save->save_path));
        // Each case has its own tree, since a quit requested in the first would still be set in
        // the second. The user folder is shared, so the file is removed before each case.
        eng::SceneTree local;
        auto* g = local.root()->add_new_child<tv::GameManager>();
        auto* s = local.root()->add_new_child<tv::SaveManager>();
        if (c.planet) g->world = local.set_current_scene(std::make_unique<eng::Node>("World"));
        local.request_close();
        EXPECT_TRUE(local.quit_requested());
        EXPECT_EQ(eng::fs::exists(path(s->save_path)), c.file_expected);
    }
}

TEST_F(SaveManagerTest, FileIsTabIndentedWithVersionTimeAndSections) {
    load_planet();
    ASSERT_TRUE(save->save_game());
    std::string text = read("tessaroven_save.json");
    // Looked for in the raw text, because parsing loses the indentation.
    EXPECT_NE(text.find("\n\t\"version\": 1"), std::string::npos) << text;
    eng::Variant v = eng::parse_json(text);
    ASSERT_TRUE(v.is_object());
    // "YYYY-MM-DDTHH:MM:SS"
    std::string at = eng::get_string(v, "saved_at");
    // 'd' stands for a digit, and the other characters must match as they are. The sizes are
    // compared first, so at[i] stays in range in the loop.
    const std::string shape = "dddd-dd-ddTdd:dd:dd";
    ASSERT_EQ(at.size(), shape.size()) << at;
    for (size_t i = 0; i < shape.size(); ++i)
        EXPECT_TRUE(shape[i] == 'd' ? std::isdigit((unsigned char)at[i]) != 0 : at[i] == shape[i]) << at;
    EXPECT_TRUE(v["game"].is_object());
    EXPECT_FALSE(v.contains("story"));
}

TEST_F(SaveManagerTest, BackupHoldsPreviousTextAndTemporaryIsGone) {
    load_planet();
    ASSERT_TRUE(save->save_game());
    std::string first = read("tessaroven_save.json");
    // The first save has no earlier file to copy, so no backup appears until the second.
    EXPECT_FALSE(eng::fs::exists(path("tessaroven_save.json.bak")));
    // saved_at counts whole seconds, so without this change two quick saves could have the same
    // text and the comparison with `first` would prove nothing.
    gm->depleted["n1"] = 123.5;
    ASSERT_TRUE(save->save_game());
    EXPECT_EQ(read("tessaroven_save.json.bak"), first);
    EXPECT_NE(read("tessaroven_save.json"), first);
    EXPECT_FALSE(eng::fs::exists(path("tessaroven_save.json.tmp")));
}

// A save whose file steps fail where a test says.
class FailingSave : public tv::SaveManager {
public:
    std::optional<SaveStep> fail_at;

protected:
    // Returning false makes the step fail. An empty fail_at differs from every step, so then the
    // save goes through.
    bool _before_step(SaveStep step) override { return step != fail_at; }
};

TEST_F(SaveManagerTest, SaveFailedAtEachStepKeepsTheSaveAndBackupReadable) {
    using Step = tv::SaveManager::SaveStep;
    struct Case {
        const char* name;
        std::optional<Step> fail_at;
        bool block_tmp;
        bool backup_renewed;  // the backup already holds the save it copies
    };
    // Only the last row renews the backup: the new backup is renamed into place before the save
    // is, so when that last rename fails, both files hold "previous". In the other rows the backup
    // still holds "before previous".
    const Case cases[] = {
        {"temporary file cannot be opened", std::nullopt, true, false},
        {"writing the temporary file", Step::WriteTemp, false, false},
        {"writing the new backup", Step::WriteBackupTemp, false, false},
        {"renaming the new backup", Step::RenameBackup, false, false},
        {"renaming the save", Step::RenameSave, false, true},
    };
    // Takes the fixture's own manager out, so that the failing one is alone on these files. The
    // advance by zero carries out the queued deletion without moving the timers.
    save->queue_free();
    tree.advance(0.0);
    auto* failing = tree.root()->add_new_child<FailingSave>();
    load_planet();
    const std::vector<std::string> temporaries = {"tessaroven_save.json.tmp", "tessaroven_save.json.bak.tmp"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* f : {"tessaroven_save.json", "tessaroven_save.json.bak", "tessaroven_save.json.tmp"})
            eng::fs::remove_file(path(f));
        // Two good saves set the start of each case: the main file holds "previous" and the backup
        // "before previous".
        failing->fail_at.reset();
        gm->depleted = {{"state", "before previous"}};
        ASSERT_TRUE(failing->save_game());
        gm->depleted = {{"state", "previous"}};
        ASSERT_TRUE(failing->save_game());
        std::string previous = read("tessaroven_save.json");
        std::string previous_bak = read("tessaroven_save.json.bak");

        failing->fail_at = c.fail_at;
        // A directory under the temporary file's name keeps the file from being opened.
        if (c.block_tmp) eng::fs::make_dirs(path("tessaroven_save.json.tmp"));
        std::vector<std::string> warnings;
        eng::set_log_sink([&](eng::LogLevel level, std::string_view line) {
            if (level == eng::LogLevel::Warning) warnings.emplace_back(line);
        });
        int saved = 0;
        // Connected after the two good saves, so it counts only the failing one.
        failing->saved.connect([&] { ++saved; });
        gm->depleted = {{"state", "next"}};
        EXPECT_FALSE(failing->save_game());
        eng::set_log_sink(nullptr);

        EXPECT_EQ(saved, 0);
        EXPECT_EQ(read("tessaroven_save.json"), previous);
        EXPECT_EQ(read("tessaroven_save.json.bak"), c.backup_renewed ? previous : previous_bak);
        ASSERT_EQ(warnings.size(), 1u);
        // rfind with position 0 tests that the line starts with this text.
        EXPECT_EQ(warnings[0].rfind("Sauvegarde impossible : ", 0), 0u) << warnings[0];
        // What stood in the way of the temporary file is not ours to delete.
        EXPECT_EQ(eng::fs::is_dir(path("tessaroven_save.json.tmp")), c.block_tmp);
        if (c.block_tmp) eng::fs::remove_file(path("tessaroven_save.json.tmp"));
        for (const auto& t : temporaries) EXPECT_FALSE(eng::fs::exists(path(t))) << t;
        // The handler holds `saved` by reference, which ends with this round; left connected, it
        // would write to a dead variable in the next one.
        failing->saved.disconnect_all();
    }
}

TEST_F(SaveManagerTest, FailedSaveIsToldOncePerFailure) {
    save->queue_free();
    tree.advance(0.0);
    auto* failing = tree.root()->add_new_child<FailingSave>();
    load_planet();
    std::vector<std::string> toasts;
    gm->notify.connect([&](std::string text, std::string) { toasts.push_back(text); });
    eng::set_log_sink([](eng::LogLevel, std::string_view) {});
    struct Round {
        bool fails;
        size_t toasts_after;
    };
    // A toast is shown at the first failure of a row of failures: the second and third stay silent
    // at 1, the success in between rearms it, and the next failure brings the count to 2.
    const Round rounds[] = {{false, 0}, {true, 1}, {true, 1}, {true, 1}, {false, 1}, {true, 2}, {true, 2}};
    for (const Round& r : rounds) {
        failing->fail_at = r.fails ? std::optional(tv::SaveManager::SaveStep::RenameSave) : std::nullopt;
        EXPECT_EQ(failing->save_game(), !r.fails);
        EXPECT_EQ(toasts.size(), r.toasts_after);
    }
    eng::set_log_sink(nullptr);
    EXPECT_EQ(toasts.back(), tv::SaveManager::FAILED_TOAST);
}

TEST_F(SaveManagerTest, StaleTemporariesOfASaveAreRemovedAtStart) {
    // These names belong to three different save paths; a start clears the leftovers of all of
    // them, whichever path the manager itself uses.
    for (const char* f : {"tessaroven_save.json.tmp", "test_save.json.bak.tmp", "story_save.json.tmp"})
        eng::fs::write_text(path(f), "{\"partie\": ");
    eng::fs::write_text(path("tessaroven_save.json"), "{}");
    eng::fs::make_dirs(path("test_story_save.json.tmp"));  // not a file of ours
    save->queue_free();
    tree.advance(0.0);
    // The cleaning happens as the new manager joins the tree, so the files must be in place before
    // this line.
    tree.root()->add_new_child<tv::SaveManager>();
    for (const char* f : {"tessaroven_save.json.tmp", "test_save.json.bak.tmp", "story_save.json.tmp"})
        EXPECT_FALSE(eng::fs::exists(path(f))) << f;
    EXPECT_TRUE(eng::fs::exists(path("tessaroven_save.json")));
    EXPECT_TRUE(eng::fs::is_dir(path("test_story_save.json.tmp")));
}

TEST_F(SaveManagerTest, LoadFallsBackToBackup) {
    struct Case {
        const char* name;
        const char* main;  // nullptr: no main file
        const char* bak;   // nullptr: no backup
        bool loads;
        double expected;  // depleted "n" after the load; -1 when nothing loads
    };
    const char* good_backup = R"({"version": 1, "game": {"depleted": {"n": 2}}})";
    // The main file carries n = 1 and the backup n = 2, so `expected` tells which one was loaded.
    // A main file that parses can still be refused as a whole: the row with a key of the wrong
    // type has a valid n = 1, yet 2 comes out.
    const Case cases[] = {
        {"main file good", R"({"version": 1, "game": {"depleted": {"n": 1}}})", good_backup, true, 1},
        {"main cut in the middle", R"({"version": 1, "game": {"depleted": {"n": 1)", good_backup, true, 2},
        {"main not an object", "[1, 2]", good_backup, true, 2},
        {"main an empty object", "{}", good_backup, true, 2},
        {"main without its version", R"({"game": {"depleted": {"n": 1}}})", good_backup, true, 2},
        {"main with a section of the wrong type", R"({"version": 1, "inventory": [], "game": {}})", good_backup, true, 2},
        {"main with a key of the wrong type", R"({"version": 1, "game": {"depleted": {"n": 1}, "buildings": {}}})",
         good_backup, true, 2},
        {"only the backup", nullptr, good_backup, true, 2},
        {"both damaged", "{", "nul", false, -1},
        {"neither exists", nullptr, nullptr, false, -1},
    };
    count_signals();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::fs::remove_file(path("tessaroven_save.json"));
        eng::fs::remove_file(path("tessaroven_save.json.bak"));
        if (c.main) write("tessaroven_save.json", c.main);
        if (c.bak) write("tessaroven_save.json.bak", c.bak);
        // Emptied for each case, or a load that fails would show the n of the case before instead
        // of -1.
        gm->depleted = eng::Variant::object();
        loads = 0;
        // has_save asks only whether a file is there: with both damaged it is true although
        // load_game then fails.
        EXPECT_EQ(save->has_save(), c.main != nullptr || c.bak != nullptr);
        EXPECT_EQ(save->load_game(), c.loads);
        EXPECT_EQ(loads, c.loads ? 1 : 0);
        EXPECT_EQ(eng::get_number(gm->depleted, "n", -1), c.expected);
    }
}

TEST_F(SaveManagerTest, SectionsAreHandedToTheirOwnersInOrder) {
    load_planet();
    std::vector<std::string> calls;
    Owner quests, discovery, inventory;
    // Registered out of order on purpose: the file order holds.
    register_owner(quests, "quests", &calls);
    register_owner(discovery, "discovery", &calls);
    register_owner(inventory, "inventory", &calls);
    EXPECT_EQ(save->section_names(), (std::vector<std::string>{"discovery", "inventory", "quests"}));

    discovery.state = {{"codes", {"FAU-0001"}}};
    quests.state = {{"active", "q1"}};
    ASSERT_TRUE(save->save_game());
    eng::Variant file = read_json("tessaroven_save.json");
    std::vector<std::string> keys;
    for (auto it = file.begin(); it != file.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"version", "saved_at", "game", "discovery", "inventory", "quests"}));

    // A missing section arrives as an empty dictionary; after_load follows every section.
    write("tessaroven_save.json", R"({"version": 1, "discovery": {"codes": ["FAU-0001"]}})");
    ASSERT_TRUE(save->load_game());
    // No after-load call comes before the last section is loaded, so an owner can rely on the
    // other sections there.
    EXPECT_EQ(calls, (std::vector<std::string>{"load discovery", "load inventory", "load quests", "after discovery",
                                               "after inventory", "after quests"}));
    EXPECT_EQ(discovery.received, discovery.state);
    EXPECT_EQ(inventory.received, eng::Variant::object());
    EXPECT_EQ(quests.received, eng::Variant::object());
    EXPECT_TRUE(discovery.saw_loading);
    EXPECT_FALSE(save->loading);

    calls.clear();
    save->reset_sections();
    EXPECT_EQ(calls, (std::vector<std::string>{"reset discovery", "reset inventory", "reset quests"}));
}

TEST_F(SaveManagerTest, SectionOfDestroyedOwnerIsDropped) {
    load_planet();
    {
        // The owner dies at the end of this block while its callbacks still refer to it; calling
        // them in the save or load below would read a dead object.
        Owner gone;
        register_owner(gone, "inventory");
        EXPECT_TRUE(save->has_section("inventory"));
    }
    EXPECT_FALSE(save->has_section("inventory"));
    ASSERT_TRUE(save->save_game());
    EXPECT_FALSE(read_json("tessaroven_save.json").contains("inventory"));
    EXPECT_TRUE(save->load_game());
}

TEST_F(SaveManagerTest, StoryStateIsSavedOnlyInStoryMode) {
    load_planet();
    // Story mode also moves save_path, which is why the state is read from story_save.json below.
    gm->set_story_mode(true, true);
    ASSERT_TRUE(gm->story);
    gm->story->set_chapter("c2");
    gm->story->flags["met_guide"] = true;
    ASSERT_TRUE(save->save_game());
    eng::Variant story = read_json("story_save.json")["story"];
    EXPECT_EQ(story, (eng::Variant{{"version", 1}, {"chapter", "c2"}, {"flags", {{"met_guide", true}}}}));

    // Loading it outside story mode ignores "story".
    gm->set_story_mode(false);
    EXPECT_EQ(save->save_path, "tessaroven_save.json");
    // Points the normal mode at the story file by hand: the load succeeds, but gm->story stays
    // null.
    save->save_path = "story_save.json";
    EXPECT_TRUE(save->load_game());
    EXPECT_EQ(gm->story, nullptr);

    save->save_path = "tessaroven_save.json";
    ASSERT_TRUE(save->save_game());
    EXPECT_FALSE(read_json("tessaroven_save.json").contains("story"));
}

TEST_F(SaveManagerTest, StoryModeRoundTripRestoresSavePath) {
    struct Case {
        std::vector<std::string> args;
        std::string start_path, story_path;
    };
    const Case cases[] = {
        {{}, "tessaroven_save.json", "story_save.json"},
        {{"--tv-test"}, "test_save.json", "test_story_save.json"},
        {{"--tv-fresh"}, "test_save.json", "test_story_save.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start_path + " " + c.story_path);
        gm->user_args = c.args;
        save->save_path = c.start_path;
        EXPECT_EQ(tv::SaveManager::story_save_path(), c.story_path);
        save->use_story_save(true);
        EXPECT_EQ(save->save_path, c.story_path);
        save->use_story_save(true);  // a second switch keeps the first remembered path
        save->use_story_save(false);
        EXPECT_EQ(save->save_path, c.start_path);
        // Switching back clears the remembered path. The second use_story_save(false) then finds
        // nothing to restore and leaves save_path as it is, where assigning the empty path would
        // lose it.
        EXPECT_EQ(tv::AccessKey::_normal_path(*save), "");
        save->use_story_save(false);
        EXPECT_EQ(save->save_path, c.start_path);
    }
}

TEST_F(SaveManagerTest, EraseAndDetectStorySave) {
    EXPECT_FALSE(save->has_story_save());
    // A backup alone counts as a story save, since a load can fall back to it; erasing must
    // therefore remove the backup too.
    write("story_save.json.bak", "{}");
    EXPECT_TRUE(save->has_story_save());
    write("story_save.json", "{}");
    write("story_save.json.tmp", "{");
    save->erase_story_save();
    EXPECT_FALSE(save->has_story_save());
    for (const char* f : {"story_save.json", "story_save.json.bak", "story_save.json.tmp"})
        EXPECT_FALSE(eng::fs::exists(path(f))) << f;
}

}  // namespace
