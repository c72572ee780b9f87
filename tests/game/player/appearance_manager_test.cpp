// The appearance service: unlock rules and their French reasons, slot bounds, look text round
// trip, the service's replies, the ship model kept on the device, the file (atomic, damaged), and
// the synchronisation with the stand-in of the web service.
#include <gtest/gtest.h>

#include "engine/core/fs.h"
#include "engine/core/log.h"
#include "game/diagnostics/access_key.h"
#include "game/player/appearance_manager.h"
#include "tests/game/exploration_fixture.h"
#include "tests/game/networking/net_world.h"

namespace {

using eng::Variant;
using tv::AppearanceManager;

// Holds an exploration world and one manager added to its tree, with no web client connected.
// Tests change the discoveries directly and compare what the manager has in memory with what it
// wrote to disk.
class AppearanceTest : public ::testing::Test {
protected:
    // The world is a fixture member, so its services already exist here. Deleting the user files
    // before start() makes the manager begin with the default look rather than one saved by an
    // earlier test.
    void SetUp() override {
        for (const std::string& name : eng::fs::list_dir(eng::fs::user_dir()))
            eng::fs::remove_file(eng::fs::user_path(name));
        start();
    }
    // A second call stands for a restart of the game: the old manager leaves the tree and a new
    // one reads the same user folder. The signal is connected after loading, so nothing emitted
    // during start() is counted, and changes keeps its total across restarts.
    void start() {
        if (am) world.tree.root()->remove_child(am);
        am = world.tree.root()->add_new_child<AppearanceManager>();
        am->start({"--tv-fresh"});
        am->changed.connect([this] { ++changes; });
    }
    // Puts an entry straight into the discovery service, without a scan. The unlock rules take the
    // rarity from the code, so the record itself can stay minimal.
    void discover(const std::string& code) {
        world.dm->discoveries[code] = {{"at", 1}, {"region", ""}, {"source", "scan"}};
    }
    // Reads the disk rather than the manager, so a check through it fails if a change was never
    // saved.
    Variant file() { return eng::parse_json(nettest::read_user_file(AppearanceManager::TEST_FILE_NAME)); }

