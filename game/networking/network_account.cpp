// NetworkManager: sign-in and sign-out, the session file, the profile, events and the upload of
// discoveries in batches.
#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/text.h"
#include "game/core/game_manager.h"
#include "game/core/save_manager.h"
#include "game/discovery/discovery_manager.h"
#include "game/networking/network_manager.h"

namespace tv {

// Clears a running wait, or _pump would hold the sign-in back, and puts the request at the front.
// It is not persistent, which keeps the password out of the queue file.
void NetworkManager::login(const std::string& email, const std::string& password) {
    _retry_in = -1.0;
    eng::Variant body = {{"email", email}, {"password", password}, {"device_name", ApiConfig::DEVICE_NAME}};
    enqueue("POST", "auth/token", body, "", "login", false, true);
}

void NetworkManager::logout() {
    if (story_mode) return;
    // Queued before the token is cleared, because the request carries its own copy. Being
    // persistent, it can still end the session on the service after a lost connection or a
    // restart.
    if (!token.empty()) enqueue("DELETE", "auth/token", eng::Variant(), token, "logout", true);
    token.clear();
    user = eng::Variant::object();
    profile = eng::Variant::object();
    server_discoveries = eng::Variant::array();
    _write_session();
    logged_out.emit();
}

void NetworkManager::refresh_profile() {
    if (token.empty()) return;
    enqueue("GET", "me", eng::Variant(), token, "me", false);
    enqueue("GET", "me/discoveries", eng::Variant(), token, "me_discoveries", false);
}

// Sends no DELETE, unlike logout, since the service has just refused this token. _on_completed
// calls it only when the refused token is still the current one.
void NetworkManager::_session_expired() {
    token.clear();
    _write_session();
    logged_out.emit();
    if (auto* gm = GameManager::get()) gm->toast("Session Vevazudevaru expirée, reconnectez-vous.", "warning");
}

void NetworkManager::_on_login_reply(const eng::Variant& reply) {
    const eng::Variant& t = reply.contains("token") ? reply["token"] : eng::Variant();
    if (!t.is_string() || t.get<std::string>().empty()) {
        // A success without a token would report a sign-in that did not happen.
        last_error = "réponse du service invalide";
        login_failed.emit("error", last_error, 0);
        return;
    }
    // The token is set and stored before logged_in goes out, so listeners already find a signed-in
    // manager. Discoveries made while signed out are uploaded last.
    token = t.get<std::string>();
    user = eng::get_dict(reply, "user");
    _write_session();
    logged_in.emit(user);
    if (auto* gm = GameManager::get()) gm->toast(eng::format("Connecté à l'Vevazudevaru : %s", eng::get_string(user, "name", "?")), "success");
    sync_codex();
    refresh_profile();
    push_discoveries();
}

void NetworkManager::push_discoveries() {
    if (auto* dm = DiscoveryManager::get()) upload_discoveries(dm->unsent_discoveries());
}

void NetworkManager::upload_discoveries(const std::vector<DiscoveryManager::Unsent>& unsent) {
    if (!is_logged_in()) return;
    std::vector<eng::Variant> items;
    for (const DiscoveryManager::Unsent& d : unsent)
        items.push_back({{"codex_code", d.code}, {"point_id", d.point}, {"planet_id", d.planet}, {"region_slug", d.region}});
    // With two full batches and one item more, the batches are numbered 0, 1 and 2 and the last
    // holds one item. The number in the tag matters: enqueue merges requests with the same path
    // and tag, so a shared tag would let each batch overwrite the one before.
    for (size_t start = 0, batch = 0; start < items.size(); start += BATCH_SIZE, ++batch) {
        eng::Variant list = eng::Variant::array();
        for (size_t i = start; i < std::min(items.size(), start + BATCH_SIZE); ++i) list.push_back(items[i]);
        enqueue("POST", "me/discoveries", {{"discoveries", list}}, token,
                eng::format("push_discoveries_%d", int(batch)), true);
    }
}

void NetworkManager::_on_batch_reply(const eng::Variant& reply) {
    auto* dm = DiscoveryManager::get();
    int created = 0;
    for (const eng::Variant& result : eng::get_list(reply, "data")) {
        std::string status = eng::get_string(result, "status");
        if (status == "created") ++created;
        std::string code = eng::get_string(result, "codex_code");
        // Rejected and existing discoveries are marked as sent too, since sending them again would
        // change nothing. A result with another status stays unsent and is offered again.
        if (dm && !code.empty() && (status == "created" || status == "existing" || status == "rejected"))
            dm->mark_sent(code);
    }
    // Asked for even when nothing was created, because the marks set above belong in the save.
    if (auto* sm = SaveManager::get()) sm->request_save();
    if (created > 0) {
        if (auto* gm = GameManager::get()) gm->toast(eng::format("%d découverte(s) envoyée(s) à l'Vevazudevaru", created), "success");
        enqueue("GET", "me/discoveries", eng::Variant(), token, "me_discoveries", false);
    }
}

// The tag given to enqueue picks the handler. A tag not named here goes on to _handle_codex_reply,
// which ignores the ones it does not know.
void NetworkManager::_handle_reply(const eng::Variant& item, int, const eng::Variant& reply,
                                   const eng::HttpResponse&) {
    std::string tag = eng::get_string(item, "tag");
    if (tag == "login") {
        _on_login_reply(reply);
        // The address of a sign-in that worked prefills the next one (never the password).
        const std::string email = eng::get_string(eng::get_dict(item, "body"), "email");
        // Checked after _on_login_reply, which leaves the manager signed out when a first sign-in
        // brings no token. The address is read from the request that was sent, not from the reply.
        if (is_logged_in() && !email.empty() && email != login_email) {
            login_email = email;
            _save_setting(EMAIL_SETTING, email);
        }
    } else if (tag == "me") {
        // The profile may come wrapped in "data" or as the reply itself.
        const eng::Variant& data = reply.contains("data") ? reply["data"] : reply;
        if (!data.is_object()) {
            eng::log_warning("Profil du service illisible, ignoré.");
            return;
        }
        profile = data;
        profile_updated.emit(profile);
    } else if (tag == "me_discoveries") {
        if (reply.contains("data") && !reply["data"].is_array()) {
            eng::log_warning("Découvertes du service illisibles, ignorées.");
            return;
        }
        server_discoveries = eng::get_list(reply, "data");
        profile_updated.emit(profile);
    } else if (tag == "events") {
        events = reply;
        events_updated.emit(events);
    } else if (eng::text::starts_with(tag, "push_discoveries")) {
        _on_batch_reply(reply);
    } else {
        _handle_codex_reply(tag, reply);
    }
}

// A refused codex fetch must still try to end the synchronisation, or codex_synced would never
// follow when the refusal is the last reply. _on_completed has already taken the request off the
// queue, so it no longer counts as pending.
void NetworkManager::_handle_refusal(const eng::Variant& item, int code, const eng::Variant&) {
    std::string tag = eng::get_string(item, "tag");
    if (tag == "login")
        login_failed.emit(code == 401 || code == 422 ? "invalid" : "error", last_error, 0);
    else if (tag == "entry" || tag == "codex_page")
        _finish_sync_if_done();
}

}  // namespace tv
