// Codex, items, recipes, categories, events and the downloadable update of the stand-in.
#include <zlib.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "tests/service/service.h"
#include "tests/support/zip_writer.h"

namespace tvs {

namespace {

struct EntryRow {
    const char *code, *name, *category, *rarity, *summary;
};

// Categories use the game's keys. The pages of crafted things (MAT-, REC-, TEC-) carry the names of
// the items they describe, as the game's content check expects of any service.
const EntryRow ENTRY_ROWS[] = {
    {"FLO-0001", "Fougère lumineuse", "flora", "common", "Une fougère qui luit faiblement la nuit."},
    {"FLO-0002", "Cristalline", "flora", "uncommon", "Plante aux feuilles de verre."},
    {"FLO-0003", "Lys des saumures", "flora", "rare", "Fleur qui pousse dans l'eau salée."},
    {"FLO-0004", "Mousse d'ombre", "flora", "common", "Mousse sombre des sous-bois."},
    {"MIN-0001", "Quartz brut", "minerals", "uncommon", "Un cristal commun des collines."},
    {"MIN-0002", "Sel noir", "minerals", "rare", "Un dépôt salin des plaines de saumure."},
    {"MIN-0003", "Opale vive", "minerals", "epic", "Une pierre qui change de couleur."},
    {"MAT-0001", "Fibre tressée", "materials", "uncommon", "Des fibres de fougère tressées serré."},
    {"REC-0901", "Lampe de terrain", "recipes", "common", "Le plan d'une lampe portative."},
    {"TEC-0001", "Résonateur", "technologies", "rare", "Un module qui amplifie les échos."},
    {"FAU-0001", "Glisseur des verres", "fauna", "common", "Petit animal qui glisse sur le verre."},
    {"FAU-0002", "Cerf de mousse", "fauna", "rare", "Grand herbivore des forêts."},
    {"FAU-0003", "Raie des saumures", "fauna", "epic", "Créature volante des côtes salées."},
    {"FAU-0004", "Scarabée cuivré", "fauna", "common", "Insecte aux reflets métalliques."},
    {"STR-0001", "Monolithe", "structures", "rare", "Une pierre dressée au sommet d'une colline."},
    {"ANO-0001", "Signal fantôme", "anomalies", "rare", "Une émission radio sans source visible."},
    {"ANO-0002", "Épave dérivante", "anomalies", "epic", "Les restes d'un vaisseau en orbite."},
    {"BIO-0001", "Forêt", "biomes", "common", "Forêts tempérées et humides."},
    {"BIO-0002", "Plaines de verre", "biomes", "uncommon", "Étendues vitrifiées et brillantes."},
    {"BIO-0003", "Côtes de saumure", "biomes", "rare", "Rivages salés et brumeux."},
};

// Turns a table row into the JSON a client gets. The observers (0 to 499) and the mass (1 to 90
// kg) are taken from a hash of the code, so an entry shows the same figures each time without a
// column for them. Only ANO- entries have discovery conditions; the others carry null.
Json make_entry(const EntryRow& r) {
    std::string code = r.code;
    Json relations = Json::array();
    // rfind with position 0 can match only at the very start, so it tests the prefix. Both target
    // codes are rows of the table above, so a client that follows a relation finds an entry.
    if (code.rfind("FAU-", 0) == 0) relations.push_back({{"code", "BIO-0001"}, {"type", "habitat"}});
    if (code.rfind("FLO-", 0) == 0) relations.push_back({{"code", "FAU-0002"}, {"type", "nourrit"}});
    return Json{
        {"code", code},
        {"name", r.name},
        {"category", r.category},
        {"rarity", r.rarity},
        {"summary", r.summary},
        {"description", std::string(r.summary) + " Observée par les premiers explorateurs de la région."},
        {"discovery_conditions", code.rfind("ANO-", 0) == 0 ? Json("Scanner depuis l'espace.") : Json(nullptr)},
        {"relations", relations},
        {"observers", int64_t(hash64(code) % 500)},
        {"version", 1},
        {"attributes", Json::array({{{"label", "Masse"}, {"value", int64_t(hash64(code) % 90) + 1}, {"unit", "kg"}},
                                    {{"label", "Origine"}, {"value", "Vimel"}, {"unit", nullptr}}})},
        {"image", nullptr},
        {"image_url", nullptr},
    };
}

// effect is a key and a value joined by a colon, such as "bag:8", or a null pointer for an item
// without one, which is served as JSON null.
struct ItemRow {
    const char *code, *slug, *name, *category, *rarity, *icon;
    int stack_max;
    const char* effect;
};

// Recipes name their results and ingredients by slug, not by code. A slug changed here has to
// change in recipes() as well, or a recipe points at an item that is not served.
const ItemRow ITEM_ROWS[] = {
    {"ITM-0001", "fibre", "Fibre végétale", "resource", "common", "leaf", 99, nullptr},
    {"ITM-0002", "quartz", "Quartz", "resource", "uncommon", "crystal", 50, nullptr},
    {"ITM-0003", "ferraille", "Ferraille", "material", "uncommon", "gear", 50, nullptr},
    {"ITM-0011", "bottes_legeres", "Bottes légères", "tool", "rare", "boot", 1, "speed:1.2"},
    {"ITM-0017", "lentille", "Lentille de scanner", "module", "rare", "lens", 1, "scan:1.5"},
    {"ITM-0018", "sacoche", "Sacoche", "tool", "uncommon", "bag", 1, "bag:8"},
    {"ITM-0019", "balise", "Balise", "building", "common", "beacon", 10, "requires:laboratory"},
    {"ITM-0027", "ration", "Ration", "consumable", "common", "food", 20, nullptr},
};

}  // namespace

const std::vector<Json>& codex_entries() {
    // The list is built on the first call and kept until the program ends, so references to it and
    // pointers into it stay valid.
    static const std::vector<Json> entries = [] {
        std::vector<Json> out;
        for (const auto& r : ENTRY_ROWS) out.push_back(make_entry(r));
        return out;
    }();
    return entries;
}

const Json* codex_entry(const std::string& code) {
    // The search is linear and the pointer leads into the shared list, so the caller must not free
    // it. An unknown code gives null.
    for (const auto& e : codex_entries())
        if (e["code"] == code) return &e;
    return nullptr;
}

namespace {
// Generated entries count from here, which keeps their codes apart from ANO-0001 and ANO-0002 in
// the table.
constexpr int64_t EXTRA_FIRST = 1000;

Json extra_entry(int64_t i) {
    char code[32];
    std::snprintf(code, sizeof code, "ANO-%04lld", static_cast<long long>(EXTRA_FIRST + i));
    // The row only points at the local buffer. That works because make_entry copies the text into
    // the JSON before this function returns.
    EntryRow row{code, "Anomalie relevée", "anomalies", "common", "Une anomalie parmi d'autres."};
    return make_entry(row);
}
}  // namespace

std::vector<Json> served_codex(const State& s) {
    // This is a copy, because the number of generated entries depends on the state while the
    // shared list must stay as it is. With extra_codex at 3, the codes ANO-1000 to ANO-1002 follow
    // the table.
    std::vector<Json> all = codex_entries();
    for (int64_t i = 0; i < s.extra_codex; ++i) all.push_back(extra_entry(i));
    return all;
}

std::optional<Json> served_entry(const State& s, const std::string& code) {
    // The table goes first, so its own ANO- entries never reach the arithmetic below.
    if (const Json* e = codex_entry(code)) return *e;
    if (code.size() == 8 && code.rfind("ANO-", 0) == 0) {
        // The number after the prefix is turned back into an index: ANO-1005 gives 5, which is
        // served only if extra_codex is at least 6. strtoll stops at the first character that is
        // no digit, so ANO-12ab gives 12 - 1000 = -988 and is turned down by the range check.
        int64_t n = std::strtoll(code.c_str() + 4, nullptr, 10) - EXTRA_FIRST;
        if (n >= 0 && n < s.extra_codex && extra_entry(n)["code"] == code) return extra_entry(n);
    }
    return std::nullopt;
}

const std::vector<Json>& items() {
    static const std::vector<Json> list = [] {
        std::vector<Json> out;
        for (const auto& r : ITEM_ROWS)
            out.push_back({{"code", r.code}, {"slug", r.slug}, {"name", r.name}, {"category", r.category},
                           {"rarity", r.rarity}, {"icon", r.icon}, {"stack_max", r.stack_max},
                           {"effect", r.effect ? Json(r.effect) : Json(nullptr)},
                           {"description", std::string(r.name) + " fabriqué ou récolté sur Vuded."}});
        return out;
    }();
    return list;
}

const std::vector<Json>& recipes() {
    static const std::vector<Json> list = {
        {{"code", "REC-0001"}, {"slug", "sacoche"}, {"name", "Sacoche"},
         {"result", {{"item", "sacoche"}, {"quantity", 1}}}, {"station", "main"}, {"tier", 1}, {"craft_seconds", 4},
         {"ingredients", Json::array({{{"item", "fibre"}, {"quantity", 6}}})}},
        {{"code", "REC-0005"}, {"slug", "lentille"}, {"name", "Lentille de scanner"},
         {"result", {{"item", "lentille"}, {"quantity", 1}}}, {"station", "laboratory"}, {"tier", 2},
         {"craft_seconds", 12},
         {"ingredients", Json::array({{{"item", "quartz"}, {"quantity", 3}}, {{"item", "ferraille"}, {"quantity", 2}}})}},
        {{"code", "REC-0013"}, {"slug", "balise"}, {"name", "Balise"},
         {"result", {{"item", "balise"}, {"quantity", 2}}}, {"station", "workshop"}, {"tier", 1}, {"craft_seconds", 8},
         {"ingredients", Json::array({{{"item", "ferraille"}, {"quantity", 4}}})}},
    };
    return list;
}

Json categories() {
    Json list = Json::array();
    // Each category used in ENTRY_ROWS has a row here; a new one there needs its key and name
    // added.
    const char* rows[][2] = {{"flora", "Flore"},           {"fauna", "Faune"},           {"minerals", "Minéraux"},
                             {"materials", "Matériaux"},   {"structures", "Structures"}, {"anomalies", "Anomalies"},
                             {"biomes", "Biomes"},         {"technologies", "Technologies"}, {"recipes", "Recettes"}};
    for (auto& r : rows) list.push_back({{"key", r[0]}, {"name", r[1]}});
    return Json{{"data", list}};
}

Json events() {
    // The two lists have different shapes: a running event has name and ends_at, a coming one
    // title and starts_at.
    return Json{{"active", Json::array({{{"name", "Semaine des anomalies"}, {"ends_at", "2027-01-07"}}})},
                {"upcoming", Json::array({{{"title", "Grande migration des raies"}, {"starts_at", "2027-02-01"}}})}};
}

Json content_manifest() {
    Json m{{"codex", Json::object()}, {"items", Json::object()}, {"recipes", Json::object()}};
    // The manifest maps each code to a version number. Codex entries bring their own, while items
    // and recipes have no such field and count as 1. Generated anomalies are not listed, since
    // this reads the fixed table and not served_codex.
    for (const auto& e : codex_entries()) m["codex"][e["code"].get<std::string>()] = e["version"];
    for (const auto& i : items()) m["items"][i["code"].get<std::string>()] = 1;
    for (const auto& r : recipes()) m["recipes"][r["code"].get<std::string>()] = 1;
    return m;
}

// The data file the content patch replaces, as the patch holds it.
const std::string& patched_file_name() {
    static const std::string name = "resources/items/corail.json";
    return name;
}

const std::string& patched_file_text() {
    // The raw string goes into the patch byte for byte, from the first brace to the line break
    // after the last one.
    static const std::string text = R"({
  "id": "corail",
  "display_name": "Corail",
  "description": "Branches de corail de verre, plus solides depuis le contenu 9.9.9.",
  "codex_code": "",
  "category": "resource",
  "rarity": "uncommon",
  "icon": "flora",
  "stack_max": 0,
  "effect": "",
  "color": [0.55, 0.85, 0.95]
}
)";
    return text;
}

