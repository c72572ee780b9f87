// The player's files damaged in each way a disk, a crash or a hand damages them, through the
// game's own start-up: the services as the game starts them, then the planet scene with its HUD.
// Whatever the damage, the game starts, the damaged file is kept aside before anything is written
// over it, the HUD tells the player once, and a good backup gives back everything.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/config_file.h"
#include "engine/core/fs.h"
#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/ui/label.h"
#include "game/core/game_manager.h"
#include "game/core/save_manager.h"
#include "game/core/upward_hooks.h"
#include "game/discovery/discovery_manager.h"
#include "game/inventory/inventory_manager.h"
#include "game/networking/network_manager.h"
#include "game/player/appearance_manager.h"
#include "game/player/character_manager.h"
#include "game/player/json_store.h"
#include "game/services.h"
#include "game/world/world.h"
#include "tests/support/test_support.h"

namespace {

using tv::GameManager;

// A whole run of the game on a user data folder prepared by the test.
class GameRun {
public:
    GameRun() {
        tv::UpwardHooks::get() = {};
        tv::start_services(tree, {"--tv-no-net"});
        tree.advance(1.0 / 60.0);
    }
    ~GameRun() {
        tree.set_current_scene(nullptr);
        tv::UpwardHooks::get() = {};
    }
    // Lands on the planet: the planet scene loads the save and its HUD shows what is held.
    void land() {
        tree.set_current_scene(std::make_unique<tv::World>());
        for (int i = 0; i < 3; ++i) tree.advance(1.0 / 60.0);
    }
    // The texts of the toasts the HUD shows now.
    std::vector<std::string> toasts() const {
        std::vector<std::string> out;
        eng::Node* column = tree.root()->find_child("Toasts");
        if (!column) return out;
        std::function<void(eng::Node*)> walk = [&](eng::Node* n) {
            if (auto* label = dynamic_cast<eng::Label*>(n)) out.push_back(label->text());
            for (int i = 0; i < n->child_count(); ++i) walk(n->child(i));
        };
        walk(column);
        return out;
    }
    int shown(const std::string& text) const {
        int n = 0;
        for (const std::string& t : toasts()) n += t == text ? 1 : 0;
        return n;
    }

    eng::SceneTree tree;
};

std::string user_file(const std::string& name) { return eng::fs::user_path(name); }
std::string read(const std::string& name) {
    std::string text;
    eng::fs::read_text(user_file(name), text);
    return text;
}

// The player's progress: 24 items in the bag and 4 discoveries.
const std::string SAVE = R"({"version": 1, "saved_at": "2026-12-31T10:00:00",
 "game": {"player": {"pos": [3, 40, 5], "yaw": 0.5, "planet": 0}, "buildings": [], "depleted": {}},
 "discovery": {"discoveries": {"FAU-0001": {"at": "2026-12-30T09:00:00"}, "FAU-0002": {"at": "2026-12-30T09:01:00"},
   "FLO-0001": {"at": "2026-12-30T09:02:00"}, "MIN-0001": {"at": "2026-12-30T09:03:00"}},
   "progress": {}, "history": [], "unlocked": {}},
 "inventory": {"items": {"fibre": 20, "corail": 4}, "storages": {}},
 "quests": {"progress": {}, "done": {}, "daily_day": "", "daily_ids": []}})";

bool holds_the_progress() {
    auto* inv = tv::InventoryManager::get();
    auto* dm = tv::DiscoveryManager::get();
    if (!inv || !dm) return false;
    const tv::Bag& bag = inv->items;
    auto count = [&](const std::string& id) { return bag.find(id) == bag.end() ? 0 : bag.find(id)->second; };
    return count("fibre") == 20 && count("corail") == 4 && dm->discoveries.size() >= 4;
}

bool saved_file_holds_the_progress(const std::string& name) {
    eng::Variant save = eng::parse_json(read(name));
    return eng::get_number(eng::get_dict(eng::get_dict(save, "inventory"), "items"), "fibre", 0) == 20 &&
           eng::get_dict(eng::get_dict(save, "discovery"), "discoveries").size() >= 4;
}

