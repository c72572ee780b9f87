#pragma once
// NetworkManager: the one client of the game's web service. One ordered queue, one request in
// flight; requests marked "persist" are kept in "net_queue.json" across failures and restarts.
// Lost connections are retried after 5 s doubling up to 60 s, a 429 pauses the queue for 30 s.
// Replies go to the client's own handlers by tag (account, profile, discoveries, codex, content)
// and, for "uni_" tags, to every other subsystem through `universe_response`. Story mode cuts it
// off entirely. Sources: network_manager.cpp (queue, sending, replies, files), network_account.cpp
// (sign-in, profile, discovery upload), network_codex.cpp (codex and content synchronisation).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/signal.h"
#include "engine/core/variant.h"
#include "engine/net/http_request.h"
#include "game/discovery/discovery_manager.h"
#include "game/networking/api_config.h"
#include "game/networking/token_vault.h"

namespace tv {

class NetworkManager : public eng::Node {
public:
    enum Status { OFFLINE = 0, CONNECTING = 1, ONLINE = 2 };

    static inline const std::string REAL_CACHE_PATH = "codex_cache.json";
    static inline const std::string TEST_CACHE_PATH = "codex_cache_test.json";
    static inline const std::string SETTINGS_FILE = "settings.cfg";
    // The settings key (section "network") of the address that prefills the sign-in forms.
    static inline const std::string EMAIL_SETTING = "login_email";
    static inline const std::string SESSION_FILE = "session.cfg";
    static inline const std::string TEST_SESSION_FILE = "session_test.cfg";
    static inline const std::string QUEUE_FILE = "net_queue.json";
    static inline const std::string TEST_QUEUE_FILE = "net_queue_test.json";
    // Longer files are not read: they count as damaged.
    static constexpr int64_t MAX_QUEUE_BYTES = 8 * 1024 * 1024;
    static constexpr int64_t MAX_CACHE_BYTES = 64 * 1024 * 1024;
    // A damaged file, copied aside (%s: the copy), and what the client does instead.
    static inline const std::string QUEUE_DAMAGED_TOAST =
        "Envois en attente endommagés : ils n'ont pas pu être repris (copie gardée : %s).";
    static inline const std::string QUEUE_PART_DAMAGED_TOAST =
        "Envois en attente en partie endommagés : les envois lisibles sont repris (copie gardée : %s).";
    static inline const std::string SETTINGS_DAMAGED_TOAST =
        "Paramètres endommagés : l'adresse du service par défaut est reprise (copie gardée : %s).";
    static constexpr double RATE_LIMIT_PAUSE = 30.0;
    static constexpr int BATCH_SIZE = 50;
    // Chat lines are never merged: two lines typed quickly must both arrive.
    static inline const std::string UNMERGED_TAG_PREFIX = "uni_chat_post";

    NetworkManager();
    ~NetworkManager() override;
    static NetworkManager* get();
    // Points the hooks that other services use to reach this one (codex entries, discovery
    // upload, the content cache) at whichever instance exists. Start-up calls it before the
    // first service is created.
    static void link_hooks();

    // The value when it is a dictionary, else an empty one.
    static const eng::Variant& as_dict(const eng::Variant& v);
    // The web protocol's method for a queued request's method name; null for one it cannot send.
    static const eng::HttpMethod* http_method_of(const std::string& name);

    // --- queue and sending ---
    void universe_call(const std::string& method, const std::string& path, const eng::Variant& body,
                       const std::string& tag, bool front = false);
    // Queues a request; a `persist` one is written to the queue file and survives a restart.
    void enqueue(const std::string& method, const std::string& path, const eng::Variant& body,
                 const std::string& auth, const std::string& tag, bool persist, bool front = false);
    bool is_queued(const std::string& tag) const;  // waiting or in flight
    bool is_online() const { return status == ONLINE; }
    int pending_count() const { return int(_queue.size()); }
    void retry_now();
    void set_base_url(const std::string& url);
    void set_story_mode(bool on);

    // --- account (network_account.cpp) ---
    void login(const std::string& email, const std::string& password);
    void logout();
    bool is_logged_in() const { return !token.empty() && !story_mode; }
    void refresh_profile();
    // Uploads what the discovery service has not sent yet (at sign-in; afterwards each offer of
    // DiscoveryManager.unsent_offered is uploaded as it comes).
    void push_discoveries();
    void upload_discoveries(const std::vector<DiscoveryManager::Unsent>& unsent);