    tvtest::ExplorationWorld world;
    AppearanceManager* am = nullptr;
    int changes = 0;
};

TEST_F(AppearanceTest, OptionsByProgress) {
    struct Case {
        std::vector<std::string> discovered;
        std::string slot, id;
        bool unlocked;
    };
    // The angular helmet needs four discoveries of whatever rarity: three leave it locked, the
    // fourth opens it. The other locked options depend on the best rarity found: one rare entry
    // opens the crest but not the halo, which an epic one does. An unknown colour or slot counts
    // as locked.
    const Case cases[] = {
        {{}, "suit", "#8aa0b5", true},
        {{}, "helmet", "angular", false},
        {{"FLO-0001", "FLO-0002", "MIN-0001"}, "helmet", "angular", false},
        {{"FLO-0001", "FLO-0002", "MIN-0001", "FLO-0003"}, "helmet", "angular", true},
        {{"FLO-0001"}, "bag", "lantern", false},   // a common entry is below "uncommon"
        {{"FLO-0002"}, "bag", "lantern", true},
        {{"FAU-0002"}, "suit", "#b06cf0", true},   // one rare entry
        {{"FAU-0002"}, "light", "#c084fc", true},
        {{"FAU-0002"}, "helmet", "crest", true},
        {{"FAU-0002"}, "accessory", "halo", false},
        {{"FAU-0002"}, "visor", "#ff6b8a", false},
        {{"FAU-0003"}, "accessory", "halo", true},  // epic
        {{}, "suit", "#123456", false},
        {{}, "cape", "none", false},
    };
    for (const Case& c : cases) {
        // Emptied for each row, so a count or rarity from the previous row cannot unlock the next
        // one.
        world.dm->discoveries = Variant::object();
        for (const auto& code : c.discovered) discover(code);
        EXPECT_EQ(am->is_unlocked(c.slot, c.id), c.unlocked) << c.slot << " " << c.id << " after " << c.discovered.size();
    }
}

TEST_F(AppearanceTest, SetOptionAnswers) {
    struct Case {
        std::string slot, id, answer;
    };
    // An empty answer means accepted; otherwise the text is what the player reads. A known but
    // locked option gives its unlock condition, while an unknown slot and an unknown id share one
    // answer.
    const Case cases[] = {
        {"suit", "#8aa0b5", ""},
        {"helmet", "angular", "Débloqué après 4 découvertes (vous en avez 0)."},
        {"helmet", "crest", "Débloqué en découvrant une fiche de rareté « rare » ou mieux."},
        {"suit", "#123456", "Option inconnue."},
        {"cape", "none", "Option inconnue."},
        {"suit", "#8aa0b5", ""},  // worn already: still accepted and recorded
    };
    for (const Case& c : cases) EXPECT_EQ(am->set_option(c.slot, c.id), c.answer) << c.slot << " " << c.id;
    EXPECT_EQ(am->look["suit"], "#8aa0b5");
    EXPECT_EQ(am->look["helmet"], "round");
    // Two of the six calls are accepted, the first and the last. The last one sets the colour
    // already worn and still emits the signal; the four refusals emit nothing.
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(am->dirty);
    EXPECT_EQ(am->hint("suit", "#d1dbe6"), "");
}

TEST_F(AppearanceTest, SanitizeAndUnpack) {
    struct Case {
        std::string text;
        Variant look;
        std::string companion;
    };
    // The expected look is the defaults with two slots replaced, so the comparison also checks
    // that slots missing from the text are filled in.
    Variant dome = AppearanceManager::DEFAULTS();
    dome["helmet"] = "dome";
    dome["suit"] = "#34d3a6";
    // In the text, "a" holds the look and "c" the companion, and each is judged alone: a bad
    // helmet falls back to its default while the companion beside it is kept. An unknown slot such
    // as "cape" is dropped, and values of the wrong type count as absent.
    const Case cases[] = {
        {"n'importe quoi", AppearanceManager::DEFAULTS(), ""},
        {"", AppearanceManager::DEFAULTS(), ""},
        {"[1, 2]", AppearanceManager::DEFAULTS(), ""},
        {R"({"a": {"helmet": "x"}, "c": "FAU-0001"})", AppearanceManager::DEFAULTS(), "FAU-0001"},
        {R"({"a": {"helmet": "dome", "suit": "#34d3a6", "cape": "rouge"}})", dome, ""},
        {R"({"a": "pas un look", "c": 5})", AppearanceManager::DEFAULTS(), ""},
    };
    for (const Case& c : cases) {
        auto [look, pet] = AppearanceManager::unpack(c.text);
        EXPECT_EQ(look, c.look) << c.text;
        EXPECT_EQ(pet, c.companion) << c.text;
    }
    auto [look, pet] = AppearanceManager::unpack(AppearanceManager::pack(dome, "FAU-0002"));
    EXPECT_EQ(look, dome);
    EXPECT_EQ(pet, "FAU-0002");
    // Unlock rules are not applied to a look from elsewhere.
    EXPECT_EQ(AppearanceManager::sanitize(Variant{{"accessory", "halo"}})["accessory"], "halo");
}

TEST_F(AppearanceTest, CompanionNeedsADiscoveredFaunaEntry) {
    Variant listed;
    // If the entry were missing, listed would stay null and the assertion below would end the test
    // before the typed reads.
    for (const auto& c : am->companions())
        if (c["code"] == "FAU-0001") listed = c;
    ASSERT_TRUE(listed.is_object());
    EXPECT_FALSE(listed["unlocked"].get<bool>());
    EXPECT_NE(listed["hint"].get<std::string>().find("avec le scanner pour le débloquer."), std::string::npos);
    for (const auto& c : am->companions()) EXPECT_EQ(c["code"].get<std::string>().rfind("FAU-", 0), 0u);
    EXPECT_EQ(am->set_companion("FAU-0001"), "Fiche non découverte.");
    EXPECT_EQ(am->companion, "");
    discover("FAU-0001");
    EXPECT_EQ(am->set_companion("FAU-0001"), "");
    EXPECT_EQ(am->companion, "FAU-0001");
    EXPECT_EQ(am->body()["companion"], "FAU-0001");
    EXPECT_EQ(am->set_companion(""), "");
    // Having no companion is sent as null, not as the empty string kept in memory.
    EXPECT_TRUE(am->body()["companion"].is_null());
}

// The steps share one manager, so the look left by one step is the starting point of the next;
// dirty alone is set again before each. Reordering the rows changes the expected colours.
TEST_F(AppearanceTest, ServiceRepliesFollowThePendingChange) {
    struct Step {
        bool dirty_before;
        std::string tag;
        int status;
        Variant reply;
        bool dirty_after;
        std::string suit, visor;
    };
    const Variant put_reply = {{"data", {{"appearance", {{"suit", "#e8e2d0"}, {"bag", "pack"}, {"helmet", "dome"}}},
                                         {"companion", nullptr}}}};
    const Variant get_reply = {{"data", {{"appearance", {{"suit", "#8aa0b5"}}}, {"companion", nullptr}}}};
    // An accepted upload clears dirty and adopts the reply, with the default visor since the reply
    // has none. A fetched look is ignored while a change is pending. A 500 keeps the change
    // pending, but a 422 drops it, as sending the same look again would be refused again. A reply
    // without usable data gives the default look, and a tag of another service is ignored even
    // with a valid body.
    const Step steps[] = {
        {true, "uni_appearance_put", 200, put_reply, false, "#e8e2d0", "#1a99b3"},
        {true, "uni_appearance_get", 200, get_reply, true, "#e8e2d0", "#1a99b3"},
        {true, "uni_appearance_put", 500, Variant::object(), true, "#e8e2d0", "#1a99b3"},
        {true, "uni_appearance_put", 422, Variant::object(), false, "#e8e2d0", "#1a99b3"},
        {false, "uni_appearance_get", 200, get_reply, false, "#8aa0b5", "#1a99b3"},
        {false, "uni_appearance_get", 200, Variant::array(), false, "#d1dbe6", "#1a99b3"},
        {false, "uni_char_list", 200, put_reply, false, "#d1dbe6", "#1a99b3"},
    };
    for (const Step& s : steps) {
        am->dirty = s.dirty_before;
        tv::AccessKey::_on_response(*am, s.tag, s.status, s.reply);
        SCOPED_TRACE(s.tag + " " + std::to_string(s.status));
        EXPECT_EQ(am->dirty, s.dirty_after);
        EXPECT_EQ(am->look["suit"], s.suit);
        EXPECT_EQ(am->look["visor"], s.visor);
    }
    // The sixth step was the last to adopt a look, so its default suit is what the file must hold.
    EXPECT_EQ(file()["look"]["suit"], "#d1dbe6");
}

TEST_F(AppearanceTest, ShipStaysOnTheDevice) {
    struct Case {
        int asked, kept;
    };
    // The model is held between 1 and 35: 0 and -4 become 1, 99 becomes 35. The last row leaves 35
    // in place, which the repeated call after the loop depends on.
    const Case cases[] = {{3, 3}, {0, 1}, {99, 35}, {-4, 1}, {35, 35}};
    for (const Case& c : cases) {
        am->set_ship(c.asked);
        EXPECT_EQ(am->ship, c.kept);
        EXPECT_EQ(file()["ship"], c.kept);
    }
    int before = changes;
    am->set_ship(35);
    EXPECT_EQ(changes, before) << "the same model changes nothing";
    // The ship neither marks the look as pending nor appears in the upload body, so changing it
    // causes no synchronisation.
    EXPECT_FALSE(am->dirty);
    EXPECT_FALSE(am->body().contains("ship"));
}

// The pending flag is saved with the look, so a change made offline is still waiting to be sent
// after a restart.
TEST_F(AppearanceTest, FileRoundTripAndDamage) {
    EXPECT_EQ(am->set_option("bag", "pack"), "");
    EXPECT_TRUE(file()["dirty"].get<bool>());
    am->set_ship(7);
    start();
    EXPECT_EQ(am->look["bag"], "pack");
    EXPECT_EQ(am->ship, 7);
    EXPECT_TRUE(am->dirty);
    // No temporary file is left beside it.
    for (const std::string& name : eng::fs::list_dir(eng::fs::user_dir()))
        EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;

    // Both objects are left open, so the text cannot be parsed although its beginning looks valid.
    const std::string damaged = "{\"look\": {\"bag\": \"pack\"";
    eng::fs::write_text(eng::fs::user_path(AppearanceManager::TEST_FILE_NAME), damaged);
    std::vector<std::string> warnings;
    // The sink is global and writes to a local vector, so it is taken away again right after the
    // restart under test.
    eng::set_log_sink([&](eng::LogLevel level, std::string_view m) {
        if (level == eng::LogLevel::Warning) warnings.emplace_back(m);
    });
    start();
    eng::set_log_sink(nullptr);
    EXPECT_EQ(warnings.size(), 1u);
    EXPECT_EQ(am->look, AppearanceManager::DEFAULTS());
    EXPECT_EQ(nettest::read_user_file(AppearanceManager::TEST_FILE_NAME), damaged) << "read, not rewritten";
    // The first save after a damaged read moves the old text to the ".damaged" name before writing
    // the new file. Until then the damaged file stays as it was.
    EXPECT_EQ(am->set_option("helmet", "dome"), "");
    EXPECT_EQ(file()["look"]["helmet"], "dome");
    EXPECT_EQ(nettest::read_user_file(AppearanceManager::TEST_FILE_NAME + ".damaged"), damaged) << "kept aside";
}

TEST_F(AppearanceTest, TheFileNameFollowsTheRunMode) {
    struct Case {
        std::vector<std::string> args;
        std::string file;
    };
    const Case cases[] = {{{}, "appearance.json"}, {{"--tv-test"}, "appearance_test.json"},
                          {{"--tv-fresh"}, "appearance_test.json"}};
    for (const Case& c : cases) {
        // The probe is never put in a tree: choosing the file name needs just the arguments.
        AppearanceManager probe;
        probe.start(c.args);
        EXPECT_EQ(probe.store_path, c.file);
    }
}

// --- against the stand-in ---

class AppearanceServiceTest : public nettest::NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        am = w.tree.root()->add_new_child<AppearanceManager>();
        am->start({"--tv-no-net"});
        tv::AccessKey::_connect_client(*am);
    }
    nettest::NetWorld w;
    AppearanceManager* am = nullptr;
};

