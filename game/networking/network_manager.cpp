/*
 * Sends the HTTP requests of the service one at a time from a queue, and restores settings, codex,
 * session and queue at start. enqueue merges or adds a request, _pump sends the head, and
 * _on_completed removes it, passes the reply on by tag and pumps again. The request under way is
 * tracked by serial, because the queue can shift around it. A non-negative _retry_in blocks
 * sending until process has counted it down. Persistent requests outlive lost connections and
 * restarts; a lost connection drops the others. Story mode stops all of it and sets the player's
 * codex aside.
 */
#include "game/networking/network_manager.h"

#include <algorithm>
#include <set>

#include "engine/core/config_file.h"
#include "engine/core/format.h"
#include "engine/core/fs.h"
#include "engine/core/log.h"
#include "engine/core/text.h"
#include "game/core/game_manager.h"
#include "game/core/user_files.h"
#include "game/discovery/discovery_manager.h"
#include "game/networking/content_sync.h"
#include "game/core/upward_hooks.h"
#include "game/discovery/codex_images.h"

namespace tv {

namespace {

NetworkManager* g_instance = nullptr;

const std::vector<std::pair<std::string, eng::HttpMethod>> METHODS = {{"GET", eng::HttpMethod::Get},
                                                                      {"POST", eng::HttpMethod::Post},
                                                                      {"PUT", eng::HttpMethod::Put},
                                                                      {"PATCH", eng::HttpMethod::Patch},
                                                                      {"DELETE", eng::HttpMethod::Delete}};


// Slashes at the joint are reduced to one: "host//" with "/me" gives "host/me".
std::string join_url(std::string base, std::string_view path) {
    while (!base.empty() && base.back() == '/') base.pop_back();
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    return base + "/" + std::string(path);
}

// The reply body as a dictionary: {} when empty, unparsable, nested too deep or not an object.
eng::Variant reply_object(const std::string& body) {
    if (body.empty()) return eng::Variant::object();
    eng::Variant v = eng::parse_json(body);
    return v.is_object() ? v : eng::Variant::object();
}

// The body is left out on purpose, since enqueue decides what a newer body means. The token
// counts, so requests of two accounts are never merged.
bool same_request(const eng::Variant& item, const std::string& method, const std::string& path,
                  const std::string& tag, const std::string& auth) {
    return eng::get_string(item, "method") == method && eng::get_string(item, "path") == path &&
           eng::get_string(item, "tag") == tag && eng::get_string(item, "auth_token") == auth;
}

// A stored request as the queue file may hold it; false for anything malformed.
bool valid_stored_request(const eng::Variant& e) {
    // Body, token and persist may be absent, as _load_queue has a fallback for them. The method
    // must be one that http_method_of knows, or the request could never be sent.
    return e.is_object() && e.contains("method") && e["method"].is_string() &&
           NetworkManager::http_method_of(e["method"].get<std::string>()) && e.contains("path") && e["path"].is_string() &&
           e.contains("tag") && e["tag"].is_string();
}

int64_t reply_limit(const std::string& tag) {
    static const std::set<std::string> LISTS = {"codex_page", "content_items", "content_recipes", "me_discoveries"};
    return LISTS.count(tag) ? ApiConfig::LIST_REPLY_LIMIT : ApiConfig::REPLY_LIMIT;
}

// Why a transfer that got no usable reply failed, for `last_error`.
std::string failure_reason(eng::HttpResult result) {
    switch (result) {
        case eng::HttpResult::TooLarge: return "réponse trop volumineuse";
        case eng::HttpResult::RedirectRefused: return "redirection vers un autre serveur refusée";
        default: return "serveur injoignable";
    }
}

const std::string UNREACHABLE_TOAST = "Vevazudevaru injoignable : connexion impossible pour l'instant.";

}  // namespace

// Gives a pointer into the constant table, or null for an unknown name. The match is exact, so
// "get" is not found.
const eng::HttpMethod* NetworkManager::http_method_of(const std::string& name) {
    for (const auto& [n, m] : METHODS)
        if (n == name) return &m;
    return nullptr;
}

NetworkManager::NetworkManager() : eng::Node("NetworkManager") {
    g_instance = this;
    // Keeps the retry countdown in process running while the game is paused.
    set_process_mode(eng::ProcessMode::Always);
}

NetworkManager::~NetworkManager() {
    // Destroying an instance that has since been replaced leaves the newer one registered.
    if (g_instance == this) g_instance = nullptr;
}

NetworkManager* NetworkManager::get() { return g_instance; }

const eng::Variant& NetworkManager::as_dict(const eng::Variant& v) { return eng::as_dict(v); }

// The hooks look the manager up at each call and do not capture it, so they can outlive it; they
// then give empty results.
void NetworkManager::link_hooks() {
    UpwardHooks& hooks = UpwardHooks::get();
    hooks.service_entry = [](const std::string& code) {
        auto* nm = get();
        return nm ? nm->get_entry(code) : eng::Variant::object();
    };
    hooks.service_codes = [] {
        std::vector<std::string> codes;
        if (auto* nm = get())
            for (const auto& [code, entry] : nm->codex_cache.items()) codes.push_back(code);
        return codes;
    };
    hooks.content_cache = [] { return ContentSync::read_cache(); };
    hooks.network_story_mode = [](bool on) {
        if (auto* nm = get()) nm->set_story_mode(on);
    };
}

// --- start ---

void NetworkManager::enter_tree() {
    // The request node also marks that the start has been done. Entering the tree again must not
    // connect the signals or load the files a second time.
    if (_http) return;
    _http = add_new_child<eng::HttpRequest>("Http");
    _http->set_timeout(ApiConfig::REQUEST_TIMEOUT);
    _http->completed.connect(this, [this](const eng::HttpResponse& r) { _on_completed(r); });
    link_hooks();
    if (auto* dm = DiscoveryManager::get()) {
        codex_synced.connect(dm, [dm](int, int) { dm->on_codex_synced(); });
        dm->unsent_offered.connect(this, [this](const std::vector<DiscoveryManager::Unsent>& unsent) {
            upload_discoveries(unsent);
        });
    }
    if (auto* images = CodexImages::get())
        images->downloader = [](const std::string& url, double timeout, int64_t max_bytes,
                                CodexImages::DownloadDone done) {
            auto* nm = get();
            return nm && nm->download(url, timeout, max_bytes, std::move(done));
        };

    // The order matters. Test paths come before any load, and the address before the first
    // request. The stored queue must be read before sync_codex, because enqueue rewrites the queue
    // file and would lose the requests still in it. The codex cache comes first too, as the
    // manifest is compared with it.
    bool test = GameManager::started_with("--tv-test");
    if (test) _apply_test_paths();
    if (!test && !GameManager::started_with("--tv-fresh")) _load_settings();
    _load_codex_cache();
    _load_session();
    _load_queue();
    if (!GameManager::started_with("--tv-no-net")) {
        sync_codex();
        if (!token.empty()) refresh_profile();
    }
}

// The settings file has no test path here, since a test run neither loads it nor saves to it.
void NetworkManager::_apply_test_paths() {
    cache_path = TEST_CACHE_PATH;
    session_path = TEST_SESSION_FILE;
    queue_path = TEST_QUEUE_FILE;
}

// --- queue ---

void NetworkManager::universe_call(const std::string& method, const std::string& path, const eng::Variant& body,
                                   const std::string& tag, bool front) {
    if (story_mode) {
        ++blocked_calls;
        return;
    }
    // Without a sign-in nothing is queued and no universe_response follows, so a caller must not
    // wait for one.
    if (!is_logged_in()) return;
    enqueue(method, path, body, token, tag, false, front);
}

// Adds a request, or folds it into a waiting one with the same method, path, tag and token. Tags
// that start with UNMERGED_TAG_PREFIX are always added as they are.
void NetworkManager::enqueue(const std::string& method, const std::string& path, const eng::Variant& body,
                             const std::string& auth, const std::string& tag, bool persist, bool front) {
    if (story_mode) {
        ++blocked_calls;
        return;
    }
    int flying = _in_flight_index();
    if (!eng::text::starts_with(tag, UNMERGED_TAG_PREFIX)) {
        for (int i = 0; i < int(_queue.size()); ++i) {
            // The request in flight is skipped here, as changing its body would no longer reach
            // the service.
            if (i == flying || !same_request(_queue[i].item, method, path, tag, auth)) continue;
            // The newer body replaces the waiting one and the request keeps its place, even if the
            // front was asked for. A null body leaves the stored body alone.
            if (!body.is_null()) {
                _queue[i].item["body"] = body;
                _write_queue();
            }
            return;
        }
        if (flying >= 0 && same_request(_queue[flying].item, method, path, tag, auth)) {
            // The request in flight took the older body; a different newer one follows right after it.
            if (body.is_null() || eng::deep_equal(body, _queue[flying].item["body"])) return;
            // If body A is in flight and B arrives, B is queued right behind it with a serial of
            // its own. When C then arrives, the loop above finds B waiting and turns it into C, so
            // only the newest body follows A.
            Queued follow{_queue[flying].item, _next_serial++};
            follow.item["body"] = body;
            _queue.insert(_queue.begin() + flying + 1, std::move(follow));
            _write_queue();
            return;
        }
    }
    Queued q{{{"method", method}, {"path", path}, {"body", body}, {"auth_token", auth}, {"tag", tag},
              {"persist", persist}},
             _next_serial++};
    // A request put at the front can land ahead of the one in flight, so the request in flight is
    // not always at index 0.
    if (front)
        _queue.insert(_queue.begin(), std::move(q));
    else
        _queue.push_back(std::move(q));
    // Stored before it is sent, so a persistent request is not lost if the game stops during the
    // transfer.
    _write_queue();
    _pump();
}

// Gives -1 when nothing is being sent, and also when the request sent has left the queue since.
int NetworkManager::_in_flight_index() const {
    if (!_busy) return -1;
    for (int i = 0; i < int(_queue.size()); ++i)
        if (_queue[i].serial == _in_flight) return i;
    return -1;
}

// The request in flight counts as queued until _on_completed removes it.
bool NetworkManager::is_queued(const std::string& tag) const {
    return std::any_of(_queue.begin(), _queue.end(),
                       [&](const Queued& q) { return eng::get_string(q.item, "tag") == tag; });
}

std::vector<std::string> NetworkManager::queued_tags() const {
    std::vector<std::string> tags;
    for (const Queued& q : _queue) tags.push_back(eng::get_string(q.item, "tag"));
    return tags;
}

// --- sending ---

void NetworkManager::_pump() {
    // The single gate for sending. A _retry_in of zero or more is a running wait; a negative value
    // means none.
    if (story_mode || hold_sending || _busy || _queue.empty() || _retry_in >= 0 || !_http) return;
    const Queued& head = _queue.front();
    // A copy, because _connection_lost still reads its tag after the queue may have changed.
    _current = head.item;
    std::vector<std::string> headers = {"Accept: application/json", "Content-Type: application/json"};
    // The token is the one stored with the request and not the current one, so the DELETE of a
    // logout still goes out with the token it must end.
    std::string auth = eng::get_string(_current, "auth_token");
    if (!auth.empty()) headers.push_back("Authorization: Bearer " + auth);
    const eng::Variant& body = _current["body"];
    const eng::HttpMethod* method = http_method_of(eng::get_string(_current, "method"));
    if (status == OFFLINE) _set_status(CONNECTING);
    _http->set_max_bytes(reply_limit(eng::get_string(_current, "tag")));
    int err = method ? _http->request(join_url(base_url, eng::get_string(_current, "path")), headers, *method,
                                      body.is_null() ? "" : eng::to_json(body))
                     : eng::HttpRequest::ERR_BAD_URL;
    // The request did not start, so _busy stays false. If persistent, it remains queued for the
    // next attempt after the wait.
    if (err != 0) {
        _connection_lost(eng::format("requête impossible (%d)", err));
        return;
    }
    _busy = true;
    _in_flight = head.serial;
}

void NetworkManager::_on_completed(const eng::HttpResponse& response) {
    // Read before _busy is cleared, since _in_flight_index gives -1 as soon as nothing is marked
    // as sending.
    int index = _in_flight_index();
    _busy = false;
    _in_flight = 0;
    if (index < 0) return;
    // Copied, because the entry is erased before the handlers run.
    eng::Variant item = _queue[index].item;
    std::string tag = eng::get_string(item, "tag");
    bool is_login = tag == "login";
    bool universe = eng::text::starts_with(tag, "uni_");

    if (response.result != eng::HttpResult::Success || response.status <= 0) {
        _connection_lost(failure_reason(response.result));
        if (is_login) login_failed.emit("unreachable", "", 0);
        return;
    }
    int code = response.status;
    eng::Variant reply = reply_object(response.body);
    if (code == 429) {
        // The pause is set first, so that no listener below can send during it.
        _retry_in = RATE_LIMIT_PAUSE;
        last_error = "limite de requêtes atteinte (429)";
        // A persistent request keeps its place and is sent again after the pause; any other is
        // given up and its listeners are told. The erase comes before the signals, since a
        // listener may queue something and shift the index.
        bool removed = !eng::get_bool(item, "persist");
        if (removed) _queue.erase(_queue.begin() + index);
        if (is_login) login_failed.emit("rate_limit", "", retry_after_seconds(response.headers, reply));
        if (removed && universe) universe_response.emit(tag, 429, eng::Variant::object());
        if (removed && is_login)
            if (auto* gm = GameManager::get())
                gm->toast("Trop de tentatives de connexion, réessayez dans une minute.", "warning");
        // A refusal for too many requests still proves that the service is reachable.
        _set_status(ONLINE);
        return;
    }
    // A server error is handled like a lost connection: persistent requests stay queued and are
    // tried again after a growing wait.
    if (code >= 500) {
        _connection_lost(eng::format("serveur indisponible (%d)", code));
        return;
    }
    // Must come before the handlers. They ask is_queued whether a synchronisation is done, and
    // would count this request as still waiting.
    _queue.erase(_queue.begin() + index);
    _write_queue();
    _set_status(ONLINE);
    _backoff = ApiConfig::RECONNECT_MIN;
    if (code == 401 && !is_login) {
        // A late 401 for an older token must not end a newer session, so the token sent is
        // compared with the current one.
        std::string sent_with = eng::get_string(item, "auth_token");
        if (!sent_with.empty() && sent_with == token) _session_expired();
    } else if (code >= 400) {
        std::string message = eng::get_string(reply, "message");
        last_error = message.empty() ? eng::format("erreur %d", code) : message;
        _handle_refusal(item, code, reply);
        if (universe) universe_response.emit(tag, code, reply);
    } else {
        _handle_reply(item, code, reply, response);
        // Listeners get 200 for every success, so a 201 reaches them as 200 too.
        if (universe) universe_response.emit(tag, 200, reply);
    }
    _pump();
}

void NetworkManager::_connection_lost(const std::string& reason) {
    // The wait is set first, so that no listener below can send during it.
    _retry_in = _backoff;
    _backoff = std::min(_backoff * 2, ApiConfig::RECONNECT_MAX);
    last_error = reason;
    // Worked out before the erase below, which removes a waiting sign-in because it is not
    // persistent.
    bool login_waiting = eng::get_string(_current, "tag") == "login" ||
                         (!_queue.empty() && eng::get_string(_queue.front().item, "tag") == "login");
    std::erase_if(_queue, [](const Queued& q) { return !eng::get_bool(q.item, "persist"); });
    _write_queue();
    if (login_waiting)
        if (auto* gm = GameManager::get()) gm->toast(UNREACHABLE_TOAST, "warning");
    _set_status(OFFLINE);
}

void NetworkManager::process(double dt) {
    if (story_mode || _retry_in < 0) return;
    _retry_in -= dt;
    if (_retry_in >= 0) return;
    _retry_in = -1.0;
    _set_status(CONNECTING);
    // With nothing left to send, a synchronisation is queued so that there is a request to test
    // the connection with.
    if (_queue.empty()) sync_codex();
    _pump();
}

void NetworkManager::_set_status(int s) {
    if (s == status) return;
    status = s;
    status_changed.emit(s);
}

void NetworkManager::retry_now() {
    // The wait has to end first, or _pump would refuse what is queued below.
    _retry_in = -1.0;
    _backoff = ApiConfig::RECONNECT_MIN;
    sync_codex();
    refresh_profile();
    _pump();
}

void NetworkManager::set_base_url(const std::string& url) {
    std::string trimmed = eng::text::trim(url);
    // Queued requests hold only a path, and _pump adds the address when it sends them. Requests
    // still waiting therefore go to the new address.
    if (eng::text::ends_with(trimmed, "/")) trimmed.pop_back();
    base_url = trimmed;
    _save_setting("base_url", base_url);
    retry_now();
}

void NetworkManager::_save_setting(const std::string& key, const std::string& value) {
    bool test = GameManager::started_with("--tv-test");
    if (test) _apply_test_paths();
    if (test || GameManager::started_with("--tv-fresh")) return;
    eng::ConfigFile settings;
    std::string path = eng::fs::user_path(settings_path);
    // A file that does not load is kept aside before the new one replaces it; without a kept
    // copy it is left as it is.
    if (eng::fs::exists(path) && !settings.load(path) && keep_damaged(path, "").empty()) {
        eng::log_warning("Paramètres illisibles, " + key + " non enregistré : " + settings_path);
        return;
    }
    // The file was loaded above, so saving one key keeps the others.
    settings.set_value("network", key, value);
    if (!settings.save(path)) eng::log_warning("Paramètres impossibles à enregistrer : " + settings_path);
}

void NetworkManager::set_story_mode(bool on) {
    if (on == story_mode) return;
    if (on) {
        // The codex is set aside before it is emptied; leaving story mode puts this copy back.
        _story_stash = {{"entries", codex_cache}, {"manifest", manifest}, {"categories", categories},
                        {"synced", last_sync}};
        // Set before the cancel, so that nothing can be sent from here on. The cancelled request
        // stays in the queue and can go out again after story mode.
        story_mode = true;
        if (_busy && _http) _http->cancel();
        _busy = false;
        _in_flight = 0;
        _retry_in = -1.0;
        codex_cache = eng::Variant::object();
        manifest = eng::Variant::object();
        categories = eng::Variant::array();
        last_sync.clear();
        _set_status(OFFLINE);
    } else {
        // Cleared first, because enqueue would otherwise count the requests below as blocked. The
        // codex is restored before sync_codex, so that the manifest is compared with the player's
        // own entries.
        story_mode = false;
        codex_cache = eng::get_dict(_story_stash, "entries");
        manifest = eng::get_dict(_story_stash, "manifest");
        categories = eng::get_list(_story_stash, "categories");
        last_sync = eng::get_string(_story_stash, "synced");
        _story_stash = eng::Variant::object();
        if (!GameManager::started_with("--tv-no-net")) {
            sync_codex();
            refresh_profile();
        }
    }
    // Sent in both directions with no updates, so that listeners read the swapped codex.
    codex_synced.emit(0, int(codex_cache.size()));
}

// --- files ---

void NetworkManager::_write_queue() {
    if (story_mode) return;
    eng::Variant stored = eng::Variant::array();
    for (const Queued& q : _queue) {
        if (!eng::get_bool(q.item, "persist")) continue;
        // Sealing works on a copy; the entry in memory keeps the token it needs for sending.
        eng::Variant e = q.item;
        _vault.seal(e, "auth_token", eng::get_string(q.item, "auth_token"));
        stored.push_back(std::move(e));
    }
    std::string text = eng::to_json(stored);
    // The text is compared with what was last written, so changes to requests that are not
    // persistent cost no disk access.
    if (text != _queue_written) {
        std::string why;
        if (!write_private_file(eng::fs::user_path(queue_path), text, &why)) {
            // Told once; every later change of the queue would fail the same way.
            if (!_queue_write_failing) eng::log_warning("File de requêtes impossible à enregistrer : " + queue_path + " (" + why + ")");
            _queue_write_failing = true;
            // Leaves before the tokens are tidied up: the file on disk still holds the former
            // queue, and its entries may need tokens that are no longer in use here.
            return;
        }
        _queue_written = text;
        _queue_write_failing = false;
    }
    _forget_unused_tokens();
}

void NetworkManager::_forget_unused_tokens() {
    std::set<std::string> in_use = {token};
    // Queued requests can carry an older token than the current one, such as the DELETE of a
    // logout, and must still be readable after a restart.
    for (const Queued& q : _queue) in_use.insert(eng::get_string(q.item, "auth_token"));
    _vault.forget_except(in_use);
}

void NetworkManager::_load_settings() {
    const std::string path = eng::fs::user_path(settings_path);
    if (!eng::fs::exists(path)) return;
    eng::ConfigFile settings;
    // A file that does not load gives a null value here, so the one test below covers both an
    // unreadable file and an address of the wrong type. A missing key falls back to the current
    // address.
    eng::Variant url = settings.load(path) ? settings.get_value("network", "base_url", base_url) : eng::Variant();
    if (!url.is_string()) {
        keep_damaged(path, SETTINGS_DAMAGED_TOAST);
        return;
    }
    base_url = url.get<std::string>();
    // An address of the wrong type is ignored without treating the whole file as damaged.
    eng::Variant email = settings.get_value("network", EMAIL_SETTING, "");
    if (email.is_string()) login_email = email.get<std::string>();
}

void NetworkManager::_load_queue() {
    const std::string path = eng::fs::user_path(queue_path);
    eng::Variant stored;
    UserFileRead read = read_user_json(path, MAX_QUEUE_BYTES, stored, [](const eng::Variant& v) { return v.is_array(); });
    if (read == UserFileRead::Missing) return;
    if (read == UserFileRead::Damaged) {
        keep_damaged(path, QUEUE_DAMAGED_TOAST);
        return;
    }
    bool skipped = false;
    for (const eng::Variant& e : stored) {
        if (!valid_stored_request(e)) {
            skipped = true;
            continue;
        }
        // Each entry is rebuilt from the known fields only, with its token opened and a new
        // serial. An entry without persist counts as persistent, since only such requests are
        // stored.
        eng::Variant item = {{"method", e["method"]},
                             {"path", e["path"]},
                             {"body", e.contains("body") ? e["body"] : eng::Variant()},
                             {"auth_token", _vault.open(e, "auth_token")},
                             {"tag", e["tag"]},
                             {"persist", eng::get_bool(e, "persist", true)}};
        _queue.push_back({std::move(item), _next_serial++});
    }
    // The valid entries stay in the queue. _queue_written is left unset, so the next _write_queue
    // compares against the old value and not against the faulty text.
    if (skipped) {
        keep_damaged(path, QUEUE_PART_DAMAGED_TOAST);
        return;
    }
    // A queue that ends as it was read leaves the player's file untouched.
    _queue_written = eng::to_json(stored);
}

void NetworkManager::_write_session() {
    if (story_mode || hold_sending) return;
    eng::Variant sealed = eng::Variant::object();
    _vault.seal(sealed, "token", token);
    eng::ConfigFile cfg;
    cfg.set_value("session", "token", sealed["token"]);
    // The reference is written only when sealing produced one; _load_session reads both values
    // back for the vault.
    if (sealed.contains("token_ref")) cfg.set_value("session", "token_ref", sealed["token_ref"]);
    cfg.set_value("session", "user", user);
    // Unused tokens are forgotten only once the new file is in place. If the write fails, the old
    // file may still refer to one of them.
    if (write_private_file(eng::fs::user_path(session_path), cfg.to_text()))
        _forget_unused_tokens();
    else
        eng::log_warning("Session impossible à enregistrer : " + session_path);
}

void NetworkManager::_load_session() {
    std::string path = eng::fs::user_path(session_path);
    eng::ConfigFile cfg;
    if (!eng::fs::exists(path)) return;
    // The sign-in is lost either way; the copy keeps what the file held.
    if (!cfg.load(path)) {
        keep_damaged(path, "");
        return;
    }
    // The two values are put back into the dictionary shape that seal filled, because open reads
    // them from there.
    eng::Variant sealed = {{"token", cfg.get_value("session", "token", "")},
                           {"token_ref", cfg.get_value("session", "token_ref", "")}};
    token = _vault.open(sealed, "token");
    user = eng::as_dict(cfg.get_value("session", "user", eng::Variant::object()));
}

// Takes the wait from the header, then from "retry_after" in the reply, and otherwise gives 60
// seconds. Either source is capped at one day, so 200000 becomes 86400.
int retry_after_seconds(const std::vector<std::string>& headers, const eng::Variant& reply) {
    std::optional<int64_t> from_header;
    for (const std::string& line : headers) {
        size_t colon = line.find(':');
        if (colon == std::string::npos || eng::text::to_lower(eng::text::trim(line.substr(0, colon))) != "retry-after")
            continue;
        std::string value = eng::text::trim(line.substr(colon + 1));
        char* end = nullptr;
        long long n = std::strtoll(value.c_str(), &end, 10);
        // Only a whole number of zero or more counts: "120" gives 120, while "12s", "-5" or a date
        // falls through to the reply. If the header appears more than once, the last one decides.
        from_header = (!value.empty() && end && *end == '\0' && n >= 0) ? std::optional<int64_t>(n) : std::nullopt;
    }
    if (from_header) return int(std::min<int64_t>(*from_header, 86400));
    int64_t from_reply = eng::get_int(reply, "retry_after", -1);
    return from_reply >= 0 ? int(std::min<int64_t>(from_reply, 86400)) : 60;
}

}  // namespace tv
