/*
 * Carries an update from the version check to the hand-over for installation. A check replaces
 * info; a download copies what it needs from info, streams into a ".part" file, and renames it
 * once digest and pack checks pass; apply() then verifies the result again and stores or hands it
 * over. The HTTP clients report back through completion handlers, and listeners learn the outcome
 * from signals. The calls must come in that order, because each step refuses to go on without the
 * state left by the one before.
 */
#include "game/networking/update_manager.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "engine/assets/resource_pack.h"
#include "engine/core/format.h"
#include "engine/core/fs.h"
#include "engine/core/log.h"
#include "engine/core/text.h"
#include "game/core/app_version.h"
#include "game/core/game_manager.h"
#include "game/networking/api_config.h"
#include "game/networking/network_manager.h"

namespace tv {

namespace {

UpdateManager* g_instance = nullptr;

// Example: "1.2+b" becomes "1.2%2Bb", as "+" is 0x2B and its two halves index "2" and "B"; a bare
// "+" in a query is often read as a space. The loop uses unsigned char so that bytes from 0x80 up
// give valid indexes.
std::string percent_encode(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string extension_of(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    // The guard is needed because substr(1) throws on an empty string. "a.PCK" gives "pck".
    return eng::text::to_lower(ext.empty() ? ext : ext.substr(1));
}

}  // namespace

UpdateManager::UpdateManager(const std::vector<std::string>& user_args) : eng::Node("UpdateManager") {
    g_instance = this;
    // Its requests run while the game is paused: a sign-in from the pause menu checks at once.
    set_process_mode(eng::ProcessMode::Always);
    bool test = GameManager::args_have(user_args, "--tv-test") || GameManager::args_have(user_args, "--tv-fresh");
    // Set before the two calls at the end, which both work in this folder; _load_patch also
    // compares the stored version with app_version.
    updates_dir = eng::fs::user_path(test ? TEST_UPDATES_DIR : UPDATES_DIR);
    app_version = std::string(TV_APP_VERSION).empty() ? "0.0.0" : TV_APP_VERSION;
    launcher = system_launcher(this);
    _remove_partial_downloads();
    _load_patch();
}

UpdateManager::~UpdateManager() {
    // Only the registered instance clears the pointer, so destroying an older one does not hide
    // its successor.
    if (g_instance == this) g_instance = nullptr;
    if (!_overlay_dir.empty()) {
        // The overlay is switched off before its folder is deleted, so no lookup is sent to files
        // that are gone. The error_code form keeps remove_all from reporting filesystem errors by
        // throwing out of the destructor.
        eng::fs::set_overlay_dir("");
        std::error_code ec;
        std::filesystem::remove_all(_overlay_dir, ec);
    }
}

UpdateManager* UpdateManager::get() { return g_instance; }

// --- versions ---

std::string UpdateManager::current_version() const { return content_version.empty() ? app_version : content_version; }

std::string UpdateManager::version_label() const {
    std::string label = "v" + app_version;
    if (!content_version.empty()) label += "  \u00b7  contenu " + content_version;
    return label;
}

bool UpdateManager::update_available() const {
    // A flag without an address is no offer, as there would be nothing to fetch.
    return eng::get_bool(info, "update_available") && !eng::get_string(info, "download_url").empty();
}

bool UpdateManager::can_update() const {
    auto* nm = NetworkManager::get();
    return nm && nm->is_logged_in() && nm->is_online();
}

bool UpdateManager::is_content_patch(const std::string& path) const {
    // Android is left out because _load_patch returns early there, so a stored pack would not be
    // loaded.
    return extension_of(path) == "pck" && platform() != "android";
}

// --- clients ---

void UpdateManager::enter_tree() { _make_clients(); }

// Called on entering the tree and again by check() and download(). The null tests keep one client
// of each kind, with its handler connected once.
void UpdateManager::_make_clients() {
    if (!_check_http) {
        _check_http = add_new_child<eng::HttpRequest>("VersionCheck");
        _check_http->set_timeout(ApiConfig::REQUEST_TIMEOUT);
        _check_http->set_max_bytes(ApiConfig::REPLY_LIMIT);
        // The reply vouches for a digest: it must come from the address that was checked.
        _check_http->set_follow_redirects(false);
        _check_http->completed.connect(this, [this](const eng::HttpResponse& r) { _on_check_done(r); });
    }
    if (!_download_http) {
        _download_http = add_new_child<eng::HttpRequest>("Download");
        // Limits silence, not total time, so a large file on a slow line can finish.
        _download_http->set_stall_timeout(DOWNLOAD_STALL_TIMEOUT);
        _download_http->completed.connect(this, [this](const eng::HttpResponse& r) { _on_download_done(r); });
    }
}

void UpdateManager::process(double) {
    if (!downloading || !_download_http) return;
    // The larger of the two sizes is the total. _size is at least 0, so the total is never
    // negative, but it can be 0 when no size is known.
    download_progress.emit(_download_http->downloaded_bytes(), std::max(_download_http->body_size(), _size));
}

// --- check ---

void UpdateManager::check() {
    // Empties info so that an earlier offer does not outlive a failed check. Listeners may thus be
    // called before check() returns.
    auto fail = [this] {
        info = eng::Variant::object();
        check_finished.emit(info);
    };
    if (platform().empty() || !can_update()) return fail();
    _make_clients();
    // A new check replaces one still in flight.
    _check_http->cancel();
    std::string base = NetworkManager::get()->base_url;
    if (!trusted_check_url(base)) {
        eng::log_warning("version check skipped: " + base + " is neither https nor this machine");
        return fail();
    }
    while (!base.empty() && base.back() == '/') base.pop_back();
    std::string url = base + "/game/version?platform=" + percent_encode(platform()) +
                      "&current=" + percent_encode(current_version());
    // A nonzero result means the request did not start, so the failure is reported from here.
    if (_check_http->request(url, {"Accept: application/json"}) != 0) fail();
}

void UpdateManager::_on_check_done(const eng::HttpResponse& r) {
    // Emptied first: a failed request, another status than 200 or a body that is not an object all
    // leave no offer.
    info = eng::Variant::object();
    if (r.result == eng::HttpResult::Success && r.status == 200) {
        eng::Variant body = eng::parse_json(r.body);
        if (body.is_object()) info = body;
    }
    check_finished.emit(info);
}

// --- download ---

void UpdateManager::download() {
    if (downloading || !can_update() || !update_available()) return;
    _make_clients();
    // Copied because another check may replace info while the file is still arriving.
    _latest = eng::get_string(info, "latest");
    _sha256 = eng::get_string(info, "sha256");
    _size = std::max<int64_t>(eng::get_int(info, "size"), 0);
    const std::string url = eng::get_string(info, "download_url");
    _final_path = updates_dir + "/" + download_name(url, _latest);
    _part_path = _final_path + ".part";
    // Cleared so that apply() cannot take the previous file, whose digest _sha256 no longer holds.
    downloaded_path.clear();
    downloading = true;
    if (!eng::fs::make_dirs(updates_dir)) return _fail_download(eng::format("Téléchargement impossible (code %d).", 0));
    _download_http->set_download_file(_part_path);
    // An announced size of 1000 caps the body at 1000 bytes; with 0, the cap is 4 GiB.
    _download_http->set_max_bytes(_size > 0 ? _size : MAX_DOWNLOAD_BYTES);
    if (_download_http->request(url) != 0) _fail_download(eng::format("Téléchargement impossible (code %d).", 0));
}

void UpdateManager::cancel_download() {
    if (!downloading) return;
    _download_http->cancel();
    // Code 0 stands for a failure without an HTTP status, as in the other places that pass it.
    _fail_download(eng::format("Téléchargement impossible (code %d).", 0));
}

void UpdateManager::_fail_download(const std::string& message) {
    // The flag is cleared and the partial file removed before the signal, so a listener may start
    // a new download from its handler without losing that download's file.
    downloading = false;
    eng::fs::remove_file(_part_path);
    download_finished.emit(false, message);
}

void UpdateManager::_on_download_done(const eng::HttpResponse& r) {
    bool ok = r.result == eng::HttpResult::Success && r.status >= 200 && r.status <= 299;
    if (!ok) {
        // A 404 is shown as 404; a transfer that broke off has no usable status and shows 0.
        int code = r.result == eng::HttpResult::Success ? r.status : 0;
        return _fail_download(eng::format("Téléchargement impossible (code %d).", code));
    }
    // Checked under the ".part" name, so unverified bytes do not get the final name. The pack test
    // below looks at _final_path because the extension of _part_path is "part".
    if (std::string refusal = verify_file(_part_path, _sha256); !refusal.empty()) return _fail_download(refusal);
    // A pack the next start would refuse is never announced as ready to install.
    if (is_content_patch(_final_path))
        if (std::string problem = eng::resource_pack_problem(_part_path); !problem.empty())
            return _fail_download("Archive du patch refusée (" + problem + ") : fichier supprimé.");
    downloading = false;
    eng::fs::remove_file(_final_path);
    if (!eng::fs::rename_file(_part_path, _final_path)) {
        eng::fs::remove_file(_part_path);
        download_finished.emit(false, eng::format("Téléchargement impossible (code %d).", 0));
        return;
    }
    // Set only after the rename: a non-empty path is what lets apply() proceed.
    downloaded_path = _final_path;
    download_finished.emit(true, eng::format("Mise à jour %s téléchargée et vérifiée.", _latest));
}

// --- install ---

bool UpdateManager::apply() {
    if (downloaded_path.empty() || !eng::fs::exists(downloaded_path)) return false;
    // The file may have changed on disk since it was verified: check it again right before use.
    if (std::string refusal = verify_file(downloaded_path, _sha256); !refusal.empty()) {
        eng::log_warning(refusal + " " + downloaded_path);
        // The file goes and the path is cleared, so another attempt needs a new download.
        eng::fs::remove_file(downloaded_path);
        downloaded_path.clear();
        if (auto* gm = GameManager::get()) gm->toast(refusal, "warning");
        return false;
    }
    if (is_content_patch(downloaded_path)) return _install_patch();
    // The result is dropped: false tells the caller that no restart is needed, not that the
    // hand-over failed.
    _hand_to_system();
    return false;
}

bool UpdateManager::_hand_to_system() {
    const std::string os = platform();
    if (os.empty()) return false;
    const std::string ext = extension_of(downloaded_path);
    std::error_code ec;
    // Made absolute because the system launcher's run_program refuses a path that does not begin
    // with "/".
    const std::string path = std::filesystem::absolute(downloaded_path, ec).string();
    if (ext == "appimage") {
        // For its owner only: nobody else on the machine may run or replace what we start.
        if (::chmod(path.c_str(), 0700) != 0) return false;
        return os == "linux" ? launcher.run_program(path) : launcher.open_file(path);
    }
    // On Linux the desktop's opener may run an installer of any kind: it is only shown.
    bool installer = ext == "apk" || ext == "exe" || ext == "msi";
    // On Linux these installers fall through to the file manager, like any unknown extension.
    if (installer && os != "linux") return launcher.open_file(path);
    return launcher.show_in_file_manager(path);
}

void UpdateManager::restart() {
    // The launcher can be replaced, and calling an empty std::function throws.
    if (launcher.restart) launcher.restart();
}

}  // namespace tv
