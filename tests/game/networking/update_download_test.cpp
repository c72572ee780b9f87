// The update manager against the stand-in: the version check, every end of a download, and the
// whole road from the check to the next start running on the patched content.
#include <gtest/gtest.h>

#include "engine/core/config_file.h"
#include "engine/core/format.h"
#include "engine/core/sha256.h"
#include "game/diagnostics/access_key.h"
#include "game/ui/update_popup.h"
#include "tests/game/networking/update_world.h"

using namespace nettest;
using tv::UpdateManager;

namespace {

// The one resource read before and after an update, to tell packaged content from patched content.
const std::string PATCHED = "resources/items/corail.json";

// Looks the path up through res_path() on each call, so once a patch is loaded this returns the
// patched text, whatever the helper's name suggests. The tests rely on that to compare two runs.
std::string packaged_text(const std::string& rel) {
    std::string text;
    eng::fs::read_text(eng::fs::res_path(rel), text);
    return text;
}

// The length test comes first because size() is unsigned: on a shorter name, size() - 5 would wrap
// round. It also means that a file called just ".part" does not count.
bool has_part_file() {
    for (const auto& name : update_files())
        if (name.size() > 5 && name.substr(name.size() - 5) == ".part") return true;
    return false;
}

class UpdateCheckTest : public UpdateTest {};

// Some cases must be stopped before a request leaves, others must fail on the reply. Either way
// the check still ends with exactly one report, and that report equals what info then holds.
TEST_F(UpdateCheckTest, TheCheckNeedsAPlatformASignedInClientAndATrustedAddress) {
    struct Case {
        const char* what;
        const char* platform;
        bool signed_in;
        std::string base;
        const char* fault;
        bool answered;  // info filled from the service
    };
    const Case cases[] = {
        {"the stand-in", "", true, service().base(), "", true},
        {"no platform", "none", true, service().base(), "", false},
        {"signed out", "", false, service().base(), "", false},
        {"plain http elsewhere", "", true, "http://updates.example.invalid/api/v1", "", false},
        {"a server error", "", true, service().base(), "500", false},
        {"a rate limit", "", true, service().base(), "429", false},
        {"a list, not an object", "", true, service().base(), "array", false},
        {"an empty body", "", true, service().base(), "empty", false},
        {"a reply past the size limit", "", true, service().base(), "update-huge", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Set before the world is built, so the manager inside it is created with this platform
        // already in force.
        tv::AccessKey::_platform_override() = c.platform;
        UpdateWorld w;
        if (c.signed_in) w.pretend_signed_in();
        w.nm->base_url = c.base;
        // An old offer is put in place first. With info left empty, a failed check that forgot to
        // clear it would still pass the test.
        w.um->info = {{"update_available", true}, {"download_url", "https://old.example/a.pck"}};
        if (*c.fault) set_fault(c.fault, "game/version");
        // The request log is not emptied between cases, so the check is measured by how much the
        // log grows.
        size_t before = service_requests().size();
        ASSERT_TRUE(w.check_and_wait());
        ASSERT_EQ(w.checks.size(), 1u);
        EXPECT_EQ(w.checks[0], w.um->info);
        EXPECT_EQ(w.um->update_available(), c.answered);
        EXPECT_EQ(eng::get_string(w.um->info, "latest"), c.answered ? "9.9.9" : "");
        // Being asked and being answered are separate: "a server error" expects one request and no
        // offer, while "signed out" and "plain http elsewhere" expect no request at all.
        bool asked = c.signed_in && std::string(c.platform).empty() && c.base == service().base();
        EXPECT_EQ(service_requests().size() - before, asked ? 1u : 0u);
        set_fault("", "");
    }
}

TEST_F(UpdateCheckTest, TheCheckSendsPlatformAndCurrentVersion) {
    UpdateWorld w;
    w.pretend_signed_in();
    ASSERT_TRUE(w.check_and_wait());
    // The match covers the whole query, so the order of the two parameters counts as well as their
    // values. With no patch loaded, the current version is the application's own.
    EXPECT_EQ(count_requests("GET game/version?current=" + w.um->app_version + "&platform=linux"), 1);
}

// The update prompt checks after each sign-in; one made from the pause menu (the game paused)
// gets its answer before the game resumes.
TEST_F(UpdateCheckTest, ASignInWhileThePauseMenuIsOpenIsCheckedAtOnce) {
    UpdateWorld w;
    w.tree.set_current_scene(std::make_unique<eng::Node>("Planet"));
    w.tree.root()->add_new_child<tv::UpdatePopup>();
    // Paused before the sign-in and not resumed afterwards, so the wait below can succeed only if
    // the check runs while the tree is paused. The test does not call check() itself: the sign-in
    // has to set it off.
    w.tree.set_paused(true);
    ASSERT_TRUE(w.sign_in());
    ASSERT_TRUE(w.run_until([&] { return !w.checks.empty(); }));
    EXPECT_TRUE(w.um->update_available());
    EXPECT_EQ(count_requests("GET game/version?current=" + w.um->app_version + "&platform=linux"), 1);
}

TEST_F(UpdateCheckTest, ANewCheckCancelsTheOneInFlight) {
    UpdateWorld w;
    w.pretend_signed_in();
    // The slow reply keeps the first check unanswered while the second one starts right behind it.
    set_fault("slow:2", "game/version");
    w.um->check();
    w.um->check();
    ASSERT_TRUE(w.run_until([&] { return !w.checks.empty(); }, 15));
    // The condition is never true, so this spends its full time on purpose. A late answer from the
    // cancelled check would show up here as a second entry in checks.
    w.run_until([] { return false; }, 0.3);
    EXPECT_EQ(w.checks.size(), 1u);
    EXPECT_TRUE(w.um->update_available());
}

class DownloadTest : public UpdateTest {};

// Each case runs one download to its end and compares the exact message, the files left on disk
// and the manager's state. The part file must be gone after a success, a refusal, a failed
// transfer and a cancel alike.
TEST_F(DownloadTest, EveryEndOfADownloadLeavesNoPartFile) {
    const std::string refused_absent = "Empreinte SHA-256 absente : fichier refusé.";
    const std::string refused_wrong = "Empreinte SHA-256 invalide : fichier supprimé.";
    struct Case {
        const char* what;
        const char* fault;       // on game/version
        const char* url_path;    // replaces the offered address when not empty
        bool cancel;
        bool ok;
        std::string message;
        const char* file;        // the file kept on success
    };
    // In "hostile latest" the address gives no usable name, so the version "../../x" supplies it.
    // Its slashes are dropped, which leaves "tessaroven-....x", while the message still shows the
    // version as it was received.
    const Case cases[] = {
        {"ok", "", "", false, true, "Mise à jour 9.9.9 téléchargée et vérifiée.", "tessaroven-9.9.9.pck"},
        {"empty last segment", "update-empty-name", "", false, true, "Mise à jour 9.9.9 téléchargée et vérifiée.",
         "tessaroven-9.9.9"},
        {"last segment starting with a dot", "update-dot-name", "", false, true,
         "Mise à jour 9.9.9 téléchargée et vérifiée.", "tessaroven-9.9.9"},
        {"hostile latest", "update-slash-latest", "", false, true, "Mise à jour ../../x téléchargée et vérifiée.",
         "tessaroven-....x"},
        {"not found", "", "game/nothing/a.pck", false, false, "Téléchargement impossible (code 404).", ""},
        {"cancelled", "", "", true, false, "Téléchargement impossible (code 0).", ""},
        {"wrong digest", "update-wrong-sha", "", false, false, refused_wrong, ""},
        {"missing digest", "update-null-sha", "", false, false, refused_absent, ""},
        {"body longer than announced", "update-short-size", "", false, false, "Téléchargement impossible (code 0).", ""},
        {"not http", "", "file", false, false, "Téléchargement impossible (code 0).", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        // Emptied before the manager is created, so nothing from the previous case is found at
        // start and the listing below can be compared as a whole. With the error code, a folder
        // that cannot be removed does not throw.
        std::filesystem::remove_all(updates_path(), ec);
        UpdateWorld w;
        w.pretend_signed_in();
        // The fault is tied to the version check, so it alters the offer and leaves the transfer
        // itself alone.
        if (*c.fault) set_fault(c.fault, "game/version");
        ASSERT_TRUE(w.check_and_wait());
        ASSERT_TRUE(w.um->update_available());
        // Replaced after the check, so the digest and size of the real offer stay in info and the
        // address is the one thing that differs.
        if (std::string(c.url_path) == "file") w.um->info["download_url"] = "file:///etc/hostname";
        else if (*c.url_path) w.um->info["download_url"] = service().url(c.url_path);
        if (c.cancel) {
            w.um->download();
            ASSERT_TRUE(w.um->downloading);
            // The first progress report shows that the transfer is under way. Cancelling earlier
            // could pass without a part file ever having existed.
            ASSERT_TRUE(w.run_until([&] { return !w.progress.empty(); }));
            EXPECT_TRUE(has_part_file());
            EXPECT_EQ(mode_of(tv::AccessKey::_part_path(*w.um)) & 0111, 0);  // never executable
            w.um->cancel_download();
        } else {
            ASSERT_TRUE(w.download_and_wait());
        }
        // Nothing runs the world between cancel_download() and this line, so a cancel has to
        // report its end before it returns.
        ASSERT_TRUE(w.finished.has_value());
        EXPECT_EQ(w.finished->first, c.ok);
        EXPECT_EQ(w.finished->second, c.message);
        EXPECT_FALSE(w.um->downloading);
        EXPECT_FALSE(has_part_file());
        // Looks for a stray file that the version "../../x" could have created outside the updates
        // folder, had it been used as a path.
        EXPECT_FALSE(eng::fs::exists(eng::fs::user_path("x")));
        if (c.ok) {
            EXPECT_EQ(w.um->downloaded_path, updates_path(c.file));
            // The whole listing is compared, so an extra file beside the kept one fails the case
            // too.
            EXPECT_EQ(update_files(), std::vector<std::string>{c.file});
            EXPECT_EQ(mode_of(w.um->downloaded_path) & 0111, 0);  // never executable
        } else {
            EXPECT_EQ(w.um->downloaded_path, "");
            EXPECT_TRUE(update_files().empty());
        }
    }
}

// The download gives up when nothing arrives for a while. The stand-in stalls for 10 s; the
// client's own time-out is shortened here so that the test does not wait it out.
TEST_F(DownloadTest, AStalledDownloadEndsAsFailedAndLeavesNoPartFile) {
    UpdateWorld w;
    w.pretend_signed_in();
    ASSERT_TRUE(w.check_and_wait());
    // The cast gives null when the child is missing or of another type, and the assertion then
    // stops the test before the pointer is used.
    auto* client = dynamic_cast<eng::HttpRequest*>(w.um->find_child("Download"));
    ASSERT_TRUE(client);
    // The normal limit is checked before the next line replaces it; afterwards this test could no
    // longer show which value the manager had set.
    EXPECT_DOUBLE_EQ(client->stall_timeout(), UpdateManager::DOWNLOAD_STALL_TIMEOUT);
    client->set_stall_timeout(1.0);
    // Set once the check has succeeded and tied to the download address, so only the transfer
    // stalls.
    set_fault("stall", "game/download");
    ASSERT_TRUE(w.download_and_wait());
    ASSERT_TRUE(w.finished.has_value());
    EXPECT_FALSE(w.finished->first);
    EXPECT_EQ(w.finished->second, "Téléchargement impossible (code 0).");
    EXPECT_FALSE(w.um->downloading);
    EXPECT_FALSE(has_part_file());
    set_fault("", "");
}

TEST_F(DownloadTest, ProgressComesEveryFrameWithTheAnnouncedSize) {
    UpdateWorld w;
    w.pretend_signed_in();
    ASSERT_TRUE(w.check_and_wait());
    const int64_t size = eng::get_int(w.um->info, "size");
    int frames = 0;
    w.um->download();
    // The condition is evaluated once per pass, which makes it a frame counter as well as the test
    // for the end.
    ASSERT_TRUE(w.run_until([&] {
        ++frames;
        return w.finished.has_value();
    }, 30));
    ASSERT_TRUE(w.finished->first);
    // Allows two passes without a report: if the wait took 10 passes, at least 8 reports are
    // needed.
    EXPECT_GE(int(w.progress.size()), frames - 2);
    EXPECT_EQ(w.progress.front().second, size);
    // The first number of a report is the bytes received so far and the second the announced
    // total. The count may stand still between two frames but must not fall.
    for (size_t i = 1; i < w.progress.size(); ++i) EXPECT_GE(w.progress[i].first, w.progress[i - 1].first);
    EXPECT_LE(w.progress.back().first, size);
}

TEST_F(DownloadTest, NothingStartsWithoutAnOfferOrWhileADownloadRuns) {
    UpdateWorld w;
    // Written by hand instead of coming from a check, and without a "sha256" entry, which decides
    // how the last download ends.
    w.um->info = {{"update_available", true}, {"download_url", service().url("game/download/a.pck")}};
    w.um->download();  // signed out
    EXPECT_FALSE(w.um->downloading);
    w.pretend_signed_in();
    w.um->info["update_available"] = false;
    w.um->download();
    EXPECT_FALSE(w.um->downloading);
    w.um->info["update_available"] = true;
    w.um->download();
    EXPECT_TRUE(w.um->downloading);
    // This call comes while the first download is still running and must not disturb it.
    w.um->download();
    ASSERT_TRUE(w.run_until([&] { return w.finished.has_value(); }, 30));
    // The message below is about the digest and carries no transfer code, so it was the offer that
    // got refused, not the connection that failed.
    EXPECT_FALSE(w.finished->first);  // the offer carries no digest
    EXPECT_EQ(w.finished->second, "Empreinte SHA-256 absente : fichier refusé.");
}

// The digest and version in force are those of the offer the download started from.
TEST_F(DownloadTest, ALaterCheckDoesNotChangeWhatIsInstalled) {
    UpdateWorld w;
    w.pretend_signed_in();
    ASSERT_TRUE(w.check_and_wait());
    ASSERT_TRUE(w.download_and_wait());
    ASSERT_TRUE(w.finished->first);
    // Copied before info is overwritten, to compare with what the installation stores.
    const std::string digest = eng::get_string(w.um->info, "sha256");
    // 64 characters keep the false digest well formed. If apply() read info again, it would refuse
    // the intact file, and the false version would end up in the state file.
    w.um->info["sha256"] = std::string(64, 'f');
    w.um->info["latest"] = "../../autre";
    EXPECT_TRUE(w.um->apply());
    eng::ConfigFile state;
    ASSERT_TRUE(state.load(updates_path(UpdateManager::STATE_FILE)));
    EXPECT_EQ(state.get_value("patch", "version", ""), "9.9.9");
    EXPECT_EQ(state.get_value("patch", "sha256", ""), digest);
}

TEST_F(DownloadTest, EndToEndThePatchServesItsFileAtTheNextStart) {
    const std::string packaged = packaged_text(PATCHED);
    std::string served_text;
    {
        UpdateWorld w;
        w.pretend_signed_in();
        ASSERT_TRUE(w.check_and_wait());
        ASSERT_TRUE(w.um->update_available());
        ASSERT_TRUE(w.download_and_wait());
        ASSERT_TRUE(w.finished->first) << w.finished->second;
        EXPECT_TRUE(w.um->apply());
        // The file has become the stored patch, so there is no longer a download waiting to be
        // installed.
        EXPECT_EQ(w.um->downloaded_path, "");
        w.um->restart();
        // The restart is recorded and not carried out, which lets the test play the next start
        // itself.
        EXPECT_EQ(w.launches, (std::vector<LaunchCall>{{"restart", ""}}));
        // Nothing changes in this run.
        EXPECT_EQ(packaged_text(PATCHED), packaged);
        EXPECT_EQ(w.um->version_label(), "v" + w.um->app_version);
    }
    // The next start.
    UpdateWorld w;
    // No sign-in or check has taken place in this world: the version comes from the stored patch
    // alone.
    EXPECT_EQ(w.um->content_version, "9.9.9");
    EXPECT_EQ(w.um->version_label(), "v" + w.um->app_version + "  \u00b7  contenu 9.9.9");
    EXPECT_EQ(w.um->current_version(), "9.9.9");
    const std::string patched = packaged_text(PATCHED);
    EXPECT_NE(patched, packaged);
    EXPECT_NE(patched.find("contenu 9.9.9"), std::string::npos);
    EXPECT_NE(eng::fs::res_path(PATCHED).find(w.um->updates_dir), std::string::npos);
    // Files the patch does not hold still come from the packaged root.
    EXPECT_EQ(eng::fs::res_path("resources/items/fibre.json"), eng::fs::res_dir() + "/resources/items/fibre.json");
    // Asked again, the service has nothing newer.
    w.pretend_signed_in();
    ASSERT_TRUE(w.check_and_wait());
    EXPECT_FALSE(w.um->update_available());
}

TEST_F(DownloadTest, EndToEndATamperedFileInstallsNothing) {
    const std::string packaged = packaged_text(PATCHED);
    {
        UpdateWorld w;
        w.pretend_signed_in();
        ASSERT_TRUE(w.check_and_wait());
        ASSERT_TRUE(w.download_and_wait());
        ASSERT_TRUE(w.finished->first);
        std::string bytes;
        ASSERT_TRUE(eng::fs::read_text(w.um->downloaded_path, bytes));
        // Flips a single bit in the middle. The size stays the same, so only the digest can reveal
        // the change.
        bytes[bytes.size() / 2] ^= 0x20;
        ASSERT_TRUE(eng::fs::write_text(w.um->downloaded_path, bytes));
        EXPECT_FALSE(w.um->apply());
        EXPECT_TRUE(w.launches.empty());
        ASSERT_FALSE(w.toasts.empty());
        EXPECT_EQ(w.toasts.back().text, "Empreinte SHA-256 invalide : fichier supprimé.");
    }
    // The altered download is gone, and neither a patch nor a state file was written in its place.
    EXPECT_TRUE(update_files().empty());
    UpdateWorld w;
    EXPECT_EQ(w.um->content_version, "");
    EXPECT_EQ(packaged_text(PATCHED), packaged);
}

}  // namespace
