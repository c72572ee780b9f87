// Sign-in and sign-out, the profile and the player's discoveries.
#include "tests/service/service.h"

namespace tvs {

namespace {

Json user_json(const Account& a) { return Json{{"id", a.id}, {"name", a.name}, {"username", a.username}}; }

// Walks each planet of each system and fetches its manifest again on every call, which the profile
// route does while holding the state lock.
int64_t regions_total() {
    int64_t total = 0;
    for (const auto& system : universe_systems())
        for (const auto& planet : system["planets"]) total += int64_t(planet_manifest(planet["id"])["regions"].size());
    return total;
}

Json discovery_list(const Account& a) {
    Json list = Json::array();
    for (const auto& code : a.discoveries) list.push_back({{"codex_code", code}});
    return list;
}

// One element of a discovery upload and what the service makes of it.
std::string take_discovery(State& s, Account& a, const Json& item) {
    if (!item.is_object() || !item.contains("codex_code") || !item["codex_code"].is_string()) return "invalid";
    std::string code = item["codex_code"];
    // Counted before the check below, so rejected codes and repeats show up in the test counts
    // too.
    ++s.discoveries_received[code];
    if (!served_entry(s, code)) return "rejected";
    // The insert reports whether the code was new, so uploading the same list twice is harmless:
    // the first pass answers "created", the second "existing".
    return a.discoveries.insert(code).second ? "created" : "existing";
}

}  // namespace

// The handlers keep a reference to s, so the state must outlive the server.
void add_account_routes(httplib::Server& server, State& s) {
    const std::string api = API;

    server.Post(api + "/auth/token", [&s](const httplib::Request& req, httplib::Response& res) {
        auto body = body_object(req, res);
        if (!body) return;
        std::lock_guard lock(s.mutex);
        std::string email = text_of(*body, "email"), password = text_of(*body, "password");
        // Without the demo_configured test, an unconfigured account with empty email and password
        // would match a body that lacks both fields, since text_of gives "" for them. The reply is
        // the same whichever part is wrong.
        if (!s.demo_configured || email != s.demo.email || password != s.demo.password) {
            reply_refusal(res, "email", "Identifiants invalides.");
            return;
        }
        std::string token = random_token();
        // Stores the account id that require_user compares later. Earlier tokens are kept, so
        // several clients can be signed in at once.
        s.tokens[token] = s.demo.id;
        reply(res, 200, Json{{"token", token}, {"user", user_json(s.demo)}});
    });

    server.Delete(api + "/auth/token", signed_in(s, [&s](Account&, const httplib::Request& req, httplib::Response& res) {
        // The wrapper has already accepted this token, so the erase ends this session and leaves
        // the account's other tokens valid.
        s.tokens.erase(bearer(req));
        reply(res, 200, Json{{"message", "Session fermée."}});
    }));

    server.Get(api + "/me", signed_in(s, [](Account& a, const httplib::Request& req, httplib::Response& res) {
        Json data = user_json(a);
        data["email"] = a.email;
        data["stats"] = {{"discoveries", a.discoveries.size()},
                         {"regions_explored", a.regions.size()},
                         {"regions_total", regions_total()},
                         {"codex_total", codex_entries().size()}};
        reply(res, 200, Json{{"data", data}});
    }));

    server.Get(api + "/me/discoveries", signed_in(s, [](Account& a, const httplib::Request& req, httplib::Response& res) {
        reply(res, 200, Json{{"data", discovery_list(a)}});
    }));

    server.Post(api + "/me/discoveries", signed_in_json(s, [&s](Account& a, Json& body, const httplib::Request& req, httplib::Response& res) {
        // Indexing the non-const body adds a null when the key is missing, which then fails the
        // array test and gets the 422.
        const Json& list = body["discoveries"];
        // The size is checked before any element is taken, so a list of 51 changes nothing.
        if (!list.is_array() || list.size() > 50) {
            reply_refusal(res, "discoveries", "Une liste de 50 découvertes au plus est attendue.");
            return;
        }
        Json out = Json::array();
        for (const auto& item : list) {
            std::string status = take_discovery(s, a, item);
            // Echoes the code as it was sent, even when it is not a string, and null when there is
            // none. Results keep the upload order, one per element, so a client can match them by
            // position.
            Json code = item.is_object() && item.contains("codex_code") ? item["codex_code"] : Json(nullptr);
            out.push_back({{"codex_code", code}, {"status", status}});
        }
        reply(res, 200, Json{{"data", out}});
    }));

    // These two routes need no sign-in and take no lock, as they do not touch the state.
    server.Get(api + "/events", [](const httplib::Request&, httplib::Response& res) { reply(res, 200, events()); });
    server.Get(api + "/categories",
               [](const httplib::Request&, httplib::Response& res) { reply(res, 200, categories()); });
}

}  // namespace tvs
