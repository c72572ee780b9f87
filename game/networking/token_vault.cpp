/*
 * Swaps bearer tokens in a record for references into the desktop keyring, or leaves them in the
 * record when the keyring is absent or refuses. Sealing and opening work on a pair of fields, key
 * and key + "_ref", and share _known, a cache from reference to token that spares repeated keyring
 * calls. Pruning walks that cache, so it reaches only references this vault stored or looked up.
 * Without TV_HAVE_LIBSECRET the stubs report no keyring and tokens stay in the record.
 */
#include "game/networking/token_vault.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "engine/core/fs.h"
#include "engine/core/log.h"
#include "engine/core/sha256.h"

#ifdef TV_HAVE_LIBSECRET
#include <libsecret/secret.h>
#endif

namespace tv {

namespace {

#ifdef TV_HAVE_LIBSECRET
const SecretSchema* schema() {
    // Static because libsecret gets a pointer to it on each call. The entry with a null name ends
    // the attribute list.
    static const SecretSchema s = {"org.tessaroven.ServiceToken",
                                   SECRET_SCHEMA_NONE,
                                   {{"ref", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                   0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &s;
}

// Takes ownership of the error and frees it. A null error means success, or a lookup that merely
// found nothing, and logs nothing.
void report(GError* error, const char* what) {
    if (!error) return;
    eng::log_warning(std::string("Trousseau du bureau : ") + what + " impossible (" + error->message + ")");
    g_error_free(error);
}

bool keyring_running() {
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // Without a session bus address there is nothing to ask, so no connection is tried.
    if (!bus || !*bus) return false;
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
    if (error) g_error_free(error);
    if (!service) return false;
    g_object_unref(service);
    return true;
}

bool keyring_store(const std::string& ref, const std::string& token) {
    GError* error = nullptr;
    // An item that already has this "ref" is updated, not duplicated. The last nullptr ends the
    // attribute list.
    bool ok = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, "Tessaroven : jeton du service",
                                         token.c_str(), nullptr, &error, "ref", ref.c_str(), nullptr);
    report(error, "enregistrement");
    return ok;
}

std::string keyring_lookup(const std::string& ref) {
    GError* error = nullptr;
    gchar* found = secret_password_lookup_sync(schema(), nullptr, &error, "ref", ref.c_str(), nullptr);
    report(error, "lecture");
    // Copied before the secret is freed; not found and failed both give "".
    std::string out = found ? found : "";
    if (found) secret_password_free(found);
    return out;
}

void keyring_remove(const std::string& ref) {
    GError* error = nullptr;
    secret_password_clear_sync(schema(), nullptr, &error, "ref", ref.c_str(), nullptr);
    report(error, "suppression");
}
#else
bool keyring_running() { return false; }
bool keyring_store(const std::string&, const std::string&) { return false; }
std::string keyring_lookup(const std::string&) { return ""; }
void keyring_remove(const std::string&) {}
#endif

}  // namespace

TokenVault::TokenVault() {
    // The static makes the probe run once per process, while each vault keeps its own flag, which
    // seal() may switch off.
    static const bool running = keyring_running();
    _keyring = running;
}

std::string TokenVault::reference_of(const std::string& token) {
    // Keeps 32 hex digits, 128 bits. The same token gives the same reference, so records sharing a
    // token share one keyring entry.
    return eng::sha256_hex("tessaroven-token:" + token).substr(0, 32);
}

void TokenVault::seal(eng::Variant& record, const std::string& key, const std::string& token) {
    if (_keyring && !token.empty()) {
        std::string ref = reference_of(token);
        // count() comes first so that operator[] adds no empty entry; a token already cached is
        // not stored again.
        bool stored = _known.count(ref) && _known[ref] == token;
        if (stored || keyring_store(ref, token)) {
            _known[ref] = token;
            record[key] = "";
            record[key + "_ref"] = ref;
            return;
        }
        // The keyring refuses: the owner-only file holds the token for the rest of the run.
        _keyring = false;
    }
    record[key] = token;
}

std::string TokenVault::open(const eng::Variant& record, const std::string& key) {
    std::string ref = eng::get_string(record, key + "_ref");
    if (ref.empty()) return eng::get_string(record, key);
    // The cache is asked before the keyring, so a token sealed earlier still opens after the
    // keyring was switched off.
    if (auto it = _known.find(ref); it != _known.end()) return it->second;
    std::string token = _keyring ? keyring_lookup(ref) : "";
    // An empty result is not cached, so a later call asks again.
    if (token.empty()) {
        eng::log_warning("Jeton du service introuvable dans le trousseau du bureau : session à rouvrir.");
        return "";
    }
    _known[ref] = token;
    return token;
}

void TokenVault::forget_except(const std::set<std::string>& in_use) {
    for (auto it = _known.begin(); it != _known.end();) {
        // Compares tokens, not references: callers pass the tokens still in use.
        if (in_use.count(it->second)) {
            ++it;
            continue;
        }
        if (_keyring) keyring_remove(it->first);
        it = _known.erase(it);
    }
}

bool write_private_file(const std::string& path, const std::string& text, std::string* error) {
    std::string why;
    if (eng::fs::write_atomic(path, text, eng::fs::Access::OwnerOnly, &why)) return true;
    if (error) *error = why;
    else eng::log_warning("Écriture impossible : " + path + " (" + why + ")");
    return false;
}

}  // namespace tv