enum class Form { Truncated, Garbage, WrongTypes, EmptyObject, OverTheLimit };
const char* form_name(Form f) {
    switch (f) {
        case Form::Truncated: return "coupé au milieu";
        case Form::Garbage: return "octets sans sens";
        case Form::WrongTypes: return "types faux";
        case Form::EmptyObject: return "objet vide";
        case Form::OverTheLimit: return "trop long";
    }
    return "";
}
const Form FORMS[] = {Form::Truncated, Form::Garbage, Form::WrongTypes, Form::EmptyObject, Form::OverTheLimit};

// A player's file, its good content, and what the game gives back from it.
struct PlayerFile {
    std::string name;
    std::string good;
    std::string wrong_types;  // parses, but a key holds the wrong kind of value
    int64_t limit;            // a longer file is damaged
    std::string told;         // the toast of a damaged file, "%s" its kept copy
    std::string told_wrong_types;             // when not the same
    std::function<bool()> holds_the_players;  // the state read back from `good`
    std::function<bool()> holds_the_default;  // the state of a file never read
};

std::string damaged(const PlayerFile& f, Form form) {
    switch (form) {
        case Form::Truncated: return f.good.substr(0, f.good.size() / 2);
        case Form::Garbage: {
            static const char bytes[] = "\x7f" "ELF\x02\x01\x01\0\0\xff\xfe" " garbage";
            return std::string(bytes, sizeof bytes - 1);
        }
        case Form::WrongTypes: return f.wrong_types;
        case Form::EmptyObject: return "{}";
        case Form::OverTheLimit: return f.good + std::string(size_t(f.limit), '\n');  // well formed, only too long
    }
    return "";
}

std::vector<PlayerFile> player_files() {
    using tv::AppearanceManager;
    using tv::CharacterManager;
    using tv::NetworkManager;
    return {
        {"settings.cfg", "[network]\nbase_url=\"http://stocke.invalid/api/v1\"\n", "[network]\nbase_url=5\n",
         eng::ConfigFile::MAX_FILE_BYTES, NetworkManager::SETTINGS_DAMAGED_TOAST, "",
         [] { return NetworkManager::get()->base_url == "http://stocke.invalid/api/v1"; },
         [] { return NetworkManager::get()->base_url != "http://stocke.invalid/api/v1"; }},
        {"net_queue.json",
         R"([{"method": "POST", "path": "discoveries", "body": {"codes": ["FAU-0001"]}, "auth_token": "",
              "tag": "push_discoveries_1", "persist": true}])",
         // A request of the wrong types beside a good one: the good one is kept.
         R"([{"method": 7, "path": "discoveries", "tag": "push_discoveries_1"},
             {"method": "GET", "path": "me", "body": null, "auth_token": "", "tag": "me", "persist": true}])",
         NetworkManager::MAX_QUEUE_BYTES, NetworkManager::QUEUE_DAMAGED_TOAST, NetworkManager::QUEUE_PART_DAMAGED_TOAST,
         [] { return NetworkManager::get()->pending_count() == 1; },
         [] { return NetworkManager::get()->pending_count() == 0; }},
        {"characters.json", R"({"characters": [{"id": 3, "name": "Ilse"}], "active": 3, "claims": {}})",
         R"({"characters": {"3": {"id": 3}}, "active": 3})", tv::StoreFile::MAX_BYTES, CharacterManager::DAMAGED_TOAST, "",
         [] { return CharacterManager::get()->characters.size() == 1; },
         [] { return CharacterManager::get()->characters.empty(); }},
        {"appearance.json", R"({"look": {}, "companion": "", "ship": 2, "dirty": false})",
         R"({"look": {}, "ship": "deux"})", tv::StoreFile::MAX_BYTES, AppearanceManager::DAMAGED_TOAST, "",
         [] { return AppearanceManager::get()->ship == 2; },
         [] { return AppearanceManager::get()->ship == AppearanceManager::DEFAULT_SHIP; }},
    };
}

