#pragma once
// UpdateManager: keeps the game current. It asks the web service whether a newer version exists
// for this platform, downloads the offered file into the updates folder, accepts it only when its
// SHA-256 digest equals the announced one, and installs it: a content patch (a zip of packaged
// files, ".pck") is stored with "state.cfg" and, at the next start, unpacked into a fresh folder
// that overlays the packaged root; an installer is handed to the system. It is the first service
// created, so the stored patch is in force before any packaged file is read.
//
// Safety rules kept here: a digest counts only from a reply that came over https or plain http to
// this machine; the file name keeps only [A-Za-z0-9._-] so it always lands in the updates folder;
// the check's reply is read up to a size limit; the download stays http(s), stops past the
// announced size or after DOWNLOAD_STALL_TIMEOUT without a byte, and never becomes executable; the
// version and digest are fixed when the download starts and re-checked just before installing;
// on Linux only an AppImage is ever run (made executable for its owner only and started by its
// absolute path, no shell, no arguments), other installers are only shown in the file manager.
// Sources: update_manager.cpp (check, download, install), update_patch.cpp (the updates folder at
// start, the stored patch),
// update_files.cpp (versions, names, digests, the system launcher).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/signal.h"
#include "engine/core/variant.h"
#include "engine/net/http_request.h"

namespace tv {

class UpdateManager : public eng::Node {
public:
    static inline const std::string PATCH_FILE = "patch.pck";
    static inline const std::string STATE_FILE = "state.cfg";
    static inline const std::string UPDATES_DIR = "updates";
    static inline const std::string TEST_UPDATES_DIR = "test_updates";
    // Unpacked patches live in "<updates folder>/<prefix><random>"; one per start.
    static inline const std::string UNPACKED_PREFIX = "contenu-";
    // The most a download may hold when the service announces no size.
    static constexpr int64_t MAX_DOWNLOAD_BYTES = int64_t(4) << 30;
    // A download that receives nothing for this long ends as failed (the player may cancel sooner).
    static constexpr double DOWNLOAD_STALL_TIMEOUT = 30.0;

    // The user options decide the updates folder ("test_updates" under --tv-test or --tv-fresh);
    // the stored patch is loaded here, before anything reads a packaged file.
    explicit UpdateManager(const std::vector<std::string>& user_args = {});
    ~UpdateManager() override;
    static UpdateManager* get();

    // --- versions ---
    std::string current_version() const;
    // "v<app_version>", then "  ·  contenu <content_version>" when a patch was loaded.
    std::string version_label() const;
    bool update_available() const;
    // "windows", "android", "linux" (and the BSDs), or "" where no update is ever checked.
    static std::string platform();
    static int compare_versions(const std::string& a, const std::string& b);
    static std::string file_sha256(const std::string& path);

    // --- check, download, install ---
    bool can_update() const;
    void check();
    void download();
    void cancel_download();
    // "" when the file's digest equals `expected` (any case), else the refusal text.
    std::string verify_file(const std::string& path, const std::string& expected) const;
    bool is_content_patch(const std::string& path) const;
    // Installs the downloaded file; true when a restart is needed (a content patch).
    bool apply();
    // Starts the program again with the same command line once it has exited, then quits.
    void restart();

    // The downloaded file's name for an address: its last segment without the query, only
    // [A-Za-z0-9._-] kept; "tessaroven-" + latest ("update" when empty) when that is empty or
    // begins with ".".
    static std::string download_name(const std::string& url, const std::string& latest);
    // Whether a reply from this address may vouch for a digest: https, or http to this machine.
    static bool trusted_check_url(const std::string& url);

    // What the system does with files; tests record the calls instead of running anything.
    struct SystemLauncher {
        std::function<bool(const std::string&)> open_file;            // Windows and Android installers
        std::function<bool(const std::string&)> show_in_file_manager;
        std::function<bool(const std::string&)> run_program;          // a Linux AppImage, by absolute path
        std::function<void()> restart;                                // restart after exit, then quit
    };
    SystemLauncher launcher;
    static SystemLauncher system_launcher(eng::Node* owner);

    // --- state ---
    std::string updates_dir;
    std::string app_version = "0.0.0";
    std::string content_version;
    eng::Variant info = eng::Variant::object();
    std::string downloaded_path;
    bool downloading = false;

    eng::Signal<eng::Variant> check_finished;
    eng::Signal<int64_t, int64_t> download_progress;
    eng::Signal<bool, std::string> download_finished;

    void enter_tree() override;
    void process(double dt) override;

private:
    friend struct AccessKey;

    // The platform the rules follow; "" means the build's own (tests set another).
    static inline std::string _platform_override;
    // The folder the stored patch was unpacked into, "" when none.
    std::string _overlay_dir;
    // Fixed when the download starts: what apply() installs and checks against.
    std::string _latest;
    std::string _sha256;
    int64_t _size = 0;
    std::string _part_path;
    std::string _final_path;
    eng::HttpRequest* _check_http = nullptr;
    eng::HttpRequest* _download_http = nullptr;
    void _load_patch();
    void _remove_partial_downloads();
    void _on_check_done(const eng::HttpResponse& response);
    void _on_download_done(const eng::HttpResponse& response);
    void _fail_download(const std::string& message);
    bool _install_patch();
    bool _hand_to_system();
    void _make_clients();
};

}  // namespace tv
