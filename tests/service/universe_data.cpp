// Star systems, planets and their manifests, anomalies, galaxy sectors and chunk content.
#include <cmath>
#include <cstdio>

#include "tests/service/service.h"

namespace tvs {

namespace {

// The system field holds the id of a SystemRow. The orbit has to be unique within a system,
// because the galaxy key of a planet is its system key, a colon and the orbit.
struct PlanetRow {
    int64_t id, system;
    const char *name, *terrain, *size;
    int orbit;
    bool home;
};
// There are two sets of coordinates: x and y go out as the flat position in universe_systems,
// while gx, gy and gz place the system in the galaxy and decide which 100-unit sector it belongs
// to.
struct SystemRow {
    int64_t id;
    const char *name, *key, *star_class;
    double x, y;
    double gx, gy, gz;
};

// By their galaxy positions these fall in sectors 0,0,-1 (Vimel), 0,-1,0 (Orsane) and -1,0,0
// (Kelmar). Moving one across a multiple of 100 moves it to another sector.
const SystemRow SYSTEMS[] = {
    {1, "Vimel", "vimel", "G", 30, 40, 12, 4, -30},
    {2, "Orsane", "orsane", "K", 70, 55, 60, -10, 20},
    {3, "Kelmar", "kelmar", "M", 45, 80, -80, 15, 45},
};
// Orbits may leave gaps: the second planet of Orsane has orbit 3, so its key is "orsane:3". Ids
// taken from State::next_planet_id must stay clear of the ids here, since the lookups by id try
// this table first.
const PlanetRow PLANETS[] = {
    {1, 1, "Vuded", "forest", "large", 1, true},  {2, 1, "Zuruzid", "glass", "medium", 2, false},
    {3, 2, "Talmis", "brine", "medium", 1, false}, {4, 2, "Ostréa", "forest", "small", 3, false},
    {5, 3, "Nérac", "glass", "large", 1, false},
};
const char* TERRAINS[] = {"forest", "glass", "brine"};
// REGION_NAMES, REGION_SUFFIXES and REGION_CENTERS are read with the same index in
// planet_manifest, so a region added to one needs a row in the others and a new loop bound there.
const char* REGION_NAMES[] = {"Vallée centrale", "Crêtes du nord", "Marais de l'ouest", "Plateau oriental"};
const char* REGION_SUFFIXES[] = {"centre", "nord", "ouest", "est"};
const double REGION_CENTERS[][2] = {{0, 0}, {400, -300}, {-450, 250}, {300, 500}};

// Turns part of a hash into a number from 0 up to, but not including, 1, in steps of 1/10007. The
// salt drops that many low bytes, so one hash serves several values; it must stay between 0 and 7,
// as a shift by 64 bits is undefined.
double unit(uint64_t h, int salt) { return double((h >> (salt * 8)) % 10007) / 10007.0; }

// The pointer leads into the constant table, so it stays valid for the whole run. Null means the
// id has no row, which is also the case for generated planets.
const PlanetRow* planet_row(int64_t id) {
    for (const auto& p : PLANETS)
        if (p.id == id) return &p;
    return nullptr;
}

const SystemRow* system_row(int64_t id) {
    for (const auto& s : SYSTEMS)
        if (s.id == id) return &s;
    return nullptr;
}

// Only the letters A to Z are lowered; the bytes of accented letters pass through unchanged, so
// "Nérac" gives "nérac". An id without a row, say 12, gives "planete-12".
std::string lower_slug(int64_t planet_id) {
    const PlanetRow* p = planet_row(planet_id);
    if (!p) return "planete-" + std::to_string(planet_id);
    std::string out;
    for (const char* c = p->name; *c; ++c) out += (*c >= 'A' && *c <= 'Z') ? char(*c - 'A' + 'a') : *c;
    return out;
}

// The seed formula is repeated in planet_manifest, and the two must agree for a planet to show one
// seed: planet 3 has 1021 in both.
Json planet_json(const PlanetRow& p) {
    return Json{{"id", p.id},           {"name", p.name},      {"star_system_id", p.system},
                {"seed", 1000 + p.id * 7}, {"type", p.terrain}, {"terrain", p.terrain},
                {"orbit", p.orbit},     {"size", p.size},      {"is_home", p.home},
                {"is_mine", p.home}};
}

// Rounds towards minus infinity. A plain cast would turn -30 / 100 into 0 and merge the sectors on
// either side of zero; here it gives -1.
int64_t floor_div(double v, double d) { return int64_t(std::floor(v / d)); }

// The systems of one galaxy sector: the known systems that lie in it, then generated ones.
Json sector_systems(int64_t sx, int64_t sy, int64_t sz) {
    Json list = Json::array();
    for (const auto& s : SYSTEMS) {
        if (floor_div(s.gx, 100) != sx || floor_div(s.gy, 100) != sy || floor_div(s.gz, 100) != sz) continue;
        Json planets = Json::array();
        for (const auto& p : PLANETS)
            if (p.system == s.id)
                planets.push_back({{"key", std::string(s.key) + ":" + std::to_string(p.orbit)}, {"name", p.name},
                                   {"orbit", p.orbit}});
        list.push_back({{"key", s.key}, {"x", s.gx}, {"y", s.gy}, {"z", s.gz}, {"name", s.name},
                        {"star_class", s.star_class}, {"planets", planets}});
    }
    char key_text[96];
    std::snprintf(key_text, sizeof key_text, "%lld.%lld.%lld", (long long)sx, (long long)sy, (long long)sz);
    // Everything generated below derives from this hash of the coordinates, so a sector yields the
    // same systems at each call. planet_for_galaxy_key relies on that when it builds a sector
    // again to check a key.
    uint64_t h = hash64(key_text);
    // Zero to two generated systems, on top of the known ones listed above.
    int count = int(h % 3);
    static const char* syllables[] = {"ka", "lo", "mi", "ra", "te", "vu", "zo", "ne", "si", "da"};
    static const char* classes = "OBAFGKM";
    for (int i = 0; i < count; ++i) {
        uint64_t hi = hash64(std::string(key_text) + "#" + std::to_string(i));
        char key[96];
        std::snprintf(key, sizeof key, "s%lld_%lld_%lld_%d", (long long)sx, (long long)sy, (long long)sz, i);
        // The three syllables come from overlapping parts of the hash, so they can repeat. Each
        // starts with a plain lower-case letter, which the capitalising arithmetic on the next
        // line needs.
        std::string name = std::string(syllables[hi % 10]) + syllables[(hi >> 4) % 10] + syllables[(hi >> 8) % 10];
        name[0] = char(name[0] - 'a' + 'A');
        Json planets = Json::array();
        // One to three planets, with orbits counted from 1 without gaps.
        int n_planets = 1 + int((hi >> 12) % 3);
        for (int n = 1; n <= n_planets; ++n)
            planets.push_back({{"key", std::string(key) + ":" + std::to_string(n)},
                               {"name", name + " " + std::to_string(n)}, {"orbit", n}});
        // Positions are the sector corner plus an offset rounded to a tenth: in sector 2, a unit
        // value of about 0.25 gives 200 + 250 / 10 = 225.
        list.push_back({{"key", key},
                        {"x", double(sx) * 100 + std::round(unit(hi, 1) * 1000) / 10},
                        {"y", double(sy) * 100 + std::round(unit(hi, 2) * 1000) / 10},
                        {"z", double(sz) * 100 + std::round(unit(hi, 3) * 1000) / 10},
                        {"name", name},
                        {"star_class", std::string(1, classes[(hi >> 20) % 7])},
                        {"planets", planets}});
    }
    return list;
}

}  // namespace

// Covers the table systems only; generated ones come out through galaxy_sectors.
Json universe_systems() {
    Json systems = Json::array();
    for (const auto& s : SYSTEMS) {
        Json planets = Json::array();
        for (const auto& p : PLANETS)
            if (p.system == s.id) planets.push_back(planet_json(p));
        systems.push_back({{"id", s.id},
                           {"name", s.name},
                           {"x", s.x},
                           {"y", s.y},
                           {"galaxy_position", Json::array({s.gx, s.gy, s.gz})},
                           {"galaxy_key", s.key},
                           {"star_class", s.star_class},
                           {"planets", planets}});
    }
    return systems;
}

// The map goes from galaxy key to id, so finding an id means walking its values. A generated
// planet counts as known once planet_for_galaxy_key has stored an id for it.
bool planet_known(const State& s, int64_t planet_id) {
    if (planet_row(planet_id)) return true;
    for (const auto& [key, id] : s.galaxy_planets)
        if (id == planet_id) return true;
    return false;
}

// Does not check that the planet exists: an id without a row still gets a full manifest, with a
// "planete-" slug. Callers that care ask planet_known first.
Json planet_manifest(int64_t planet_id) {
    std::string slug = planet_id == 1 ? "vuded-zuruzid" : lower_slug(planet_id);
    Json regions = Json::array();
    for (int i = 0; i < 4; ++i) {
        std::string key = slug + "-" + REGION_SUFFIXES[i];
        // Planet 1 has its own slug, and its first region ends in "-demo" instead of "-centre".
        if (planet_id == 1 && i == 0) key = "vuded-zuruzid-demo";
        // The terrains rotate with the id: planet 1 gets glass, brine, forest, glass. The id must
        // not be negative, or the remainder could index before the table.
        regions.push_back({{"key", key},
                           {"name", REGION_NAMES[i]},
                           {"terrain", TERRAINS[(planet_id + i) % 3]},
                           {"center", {{"x", REGION_CENTERS[i][0]}, {"z", REGION_CENTERS[i][1]}}}});
    }
    static const char* point_codes[][3] = {{"STR-0001", "poi", "Monolithe"},
                                           {"FLO-0003", "resource", "Lys des saumures"},
                                           {"FAU-0002", "creature", "Cerf de mousse"},
                                           {"ANO-0001", "poi", "Signal fantôme"}};
    Json points = Json::array();
    // Point i sits in region i, at a fixed offset from its centre, so the regions must be complete
    // before this loop reads their keys. The second point of planet 1 is "p1-2" at x 412, z -358.
    for (int i = 0; i < 4; ++i)
        points.push_back({{"id", "p" + std::to_string(planet_id) + "-" + std::to_string(i + 1)},
                          {"codex_code", point_codes[i][0]},
                          {"kind", point_codes[i][1]},
                          {"name", point_codes[i][2]},
                          {"x", REGION_CENTERS[i][0] + 12},
                          {"z", REGION_CENTERS[i][1] - 58},
                          {"region", regions[size_t(i)]["key"]}});
    return Json{{"seed", 1000 + planet_id * 7}, {"extent", 2048}, {"regions", regions}, {"points", points},
                {"ship", {{"x", 8}, {"z", 12}}}};
}

Json anomalies(int64_t system_id) {
    Json list = Json::array();
    // Generated systems have no row either, so they get an empty list, just like an unknown id.
    if (!system_row(system_id)) return list;
    static const char* kinds[] = {"wreck", "beacon", "cloud"};
    static const char* names[] = {"Épave dérivante", "Balise muette", "Nuage ionisé"};
    for (int i = 0; i < 3; ++i) {
        uint64_t h = hash64("anomaly:" + std::to_string(system_id) + ":" + std::to_string(i));
        // Subtracting 0.5 centres the spread on zero: x and z stay within 2000 either way and y
        // within 300. A unit value of 0.75 puts x at 1000.
        list.push_back({{"id", "anom-" + std::to_string(system_id) + "-" + std::to_string(i + 1)},
                        {"kind", kinds[i]},
                        {"codex_code", i == 0 ? "ANO-0002" : "ANO-0001"},
                        {"name", names[i]},
                        {"rarity", i == 0 ? "epic" : "rare"},
                        {"idx", i},
                        {"x", std::round((unit(h, 1) - 0.5) * 4000)},
                        {"y", std::round((unit(h, 2) - 0.5) * 600)},
                        {"z", std::round((unit(h, 3) - 0.5) * 4000)}});
    }
    return list;
}

// Returns the whole cube around the centre, (2 * radius + 1) cubed sectors: 27 for radius 1, 125
// for radius 2. The radius is not capped here, and a negative one gives no sectors.
Json galaxy_sectors(int64_t sx, int64_t sy, int64_t sz, int64_t radius) {
    Json sectors = Json::array();
    for (int64_t x = sx - radius; x <= sx + radius; ++x)
        for (int64_t y = sy - radius; y <= sy + radius; ++y)
            for (int64_t z = sz - radius; z <= sz + radius; ++z)
                sectors.push_back({{"sx", x}, {"sy", y}, {"sz", z}, {"systems", sector_systems(x, y, z)}});
    Json rules{{"jump_max_range", 300}, {"jump_base_seconds", 60}, {"jump_seconds_per_ly", 3},
               {"jump_max_seconds", 1200}};
    return Json{{"rules", rules}, {"sectors", sectors}};
}

std::optional<int64_t> planet_for_galaxy_key(State& s, const std::string& key) {
    // A key seen before returns its stored id, so a generated planet keeps one id for as long as
    // the state holds the entry.
    auto it = s.galaxy_planets.find(key);
    if (it != s.galaxy_planets.end()) return it->second;
    size_t colon = key.find(':');
    if (colon == std::string::npos) return std::nullopt;
    std::string system_key = key.substr(0, colon);
    for (const auto& sys : SYSTEMS) {
        if (system_key != sys.key) continue;
        // Table planets keep their fixed id and are not added to the map: "orsane:3" gives 4.
        // "orsane:2" matches no orbit and ends at the return below, without being tried as a
        // generated key.
        for (const auto& p : PLANETS)
            if (p.system == sys.id && key == system_key + ":" + std::to_string(p.orbit)) return p.id;
        return std::nullopt;
    }
    long long sx, sy, sz;
    int index;
    char tail;
    // The extra %c is there to fail: exactly four conversions means nothing follows the index,
    // while "s1_2_3_0x" converts five and is refused.
    if (std::sscanf(system_key.c_str(), "s%lld_%lld_%lld_%d%c", &sx, &sy, &sz, &index, &tail) != 4)
        return std::nullopt;
    if (std::llabs(sx) > 100000 || std::llabs(sy) > 100000 || std::llabs(sz) > 100000) return std::nullopt;
    for (const auto& sys : sector_systems(sx, sy, sz)) {
        // The parser also accepts spellings such as "s01_2_3_0". Comparing with the regenerated
        // key refuses those, along with an index the sector does not have.
        if (sys["key"] != system_key) continue;
        for (const auto& p : sys["planets"])
            if (p["key"] == key) {
                // The only place here that changes the state: the first lookup of a real generated
                // planet takes the next id and records it, while refused keys use up none.
                int64_t id = s.next_planet_id++;
                s.galaxy_planets[key] = id;
                return id;
            }
    }
    return std::nullopt;
}

int64_t journey_seconds(int64_t from_planet, int64_t to_planet) {
    const PlanetRow* a = planet_row(from_planet);
    const PlanetRow* b = planet_row(to_planet);
    // Generated planets have no row, so a journey from or to one takes this flat time, even within
    // a single system.
    if (!a || !b) return 240;
    if (a->system != b->system) return 180;
    // Planets 3 and 4, on orbits 1 and 3, are 60 + 20 * 2 = 100 seconds apart; a journey to the
    // same planet still takes 60.
    return 60 + 20 * std::abs(a->orbit - b->orbit);
}

Json chunk_items(int64_t planet_id, int64_t cx, int64_t cz) {
    static const char* kinds[] = {"resource", "resource", "loot", "creature"};
    static const char* codes[][3] = {{"FLO-0001", "MIN-0001", "FLO-0002"},
                                     {"FLO-0001", "MIN-0002", "FLO-0003"},
                                     {"MAT-0001", "REC-0901", "TEC-0001"},
                                     {"FAU-0001", "FAU-0002", "FAU-0003"}};
    std::string key = std::to_string(planet_id) + ":" + std::to_string(cx) + ":" + std::to_string(cz);
    // The content depends only on the planet and chunk coordinates, so asking again gives the same
    // one to four items.
    uint64_t h = hash64(key);
    int count = 1 + int(h % 4);
    Json list = Json::array();
    for (int i = 0; i < count; ++i) {
        uint64_t hi = hash64(key + "#" + std::to_string(i));
        // Picks the kind and the matching row of codes together. "resource" fills two of the four
        // rows, so it comes up about twice as often as the others.
        int k = int(hi % 4);
        std::string code = codes[k][(hi >> 8) % 3];
        const Json* entry = codex_entry(code);
        // A code without a codex entry still yields an item: it counts as common and shows its
        // code as its name.
        std::string rarity = entry ? (*entry)["rarity"].get<std::string>() : "common";
        // The final 300 applies to any rarity other than the three named.
        int respawn = rarity == "common" ? 150 : rarity == "rare" ? 600 : rarity == "epic" ? 1200 : 300;
        char id[16];
        // The id is the first letter of the kind and the position in the list, such as "r01" or
        // "c02". It is unique within a chunk only, since other chunks count from 1 again.
        std::snprintf(id, sizeof id, "%c%02d", kinds[k][0], i + 1);
        // Positions are in world units, with chunks 64 wide: in chunk -1, a unit value of about
        // 0.5 gives -64 + 32 = -32.
        list.push_back({{"id", id},
                        {"kind", kinds[k]},
                        {"codex_code", code},
                        {"name", entry ? (*entry)["name"] : Json(code)},
                        {"rarity", rarity},
                        {"x", double(cx) * 64 + std::round(unit(hi, 2) * 640) / 10},
                        {"z", double(cz) * 64 + std::round(unit(hi, 3) * 640) / 10},
                        {"respawn_seconds", respawn}});
    }
    return list;
}

}  // namespace tvs
