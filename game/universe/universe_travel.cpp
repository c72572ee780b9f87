// UniverseManager, second half: journeys, the region the player walks in with its presence
// reports, the anomalies of star systems and the galaxy sectors.
#include <algorithm>
#include <cmath>

#include "engine/core/format.h"
#include "engine/core/text.h"
#include "game/core/game_manager.h"
#include "game/core/upward_hooks.h"
#include "game/universe/reply_values.h"
#include "game/universe/universe_manager.h"

namespace tv {

namespace {

const std::string ANOMALIES_TAG = "uni_anomalies_";

// The nearest multiple of step, halves upward.
double round_up_half(double v, double per_unit) { return std::floor(v * per_unit + 0.5) / per_unit; }

// What the player is told a region is called: its name, else its key.
std::string region_label(const eng::Variant& region) {
    std::string name = eng::get_string(region, "name");
    return name.empty() ? eng::get_string(region, "key") : name;
}

// The planet scene's player while a planet scene is shown; null otherwise.
eng::Node3D* shown_player(const UniverseManager&) {
    auto* gm = GameManager::get();
    const UpwardHooks& hooks = UpwardHooks::get();
    if (!gm || !gm->world.get() || !hooks.scene_player) return nullptr;
    return hooks.scene_player();
}

// A key takes precedence over the number: from 3 to 7 gives "3>7", and from 3 to key "abc" gives
// "3>abc" whatever to is. Requests and decided_seconds must both build their keys here to match.
std::string trip_key(int from, int to, const std::string& key) {
    return std::to_string(from) + ">" + (key.empty() ? std::to_string(to) : key);
}

}  // namespace

// --- journeys ---

bool UniverseManager::in_transit() const {
    // The flag alone is not enough: without local_arrival no remaining time could be worked out.
    // The clock is not consulted, so a journey past its arrival time stays in transit until an
    // answer ends it.
    return eng::get_bool(journey, "in_transit") && finite_member(journey, "local_arrival").has_value();
}

double UniverseManager::remaining_seconds() const {
    auto arrival = finite_member(journey, "local_arrival");
    // Stops at 0 once the arrival time has passed, and is also 0 when there is no journey.
    return arrival ? std::max(0.0, *arrival - _now()) : 0.0;
}

double UniverseManager::progress() const {
    // The lower bound of 1 prevents a division by zero. With a duration of 200 and 50 seconds
    // remaining, progress is 1 - 50 / 200 = 0.75.
    double duration = std::max(eng::get_number(journey, "duration_seconds", 1.0), 1.0);
    return std::clamp(1.0 - remaining_seconds() / duration, 0.0, 1.0);
}

eng::Vec3 UniverseManager::galaxy_here() const {
    if (!in_transit()) return current_galaxy_pos();
    eng::Vec3 from = galaxy_pos_of(int(whole_member(journey, "from_planet_id").value_or(0)));
    eng::Vec3 to = galaxy_pos_of(int(whole_member(journey, "to_planet_id").value_or(0)));
    // Unknown ends are sorted out first, since interpolating with infinities would give infinities
    // or NaN. With one end known the result is that end; with neither it is still "no position".
    if (is_none(to)) return from;
    if (is_none(from)) return to;
    return from + (to - from) * float(progress());
}

void UniverseManager::_take_journey(const eng::Variant& record) {
    if (!record.is_object() || record.empty()) return;
    journey = record;
    // The service gives the time left, which goes stale; it is turned into a fixed arrival time on
    // the local clock. 60 seconds left at 1000 becomes 1060, so after a restart at 1040 the cached
    // journey has 20 left.
    if (eng::get_bool(record, "in_transit"))
        journey["local_arrival"] = _now() + eng::get_number(record, "remaining_seconds", 0.0);
    else
        journey.erase("local_arrival");
    journey_updated.emit(journey);
}

std::string UniverseManager::refusal_message(const eng::Variant& reply) {
    const eng::Variant& errors = eng::get_dict(reply, "errors");
    // errors maps names to lists of texts. The first list that starts with a string supplies the
    // message; then comes "message", then DEFAULT_REFUSAL.
    for (auto it = errors.begin(); it != errors.end(); ++it) {
        if (!it->is_array() || it->empty()) continue;
        const eng::Variant& first = (*it)[0];
        if (first.is_string()) return first.get<std::string>();
    }
    std::string message = eng::get_string(reply, "message");
    return message.empty() ? DEFAULT_REFUSAL : message;
}

double UniverseManager::decided_seconds(int from, int to, const std::string& key) const {
    auto it = _decided.find(trip_key(from, to, key));
    return it == _decided.end() ? -1.0 : it->second;
}

void UniverseManager::start_journey(int to_id) {
    // Noted before the request goes out, because the answer does not name the trip in a form
    // _on_travel_reply uses; it files the duration under this key.
    _asked_trip = trip_key(planet_id, to_id, "");
    _call("POST", "journeys", {{"from_planet_id", planet_id}, {"to_planet_id", to_id}}, "uni_journey");
}

void UniverseManager::start_journey_key(const std::string& key) {
    // The 0 is only a filler, as trip_key ignores the number when a key is given.
    _asked_trip = trip_key(planet_id, 0, key);
    _call("POST", "journeys", {{"from_planet_id", planet_id}, {"to_galaxy_key", key}}, "uni_journey");
}

void UniverseManager::redirect_journey(int to_id, const std::string& key) {
    _asked_trip.clear();  // a new course from mid-way says nothing of the trip from a planet
    eng::Variant body = key.empty() ? eng::Variant{{"to_planet_id", to_id}} : eng::Variant{{"to_galaxy_key", key}};
    _call("POST", "journeys/redirect", body, "uni_journey", true);
}

void UniverseManager::check_journey() { _call("GET", "me/journey", nullptr, "uni_me_journey"); }

// --- regions and presence ---

eng::Variant UniverseManager::region_at(double x, double z) const {
    const eng::Variant* best = nullptr;
    double best_d2 = 0.0;
    for (const eng::Variant& region : eng::get_list(manifest, "regions")) {
        if (!region.is_object()) continue;
        const eng::Variant& center = eng::get_dict(region, "center");
        double dx = x - eng::get_number(center, "x"), dz = z - eng::get_number(center, "z");
        double d2 = dx * dx + dz * dz;
        // The region with the nearest centre wins, and on a tie the one listed first. Squared
        // distances suffice to compare: at x = 60, centres at 0 and 100 on the same z give 3600
        // and 1600, so the second is taken. No regions gives an empty dictionary.
        if (!best || d2 < best_d2) {
            best = &region;
            best_d2 = d2;
        }
    }
    return best ? *best : eng::Variant::object();
}

void UniverseManager::send_presence() {
    eng::Node3D* player = shown_player(*this);
    if (!player) return;
    // Reset before the position is checked, so an unusable position is tried again after a full
    // interval and not every frame.
    _presence_t = 0.0;
    eng::Vec3 pos = player->global_position();
    // Not null here: shown_player returns a player only when a GameManager exists.
    auto* gm = GameManager::get();
    // Whole degrees for the heading and tenths for the position below: 12.34 becomes floor(123.4 +
    // 0.5) / 10 = 12.3.
    double heading = round_up_half(eng::rad_to_deg(gm->local_player_state->yaw), 1.0);
    // A broken position or facing cannot be written as JSON numbers; nothing is reported then.
    if (!std::isfinite(pos.x) || !std::isfinite(pos.z) || !(std::fabs(heading) < 1e15)) return;
    _call("POST", "me/presence",
          {{"planet_id", planet_id},
           {"x", round_up_half(pos.x, 10.0)},
           {"z", round_up_half(pos.z, 10.0)},
           {"heading", int64_t(heading)}},
          "uni_presence");
}

void UniverseManager::process(double dt) { _track_region(dt); }

void UniverseManager::_track_region(double dt) {
    // The regions belong to planet_id and the player's position to the displayed planet, so they
    // can be compared only when the two are the same.
    if (!has_manifest() || displayed_planet != planet_id || in_transit() || !_signed_in()) return;
    eng::Node3D* player = shown_player(*this);
    if (!player || !player->is_inside_tree() || !player->is_visible_in_tree()) return;
    eng::Vec3 pos = player->global_position();
    eng::Variant region = region_at(pos.x, pos.z);
    std::string key = eng::get_string(region, "key");
    if (key != region_key) {
        // The first region after a start or a reset is signalled and reported, but shown without a
        // toast because the player has not crossed a border.
        bool first = region_key.empty();
        region_key = key;
        region_changed.emit(key, eng::get_string(region, "name"));
        if (!first) GameManager::get()->toast(eng::format("Région : %s", region_label(region)), "info");
        // Entering a region reports at once and restarts the interval, so the regular report
        // follows a full PRESENCE_INTERVAL later.
        send_presence();
        return;
    }
    _presence_t += dt;
    if (_presence_t >= PRESENCE_INTERVAL) send_presence();
}

// --- anomalies and galaxy ---

eng::Variant UniverseManager::anomalies_for(int system_id) const {
    return eng::get_list(anomalies, std::to_string(system_id));
}

void UniverseManager::fetch_anomalies(int system_id) {
    if (system_id <= 0) return;
    _call("GET", eng::format("systems/%d/anomalies", system_id), nullptr, ANOMALIES_TAG + std::to_string(system_id));
}

void UniverseManager::fetch_galaxy_around(const eng::Vec3& pos) {
    // "No position" (infinite) has no sector.
    if (is_none(pos)) return;
    eng::IVec3 s = GalaxyCache::sector_of(pos);
    _call("GET", eng::format("galaxy/sectors/%d/%d/%d?radius=1", s.x, s.y, s.z), nullptr, "uni_galaxy");
}

// --- answers ---

void UniverseManager::_on_travel_reply(const std::string& tag, int code, const eng::Variant& reply) {
    const eng::Variant& data = reply_data(reply);
    if (tag == "uni_journey") {
        if (code < 300) {
            auto duration = finite_member(data, "duration_seconds");
            // Only an answer to a start request has a trip noted. A redirect uses the same tag but
            // clears the note first, so its duration is not filed under a trip from a planet.
            if (!_asked_trip.empty() && eng::get_bool(data, "in_transit") && duration && *duration > 0.0)
                _decided[_asked_trip] = *duration;
            _asked_trip.clear();
            _take_journey(data);
            _write_cache();
        } else {
            // A refused trip is forgotten too, so that its key cannot be paired with a later
            // answer.
            _asked_trip.clear();
            journey_refused.emit(refusal_message(reply));
        }
    } else if (tag == "uni_me_journey") {
        if (code != 200) return;
        // Taken before set_planet, whose notice depends on in_transit(). While moving, the current
        // planet is left as it is.
        _take_journey(eng::get_dict(data, "journey"));
        bool moving = data.contains("in_transit") && data["in_transit"] == true;
        if (!moving)
            if (auto id = current_planet_of(data)) set_planet(int(*id));
        _write_cache();
    } else if (eng::text::starts_with(tag, ANOMALIES_TAG)) {
        auto id = whole_number(eng::parse_json(tag.substr(ANOMALIES_TAG.size())));
        if (!id || *id <= 0 || code != 200) return;
        // The new list replaces the former one for that system, so an empty answer clears its
        // anomalies.
        anomalies[std::to_string(*id)] = eng::get_list(data, "anomalies");
        anomalies_ready.emit(int(*id));
        _write_cache();
    } else if (tag == "uni_galaxy") {
        // The file is written and the signal emitted only when the reply brought at least one
        // system.
        if (code == 200 && galaxy.ingest(data) > 0) {
            galaxy.save_file();
            galaxy_changed.emit();
        }
    } else if (tag == "uni_presence") {
        if (code != 200 || !eng::get_bool(data, "region_new")) return;
        eng::Node3D* player = shown_player(*this);
        // The planet scene may have closed between the report and its answer; there is then no
        // position to name a region from.
        if (!player) return;
        eng::Vec3 pos = player->global_position();
        GameManager::get()->toast(eng::format("Nouvelle région explorée : %s", region_label(region_at(pos.x, pos.z))),
                                  "success");
    }
}

}  // namespace tv
