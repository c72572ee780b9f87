// Appearance, characters, land claims and chat channels.
#include <algorithm>

#include "tests/service/service.h"

namespace tvs {

namespace {

// Applies per account over a sliding 60 seconds, across all channels together. The 429 text in the
// chat route spells out the same number and has to change with it.
constexpr size_t CHAT_PER_MINUTE = 10;
constexpr size_t CHAT_MAX_CHARS = 500;
constexpr size_t MAX_CHARACTERS = 3;

// Counts UTF-8 characters by skipping continuation bytes, those of the form 10xxxxxx. "é" is the
// bytes C3 A9; A9 & C0 is 80, so it is skipped and the result is 1.
size_t char_count(const std::string& s) {
    return size_t(std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string trimmed(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r\n"), b = s.find_last_not_of(" \t\r\n");
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// Planets outside the listed systems still get a name, made from the id: 100 gives "Planète 100".
Json planet_brief(int64_t id) {
    for (const auto& system : universe_systems())
        for (const auto& p : system["planets"])
            if (p["id"] == id) return {{"id", id}, {"name", p["name"]}};
    return {{"id", id}, {"name", "Planète " + std::to_string(id)}};
}

bool valid_appearance(const Json& appearance) {
    // Null is not an object, so a request that leaves out its appearance is refused here too.
    if (!appearance.is_object() || appearance.size() > 16) return false;
    for (auto it = appearance.begin(); it != appearance.end(); ++it)
        if (!it.value().is_string() && !it.value().is_number_integer()) return false;
    return true;
}

// Null means no companion and is accepted. Otherwise the code must start with "FAU-", which rfind
// at position 0 tests, and must also exist in the codex.
bool valid_companion(const Json& companion) {
    if (companion.is_null()) return true;
    return companion.is_string() && companion.get<std::string>().rfind("FAU-", 0) == 0 &&
           codex_entry(companion.get<std::string>()) != nullptr;
}

Json appearance_json(const Account& a) { return Json{{"appearance", a.appearance}, {"companion", a.companion}}; }

bool known_channel(const State& s, const std::string& channel) {
    if (channel == "general") return true;
    if (channel.rfind("planet:", 0) != 0) return false;
    std::string digits = channel.substr(7);
    // At most nine digits are let through, so stoll cannot overflow and throw on a long number
    // from the path. "planet:3" leaves "3", which must then be a known planet.
    if (digits.empty() || digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), ::isdigit)) return false;
    return planet_known(s, std::stoll(digits));
}

}  // namespace

// Takes no lock and copies the demo account's username and id into the first claim, so the account
// must be set up beforehand. Characters are left alone, and their stored claim ids may then point
// at claims that are gone.
void seed_world(State& s) {
    s.claims.clear();
    s.claims[1] = {{"id", 1}, {"planet_id", 1}, {"chunk_x", 2}, {"chunk_z", -1}, {"size", 2},
                   {"name", "Avant-poste Lumen"}, {"tower", {{"x", 140.0}, {"y", 12.0}, {"z", -60.0}}},
                   {"owner", s.demo.username}, {"hostile", false}, {"user_id", s.demo.id}};
    s.claims[2] = {{"id", 2}, {"planet_id", 1}, {"chunk_x", -4}, {"chunk_z", 3}, {"size", 3},
                   {"name", "Comptoir des Brumes"}, {"tower", nullptr},
                   {"owner", "sylvane"}, {"hostile", true}, {"user_id", 2}};
    s.chat.clear();
    // Restarted before the loop below, so the three seeded messages get ids 1 to 3 and the next
    // post gets 4.
    s.next_chat_id = 1;
    const char* lines[][3] = {{"sylvane", "Cartographe", "Quelqu'un a vu la raie des saumures ?"},
                              {"oren", nullptr, "Oui, près des côtes de Talmis."},
                              {"sylvane", "Cartographe", "Merci !"}};
    for (auto& l : lines)
        s.chat["general"].push_back({{"id", s.next_chat_id++}, {"username", l[0]},
                                     {"title", l[1] ? Json(l[1]) : Json(nullptr)}, {"body", l[2]}});
}

void add_social_routes(httplib::Server& server, State& s) {
    const std::string api = API;

    server.Get(api + "/me/appearance", signed_in(s, [](Account& a, const httplib::Request& req, httplib::Response& res) {
        reply(res, 200, Json{{"data", appearance_json(a)}});
    }));

    server.Put(api + "/me/appearance", signed_in_json(s, [](Account& a, Json& body, const httplib::Request& req, httplib::Response& res) {
        // A request without a companion member therefore clears the current companion.
        Json companion = body.contains("companion") ? body["companion"] : Json(nullptr);
        // Both checks come before the first assignment, so a refused request leaves appearance and
        // companion as they were.
        if (!valid_appearance(body["appearance"])) return reply_refusal(res, "appearance", "Apparence invalide.");
        if (!valid_companion(companion)) return reply_refusal(res, "companion", "Compagnon inconnu.");
        a.appearance = body["appearance"];
        a.companion = companion;
        reply(res, 200, Json{{"data", appearance_json(a)}});
    }));

    // A character's claim is kept with the planets' claims (where its tower is recorded) and shown
    // from there.
    server.Get(api + "/me/characters", signed_in(s, [&s](Account& a, const httplib::Request& req, httplib::Response& res) {
        Json list = Json::array();
        // `c` is a copy, so putting the live claim into it changes the reply and not the stored
        // character. If the claim no longer exists, the copy saved at creation is shown.
        for (Json c : a.characters) {
            if (c["claim"].is_object() && s.claims.count(c["claim"]["id"].get<int64_t>()))
                c["claim"] = s.claims[c["claim"]["id"].get<int64_t>()];
            list.push_back(c);
        }
        reply(res, 200, Json{{"data", list}});
    }));

    server.Post(api + "/me/characters", signed_in_json(s, [&s](Account& a, Json& body, const httplib::Request& req, httplib::Response& res) {
        std::string name = body["name"].is_string() ? trimmed(body["name"].get<std::string>()) : "";
        // The length is measured after trimming and in characters, not bytes, so "Zoé" passes with
        // 3.
        if (char_count(name) < 3 || char_count(name) > 24) return reply_refusal(res, "name", "Nom de personnage invalide.");
        if (a.characters.size() >= MAX_CHARACTERS)
            return reply_refusal(res, "name", "Nombre maximal de personnages atteint.");
        for (const Json& c : a.characters)
            if (c["name"] == name) return reply_refusal(res, "name", "Nom déjà utilisé.");
        // The map is ordered by id, so rbegin holds the highest one; after seeding with claims 1
        // and 2 the next is 3.
        int64_t claim_id = s.claims.empty() ? 1 : s.claims.rbegin()->first + 1;
        // The number of existing characters spaces out the claims: chunk_x becomes 5, 9, then 13,
        // a step of 4 for claims of size 3.
        int64_t place = int64_t(a.characters.size());
        Json claim{{"id", claim_id}, {"planet_id", a.current_planet}, {"chunk_x", 5 + 4 * place}, {"chunk_z", 5},
                   {"size", 3}, {"name", "Base de " + name}, {"tower", nullptr}, {"owner", a.username},
                   {"hostile", false}, {"user_id", a.id}};
        // From here on the claim exists twice. Tower changes go to this entry alone, which is why
        // the character list looks claims up again by id.
        s.claims[claim_id] = claim;
        Json character{{"id", int64_t(a.characters.size()) + 1}, {"name", name}, {"appearance", a.appearance},
                       {"claim", claim}, {"planet", planet_brief(a.current_planet)}};
        a.characters.push_back(character);
        reply(res, 201, Json{{"data", character}});
    }));

    server.Get(api + R"(/planets/(-?\d+)/claims)", signed_in(s, [&s](Account&, const httplib::Request& req, httplib::Response& res) {
        auto planet = capture_int(req, 1);
        // An unknown planet, or an id that capture_int rejects, gives an empty list with 200
        // rather than a 404.
        Json list = Json::array();
        for (const auto& [id, claim] : s.claims)
            if (planet && claim["planet_id"] == *planet) list.push_back(claim);
        reply(res, 200, Json{{"data", list}});
    }));

    server.Patch(api + R"(/claims/(\d+))", signed_in_json(s, [&s](Account& a, Json& body, const httplib::Request& req, httplib::Response& res) {
        auto id = capture_int(req, 1);
        // The count test must precede operator[] on the map, which would create an empty claim for
        // an unknown id.
        if (!id || !s.claims.count(*id)) return reply_message(res, 404, "Parcelle inconnue.");
        Json& claim = s.claims[*id];
        if (claim["user_id"] != a.id) return reply_message(res, 403, "Cette parcelle ne vous appartient pas.");
        // A missing tower becomes null here and is refused below. Ordered Json objects keep their
        // members in a vector, so adding another member to `body` while this reference is in use
        // could invalidate it.
        const Json& tower = body["tower"];
        // Exactly three members plus the presence of x, y and z rules out extras. Once `ok` is
        // false the loop's && stops short, so a tower that is not an object is never indexed.
        bool ok = tower.is_object() && tower.size() == 3;
        for (const char* k : {"x", "y", "z"}) ok = ok && tower.contains(k) && tower[k].is_number();
        if (!ok) return reply_refusal(res, "tower", "Position de tour invalide.");
        claim["tower"] = tower;
        reply(res, 200, Json{{"data", claim}});
    }));

    server.Get(api + R"(/chat/([a-z]+(?::\d+)?))", signed_in(s, [&s](Account&, const httplib::Request& req, httplib::Response& res) {
        std::string channel = req.matches[1].str();
        // Has to come before `s.chat[channel]`, which creates an entry for any name it is given.
        if (!known_channel(s, channel)) return reply_message(res, 404, "Canal inconnu.");
        int64_t after = query_int(req, "after_id", 0);
        Json list = Json::array();
        // Ids come from one counter shared by all channels, so they rise within a channel but may
        // have gaps. With after_id=2, the seeded channel returns message 3 alone.
        for (const auto& m : s.chat[channel])
            if (m["id"].get<int64_t>() > after) list.push_back(m);
        reply(res, 200, Json{{"data", list}});
    }));

    server.Post(api + R"(/chat/([a-z]+(?::\d+)?))", signed_in_json(s, [&s](Account& a, Json& body, const httplib::Request& req, httplib::Response& res) {
        std::string channel = req.matches[1].str();
        if (!known_channel(s, channel)) return reply_message(res, 404, "Canal inconnu.");
        std::string text = body["body"].is_string() ? trimmed(body["body"].get<std::string>()) : "";
        if (text.empty() || char_count(text) > CHAT_MAX_CHARS) return reply_refusal(res, "body", "Message vide ou trop long.");
        // Posts are appended in time order, so the oldest is at the front and dropping expired
        // ones can stop at the first that is younger than 60 seconds.
        auto now = Clock::now();
        while (!a.chat_posts.empty() && now - a.chat_posts.front() >= std::chrono::seconds(60)) a.chat_posts.pop_front();
        if (a.chat_posts.size() >= CHAT_PER_MINUTE) {
            // The next slot opens when the oldest post turns 60 seconds old. The cast truncates,
            // so 0.6 seconds left becomes 0 and is raised to 1 below.
            auto wait = std::chrono::duration_cast<std::chrono::seconds>(a.chat_posts.front() + std::chrono::seconds(60) - now);
            res.set_header("Retry-After", std::to_string(std::max<int64_t>(1, wait.count())));
            return reply_message(res, 429, "Trop de messages : 10 par minute au plus.");
        }
        // Recorded after every check has passed, so refused messages neither use up the quota nor
        // prolong the wait.
        a.chat_posts.push_back(now);
        Json message{{"id", s.next_chat_id++}, {"username", a.username}, {"title", nullptr}, {"body", text}};
        s.chat[channel].push_back(message);
        reply(res, 201, Json{{"data", message}});
    }));
}

}  // namespace tvs
