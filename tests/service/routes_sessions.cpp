// Hosted sessions, dedicated servers and player verification.
#include <algorithm>

#include "tests/service/service.h"

namespace tvs {

namespace {

// The code depends on the id alone: each turn uses the low five bits of the hash as an index into
// the letters, then shifts them out, so six letters consume 30 bits. Two ids can in principle get
// the same code, and the join route then answers with the lower id.
std::string join_code_for(int64_t id) {
    // The loop takes the hash modulo 32, so this alphabet must keep exactly 32 characters; with
    // fewer, an index could land past the last letter.
    static const char* letters = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    uint64_t h = hash64("session:" + std::to_string(id));
    std::string code;
    for (int i = 0; i < 6; ++i, h >>= 5) code += letters[h % 32];
    return code;
}

std::string upper_trimmed(std::string s) {
    size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
    // A string of blanks has no first non-blank character, and substr would throw on npos, so that
    // case is handled apart. For " ab2 ", a is 1 and b is 3, which gives "ab2".
    s = a == std::string::npos ? "" : s.substr(a, b - a + 1);
    // toupper is undefined for negative values, which bytes above 127 have where char is signed,
    // hence the cast.
    for (auto& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Yields null both when the session names no planet and when its id is not among the listed
// systems, so clients can see a null planet for a session that did give an id.
Json planet_name_of(const Json& info) {
    // On a const Json, operator[] with a missing key is undefined behaviour instead of inserting
    // null, so the key is tested first.
    if (!info.contains("planet_id")) return nullptr;
    for (const auto& system : universe_systems())
        for (const auto& p : system["planets"])
            if (p["id"] == info["planet_id"]) return p["name"];
    return nullptr;
}

// Reads `info` without checks and so relies on valid_session having accepted it: name,
// max_players, game_version, port and lan_ip must all be present.
Json session_item(const Session& s) {
    return Json{{"id", s.id},
                {"name", s.info["name"]},
                {"host", s.host},
                {"planet", planet_name_of(s.info)},
                {"players_count", s.players},
                {"max_players", s.info["max_players"]},
                {"game_version", s.info["game_version"]},
                {"ip", "127.0.0.1"},
                {"port", s.info["port"]},
                {"lan_ip", s.info["lan_ip"]}};
}

bool valid_session(const Json& b) {
    auto int_in = [&](const char* k, int64_t lo, int64_t hi) {
        // The tests run left to right: presence, then type, then range, so get never meets a
        // missing key or a non-number.
        return b.contains(k) && b[k].is_number_integer() && b[k].get<int64_t>() >= lo && b[k].get<int64_t>() <= hi;
    };
    auto text = [&](const char* k, size_t max) {
        // The limit counts bytes, so an accented letter uses up two of the 64 allowed in a name.
        return b.contains(k) && b[k].is_string() && b[k].get<std::string>().size() <= max;
    };
    // Everything except planet_id is mandatory. A planet_id has to be an integer when present, but
    // is not checked against the known planets.
    return text("name", 64) && !b["name"].get<std::string>().empty() && int_in("port", 1, 65535) &&
           int_in("max_players", 1, 64) && text("visibility", 16) && text("lan_ip", 64) && text("game_version", 32) &&
           (!b.contains("planet_id") || b["planet_id"].is_number_integer());
}

// The identity behind a player's bearer token, or null when the token is unknown.
Json identity_of(State& s, const Json& token) {
    if (!token.is_string() || !s.tokens.count(token.get<std::string>())) return nullptr;
    // Whatever account id the token maps to, the identity is built from `s.demo`.
    return Json{{"username", s.demo.username}, {"user_id", s.demo.id}, {"appearance", s.demo.appearance},
                {"companion", s.demo.companion}};
}

// Dedicated servers present the server token; it is checked only when one is configured.
bool server_allowed(const State& s, const httplib::Request& req, httplib::Response& res) {
    // On false the 401 is already written, so callers must return without replying again.
    if (s.server_token.empty() || bearer(req) == s.server_token) return true;
    reply_message(res, 401, "Jeton de serveur invalide.");
    return false;
}

// A dedicated server's call with a JSON body, run with `s.mutex` held.
httplib::Server::Handler dedicated_json(State& s, std::function<void(Json&, const httplib::Request&, httplib::Response&)> handler) {
    // `handler` is copied into the closure because the route outlives this call, while `s` is held
    // by reference and must outlive the server.
    return [&s, handler](const httplib::Request& req, httplib::Response& res) {
        // The body is parsed before the lock is taken, which keeps parsing out of the critical
        // section. A malformed body is therefore refused before the server token is looked at.
        auto body = body_object(req, res);
        if (!body) return;
        std::lock_guard lock(s.mutex);
        if (server_allowed(s, req, res)) handler(*body, req, res);
    };
}

// Finds the session from the first path capture and checks its host. A null result means the 404
// or 403 is already written. The pointer leads into `s.sessions`, so it holds only while the mutex
// is held and the entry stays in the map.
Session* owned_session(State& s, const httplib::Request& req, httplib::Response& res) {
    auto id = capture_int(req, 1);
    auto it = id ? s.sessions.find(*id) : s.sessions.end();
    if (it == s.sessions.end()) {
        reply_message(res, 404, "Session inconnue.");
        return nullptr;
    }
    if (it->second.host != s.demo.username) {
        reply_message(res, 403, "Cette session ne vous appartient pas.");
        return nullptr;
    }
    return &it->second;
}

}  // namespace

void add_session_routes(httplib::Server& server, State& s) {
    const std::string api = API;

    server.Post(api + "/sessions", signed_in_json(s, [&s](Account& a, Json& body, const httplib::Request& req, httplib::Response& res) {
        if (!valid_session(body)) return reply_refusal(res, "name", "Session invalide.");
        Session session;
        session.id = s.next_session_id++;
        session.join_code = join_code_for(session.id);
        // The whole body is kept, unknown members included; session_item picks what clients get to
        // see.
        session.info = body;
        session.host = a.username;
        s.sessions[session.id] = session;
        reply(res, 201, Json{{"data", {{"id", session.id}, {"join_code", session.join_code}}}});
    }));

    server.Post(api + R"(/sessions/(\d+)/heartbeat)", signed_in_json(s, [&s](Account&, Json& body, const httplib::Request& req, httplib::Response& res) {
        Session* session = owned_session(s, req, res);
        if (!session) return;
        // operator[] inserts null for a missing member, so a heartbeat without a count leaves the
        // old one in place and still gets a 200. Counts are clamped to 0..64, so 70 is stored as
        // 64.
        if (body["players_count"].is_number_integer())
            session->players = std::clamp<int64_t>(body["players_count"], 0, 64);
        reply(res, 200, Json{{"data", {{"ok", true}}}});
    }));

    server.Delete(api + R"(/sessions/(\d+))", signed_in(s, [&s](Account&, const httplib::Request& req, httplib::Response& res) {
        Session* session = owned_session(s, req, res);
        if (!session) return;
        // `session` dangles once the entry is erased, so nothing after this may use it.
        s.sessions.erase(session->id);
        reply(res, 200, Json{{"data", {{"ok", true}}}});
    }));

    server.Get(api + "/sessions", signed_in(s, [&s](Account&, const httplib::Request& req, httplib::Response& res) {
        bool free_only = query_int(req, "free_slots", 0) == 1;
        int64_t planet = query_int(req, "planet_id", 0);
        Json list = Json::array();
        for (const auto& [id, session] : s.sessions) {
            // Sessions with another visibility stay out of the list but can still be found by join
            // code.
            if (session.info["visibility"] != "public") continue;
            // A session starts with one player, so one created with max_players 1 counts as full
            // at once.
            if (free_only && session.players >= session.info["max_players"].get<int64_t>()) continue;
            // A filter of 0 or below means no filter. Sessions without a planet_id count as 0 and
            // drop out as soon as a real filter is given.
            if (planet > 0 && session.info.value("planet_id", int64_t(0)) != planet) continue;
            list.push_back(session_item(session));
        }
        reply(res, 200, Json{{"data", list}});
    }));

    server.Post(api + "/sessions/join", signed_in_json(s, [&s](Account&, Json& body, const httplib::Request& req, httplib::Response& res) {
        // Codes are stored in capitals, so typed input such as " ab2cde " is normalised to
        // "AB2CDE" before comparing. Joining is a pure lookup: the player count changes through
        // heartbeats alone.
        std::string code = body["join_code"].is_string() ? upper_trimmed(body["join_code"]) : "";
        for (const auto& [id, session] : s.sessions)
            if (session.join_code == code) return reply(res, 200, Json{{"data", session_item(session)}});
        reply_message(res, 404, "Code d'invitation inconnu.");
    }));

    server.Post(api + R"(/sessions/(\d+)/verify-player)", signed_in_json(s, [&s](Account&, Json& body, const httplib::Request& req, httplib::Response& res) {
        // Two tokens are in play: the host's bearer token proves ownership of the session, and the
        // one in the body belongs to the player being verified.
        if (!owned_session(s, req, res)) return;
        Json identity = identity_of(s, body["token"]);
        if (identity.is_null()) return reply_message(res, 404, "Joueur inconnu.");
        reply(res, 200, Json{{"data", identity}});
    }));

    server.Get(api + "/servers", [&s](const httplib::Request& req, httplib::Response& res) {
        // This route is registered without signed_in or dedicated_json, so it has to take the lock
        // itself.
        std::lock_guard lock(s.mutex);
        Json list = Json::array();
        for (const auto& [key, info] : s.servers) list.push_back(info);
        reply(res, 200, Json{{"data", list}});
    });

    server.Post(api + "/servers/verify-player", dedicated_json(s, [&s](Json& body, const httplib::Request&, httplib::Response& res) {
        Json identity = identity_of(s, body["token"]);
        if (identity.is_null()) return reply_message(res, 404, "Joueur inconnu.");
        reply(res, 200, Json{{"data", identity}});
    }));

    server.Post(api + "/servers/heartbeat", dedicated_json(s, [&s](Json& b, const httplib::Request& req, httplib::Response& res) {
        // Checked before any get, which would throw on the null that operator[] inserts for a
        // missing member.
        if (!b["port"].is_number_integer() || !b["players_count"].is_number_integer() ||
            !b["max_players"].is_number_integer())
            return reply_refusal(res, "port", "Battement invalide.");
        std::string address = b.contains("address") && b["address"].is_string() ? b["address"].get<std::string>()
                                                                                 : req.remote_addr;
        // Address and port form the key, so repeated heartbeats from one server overwrite its
        // entry, while two servers on one address with different ports stay apart.
        s.servers[address + ":" + std::to_string(b["port"].get<int64_t>())] =
            Json{{"name", "Serveur " + address}, {"players_count", b["players_count"]},
                 {"max_players", b["max_players"]}, {"version", b["version"].is_string() ? b["version"] : Json("0")},
                 {"ip", address}, {"port", b["port"]}, {"lan_ip", nullptr}};
        reply(res, 200, Json{{"data", {{"ok", true}}}});
    }));

    server.Get(api + "/servers/claims", [&s](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(s.mutex);
        // The token check reads shared state, so it comes after the lock. A GET has no body, which
        // is why dedicated_json is not used here.
        if (!server_allowed(s, req, res)) return;
        int64_t planet = query_int(req, "planet", 0);
        Json list = Json::array();
        for (const auto& [id, claim] : s.claims)
            if (claim["planet_id"] == planet)
                list.push_back({{"user_id", claim["user_id"]}, {"name", claim["name"]}, {"chunk_x", claim["chunk_x"]},
                                {"chunk_z", claim["chunk_z"]}, {"size", claim["size"]}});
        reply(res, 200, Json{{"data", list}});
    });
}

}  // namespace tvs
