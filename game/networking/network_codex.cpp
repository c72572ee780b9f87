// NetworkManager: the codex synchronisation (content manifest, single entries or pages of 100,
// "codex_cache.json") and the item and recipe catalogues laid over the packaged ones.
#include <cctype>

#include "engine/core/format.h"
#include "engine/core/fs.h"
#include "engine/core/log.h"
#include "game/core/game_manager.h"
#include "game/core/save_manager.h"
#include "game/core/user_files.h"
#include "game/inventory/inventory_manager.h"
#include "game/networking/content_sync.h"
#include "game/networking/network_manager.h"

namespace tv {

namespace {

// Up to five changed entries are fetched one by one; from six on, the codex is read in pages
// instead.
constexpr int MAX_SINGLE_FETCHES = 5;

// A codex code as one path segment: letters, digits, "-" and "_" as they are, the rest escaped,
// so that a code from a reply can never reach another address.
std::string path_segment(const std::string& code) {
    std::string out;
    // The bytes are taken as unsigned, which isalnum needs and which keeps the escapes at two
    // digits. "a/b c" becomes "a%2Fb%20c", and an "é" in UTF-8 becomes "%C3%A9".
    for (unsigned char c : code) {
        if (std::isalnum(c) || c == '-' || c == '_')
            out += char(c);
        else
            out += eng::format("%%%02X", int(c));
    }
    return out;
}

}  // namespace

// Each download has its own node, so it runs beside the request queue and does not wait for it.
// When this returns false the transfer did not start and done is not called; otherwise done gets
// the outcome, failed transfers included.
bool NetworkManager::download(const std::string& url, double timeout, int64_t max_bytes,
                              std::function<void(bool ok, int status, std::string body)> done) {
    auto* http = add_new_child<eng::HttpRequest>("Download");
    http->set_timeout(timeout);
    http->set_max_bytes(max_bytes);
    eng::Ref<eng::HttpRequest> ref(http);
    http->completed.connect(this, [ref, done = std::move(done)](const eng::HttpResponse& r) {
        done(r.result == eng::HttpResult::Success, r.status, r.body);
        // The node is looked up again after done has run, because the callback may have led to its
        // removal.
        if (auto* node = ref.get()) node->queue_free();
    });
    if (http->request(url) == 0) return true;
    http->queue_free();
    return false;
}

void NetworkManager::sync_codex() {
    enqueue("GET", "categories", eng::Variant(), "", "categories", false);
    // The manifest is the only persistent request of the three, so it survives a lost connection,
    // while the categories and events are asked for again at the next synchronisation.
    enqueue("GET", "content/manifest", eng::Variant(), "", "manifest", true);
    enqueue("GET", "events", eng::Variant(), "", "events", false);
}

// An unknown code, or an entry that is not a dictionary, gives an empty dictionary, so callers can
// read fields without testing first.
const eng::Variant& NetworkManager::get_entry(const std::string& code) const {
    if (codex_cache.is_object())
        if (auto it = codex_cache.find(code); it != codex_cache.end() && it->is_object()) return *it;
    return eng::as_dict(eng::Variant());
}

void NetworkManager::_handle_codex_reply(const std::string& tag, const eng::Variant& reply) {
    if (tag == "categories") {
        categories = eng::get_list(reply, "data");
    } else if (tag == "manifest") {
        _on_manifest(reply.contains("codex") ? reply["codex"] : eng::Variant());
        _on_content_manifest(reply);
    } else if (tag == "codex_page") {
        for (const eng::Variant& entry : eng::get_list(reply, "data")) {
            std::string code = eng::get_string(entry, "code");
            if (entry.is_object() && !code.empty()) codex_cache[code] = entry;
        }
        const eng::Variant& meta = eng::get_dict(reply, "meta");
        int64_t current = eng::get_int(meta, "current_page", 1), last = eng::get_int(meta, "last_page", 1);
        // Pages are chained: the reply for page 1 of 3 queues page 2. This must come before
        // _finish_sync_if_done, which would otherwise find no page waiting and end the
        // synchronisation early.
        if (current < last)
            enqueue("GET", eng::format("codex?per_page=100&page=%d", int(current + 1)), eng::Variant(), "",
                    "codex_page", true);
        _finish_sync_if_done();
    } else if (tag == "entry") {
        const eng::Variant& entry = eng::get_dict(reply, "data");
        std::string code = eng::get_string(entry, "code");
        if (!code.empty()) codex_cache[code] = entry;
        _finish_sync_if_done();
    } else if (tag == "content_items" || tag == "content_recipes") {
        const eng::Variant& list = eng::get_list(reply, "data");
        (tag == "content_items" ? _content_items : _content_recipes) = list;
        _content_done();
    }
}

void NetworkManager::_on_manifest(const eng::Variant& remote) {
    _pending_manifest = eng::as_dict(remote);
    std::vector<std::string> changed;
    for (const auto& [code, version] : _pending_manifest.items()) {
        // A code without a recorded version counts as -1. An entry is fetched when its version
        // differs, be it higher or lower, and also when the version matches but the cache no
        // longer holds the entry.
        int64_t held = manifest.contains(code) ? whole_version(manifest[code]) : -1;
        if (whole_version(version) != held || !codex_cache.contains(code))
            changed.push_back(code);
    }
    // Entries the service no longer lists leave the cache here, whether or not anything has to be
    // fetched.
    for (auto it = codex_cache.begin(); it != codex_cache.end();) {
        if (_pending_manifest.contains(it.key()))
            ++it;
        else
            it = codex_cache.erase(it);
    }
    _sync_updates = int(changed.size());
    if (changed.empty()) {
        _finish_sync_if_done();
    } else if (changed.size() > MAX_SINGLE_FETCHES) {
        enqueue("GET", "codex?per_page=100", eng::Variant(), "", "codex_page", true);
    } else {
        for (const std::string& code : changed)
            enqueue("GET", "codex/" + path_segment(code), eng::Variant(), "", "entry", true);
    }
}

void NetworkManager::_finish_sync_if_done() {
    // Several single fetches can be waiting, and each reply comes through here; only the last one
    // gets past this line.
    if (is_queued("entry") || is_queued("codex_page")) return;
    // Versions are recorded at the end, not when the manifest arrives, and only for codes in the
    // cache. An entry that never came keeps no version and is fetched at the next synchronisation.
    for (const auto& [code, version] : _pending_manifest.items())
        if (codex_cache.contains(code)) manifest[code] = whole_version(version);
    last_sync = local_timestamp();
    _write_codex_cache();
    codex_synced.emit(_sync_updates, int(codex_cache.size()));
}

void NetworkManager::_on_content_manifest(const eng::Variant& reply) {
    if (GameManager::started_with("--tv-test")) return;
    if (!reply.contains("items") || !reply.contains("recipes")) return;
    // Held until both lists have arrived, so that _content_done stores the lists together with the
    // manifest they were fetched for.
    _content_manifest = {{"items", eng::get_dict(reply, "items")}, {"recipes", eng::get_dict(reply, "recipes")}};
    if (!ContentSync::needs_update(_content_manifest, ContentSync::read_cache())) return;
    enqueue("GET", "items", eng::Variant(), "", "content_items", false);
    enqueue("GET", "recipes", eng::Variant(), "", "content_recipes", false);
}

void NetworkManager::_content_done() {
    // The two lists come as separate replies in either order; the later one does the work. An
    // empty item list changes neither the cache nor the catalogue in use.
    if (is_queued("content_items") || is_queued("content_recipes")) return;
    if (_content_items.empty()) return;
    ContentSync::write_cache(_content_manifest, _content_items, _content_recipes);
    if (auto* inv = InventoryManager::get()) inv->apply_content(_content_items, _content_recipes);
}

void NetworkManager::_load_codex_cache() {
    const std::string path = eng::fs::user_path(cache_path);
    eng::Variant cache;
    UserFileRead read = read_user_json(path, MAX_CACHE_BYTES, cache, [](const eng::Variant& v) { return v.is_object(); });
    if (read == UserFileRead::Damaged) keep_damaged(path, "");
    // Without a good file the codex stays as it is, and the next synchronisation fetches what is
    // lacking.
    if (read != UserFileRead::Good) return;
    manifest = eng::get_dict(cache, "manifest");
    codex_cache = eng::get_dict(cache, "entries");
    categories = eng::get_list(cache, "categories");
    last_sync = eng::get_string(cache, "synced_at");
}

void NetworkManager::_write_codex_cache() {
    // Story mode has swapped the codex for an empty one; writing now would replace the player's
    // cache with it.
    if (story_mode) return;
    eng::Variant cache = {{"manifest", manifest}, {"entries", codex_cache}, {"categories", categories},
                          {"synced_at", last_sync}};
    if (!eng::fs::write_atomic(eng::fs::user_path(cache_path), eng::to_json(cache)))
        eng::log_warning("Cache du codex impossible à écrire : " + cache_path);
}

}  // namespace tv
