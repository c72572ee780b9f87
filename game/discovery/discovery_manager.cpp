/*
 * Keeps the codex state: scan progress, discoveries, unlocked pages and their history. Scans come
 * in through add_progress, which ends in register_code; gains of items, recipes and buildings come
 * in through signals and end in unlock. Both roads refuse a code that already stands in
 * discoveries or unlocked. Lookups go through get_entry, which takes a generated page first and
 * otherwise lays the service's entry over the packaged record. Generated pages are rebuilt lazily,
 * by the first lookup after something marked them stale.
 */
#include "game/discovery/discovery_manager.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "game/core/save_manager.h"
#include "game/discovery/codex_content.h"
#include "game/core/packaged_records.h"
#include "game/inventory/inventory_manager.h"
#include "game/core/game_manager.h"
#include "game/core/upward_hooks.h"

namespace tv {

namespace {

DiscoveryManager* g_instance = nullptr;

// Keeps a restored map an object even when the saved value has another type, since the lookups and
// writes on it use string keys.
eng::Variant object_or_empty(const eng::Variant& v) { return v.is_object() ? v : eng::Variant::object(); }

// "label" -> "value unit" of each service attribute.
eng::Variant attribute_properties(const eng::Variant& attributes) {
    eng::Variant props = eng::Variant::object();
    for (const eng::Variant& a : eng::as_list(attributes)) {
        if (!a.is_object()) continue;
        const eng::Variant& value = a.contains("value") ? a["value"] : eng::Variant();
        // A string is taken as it is, since dump() would put quotes around it; other values use
        // their JSON text, so the number 12 with the unit "cm" gives "12 cm".
        std::string text = value.is_string() ? value.get<std::string>() : (value.is_null() ? "" : value.dump());
        if (a.contains("unit") && a["unit"].is_string()) text += " " + a["unit"].get<std::string>();
        props[eng::get_string(a, "label")] = text;
    }
    return props;
}

}  // namespace

DiscoveryManager::DiscoveryManager() : eng::Node("DiscoveryManager") { g_instance = this; }

// The pointer is cleared only while it still refers to this object, so destroying an older
// instance leaves a newer one reachable through get().
DiscoveryManager::~DiscoveryManager() {
    if (g_instance == this) g_instance = nullptr;
}

DiscoveryManager* DiscoveryManager::get() { return g_instance; }

void DiscoveryManager::enter_tree() {
    // Records read by an earlier call of load_local_data are kept, not read again.
    if (local_data.empty()) load_local_data();
    if (auto* sm = SaveManager::get())
        sm->register_section("discovery", this,
                             {[this] { return to_dict(); }, [this](const eng::Variant& s) { from_dict(s); },
                              [this] { reset(); }, [this] { sync_owned(); }});
    // The bag's service starts after this one: its gains are followed from the moment it joins.
    if (auto* inv = InventoryManager::get()) {
        _follow_gains(*inv);
    } else if (tree()) {
        // No inventory exists yet, so wait for it: the handler runs for nodes joining the tree and
        // reacts only to the one that is the inventory instance.
        tree()->node_added.connect(this, [this](eng::Node* node) {
            if (auto* inv = InventoryManager::get(); inv && node == inv) _follow_gains(*inv);
        });
    }
}

void DiscoveryManager::_follow_gains(InventoryManager& inv) {
    // The crafting flag is read when the signal fires, not when it is connected, so the source
    // fits the gain that is being reported.
    inv.item_added.connect(this, [this, &inv](std::string id, int64_t) {
        on_item_obtained(id, inv.crafting ? "fabrication" : "obtention");
    });
    inv.crafted.connect(this, [this](const RecipeData& r, int64_t) { on_recipe_crafted(r); });
    if (auto* gm = GameManager::get()) gm->buildings_changed.connect(this, [this] { on_buildings_changed(); });
}

void DiscoveryManager::load_local_data() {
    for (const std::string& folder : RECORD_DIRS)
        for (const eng::Variant& v : read_packaged_records(folder)) {
            auto record = ScannableData::from_variant(v);
            if (!record || record->code.empty()) continue;
            // Tested before the insertion below, so a code found in two folders keeps its first
            // place in local_order while the record read last replaces the earlier one.
            if (!local_data.count(record->code)) local_order.push_back(record->code);
            local_data[record->code] = std::move(record);
        }
}

const ScannableData* DiscoveryManager::local(const std::string& code) const {
    auto it = local_data.find(code);
    return it == local_data.end() ? nullptr : it->second.get();
}

// Called on each lookup of the pages because the inventory may appear late; the flag keeps the
// signal from being connected twice.
void DiscoveryManager::_connect_inventory() {
    if (_inventory_connected) return;
    if (auto* inv = InventoryManager::get()) {
        inv->inventory_changed.connect(this, [this] { _generated_stale = true; });
        _inventory_connected = true;
    }
}

// Returns a reference to the member that the next rebuild overwrites, so copy what must outlive a
// later call, as get_entry does.
const eng::Variant& DiscoveryManager::generated() {
    _connect_inventory();
    // A lookup made while the pages are being built sees the previous build.
    if (_generated_stale && !_generating) {
        _generating = true;
        // Built into a local first: _generated stays whole for lookups made during the build, and
        // _generating keeps those lookups from starting a second build.
        eng::Variant pages = CodexContent::generate();
        _generating = false;
        _generated = std::move(pages);
        // Built before the inventory exists, the pages must be built again once it does.
        _generated_stale = !_inventory_connected;
    }
    return _generated;
}

// A generated page is returned unchanged. Otherwise the entry is built in layers: defaults, then
// the packaged record, then the service's entry. An unknown code still gives a usable entry, named
// after the code itself and with rarity "common".
eng::Variant DiscoveryManager::get_entry(const std::string& code) {
    const eng::Variant& pages = generated();
    if (auto it = pages.find(code); it != pages.end()) return *it;
    eng::Variant e = {{"code", code}, {"name", code},      {"category", ""},
                      {"rarity", "common"}, {"summary", ""}, {"properties", eng::Variant::object()},
                      {"remote", false}};
    if (const ScannableData* r = local(code)) {
        e["name"] = r->display_name;
        e["category"] = r->category;
        e["rarity"] = r->rarity;
        e["summary"] = r->description;
        for (const auto& [label, value] : r->properties) e["properties"][label] = value;
    }
    eng::Variant s = CodexContent::service_entry(code);
    if (s.empty()) return e;
    // Only string values of the service replace the local ones. If it sends a name but no summary,
    // the packaged summary stays.
    for (const char* key : {"name", "category", "rarity", "summary"})
        if (s.contains(key) && s[key].is_string()) e[key] = s[key];
    e["description"] = eng::get_string(s, "description");
    e["conditions"] = eng::get_string(s, "discovery_conditions");
    e["relations"] = s.contains("relations") && s["relations"].is_array() ? s["relations"] : eng::Variant::array();
    e["version"] = s.contains("version") && s["version"].is_number() ? s["version"] : eng::Variant(1);
    if (s.contains("observers") && s["observers"].is_number()) e["observers"] = eng::get_int(s, "observers");
    e["remote"] = true;
    eng::Variant props = attribute_properties(eng::get_list(s, "attributes"));
    // The service's attributes replace the packaged properties as a whole, without merging, and
    // only when there is at least one.
    if (!props.empty()) e["properties"] = props;
    return e;
}

// The set merges the three sources, so a code known to several of them is listed once, and the
// result comes out sorted by code.
std::vector<std::string> DiscoveryManager::all_codes() {
    std::set<std::string> codes;
    for (const auto& [code, r] : local_data) codes.insert(code);
    if (const UpwardHooks& hooks = UpwardHooks::get(); hooks.service_codes)
        for (const std::string& c : hooks.service_codes()) codes.insert(c);
    const eng::Variant& pages = generated();
    for (auto it = pages.begin(); it != pages.end(); ++it) codes.insert(it.key());
    return {codes.begin(), codes.end()};
}

bool DiscoveryManager::is_discovered(const std::string& code) const {
    return discoveries.contains(code) || unlocked.contains(code);
}

eng::Variant DiscoveryManager::discovery_info(const std::string& code) const {
    if (discoveries.contains(code)) return discoveries[code];
    if (unlocked.contains(code)) return unlocked[code];
    return eng::Variant::object();
}

// A known code reports 1.0 without a stored value, because _append_history erases its progress
// entry when the code is recorded.
double DiscoveryManager::get_progress(const std::string& code) const {
    if (is_discovered(code)) return 1.0;
    return progress.contains(code) && progress[code].is_number() ? progress[code].get<double>() : 0.0;
}

int DiscoveryManager::count_discovered(const std::string& category) {
    int n = 0;
    for (const eng::Variant* map : {&discoveries, &unlocked})
        for (auto it = map->begin(); it != map->end(); ++it)
            if (category.empty() || eng::get_string(get_entry(it.key()), "category") == category) ++n;
    return n;
}

int DiscoveryManager::count_total(const std::string& category) {
    std::vector<std::string> codes = all_codes();
    if (category.empty()) return int(codes.size());
    return int(std::count_if(codes.begin(), codes.end(), [&](const std::string& c) {
        return eng::get_string(get_entry(c), "category") == category;
    }));
}

eng::Variant DiscoveryManager::_record(const std::string& source) const {
    return {{"at", local_timestamp()}, {"region", region_slug}, {"source", source}};
}

void DiscoveryManager::_append_history(const std::string& code, const eng::Variant& record) {
    // The partial progress has served its purpose: from here on the code counts as discovered
    // through its record.
    progress.erase(code);
    history.push_back({{"code", code}, {"at", record["at"]}, {"source", record["source"]}});
}

// Returns true only for the call that completes the code. With 0.75 stored, an amount of 0.5 gives
// 1.25, is clamped to 1.0, is emitted as 1.0 and then registers the discovery. A negative amount
// lowers progress, down to 0.0 at most.
bool DiscoveryManager::add_progress(const std::string& code, double amount, const std::string& source,
                                    const std::string& point) {
    // The finite test matters because std::clamp lets NaN through, and it would then be stored and
    // spoil later sums.
    if (is_discovered(code) || !std::isfinite(amount)) return false;
    double value = std::clamp(get_progress(code) + amount, 0.0, 1.0);
    progress[code] = value;
    progress_changed.emit(code, value);
    if (value < 1.0) return false;
    register_code(code, source, point);
    return true;
}

void DiscoveryManager::register_code(const std::string& code, const std::string& source, const std::string& point) {
    if (is_discovered(code)) return;
    eng::Variant record = _record(source);
    const UpwardHooks& hooks = UpwardHooks::get();
    int64_t planet = hooks.planet_id ? hooks.planet_id() : 0;
    // The point is kept only together with a planet above 0. Without the planet hook the planet is
    // 0, the record gets no point, and unsent_discoveries passes it over.
    if (!point.empty() && planet > 0) {
        record["point"] = point;
        record["planet"] = planet;
    }
    discoveries[code] = record;
    _append_history(code, record);
    // Must follow the insertion into discoveries: the observatory reporter calls back into
    // offer_unsent, which reads that map and would otherwise miss the new record.
    if (reporter) reporter->report(code, region_slug, {{"source", source}});
    discovery_made.emit(code);
    codex_changed.emit();
    if (auto* gm = GameManager::get()) gm->toast("Nouvelle découverte : " + eng::get_string(get_entry(code), "name", code), "discovery");
    if (auto* sm = SaveManager::get()) sm->request_save();
}

// Returns true only when the code is newly recorded. A code that is_real accepts becomes a full
// discovery through register_code, with its report and signals; other codes become an unlocked
// page. A quiet call takes the second way for both kinds, without toast or report, and the code
// counts as discovered afterwards.
bool DiscoveryManager::unlock(const std::string& code, const std::string& source, bool quiet) {
    if (code.empty() || is_discovered(code)) return false;
    if (!quiet && CodexContent::is_real(code)) {
        register_code(code, source);
        return true;
    }
    eng::Variant record = _record(source);
    unlocked[code] = record;
    _append_history(code, record);
    codex_changed.emit();
    auto* gm = GameManager::get();
    if (!quiet && gm) gm->toast("Codex : nouvelle fiche « " + eng::get_string(get_entry(code), "name", code) + " »", "info");
    if (auto* sm = SaveManager::get()) sm->request_save();
    return true;
}

std::vector<DiscoveryManager::Unsent> DiscoveryManager::unsent_discoveries() const {
    std::vector<Unsent> out;
    for (const auto& [code, record] : eng::as_dict(discoveries).items()) {
        std::string point = eng::get_string(record, "point");
        // Records without a point are not meant for upload, and mark_sent sets the "sent" flag
        // that drops a record from later offers.
        if (point.empty() || eng::get_bool(record, "sent")) continue;
        out.push_back({code, point, eng::get_string(record, "region", ""), eng::get_int(record, "planet", 0)});
    }
    return out;
}

void DiscoveryManager::offer_unsent() { unsent_offered.emit(unsent_discoveries()); }

bool DiscoveryManager::mark_sent(const std::string& code) {
    // The type and presence tests come first because indexing with [] could otherwise add an entry
    // for a code that has no discovery.
    if (!discoveries.is_object() || !discoveries.contains(code) || !discoveries[code].is_object()) return false;
    discoveries[code]["sent"] = true;
    return true;
}

bool DiscoveryManager::_save_loading() {
    auto* sm = SaveManager::get();
    return sm && sm->loading;
}

std::vector<std::string> DiscoveryManager::_building_types() {
    auto* gm = GameManager::get();
    return gm ? gm->building_types() : std::vector<std::string>{};
}

void DiscoveryManager::on_item_obtained(const std::string& id, const std::string& source) {
    // Items put back by a loading save are not new gains; sync_owned covers owned items quietly
    // instead.
    if (_save_loading()) return;
    unlock(CodexContent::item_key(id), source);
}

void DiscoveryManager::on_recipe_crafted(const RecipeData& recipe) {
    unlock(CodexContent::recipe_key(recipe), "fabrication");
}

void DiscoveryManager::on_buildings_changed() {
    if (_save_loading()) return;
    // Goes through all building types on each change, not just the new one; unlock turns away
    // those already known.
    for (const std::string& type : _building_types()) unlock(CodexContent::item_key(type), "construction");
}

void DiscoveryManager::on_codex_synced() {
    _generated_stale = true;
    codex_changed.emit();
}

// Unlocks the pages of what is already owned in the bag, the storages and the buildings. Returns
// the number of new pages, not of items: an id held in the bag and in two storages is listed three
// times but counts once, as unlock refuses the repeats.
int DiscoveryManager::sync_owned() {
    std::vector<std::string> owned;
    if (auto* inv = InventoryManager::get()) {
        for (const auto& [id, n] : inv->items)
            if (n > 0) owned.push_back(id);
        for (const auto& [key, bag] : inv->storages)
            for (const auto& [id, n] : bag)
                if (n > 0) owned.push_back(id);
    }
    for (const std::string& type : _building_types()) owned.push_back(type);
    int n = 0;
    for (const std::string& id : owned) n += unlock(CodexContent::item_key(id), "sauvegarde", true) ? 1 : 0;
    return n;
}

eng::Variant DiscoveryManager::to_dict() const {
    return {{"discoveries", discoveries}, {"progress", progress}, {"history", history}, {"unlocked", unlocked}};
}

// Replaces the whole state, so a key absent from the section ends up empty instead of keeping its
// former content.
void DiscoveryManager::from_dict(const eng::Variant& section) {
    discoveries = object_or_empty(eng::get_dict(section, "discoveries"));
    unlocked = object_or_empty(eng::get_dict(section, "unlocked"));
    progress = eng::Variant::object();
    const eng::Variant& p = eng::get_dict(section, "progress");
    for (auto it = p.begin(); it != p.end(); ++it)
        if (it->is_number() && std::isfinite(it->get<double>())) progress[it.key()] = std::clamp(it->get<double>(), 0.0, 1.0);
    history = eng::Variant::array();
    for (const eng::Variant& h : eng::get_list(section, "history"))
        if (h.is_object()) history.push_back(h);
    for (eng::Variant* map : {&discoveries, &unlocked})
        for (auto& rec : *map)
            if (rec.is_object() && rec.contains("planet") && rec["planet"].is_number())
                rec["planet"] = eng::get_int(rec, "planet");
    codex_changed.emit();
}

// Clears only what the save section holds; packaged records, generated pages and the region stay.
void DiscoveryManager::reset() {
    discoveries = eng::Variant::object();
    progress = eng::Variant::object();
    history = eng::Variant::array();
    unlocked = eng::Variant::object();
    codex_changed.emit();
}

}  // namespace tv