TEST_F(AppearanceServiceTest, OfflineChangeIsSentAtSignInAndAdopted) {
    EXPECT_EQ(am->set_option("bag", "pack"), "");
    EXPECT_TRUE(am->dirty);
    EXPECT_EQ(nettest::count_requests("PUT me/appearance"), 0);
    ASSERT_TRUE(w.sign_in());
    ASSERT_TRUE(w.run_until([this] { return !am->dirty; }));
    // Waiting for the traffic to end before counting lets a second, unwanted upload show up in the
    // count.
    ASSERT_TRUE(w.settle());
    EXPECT_EQ(nettest::count_requests("PUT me/appearance"), 1);
    EXPECT_EQ(am->look["bag"], "pack");
    // A later sign-in with nothing pending fetches the service's copy instead.
    am->sync_now();
    ASSERT_TRUE(w.settle());
    // One fetch in total means the sign-in itself made none: with a change pending it uploaded
    // instead.
    EXPECT_EQ(nettest::count_requests("GET me/appearance"), 1);
    EXPECT_EQ(am->look["bag"], "pack");
}

TEST_F(AppearanceServiceTest, AFailedUploadStaysPendingAndIsSentAgain) {
    ASSERT_TRUE(w.sign_in());
    // The exchange started by the sign-in must be over before the fault is set, or it could meet
    // the fault in place of the upload.
    ASSERT_TRUE(w.settle());
    nettest::set_fault("500", "me/appearance");
    EXPECT_EQ(am->set_option("helmet", "dome"), "");
    ASSERT_TRUE(w.settle());
    EXPECT_TRUE(am->dirty);
    w.nm->retry_now();  // the client's reconnection, without its wait
    ASSERT_TRUE(w.run_until([this] { return !am->dirty; }));
    EXPECT_EQ(am->look["helmet"], "dome");
    // At least the failed upload and the one that succeeded. The exact number is left open, since
    // the client may try more than once.
    EXPECT_GE(nettest::count_requests("PUT me/appearance"), 2);
}

}  // namespace