class DamagedFiles : public ::testing::Test {
protected:
    void SetUp() override {
        eng::set_log_sink([](eng::LogLevel, std::string_view) {});
        fresh_user_dir();
    }
    void TearDown() override {
        setenv("TV_USER_DIR", _test_dir.c_str(), 1);
        eng::set_log_sink(nullptr);
    }
    // Each run starts on a folder of its own (beside the others, in the test program's folder).
    void fresh_user_dir() {
        setenv("TV_USER_DIR", _test_dir.c_str(), 1);
        setenv("TV_USER_DIR", tvtest::make_temp_dir("damaged").c_str(), 1);
    }

private:
    const std::string _test_dir = eng::fs::user_dir();
};

TEST_F(DamagedFiles, GoodFilesAreReadWithoutAWord) {
    ASSERT_TRUE(eng::fs::write_text(user_file("tessaroven_save.json"), SAVE));
    for (const PlayerFile& f : player_files()) ASSERT_TRUE(eng::fs::write_text(user_file(f.name), f.good));
    GameRun run;
    run.land();
    EXPECT_TRUE(holds_the_progress());
    for (const PlayerFile& f : player_files()) {
        SCOPED_TRACE(f.name);
        EXPECT_TRUE(f.holds_the_players());
        EXPECT_FALSE(eng::fs::exists(user_file(f.name + ".damaged")));
    }
    for (const std::string& t : run.toasts()) EXPECT_EQ(t.find("endommag"), std::string::npos) << t;
}

TEST_F(DamagedFiles, ADamagedSaveIsKeptAsideAndTheBackupLoaded) {
    const PlayerFile save{"tessaroven_save.json", SAVE, R"({"version": 1, "inventory": {"items": [20, 4]}})",
                          tv::SaveManager::MAX_FILE_BYTES, "", "", {}, {}};
    for (Form form : FORMS)
        for (bool backup : {true, false}) {
            SCOPED_TRACE(std::string(form_name(form)) + (backup ? ", avec une bonne copie" : ", sans copie"));
            fresh_user_dir();
            const std::string bad = damaged(save, form);
            ASSERT_TRUE(eng::fs::write_text(user_file(save.name), bad));
            if (backup) ASSERT_TRUE(eng::fs::write_text(user_file(save.name + ".bak"), SAVE));
            GameRun run;
            run.land();
            ASSERT_NE(tv::World::current(), nullptr) << "the game started";
            const std::string told = eng::format(backup ? tv::SaveManager::RESTORED_TOAST : tv::SaveManager::LOST_TOAST,
                                                 save.name + ".damaged");
            EXPECT_EQ(run.shown(told), 1);
            EXPECT_EQ(holds_the_progress(), backup);
            // After each of the next saves the damaged file is still kept, and the backup is never
            // the damaged file: the progress is in both files.
            for (int i = 0; i < 2; ++i) {
                ASSERT_TRUE(tv::SaveManager::get()->save_game());
                EXPECT_TRUE(read(save.name + ".damaged") == bad) << "kept before it was written over";
                if (backup) {
                    EXPECT_TRUE(saved_file_holds_the_progress(save.name));
                    EXPECT_TRUE(saved_file_holds_the_progress(save.name + ".bak")) << "save " << i + 1;
                }
            }
        }
}

TEST_F(DamagedFiles, EachDamagedPlayerFileIsKeptAsideAndTold) {
    for (const PlayerFile& f : player_files())
        for (Form form : FORMS) {
            SCOPED_TRACE(f.name + ", " + form_name(form));
            fresh_user_dir();
            const std::string bad = damaged(f, form);
            ASSERT_TRUE(eng::fs::write_text(user_file(f.name), bad));
            GameRun run;
            const bool part = form == Form::WrongTypes && !f.told_wrong_types.empty();
            EXPECT_TRUE(part ? f.holds_the_players() : f.holds_the_default());
            run.land();
            ASSERT_NE(tv::World::current(), nullptr) << "the game started";
            EXPECT_EQ(run.shown(eng::format(part ? f.told_wrong_types : f.told, f.name + ".damaged")), 1);
            EXPECT_TRUE(read(f.name + ".damaged") == bad) << "kept before anything is written over it";
        }
}

}  // namespace
