/*
 * Decides what lies in a chunk, either from records fetched over the network or from a seeded
 * draw. request() sends a call and notes it in _pending; the response handler checks the tag,
 * stores a good record and emits content_ready, after which cached() can return it. local() builds
 * a record of the same shape without touching the cache. Changes are written to disk by process()
 * after a delay, or by exit_tree() if some are still unsaved. enter_tree() has to run first, since
 * it picks the file, loads it and connects the handler.
 */
#include "game/world/chunk_content.h"

#include <cmath>

#include "engine/core/format.h"
#include "engine/core/fs.h"
#include "engine/core/log.h"
#include "engine/core/text.h"
#include "game/discovery/discovery_manager.h"
#include "game/world/chunk_manager.h"
#include "game/world/terrain.h"
#include "game/core/game_manager.h"
#include "game/networking/network_manager.h"
#include "game/universe/universe_manager.h"
#include "game/core/user_files.h"

namespace tv {

namespace {

constexpr int64_t CHUNK_SPAN = 64;

// A decimal integer written in full, nothing else (tags come back from the network).
bool parse_int(const std::string& s, int64_t& out) {
    // Twelve characters at most keep v far below the int64_t limit, so the loop needs no overflow
    // check. On failure out is left untouched.
    if (s.empty() || s.size() > 12) return false;
    size_t i = s[0] == '-' ? 1 : 0;
    if (i == s.size()) return false;
    int64_t v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
    }
    out = s[0] == '-' ? -v : v;
    return true;
}

bool test_mode() {
    auto* gm = GameManager::get();
    return gm && (gm->has_user_arg("--tv-test") || gm->has_user_arg("--tv-fresh"));
}

bool story_mode_on() {
    auto* gm = GameManager::get();
    return gm && gm->story_mode;
}

// The universe's planet and the one the planet scene shows (0 without a universe client).
int universe_planet() {
    auto* um = UniverseManager::get();
    return um ? um->planet_id : 0;
}

int shown_planet() {
    auto* um = UniverseManager::get();
    return um ? um->displayed_planet : 0;
}

bool universe_has_manifest() {
    auto* um = UniverseManager::get();
    return um && um->has_manifest();
}

std::string pick_cache_file() {
    bool story = story_mode_on();
    if (test_mode()) return story ? "test_story_chunk_cache.json" : "test_chunk_cache.json";
    return story ? "story_chunk_cache.json" : "chunk_cache.json";
}

// An integer 12 and a string "12" give the same text, so a change of type alone does not drop the
// cache. Other types give an empty text, which check_version() ignores.
std::string version_text(const eng::Variant& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number_integer()) return v.dump();
    return "";
}

}  // namespace

std::string ChunkContent::key(int cx, int cz) { return eng::format("%d:%d", cx, cz); }

std::string ChunkContent::_planet_key() const { return eng::format("%d", universe_planet()); }

std::string ChunkContent::_request_key(int cx, int cz) const {
    return eng::format("%d:%d:%d", universe_planet(), cx, cz);
}

bool ChunkContent::can_fetch() const {
    auto* nm = NetworkManager::get();
    return !story_mode_on() && universe_has_manifest() && shown_planet() == universe_planet() && nm &&
           nm->is_logged_in();
}

eng::Variant ChunkContent::cached(int cx, int cz) const {
    // Content of the universe's planet is only good for the world built for that same planet.
    if (shown_planet() != universe_planet()) return eng::Variant::object();
    auto planet = _cache.find(_planet_key());
    if (planet == _cache.end() || !planet->is_object()) return eng::Variant::object();
    auto rec = planet->find(key(cx, cz));
    if (rec == planet->end() || !rec->is_object()) return eng::Variant::object();
    return *rec;
}

void ChunkContent::store(int cx, int cz, const eng::Variant& record) {
    eng::Variant& planet = _cache[_planet_key()];
    if (!planet.is_object()) planet = eng::Variant::object();
    // Erasing first puts a renewed record back at the newest end; a plain assignment would leave
    // it in its old place, to be dropped too early. With 800 records held, a new chunk makes 801
    // and the one at the front goes.
    planet.erase(key(cx, cz));
    planet[key(cx, cz)] = record;
    while (planet.size() > size_t(MAX_CACHED)) planet.erase(planet.begin());
    _schedule_save();
}

void ChunkContent::check_version(const std::string& version) {
    if (version.empty()) return;
    std::string pk = _planet_key();
    std::string known = _versions.contains(pk) && _versions[pk].is_string() ? _versions[pk].get<std::string>() : "";
    if (known == version) return;
    // A planet whose version changes, say from "40" to "41", loses its cached chunks; other
    // planets keep theirs.
    _cache.erase(pk);
    _versions[pk] = version;
    _schedule_save();
}