// The update file: a content patch (a zip) replacing one data file, with 2 MiB of generated
// bytes stored beside it so that a client sees the download progress.
const std::string& download_bytes() {
    // The zip is made once, on the first call, and later calls return the same bytes. If the
    // temporary file or the zip cannot be written, the result is empty and stays empty for the
    // rest of the run.
    static const std::string bytes = [] {
        std::string bulk(2 * 1024 * 1024, '\0');
        // The start value must not be zero: shifts and exclusive-ors of zero give zero again, and
        // the whole block would be zeros. Being fixed, it also gives the same bytes in each run.
        uint64_t x = 0x9E3779B97F4A7C15ull;
        for (auto& c : bulk) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            c = char(x & 0xFF);
        }
        // mkstemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char path[] = "/tmp/tv_service_patch_XXXXXX";
        int fd = mkstemp(path);
        if (fd < 0) return std::string();
        // Only the unique name is needed; the zip is then written and read back by path.
        close(fd);
        std::string out;
        if (tvtest::write_zip(path, {{patched_file_name(), patched_file_text()}, {"assets/contenu.bin", bulk}}, false)) {
            std::ifstream in(path, std::ios::binary);
            out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        // The file goes away whether or not the zip was written, since the bytes are in memory by
        // now.
        std::remove(path);
        return out;
    }();
    return bytes;
}

