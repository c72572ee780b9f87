// The universe: systems, manifests, journeys timed here, presence, anomalies, galaxy, chunks.
#include <algorithm>
#include <cmath>

#include "tests/service/service.h"

namespace tvs {

namespace {

// Rounds to tenths and never goes below zero: 12.34 gives 12.3. With 0.04 seconds left it already
// shows 0 although the journey has not ended, so in_transit decides arrival, not this number.
double seconds_left(const Account& a) {
    double left = std::chrono::duration<double>(a.journey_end - Clock::now()).count();
    return std::max(0.0, std::round(left * 10) / 10);
}

// Ends the journey whose time is up: the player stands on its destination.
void settle_journey(Account& a) {
    // No timer ends journeys; arrival is applied when a handler calls this, so it must run before
    // in_transit is trusted. The object test comes first because the journey is null until the
    // first departure.
    if (!a.journey.is_object() || !a.journey["in_transit"].get<bool>()) return;
    if (Clock::now() < a.journey_end) return;
    // The record is kept after arrival with in_transit false, so clients can still read the last
    // journey. A second call then returns early.
    a.journey["in_transit"] = false;
    a.current_planet = a.journey["to_planet_id"].get<int64_t>();
}

// Works on a copy and replaces remaining_seconds, since the stored value stays at the full
// duration set on departure.
Json journey_json(const Account& a) {
    if (!a.journey.is_object()) return nullptr;
    Json j = a.journey;
    j["remaining_seconds"] = j["in_transit"].get<bool>() ? seconds_left(a) : 0.0;
    return j;
}

// Replaces any earlier record without checking for one, so callers decide first whether a
// departure is allowed. An empty key is stored as null, meaning the destination was given by
// planet id.
void start_journey(Account& a, int64_t from, int64_t to, const std::string& galaxy_key) {
    int64_t duration = journey_seconds(from, to);
    a.journey = Json{{"in_transit", true},
                     {"from_planet_id", from},
                     {"to_planet_id", to},
                     {"to_galaxy_key", galaxy_key.empty() ? Json(nullptr) : Json(galaxy_key)},
                     {"duration_seconds", duration},
                     {"remaining_seconds", duration}};
    a.journey_start = Clock::now();
    // This time point is what settle_journey and seconds_left compare with the clock; the duration
    // in the record is for display. The steady clock keeps changes of the system time from moving
    // the arrival.
    a.journey_end = a.journey_start + std::chrono::seconds(duration);
}

// The destination of a journey request: a planet id or a galaxy planet key. Writes the refusal.
bool destination_of(State& s, const Json& body, int64_t from, int64_t& to, std::string& key, httplib::Response& res) {
    // A galaxy key takes precedence when both kinds of destination are sent, and a null key is
    // refused instead of falling back to to_planet_id. `to` and `key` may already be written when
    // the result is false.
    if (body.contains("to_galaxy_key")) {
        if (!body["to_galaxy_key"].is_string()) return reply_refusal(res, "to_galaxy_key", "Clé de destination invalide."), false;
        key = body["to_galaxy_key"];
        // The lookup can assign a new planet id to a key on first use, so even a request refused
        // further down may leave that mapping in `s`.
        auto planet = planet_for_galaxy_key(s, key);
        if (!planet) return reply_refusal(res, "to_galaxy_key", "Destination inconnue."), false;
        to = *planet;
    } else if (body.contains("to_planet_id") && body["to_planet_id"].is_number_integer()) {
        to = body["to_planet_id"];
        if (!planet_known(s, to)) return reply_refusal(res, "to_planet_id", "Planète inconnue."), false;
    } else {
        return reply_refusal(res, "to_planet_id", "Destination manquante."), false;
    }
    // Tested after both branches, so a galaxy key that resolves to the departure planet is caught
    // as well.
    if (to == from) return reply_refusal(res, "to_planet_id", "La destination est la planète de départ."), false;
    return true;
}

// The type test guards get<double>, which throws on non-numbers. The bound is exclusive on both
// sides: 1e7 itself is refused.
bool finite_number(const Json& v) { return v.is_number() && std::isfinite(v.get<double>()) && std::fabs(v.get<double>()) < 1e7; }

}  // namespace

void add_universe_routes(httplib::Server& server, State& s) {
    const std::string api = API;

    server.Get(api + "/universe", signed_in(s, [](Account& a, const httplib::Request& req, httplib::Response& res) {
        // Has to precede the reply, or a journey whose time is up would still be shown as under
        // way with the old planet.
        settle_journey(a);
        reply(res, 200, Json{{"data", {{"systems", universe_systems()}, {"journey", journey_json(a)},
                                       {"current_planet_id", a.current_planet}}}});
    }));

    server.Get(api + R"(/planets/(-?\d+)/manifest)", signed_in(s, [&s](Account&, const httplib::Request& req, httplib::Response& res) {
        auto id = capture_int(req, 1);
        if (!id || !planet_known(s, *id)) return reply_message(res, 404, "Planète inconnue.");
        reply(res, 200, Json{{"data", planet_manifest(*id)}});
    }));

    server.Post(api + "/journeys", signed_in_json(s, [&s](Account& a, Json& body, const httplib::Request& req, httplib::Response& res) {
        // Settling first lets a player leave again as soon as the previous journey's time is up,
        // and brings current_planet up to date for the departure check.
        settle_journey(a);
        if (a.journey.is_object() && a.journey["in_transit"].get<bool>())
            return reply_refusal(res, "journey", "Un trajet est déjà en cours.");
        const Json& from = body["from_planet_id"];
        // The client must name the planet the service has it on; a missing member reads as null
        // and is refused.
        if (!from.is_number_integer() || from.get<int64_t>() != a.current_planet)
            return reply_refusal(res, "from_planet_id", "Le départ doit être la planète où vous vous trouvez.");
        int64_t to = 0;
        std::string key;
        if (!destination_of(s, body, a.current_planet, to, key, res)) return;
        start_journey(a, a.current_planet, to, key);
        reply(res, 201, Json{{"data", journey_json(a)}});
    }));

    server.Post(api + "/journeys/redirect", signed_in_json(s, [&s](Account& a, Json& body, const httplib::Request& req, httplib::Response& res) {
        settle_journey(a);
        if (!a.journey.is_object() || !a.journey["in_transit"].get<bool>())
            return reply_refusal(res, "journey", "Aucun trajet en cours.");
        // The origin stays that of the journey under way, because current_planet changes on
        // arrival only. The new journey is timed in full from there: time already travelled is not
        // credited, and redirecting to the same destination restarts the clock.
        int64_t from = a.journey["from_planet_id"], to = 0;
        std::string key;
        if (!destination_of(s, body, from, to, key, res)) return;
        start_journey(a, from, to, key);
        reply(res, 200, Json{{"data", journey_json(a)}});
    }));

    server.Get(api + "/me/journey", signed_in(s, [](Account& a, const httplib::Request& req, httplib::Response& res) {
        settle_journey(a);
        bool moving = a.journey.is_object() && a.journey["in_transit"].get<bool>();
        reply(res, 200, Json{{"data", {{"journey", journey_json(a)}, {"in_transit", moving},
                                       {"current_planet_id", a.current_planet}}}});
    }));

    server.Post(api + "/me/presence", signed_in_json(s, [](Account& a, Json& body, const httplib::Request& req, httplib::Response& res) {
        Json& b = body;
        if (!b["planet_id"].is_number_integer() || !finite_number(b["x"]) || !finite_number(b["z"]))
            return reply_refusal(res, "planet_id", "Position invalide.");
        int64_t planet = b["planet_id"];
        if (planet != a.current_planet) return reply_refusal(res, "planet_id", "Vous n'êtes pas sur cette planète.");
        // Starting from infinity makes the first region win its comparison. Squared distances
        // order regions just as distances do, so no root is taken, and the strict < keeps the
        // earlier region on a tie.
        double x = b["x"], z = b["z"], best = INFINITY;
        std::string region;
        // Held in a local because looping over the regions of a temporary manifest would leave the
        // loop with a dangling reference before C++23.
        Json manifest = planet_manifest(planet);
        for (const auto& r : manifest["regions"]) {
            double dx = x - r["center"]["x"].get<double>(), dz = z - r["center"]["z"].get<double>();
            if (dx * dx + dz * dz < best) {
                best = dx * dx + dz * dz;
                region = r["key"];
            }
        }
        // insert reports true in `second` on the first visit alone. The planet prefix keeps equal
        // region keys on two planets apart.
        bool fresh = a.regions.insert(std::to_string(planet) + ":" + region).second;
        reply(res, 200, Json{{"data", {{"region_new", fresh}, {"region", region}}}});
    }));

    server.Get(api + R"(/systems/(-?\d+)/anomalies)", signed_in(s, [](Account&, const httplib::Request& req, httplib::Response& res) {
        auto id = capture_int(req, 1);
        // An id that capture_int rejects gives an empty list, not an error.
        reply(res, 200, Json{{"data", {{"anomalies", id ? anomalies(*id) : Json::array()}}}});
    }));

    server.Get(api + R"(/galaxy/sectors/(-?\d+)/(-?\d+)/(-?\d+))", signed_in(s, [](Account&, const httplib::Request& req, httplib::Response& res) {
        auto x = capture_int(req, 1), y = capture_int(req, 2), z = capture_int(req, 3);
        if (!x || !y || !z) return reply_message(res, 404, "Secteur inconnu.");
        // The default is 1 and larger requests are cut, so radius=9 is served as 2, which bounds
        // the size of the reply.
        int64_t radius = std::clamp<int64_t>(query_int(req, "radius", 1), 0, 2);
        reply(res, 200, Json{{"data", galaxy_sectors(*x, *y, *z, radius)}});
    }));

    server.Get(api + R"(/planets/(-?\d+)/chunks/(-?\d+)/(-?\d+))", signed_in(s, [&s](Account&, const httplib::Request& req, httplib::Response& res) {
        auto p = capture_int(req, 1), cx = capture_int(req, 2), cz = capture_int(req, 3);
        // The captures are tested before *p is read, since dereferencing an empty optional is
        // undefined.
        if (!p || !cx || !cz || !planet_known(s, *p)) return reply_message(res, 404, "Planète inconnue.");
        reply(res, 200, Json{{"data", {{"items", chunk_items(*p, *cx, *cz)}, {"content_version", "1"}}}});
    }));
}

}  // namespace tvs