// Each change restarts the delay, so a burst of arriving chunks ends in one write 15 seconds after
// the last.
void ChunkContent::_schedule_save() {
    _dirty = true;
    _save_in = SAVE_DELAY;
}

// True means an answer is awaited, also when an earlier call for this chunk is still pending.
// False means nothing was sent: fetching is not possible now, or three calls are already open.
bool ChunkContent::request(int cx, int cz) {
    if (!can_fetch()) return false;
    std::string rk = _request_key(cx, cz);
    if (_pending.count(rk)) return true;
    if (int(_pending.size()) >= MAX_PENDING) return false;
    // Noted before the call, so that even an answer given at once would find its entry to clear.
    _pending[rk] = TIMEOUT;
    if (auto* nm = NetworkManager::get())
        nm->universe_call("GET", eng::format("planets/%d/chunks/%d/%d", universe_planet(), cx, cz), eng::Variant(),
                          "uni_chunk_" + rk);
    return true;
}

bool ChunkContent::is_waiting(int cx, int cz) const {
    auto it = _pending.find(_request_key(cx, cz));
    return it != _pending.end() && it->second > 0.0;
}

void ChunkContent::_on_universe_response(const std::string& tag, int status, const eng::Variant& data) {
    if (!eng::text::starts_with(tag, "uni_chunk_")) return;
    // The prefix is 10 characters long: "uni_chunk_3:-2:5" leaves "3:-2:5", the same text
    // _request_key() made, so it also serves to clear _pending.
    std::string rest = tag.substr(10);
    auto parts = eng::text::split(rest, ":");
    int64_t planet = 0, cx = 0, cz = 0;
    if (parts.size() != 3) return;
    // Chunk numbers outside int range cannot name a chunk of ours.
    if (!parse_int(parts[0], planet) || !parse_int(parts[1], cx) || !parse_int(parts[2], cz) ||
        std::llabs(cx) > (1 << 28) || std::llabs(cz) > (1 << 28)) {
        eng::log_warning("Réponse de tronçon ignorée : " + tag);
        return;
    }
    _pending.erase(rest);
    eng::Variant d = data.is_object() ? data.value("data", eng::Variant()) : eng::Variant();
    // The planet can change while a call is open, and store() files under the current one, so a
    // record for another planet must not get through.
    if (status == 200 && d.is_object() && d.contains("items") && d["items"].is_array() && planet == universe_planet()) {
        // Has to come before store(): a new version clears the planet's records, which would
        // include this one.
        check_version(version_text(d.value("content_version", eng::Variant())));
        store(int(cx), int(cz), {{"cx", cx}, {"cz", cz}, {"items", d["items"]}, {"source", "server"}});
    }
    // Emitted for a failed status too, so a listener must be ready to find nothing in cached().
    content_ready.emit(int(cx), int(cz));
}

void ChunkContent::_add_item(eng::Variant& items, std::string_view kind, std::string_view code, double x,
                             double z) const {
    std::string name(code), rarity;
    if (auto* dm = DiscoveryManager::get()) {
        auto it = dm->local_data.find(std::string(code));
        if (it != dm->local_data.end() && it->second) {
            name = it->second->display_name;
            rarity = it->second->rarity;
        }
    }
    // The number counts the whole list, not the kind: after 12 resources the first loot item is
    // "l13". kind must not be empty.
    std::string id = std::string(1, kind[0]) + eng::format("%02d", int(items.size()) + 1);
    items.push_back({{"id", id},
                     {"kind", kind},
                     {"codex_code", code},
                     {"name", name},
                     {"rarity", rarity},
                     {"x", x},
                     {"z", z},
                     {"respawn_seconds", respawn_seconds(rarity)}});
}