// A square picture in one colour taken from the code.
std::string codex_image_png(const std::string& code, int size) {
    uint64_t h = hash64(code);
    // Each row is one filter byte followed by three bytes per pixel, so the data is size * (3 *
    // size + 1) bytes long: 12352 for a size of 64.
    std::string raw;
    for (int y = 0; y < size; ++y) {
        raw += '\0';  // no filter
        for (int x = 0; x < size; ++x) {
            raw += char(h & 0xFF);
            raw += char((h >> 8) & 0xFF);
            raw += char((h >> 16) & 0xFF);
        }
    }
    // compressBound gives the largest size the packed data can have. compress then sets
    // packed_size to the real length, and the buffer has to be cut to it, or the IDAT chunk would
    // carry stray bytes at its end.
    uLongf packed_size = compressBound(uLong(raw.size()));
    std::string packed(packed_size, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &packed_size, reinterpret_cast<const Bytef*>(raw.data()),
             uLong(raw.size()));
    packed.resize(packed_size);

    // PNG stores its numbers with the highest byte first, whatever the machine does: 64 becomes 00
    // 00 00 40.
    auto be32 = [](uint32_t v) {
        return std::string{char(v >> 24), char((v >> 16) & 0xFF), char((v >> 8) & 0xFF), char(v & 0xFF)};
    };
    auto chunk = [&](const char* type, const std::string& data) {
        // The checksum covers the type and the data, but the length in front counts the data
        // alone. An empty IEND is therefore 12 bytes: length 0, type and checksum.
        std::string body = std::string(type, 4) + data;
        uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size())));
        return be32(uint32_t(data.size())) + body + be32(crc);
    };
    // Two sizes of four bytes and five single bytes make the 13 bytes that IHDR must have.
    std::string header = be32(size) + be32(size) + std::string{8, 2, 0, 0, 0};  // 8-bit RGB
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", packed) + chunk("IEND", "");
}

}  // namespace tvs
