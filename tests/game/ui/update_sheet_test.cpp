// The main menu's update sheet and what the updates folder holds at start: a download cut short
// never stays behind, and a content patch the game could not unpack is never offered for install
// nor kept to be refused at every start.
#include <gtest/gtest.h>

#include "engine/core/config_file.h"
#include "engine/core/fs.h"
#include "engine/core/sha256.h"
#include "game/diagnostics/access_key.h"
#include "tests/game/ui/menu_world.h"
#include "tests/support/zip_writer.h"

namespace {

using tv::AccessKey;
using tvtest::MenuWorld;

const std::vector<std::string> FRESH = {"--tv-fresh", "--tv-no-net"};

std::string updates_dir() { return eng::fs::user_path(tv::UpdateManager::TEST_UPDATES_DIR); }

void clear_updates() {
    std::error_code ec;
    std::filesystem::remove_all(updates_dir(), ec);
    ASSERT_TRUE(eng::fs::make_dirs(updates_dir()));
}

struct Pack {
    const char* what;
    std::vector<tvtest::ZipEntry> entries;  // empty: bytes that are no archive at all
    bool installable;
};

const Pack PACKS[] = {
    {"a good pack", {{"resources/items/corail.json", "{\"id\": \"corail\"}"}}, true},
    {"no archive", {}, false},
    {"an entry climbing out", {{"../../evil.json", "x"}}, false},
    {"a link", {{"resources/link", "/etc/passwd", 0120777}}, false},
};

bool write_pack(const std::string& path, const Pack& pack) {
    if (pack.entries.empty()) return eng::fs::write_text(path, "PK\x03\x04 pas une archive");
    return tvtest::write_zip(path, pack.entries);
}

TEST(UpdateSheet, APackTheGameCouldNotUnpackIsRefusedBeforeItIsOffered) {
    for (const Pack& pack : PACKS) {
        SCOPED_TRACE(pack.what);
        clear_updates();
        MenuWorld w;
        w.sign_in();
        w.um->info = eng::parse_json(R"({"update_available": true, "latest": "1.2.0",
            "download_url": "https://x/tessaroven-1.2.0.pck"})");
        tv::MainMenu* m = w.open_menu();
        AccessKey::_open_update(*m);
        // The transfer has just ended: the ".part" file holds the pack, its digest as announced.
        const std::string final_path = updates_dir() + "/tessaroven-1.2.0.pck";
        AccessKey::_final_path(*w.um) = final_path;
        AccessKey::_part_path(*w.um) = final_path + ".part";
        ASSERT_TRUE(write_pack(final_path + ".part", pack));
        AccessKey::_sha256(*w.um) = eng::sha256_file_hex(final_path + ".part");
        AccessKey::_latest(*w.um) = "1.2.0";
        w.um->downloading = true;
        AccessKey::_on_download_done(*w.um, eng::HttpResponse{eng::HttpResult::Success, 200, {}, "", 0});

        EXPECT_EQ(AccessKey::_upd_action(*m)->text(), pack.installable ? "Installer et redémarrer" : "Télécharger");
        const std::string message = AccessKey::_upd_msg(*m)->text();
        if (pack.installable) {
            EXPECT_EQ(message, "Mise à jour 1.2.0 téléchargée et vérifiée.");
            EXPECT_EQ(eng::fs::list_dir(updates_dir()), std::vector<std::string>{"tessaroven-1.2.0.pck"});
        } else {
            EXPECT_EQ(message.rfind("Archive du patch refusée (", 0), 0u) << message;
            EXPECT_TRUE(eng::fs::list_dir(updates_dir()).empty());
            EXPECT_EQ(w.um->downloaded_path, "");
        }
    }
}

// What an earlier run left in the updates folder, and what the next start keeps of it.
TEST(UpdateSheet, AStartClearsWhatCanNeverBeUsed) {
    struct Case {
        const char* what;
        std::vector<std::string> left;  // beside the stored pack and its state
        const Pack* pack;
        std::vector<std::string> kept;
        const char* label;
    } cases[] = {
        {"a download cut short", {"tessaroven-1.2.0.pck.part"}, nullptr, {}, "v1.0.0"},
        {"two cut short and a finished one", {"a.pck.part", "b.AppImage.part", "c.pck"}, nullptr, {"c.pck"}, "v1.0.0"},
        {"a stored pack that unpacks", {}, &PACKS[0], {"patch.pck", "state.cfg"}, "v1.0.0  ·  contenu 9.9.9"},
        {"a stored pack refused", {"x.part"}, &PACKS[2], {}, "v1.0.0"},
        {"a stored file that is no archive", {}, &PACKS[1], {}, "v1.0.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear_updates();
        for (const std::string& name : c.left) ASSERT_TRUE(eng::fs::write_text(updates_dir() + "/" + name, "x"));
        if (c.pack) {
            const std::string pack = updates_dir() + "/" + tv::UpdateManager::PATCH_FILE;
            ASSERT_TRUE(write_pack(pack, *c.pack));
            eng::ConfigFile state;
            state.set_value("patch", "version", "9.9.9");
            state.set_value("patch", "sha256", eng::sha256_file_hex(pack));
            ASSERT_TRUE(state.save(updates_dir() + "/" + tv::UpdateManager::STATE_FILE));
        }
        std::vector<std::string> files;
        {
            MenuWorld w;  // the start
            files = eng::fs::list_dir(updates_dir());
            std::erase_if(files, [](const std::string& n) { return n.rfind(tv::UpdateManager::UNPACKED_PREFIX, 0) == 0; });
            std::sort(files.begin(), files.end());
            EXPECT_EQ(w.um->version_label(), c.label);
        }
        EXPECT_EQ(files, c.kept);
    }
}

}  // namespace