eng::Variant ChunkContent::local(int cx, int cz) const {
    int64_t seed = terrain ? terrain->world_seed : 7;
    // One generator feeds all the draws below in a fixed order, which is what makes a chunk come
    // out the same again. Adding, removing or moving a draw changes whatever follows it.
    eng::Rng rng(ChunkManager::chunk_seed(seed, cx, cz));
    const double ox = double(CHUNK_SPAN * cx), oz = double(CHUNK_SPAN * cz);
    struct Spot {
        bool found = false;
        double x = 0, z = 0;
    };
    // Tries up to 8 points, 1 m or more inside the chunk's edges: chunk 2 draws x from 129 to 191.
    // A biome of -1 takes the first point; without terrain a real biome is never met and the item
    // is left out.
    auto spot = [&](int biome) {
        for (int t = 0; t < 8; ++t) {
            double x = ox + rng.randf_range(1.0f, 63.0f);
            double z = oz + rng.randf_range(1.0f, 63.0f);
            if (biome < 0 || (terrain && terrain->biome_index(float(x), float(z)) == biome))
                return Spot{true, x, z};
        }
        return Spot{};
    };
    eng::Variant items = eng::Variant::array();
    for (int64_t n = rng.randi_range(10, 15); n > 0; --n) {
        const auto& row = _weighted(rng, RESOURCES);
        if (Spot s = spot(row.biome); s.found) _add_item(items, "resource", row.code, s.x, s.z);
    }
    for (int64_t n = rng.randi_range(3, 6); n > 0; --n) {
        const auto& row = _weighted(rng, LOOT);
        if (Spot s = spot(-1); s.found) _add_item(items, "loot", row.code, s.x, s.z);
    }
    for (int64_t n = rng.randi_range(2, 4); n > 0; --n) {
        const auto& row = CREATURES[rng.randi() % CREATURES.size()];
        // An epic creature passes about 3 times in 10. A refused one still uses up its turn, so a
        // chunk can hold fewer than 2 creatures.
        if (row.rarity == "epic" && rng.randf() > 0.3f) continue;
        if (Spot s = spot(row.biome); s.found) _add_item(items, "creature", row.code, s.x, s.z);
    }
    if (rng.randf() < 0.18f) {
        Spot s = spot(-1);
        bool structure = rng.randf() < 0.6f;
        if (s.found) _add_item(items, "poi", structure ? "STR-0001" : "ANO-0001", s.x, s.z);
    }
    if (!universe_has_manifest()) {
        for (const auto& st : STARTERS) {
            // floor() keeps negative positions in the right chunk: x = -10 gives -1, where
            // truncation would give 0.
            if (int(std::floor(st.x / 64.0)) != cx || int(std::floor(st.z / 64.0)) != cz) continue;
            bool poi = st.code.starts_with("STR") || st.code.starts_with("ANO");
            _add_item(items, poi ? "poi" : "resource", st.code, st.x, st.z);
        }
    }
    return {{"cx", cx}, {"cz", cz}, {"items", items}, {"source", "local"}};
}

bool ChunkContent::_save() {
    _dirty = false;
    eng::Variant file = {{"version", 2}, {"planets", _cache}, {"content_versions", _versions}};
    return eng::fs::write_atomic(eng::fs::user_path(cache_path), file.dump());
}

bool ChunkContent::_load() {
    const std::string path = eng::fs::user_path(cache_path);
    eng::Variant v;
    UserFileRead read = read_user_json(path, MAX_CACHE_FILE_BYTES, v, [](const eng::Variant& v) { return v.is_object(); });
    if (read == UserFileRead::Damaged) keep_damaged(path, "", "Cache des tronçons illisible : " + cache_path);
    if (read != UserFileRead::Good) return false;
    eng::Variant planets = v.value("planets", eng::Variant());
    eng::Variant versions = v.value("content_versions", eng::Variant());
    // A section that is missing or of the wrong type becomes an empty object, so later code can
    // index it as one.
    _cache = planets.is_object() ? planets : eng::Variant::object();
    _versions = versions.is_object() ? versions : eng::Variant::object();
    return true;
}

void ChunkContent::enter_tree() {
    cache_path = pick_cache_file();
    if (test_mode()) {
        // Has to come before _load(), so that a test run starts without records left by the one
        // before.
        eng::fs::remove_file(eng::fs::user_path(cache_path));
        if (story_mode_on()) eng::fs::remove_file(eng::fs::user_path("test_chunk_cache.json"));
    }
    _load();
    if (auto* nm = NetworkManager::get())
        nm->universe_response.connect(this, [this](std::string tag, int status, eng::Variant data) {
            _on_universe_response(tag, status, data);
        });
}

void ChunkContent::exit_tree() {
    if (_dirty) _save();
}

void ChunkContent::process(double dt) {
    // An expired call is dropped without a signal: is_waiting() turns false and its slot is free.
    // A late answer is still accepted, as the handler does not require the entry.
    for (auto it = _pending.begin(); it != _pending.end();) {
        it->second -= dt;
        it = it->second <= 0.0 ? _pending.erase(it) : std::next(it);
    }
    if (_dirty) {
        _save_in -= dt;
        if (_save_in <= 0.0) _save();
    }
}

}  // namespace tv
