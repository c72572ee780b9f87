// The update manager's rules that need no service: versions, digests, file names, trusted
// addresses, the stored patch at start and what installing does with each kind of file.
#include <gtest/gtest.h>

#include "engine/core/config_file.h"
#include "engine/core/sha256.h"
#include "engine/core/text.h"
#include "game/core/app_version.h"
#include "game/diagnostics/access_key.h"
#include "game/services.h"
#include "tests/game/networking/update_world.h"
#include "tests/support/test_support.h"
#include "tests/support/zip_writer.h"

using namespace nettest;
using tv::UpdateManager;

namespace {

const std::string PATCHED = "resources/items/corail.json";
// Differs from the packaged description, so comparing the whole text shows which of the two files
// was served.
const std::string PATCHED_TEXT = "{\"id\": \"corail\", \"description\": \"Corail du contenu 9.9.9.\"}";

// Goes through res_path(), so the answer changes while a manager with a loaded patch is alive. The
// tests call it inside and outside that lifetime.
std::string packaged_text(const std::string& rel) {
    std::string text;
    eng::fs::read_text(eng::fs::res_path(rel), text);
    return text;
}

// Stores a pack as an installed patch would, with this version and digest in "state.cfg".
void store_patch(const std::vector<tvtest::ZipEntry>& entries, const std::string& version, const std::string& digest = "") {
    ASSERT_TRUE(eng::fs::make_dirs(updates_path()));
    ASSERT_TRUE(tvtest::write_zip(updates_path(UpdateManager::PATCH_FILE), entries));
    eng::ConfigFile state;
    state.set_value("patch", "version", version);
    // The pack must already be on disk here, because its digest is computed from the file.
    state.set_value("patch", "sha256", digest.empty() ? eng::sha256_file_hex(updates_path(UpdateManager::PATCH_FILE)) : digest);
    ASSERT_TRUE(state.save(updates_path(UpdateManager::STATE_FILE)));
}

class UpdateVersionsTest : public UpdateTest {};

TEST_F(UpdateVersionsTest, CompareVersions) {
    struct Case {
        const char *a, *b;
        int expected;
    };
    const Case cases[] = {
        {"0.10.0", "0.2.0", 1},       {"0.2.0", "0.10.0", -1},         {"1.0.0-beta", "1.0.0", -1},
        {"1.0.0", "1.0.0-beta", 1},   {"v1.2.3", "1.2.3", 0},          {"1.2", "1.2.0", 0},
        {"1.2.3", "1.2.3.9", 0},      {"1.0.0-beta.10", "1.0.0-beta.9", -1}, {"1.0.0-rc", "1.0.0-beta", 1},
        {"2", "1.9.9", 1},            {"", "0.0.0", 0},                {"vv1", "1", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(UpdateManager::compare_versions(c.a, c.b), c.expected) << c.a << " / " << c.b;
}

TEST_F(UpdateVersionsTest, TheApplicationVersionComesFromTheProject) {
    UpdateManager um;
    EXPECT_EQ(um.app_version, TV_APP_VERSION);
    EXPECT_FALSE(um.app_version.empty());
    // With no patch loaded, the current version falls back to the application's, and the label has
    // no content part.
    EXPECT_EQ(um.current_version(), um.app_version);
    EXPECT_EQ(um.version_label(), "v" + um.app_version);
}

TEST_F(UpdateVersionsTest, TheUpdateManagerIsTheFirstService) {
    ASSERT_FALSE(tv::service_slots().empty());
    EXPECT_EQ(tv::service_slots().front().name, "UpdateManager");
    // Checks that the slot holds something callable, without creating the service.
    EXPECT_TRUE(bool(tv::service_slots().front().create));
}

// verify_file() returns an empty string when the file matches and otherwise the message to show,
// so success is the empty result.
TEST_F(UpdateVersionsTest, VerifyFile) {
    std::string path = tvtest::make_temp_dir("verify") + "/t.pck";
    ASSERT_TRUE(eng::fs::write_text(path, "tessaroven"));
    const std::string digest = eng::sha256_hex("tessaroven");
    const std::string absent = "Empreinte SHA-256 absente : fichier refusé.";
    const std::string wrong = "Empreinte SHA-256 invalide : fichier supprimé.";
    std::string upper = digest;
    // The cast matters: toupper() is undefined for a negative char. The upper-case copy shows that
    // the letter case of a digest is ignored.
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    struct Case {
        std::string expected_digest, result;
    };
    // A digest that is not 64 characters long counts as absent, not as wrong: the cases with 63
    // and 65 characters get the same message as the empty one. 64 zeros are well formed and so are
    // compared, and fail.
    const Case cases[] = {
        {digest, ""},   {upper, ""}, {std::string(64, '0'), wrong}, {"", absent}, {digest.substr(1), absent},
        {digest + "0", absent},
    };
    UpdateManager um;
    for (const auto& c : cases) EXPECT_EQ(um.verify_file(path, c.expected_digest), c.result) << c.expected_digest;
    // A file that cannot be read must not pass, even with a correct digest.
    EXPECT_EQ(um.verify_file(path + ".missing", digest), wrong);
}

TEST_F(UpdateVersionsTest, DownloadNamesStayInTheUpdatesFolder) {
    struct Case {
        const char *url, *latest, *name;
    };
    // The query is cut off first, otherwise "patch.pck?q=/a/b.exe" would give "b.exe". Then the
    // part after the last slash or backslash is kept and unwanted characters are dropped: "ev
    // il;rm -rf $HOME.pck" becomes "evilrm-rfHOME.pck". An empty name or one starting with a dot
    // is replaced by "tessaroven-" and the filtered version. The word "update" stands in for an
    // empty version, but not for "/", which filters down to nothing.
    const Case cases[] = {
        {"https://cdn.example/d/tessaroven-1.2.pck", "1.2", "tessaroven-1.2.pck"},
        {"https://cdn.example/d/patch.pck?q=/a/b.exe", "1.2", "patch.pck"},
        {"https://cdn.example/d/?q=/a", "1.2", "tessaroven-1.2"},
        {"https://cdn.example/d/", "1.2", "tessaroven-1.2"},
        {"", "1.2", "tessaroven-1.2"},
        {"https://cdn.example/d/.x", "1.2", "tessaroven-1.2"},
        {"https://cdn.example/d/..", "1.2", "tessaroven-1.2"},
        {"https://cdn.example/d/a\\..\\..\\evil.exe", "1.2", "evil.exe"},
        {"https://cdn.example/d/ev il;rm -rf $HOME.pck", "1.2", "evilrm-rfHOME.pck"},
        {"https://cdn.example/d/", "../../x", "tessaroven-....x"},
        {"https://cdn.example/d/", "", "tessaroven-update"},
        {"https://cdn.example/d/", "/", "tessaroven-"},
    };
    for (const auto& c : cases) {
        std::string name = UpdateManager::download_name(c.url, c.latest);
        EXPECT_EQ(name, c.name) << c.url << " / " << c.latest;
        // States the rule behind the table: a name without a slash cannot lead into another
        // folder.
        EXPECT_EQ(name.find('/'), std::string::npos);
    }
}

// The digest arrives in the reply to the check, so it is worth no more than the connection that
// carried it.
TEST_F(UpdateVersionsTest, OnlyHttpsOrThisMachineMayVouchForADigest) {
    struct Case {
        const char* url;
        bool trusted;
    };
    const Case cases[] = {
        {"https://service.example/api/v1", true}, {"HTTPS://service.example/api/v1", true},
        {"http://127.0.0.1:8000/api/v1", true},    {"http://127.8.9.10/api/v1", true},
        {"http://localhost:8000/api/v1", true},    {"http://[::1]:8000/api/v1", true},
        {"http://service.example/api/v1", false},  {"http://127.evil.example/api/v1", false},
        {"http://127.0.0.1@evil.example/", false}, {"http://10.0.0.5:8000/api/v1", false},
        {"ftp://127.0.0.1/x", false},              {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(UpdateManager::trusted_check_url(c.url), c.trusted) << c.url;
}

TEST_F(UpdateVersionsTest, ContentPatchesByPlatform) {
    struct Case {
        const char *platform, *path;
        bool patch;
    };
    // Only the last extension counts, in either letter case: "t.pck.part" is an unfinished
    // download, and "pck" has no extension at all. On Android a pack is not a content patch.
    const Case cases[] = {
        {"linux", "a/t.pck", true},      {"linux", "t.PCK", true},      {"windows", "t.pck", true},
        {"android", "t.pck", false},     {"linux", "t.pck.part", false}, {"linux", "t.zip", false},
        {"linux", "pck", false},
    };
    UpdateManager um;
    for (const auto& c : cases) {
        // One manager serves all the cases, so the platform has to be read at each call and not
        // remembered from its construction.
        tv::AccessKey::_platform_override() = c.platform;
        EXPECT_EQ(um.is_content_patch(c.path), c.patch) << c.platform << " " << c.path;
    }
    // The override lives outside the manager and would outlast it, so it is cleared by hand.
    tv::AccessKey::_platform_override().clear();
}

class StoredPatchTest : public UpdateTest {};

TEST_F(StoredPatchTest, OnlyANewerWholeAndSafePatchIsLoaded) {
    const std::string packaged = packaged_text(PATCHED);
    // If the packaged file could not be read, the comparisons with its text below would prove
    // nothing.
    ASSERT_FALSE(packaged.empty());
    const tvtest::ZipEntry good{PATCHED, PATCHED_TEXT};
    struct Case {
        const char* what;
        std::vector<tvtest::ZipEntry> entries;
        const char* version;
        bool corrupt;
        const char* platform;
        bool loaded;
        bool kept;  // still stored after the start
    };
    // An older, equal or corrupt pack is ignored but stays stored, while one with an unsafe entry
    // is deleted. Each unsafe pack also holds the good entry, so one bad entry has to refuse the
    // whole pack. The mode 0120777 marks its entry as a symbolic link, with "/etc/passwd" as the
    // target.
    const Case cases[] = {
        {"absent", {}, "", false, "", false, false},
        {"older", {good}, "0.0.1", false, "", false, true},
        {"equal", {good}, TV_APP_VERSION, false, "", false, true},
        {"corrupt", {good}, "9.9.9", true, "", false, true},
        {"valid", {good}, "9.9.9", false, "", true, true},
        {"valid on android", {good}, "9.9.9", false, "android", false, true},
        {"climbs out", {good, {"../evil.json", "x"}}, "9.9.9", false, "", false, false},
        {"absolute", {good, {"/tmp/evil.json", "x"}}, "9.9.9", false, "", false, false},
        {"backslash", {good, {"resources\\evil.json", "x"}}, "9.9.9", false, "", false, false},
        {"link", {good, {"resources/items/fibre.json", "/etc/passwd", 0120777}}, "9.9.9", false, "", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        std::filesystem::remove_all(updates_path(), ec);
        // Must come before the manager is created, since the stored patch is examined in its
        // constructor.
        tv::AccessKey::_platform_override() = c.platform;
        // The 64 letters form a valid-looking digest that does not match, so the corrupt case
        // fails on the comparison and not for want of a digest. Without entries nothing is stored
        // at all.
        if (!c.entries.empty()) store_patch(c.entries, c.version, c.corrupt ? std::string(64, 'a') : "");
        {
            UpdateManager um;
            EXPECT_EQ(um.content_version, c.loaded ? "9.9.9" : "");
            EXPECT_EQ(um.version_label(), c.loaded ? "v" + um.app_version + "  \u00b7  contenu 9.9.9" : "v" + um.app_version);
            EXPECT_EQ(um.current_version(), c.loaded ? "9.9.9" : um.app_version);
            EXPECT_EQ(packaged_text(PATCHED), c.loaded ? PATCHED_TEXT : packaged);
            EXPECT_FALSE(eng::fs::exists(updates_path() + "/../evil.json"));
            // A refused pack leaves no unpacked folder behind and is removed with its state, so it
            // is not refused again at every start; an ignored one stays stored.
            int unpacked = 0;
            // rfind() with position 0 can match only at the start of the name, so this adds 1 for
            // each name that begins with the prefix.
            for (const auto& name : update_files()) unpacked += name.rfind(UpdateManager::UNPACKED_PREFIX, 0) == 0;
            EXPECT_EQ(unpacked, c.loaded ? 1 : 0);
            EXPECT_EQ(eng::fs::exists(updates_path(UpdateManager::PATCH_FILE)), c.kept);
            EXPECT_EQ(eng::fs::exists(updates_path(UpdateManager::STATE_FILE)), c.kept);
        }
        // The overlay ends with its manager.
        EXPECT_EQ(packaged_text(PATCHED), packaged);
    }
}

TEST_F(StoredPatchTest, EachStartUnpacksAFreshFolder) {
    store_patch({{PATCHED, PATCHED_TEXT}}, "9.9.9");
    std::string first;
    {
        UpdateManager um;
        // The path is copied out because the manager ends with this scope.
        first = tv::AccessKey::_overlay_dir(um);
        ASSERT_FALSE(first.empty());
    }
    // A folder left by a run that did not end cleanly, with a file slipped into it.
    ASSERT_TRUE(eng::fs::make_dirs(first + "/resources/items"));
    ASSERT_TRUE(eng::fs::write_text(first + "/resources/items/fibre.json", "{}"));
    UpdateManager um;
    // A new name and the removal of the old folder together ensure that the file slipped in above
    // is not served.
    EXPECT_NE(tv::AccessKey::_overlay_dir(um), first);
    EXPECT_FALSE(eng::fs::exists(first));
    EXPECT_EQ(packaged_text(PATCHED), PATCHED_TEXT);
}

class InstallTest : public UpdateTest {};

// A downloaded file as download() leaves it: verified, its version and digest kept.
void place_download(UpdateManager& um, const std::string& name, const std::string& data = "contenu") {
    ASSERT_TRUE(eng::fs::make_dirs(um.updates_dir));
    um.downloaded_path = um.updates_dir + "/" + name;
    ASSERT_TRUE(eng::fs::write_text(um.downloaded_path, data));
    tv::AccessKey::_latest(um) = "9.9.9";
    // Kept in upper case on purpose: the state file is later expected to hold the digest as
    // sha256_hex() writes it.
    tv::AccessKey::_sha256(um) = eng::text::to_upper(eng::sha256_hex(data));
}

TEST_F(InstallTest, ApplyByExtensionAndPlatform) {
    struct Case {
        const char *platform, *name;
        bool restart;
        const char* launch;  // "" none
        int mode;            // expected mode of the file left, -1 when moved away
    };
    // A content patch is moved into place and asks for a restart; any other file stays where it is
    // and is run, opened or shown. An AppImage goes from 0644 to 0700 on Windows as well as on
    // Linux, so the mode follows the extension, while the kind of launch also depends on the
    // platform.
    const Case cases[] = {
        {"linux", "t.pck", true, "", -1},           {"linux", "t.PCK", true, "", -1},
        {"windows", "t.pck", true, "", -1},         {"android", "t.pck", false, "show", 0644},
        {"linux", "Jeu.AppImage", false, "run", 0700}, {"linux", "setup.exe", false, "show", 0644},
        {"linux", "setup.msi", false, "show", 0644},   {"linux", "jeu.apk", false, "show", 0644},
        {"linux", "notes.txt", false, "show", 0644},   {"windows", "setup.exe", false, "open", 0644},
        {"windows", "setup.msi", false, "open", 0644}, {"android", "jeu.apk", false, "open", 0644},
        {"windows", "Jeu.appimage", false, "open", 0700}, {"windows", "notes.txt", false, "show", 0644},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.platform) + " " + c.name);
        std::error_code ec;
        std::filesystem::remove_all(updates_path(), ec);
        tv::AccessKey::_platform_override() = c.platform;
        UpdateManager um;
        std::vector<LaunchCall> launches;
        // Launches are collected in this list, so the test can inspect them after apply(). It has
        // to be connected before that call.
        record_launches(um, launches);
        place_download(um, c.name);
        ::chmod(um.downloaded_path.c_str(), 0644);
        // Copied because apply() clears downloaded_path when it installs a patch.
        const std::string path = um.downloaded_path;
        EXPECT_EQ(um.apply(), c.restart);
        if (c.restart) {
            EXPECT_TRUE(launches.empty());
            EXPECT_EQ(um.downloaded_path, "");
            EXPECT_FALSE(eng::fs::exists(path));
            eng::ConfigFile state;
            ASSERT_TRUE(state.load(updates_path(UpdateManager::STATE_FILE)));
            EXPECT_EQ(state.get_value("patch", "version", ""), "9.9.9");
            EXPECT_EQ(state.get_value("patch", "sha256", ""), eng::sha256_hex("contenu"));
            EXPECT_TRUE(eng::fs::exists(updates_path(UpdateManager::PATCH_FILE)));
            // The checks after this block are for files that stay in place, which an installed
            // patch does not.
            continue;
        }
        EXPECT_EQ(um.downloaded_path, path);
        ASSERT_EQ(launches.size(), 1u);
        EXPECT_EQ(launches[0].kind, c.launch);
        // The launch must be given an absolute path, so that it does not depend on the working
        // directory.
        EXPECT_EQ(launches[0].path, std::filesystem::absolute(path).string());
        EXPECT_EQ(mode_of(path), c.mode);
        EXPECT_FALSE(eng::fs::exists(updates_path(UpdateManager::PATCH_FILE)));
    }
}

// Covers both roads, the patch that would be stored and the program that would be run, since each
// has to repeat the digest check at the moment of installing.
TEST_F(InstallTest, AFileChangedAfterItsCheckIsNeverInstalled) {
    for (const char* name : {"t.pck", "Jeu.AppImage"}) {
        SCOPED_TRACE(name);
        // On Linux both names would otherwise be accepted, so a refusal can come only from the
        // digest.
        tv::AccessKey::_platform_override() = "linux";
        UpdateManager um;
        std::vector<LaunchCall> launches;
        record_launches(um, launches);
        place_download(um, name);
        // Written after the digest was kept, which still belongs to the text "contenu".
        ASSERT_TRUE(eng::fs::write_text(um.downloaded_path, "contenu piégé"));
        const std::string path = um.downloaded_path;
        EXPECT_FALSE(um.apply());
        EXPECT_TRUE(launches.empty());
        EXPECT_FALSE(eng::fs::exists(path));
        // With the file deleted and the path cleared, another apply() has nothing left to work on.
        EXPECT_EQ(um.downloaded_path, "");
        EXPECT_FALSE(eng::fs::exists(updates_path(UpdateManager::PATCH_FILE)));
        EXPECT_FALSE(eng::fs::exists(updates_path(UpdateManager::STATE_FILE)));
    }
}

// Three ways to have nothing to do: no download on record, a recorded file that does not exist,
// and a platform without installation.
TEST_F(InstallTest, NothingToInstall) {
    UpdateManager um;
    std::vector<LaunchCall> launches;
    record_launches(um, launches);
    EXPECT_FALSE(um.apply());
    um.downloaded_path = updates_path("gone.pck");
    EXPECT_FALSE(um.apply());
    // Changed while the manager is alive. The file placed next is intact and would be run on
    // Linux, so here the platform alone stops it.
    tv::AccessKey::_platform_override() = "none";
    place_download(um, "Jeu.AppImage");
    EXPECT_FALSE(um.apply());
    // Checked once at the end, which covers all three calls.
    EXPECT_TRUE(launches.empty());
}

}  // namespace