    // --- codex and content (network_codex.cpp) ---
    void sync_codex();
    // One GET outside the request queue, without credentials, on its own HTTP node (the codex
    // pictures); false when it cannot start. `done` gets whether a status came back, the status
    // and the body.
    bool download(const std::string& url, double timeout, int64_t max_bytes,
                  std::function<void(bool ok, int status, std::string body)> done);
    const eng::Variant& get_entry(const std::string& code) const;

    // --- state ---
    std::string base_url = ApiConfig::BASE_URL;
    // The e-mail address of the last successful sign-in ("" before one), kept in the settings.
    std::string login_email;
    int status = OFFLINE;
    std::string last_error;
    bool story_mode = false;
    int blocked_calls = 0;
    // Set by the menu capture, whose stand-in token must never reach the service nor replace the
    // stored session: nothing is sent and the session file is not written while it holds.
    bool hold_sending = false;
    // A queued request: {"method", "path", "body", "auth_token", "tag", "persist"}, and the
    // serial that tells the request in flight apart (it keeps its place in the queue).
    struct Queued {
        eng::Variant item;
        uint64_t serial = 0;
    };
    std::string cache_path = REAL_CACHE_PATH;
    std::string session_path = SESSION_FILE;
    std::string settings_path = SETTINGS_FILE;
    std::string queue_path = QUEUE_FILE;

    std::string token;
    eng::Variant user = eng::Variant::object();
    eng::Variant profile = eng::Variant::object();
    eng::Variant server_discoveries = eng::Variant::array();
    eng::Variant events = eng::Variant::object();

    eng::Variant codex_cache = eng::Variant::object();
    eng::Variant manifest = eng::Variant::object();
    eng::Variant categories = eng::Variant::array();
    std::string last_sync;

    eng::Signal<int> status_changed;
    eng::Signal<std::string, int, eng::Variant> universe_response;
    eng::Signal<eng::Variant> logged_in;
    eng::Signal<> logged_out;
    eng::Signal<std::string, std::string, int> login_failed;
    eng::Signal<eng::Variant> profile_updated;
    eng::Signal<eng::Variant> events_updated;
    eng::Signal<int, int> codex_synced;

    eng::HttpRequest* http() const { return _http; }
    void enter_tree() override;
    void process(double dt) override;

    // The tags of the queued requests, in order (the one in flight included).
    std::vector<std::string> queued_tags() const;

private:
    friend struct AccessKey;

    void _pump();
    void _on_manifest(const eng::Variant& remote);
    std::vector<Queued> _queue;
    bool _busy = false;
    eng::Variant _current = eng::Variant::object();
    double _retry_in = -1.0;
    double _backoff = ApiConfig::RECONNECT_MIN;
    eng::Variant _pending_manifest = eng::Variant::object();
    int _sync_updates = 0;
    eng::Variant _content_manifest = eng::Variant::object();
    eng::Variant _content_items = eng::Variant::array();
    eng::Variant _content_recipes = eng::Variant::array();
    eng::Variant _story_stash = eng::Variant::object();

    // --- internals shared by the three source files ---
    void _set_status(int s);
    void _connection_lost(const std::string& reason);
    void _write_queue();
    void _load_queue();
    void _load_settings();
    void _forget_unused_tokens();
    void _write_session();
    void _load_session();
    void _session_expired();
    void _load_codex_cache();
    void _write_codex_cache();
    void _finish_sync_if_done();
    void _on_content_manifest(const eng::Variant& reply);
    void _content_done();
    // Reply handlers by tag; `item` is the request that was answered.
    void _handle_reply(const eng::Variant& item, int status, const eng::Variant& reply,
                       const eng::HttpResponse& response);
    void _handle_refusal(const eng::Variant& item, int status, const eng::Variant& reply);
    void _on_login_reply(const eng::Variant& reply);
    void _on_batch_reply(const eng::Variant& reply);
    void _handle_codex_reply(const std::string& tag, const eng::Variant& reply);

    void _on_completed(const eng::HttpResponse& response);
    void _apply_test_paths();
    // Writes one key of the "network" settings section, keeping the file's other content; not
    // under --tv-test or --tv-fresh.
    void _save_setting(const std::string& key, const std::string& value);
    // The in-flight request's place in the queue; -1 when none.
    int _in_flight_index() const;
    uint64_t _next_serial = 1;
    uint64_t _in_flight = 0;  // serial of the request in flight
    std::string _queue_written;  // text of the queue file last written
    bool _queue_write_failing = false;  // the last write of the queue file failed (told once)
    eng::HttpRequest* _http = nullptr;
    TokenVault _vault;
};

// Seconds to wait after a refused sign-in: the last "Retry-After" header, else the reply's
// "retry_after", else 60.
int retry_after_seconds(const std::vector<std::string>& headers, const eng::Variant& reply);

}  // namespace tv
