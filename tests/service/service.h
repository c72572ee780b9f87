#pragma once
// The local stand-in of the game's web service: every call the game makes, under /api/v1, with
// plausible data kept in memory. Deterministic except for tokens and the clock of journeys.
#include <httplib.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tvs {

using Json = nlohmann::ordered_json;
using Clock = std::chrono::steady_clock;

constexpr const char* API = "/api/v1";

struct Account {
    int64_t id = 1;
    std::string email, password, name = "Pilote démo", username = "demo";
    std::set<std::string> discoveries;      // codex codes
    std::set<std::string> regions;          // "planet:region" explored
    Json appearance = Json::object();
    Json companion = nullptr;
    std::vector<Json> characters;
    int64_t current_planet = 1;
    Json journey = nullptr;                 // the service's record, without timing fields
    Clock::time_point journey_start{}, journey_end{};
    std::deque<Clock::time_point> chat_posts;
};

struct Session {
    int64_t id = 0;
    std::string join_code;
    Json info;  // name, port, max_players, visibility, lan_ip, game_version, planet_id
    int64_t players = 1;
    std::string host;
};

struct Fault {
    std::string kind;
    int remaining = 0;
    std::string path_prefix;
};

// Everything the service holds; guarded by `mutex`.
struct State {
    std::mutex mutex;
    Account demo;
    bool demo_configured = false;
    std::string server_token;  // dedicated servers; empty: not checked
    std::map<std::string, int64_t> tokens;  // bearer token -> account id
    std::map<std::string, std::vector<Json>> chat;  // channel -> messages
    int64_t next_chat_id = 1;
    std::map<int64_t, Session> sessions;
    int64_t next_session_id = 1;
    std::map<std::string, Json> servers;  // dedicated servers by address and port
    std::map<int64_t, Json> claims;
    std::map<std::string, int64_t> galaxy_planets;  // galaxy planet key -> planet id
    int64_t next_planet_id = 100;
    Fault fault;
    std::string latest_version = "9.9.9";
    std::string public_base = "http://127.0.0.1:8000";  // scheme, host and port of this service
    // Test controls: extra generated codex entries ("ANO-1000" on), the discovery items each code
    // arrived in (counted before de-duplication), and every API call received ("GET codex?page=2").
    int64_t extra_codex = 0;
    std::map<std::string, int64_t> discoveries_received;
    std::vector<std::string> request_log;
};

// --- data (content_data.cpp, universe_data.cpp) ---
const std::vector<Json>& codex_entries();
const Json* codex_entry(const std::string& code);
// The codex as this service serves it: the fixed entries, then `s.extra_codex` generated ones.
std::vector<Json> served_codex(const State& s);
std::optional<Json> served_entry(const State& s, const std::string& code);
const std::vector<Json>& items();
const std::vector<Json>& recipes();
Json categories();
Json events();
Json content_manifest();
Json universe_systems();
bool planet_known(const State& s, int64_t planet_id);
Json planet_manifest(int64_t planet_id);
Json anomalies(int64_t system_id);
Json galaxy_sectors(int64_t sx, int64_t sy, int64_t sz, int64_t radius);
Json chunk_items(int64_t planet_id, int64_t cx, int64_t cz);
// The planet id a galaxy planet key ("<system key>:<n>") leads to, made on first use; nullopt
// when the key names no planet.
std::optional<int64_t> planet_for_galaxy_key(State& s, const std::string& key);
// Seconds a journey between two planets takes.
int64_t journey_seconds(int64_t from_planet, int64_t to_planet);
// The update file (a content patch) and the one data file it replaces.
const std::string& download_bytes();
const std::string& patched_file_name();
const std::string& patched_file_text();
// The reply of GET game/version for a platform and a current version. Needs `s.mutex` held.
Json version_reply(const State& s, const std::string& platform, const std::string& current);
std::string codex_image_png(const std::string& code, int size = 16);
std::string sha256_hex(const std::string& data);
uint64_t hash64(const std::string& text);

// --- replies (http_util.cpp) ---
void reply(httplib::Response& res, int status, const Json& body);
void reply_message(httplib::Response& res, int status, const std::string& message);
void reply_refusal(httplib::Response& res, const std::string& field, const std::string& message);
// The JSON object of the request body; a reply of 400 is written and nullopt returned otherwise.
std::optional<Json> body_object(const httplib::Request& req, httplib::Response& res);
// A text member of a JSON object, "" when missing or of another type.
std::string text_of(const Json& object, const char* key);
// A path capture as a bounded integer.
std::optional<int64_t> capture_int(const httplib::Request& req, size_t index);
int64_t query_int(const httplib::Request& req, const char* name, int64_t def);
std::string bearer(const httplib::Request& req);
// The signed-in account, or nullptr after writing a 401 reply. Needs `s.mutex` held.
Account* require_user(State& s, const httplib::Request& req, httplib::Response& res);
std::string random_token();

// Handlers for signed-in calls: they run with `s.mutex` held, after the bearer token was checked
// (401 otherwise) and, for signed_in_json, the body was read as a JSON object (400 otherwise).
using UserHandler = std::function<void(Account&, const httplib::Request&, httplib::Response&)>;
using UserJsonHandler = std::function<void(Account&, Json&, const httplib::Request&, httplib::Response&)>;
httplib::Server::Handler signed_in(State& s, UserHandler handler);
httplib::Server::Handler signed_in_json(State& s, UserJsonHandler handler);

// --- routes, one file per area ---
void add_account_routes(httplib::Server& server, State& s);
void add_content_routes(httplib::Server& server, State& s);
void add_universe_routes(httplib::Server& server, State& s);
void add_social_routes(httplib::Server& server, State& s);
void add_session_routes(httplib::Server& server, State& s);
void add_fault_switches(httplib::Server& server, State& s);

// Claims and chat as a fresh service has them.
void seed_world(State& s);
// Back to a fresh service: accounts keep their e-mail and password, everything else restarts.
void reset_state(State& s);

// The whole service on one server object.
void add_all_routes(httplib::Server& server, State& s);

}  // namespace tvs
