/*
 * Keeps the player's bag and laboratory storages, and the catalogues by which items are named,
 * limited, crafted and built. start() fills the catalogues from packaged records, registers the
 * save section, then lays cached service content over them, at once or in a deferred call. Costs
 * go through total(), can_afford() and consume(), which draw on the bag and optionally one
 * storage; gains go through add(), which trims to room_for(). Effects of items in the bag feed
 * back into stack limits and the speed and scan factors. Paying, adding, loading and resetting
 * emit inventory_changed; the first two also ask for a save.
 */
#include "game/inventory/inventory_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "game/core/game_manager.h"
#include "game/core/save_manager.h"
#include "game/core/packaged_records.h"
#include "game/core/upward_hooks.h"

namespace tv {

namespace {

// Set by the constructor and not owned here; it is null before the service exists and after it is
// destroyed.
InventoryManager* g_instance = nullptr;

// A cost quantity as it is paid: a quantity below 1 takes nothing (and never gives).
int64_t need_of(int64_t q) { return q > 0 ? q : 0; }

// The number of an effect value: the text after the first ':' up to a further ':'; 0 when it is
// not a finite number.
double effect_value(const std::string& effect, size_t colon) {
    std::string text = effect.substr(colon + 1);
    if (size_t next = text.find(':'); next != std::string::npos) text.resize(next);
    if (text.empty()) return 0.0;
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    // The whole text must parse: "0.2" counts, while "0.2x" gives 0 instead of 0.2.
    if (end != text.c_str() + text.size() || !std::isfinite(v)) return 0.0;
    return v;
}

// A whole number of units sent by the service, within 1..MAX_SERVICE_AMOUNT; -1 otherwise.
int64_t service_quantity(const eng::Variant& v, std::string_view key, int64_t def) {
    // An absent key yields def, so the caller decides whether the field is required: ingredients
    // pass -1 and are refused, a result passes 1 and yields one unit.
    if (!v.contains(key)) return def;
    const eng::Variant& q = v[std::string(key)];
    if (!q.is_number()) return -1;
    double d = q.get<double>();
    if (!std::isfinite(d) || d < 1 || d > double(InventoryManager::MAX_SERVICE_AMOUNT)) return -1;
    // The range was checked on the double first, because converting an out-of-range value to an
    // integer is undefined. Fractions are cut, so 2.9 becomes 2.
    return int64_t(d);
}

std::string text_or(const eng::Variant& v, std::string_view key, const std::string& def) {
    auto it = v.find(std::string(key));
    if (it == v.end() || !it->is_string()) return def;
    return it->get<std::string>();
}

}  // namespace

// --- ItemCatalogue ---

ItemData* ItemCatalogue::find(const std::string& id) const {
    auto it = _by_id.find(id);
    return it == _by_id.end() ? nullptr : it->second.get();
}

// Records live behind unique_ptr and are overwritten in place, so pointers from find() stay valid
// when others are added or the same one is replaced.
ItemData& ItemCatalogue::put(ItemData record) {
    auto it = _by_id.find(record.id);
    if (it != _by_id.end()) {
        *it->second = std::move(record);
        return *it->second;
    }
    // The identifier is copied into the order and used as the map key before the record is moved
    // from.
    _order.push_back(record.id);
    auto& slot = _by_id[record.id];
    slot = std::make_unique<ItemData>(std::move(record));
    return *slot;
}

// --- InventoryManager ---

InventoryManager::InventoryManager() : eng::Node("InventoryManager") {
    set_process_mode(eng::ProcessMode::Always);
    g_instance = this;
}

InventoryManager::~InventoryManager() {
    // A newer instance may have taken the pointer over, in which case it must stay registered.
    if (g_instance == this) g_instance = nullptr;
}

InventoryManager* InventoryManager::get() { return g_instance; }

const ItemData* InventoryManager::find_item(const std::string& id) {
    return g_instance ? g_instance->item_data.find(id) : nullptr;
}

int64_t InventoryManager::default_stack(const std::string& category) {
    static const std::map<std::string, int64_t> table = {
        {"resource", 99}, {"material", 99}, {"tool", 10}, {"module", 1}, {"building", 1}, {"consumable", 50}};
    auto it = table.find(category);
    return it == table.end() ? 0 : it->second;
}

Rgb InventoryManager::rarity_color(const std::string& rarity, const Rgb& fallback) {
    static const std::map<std::string, Rgb> table = {{"common", {0.6f, 0.78f, 0.85f}},
                                                     {"uncommon", {0.2f, 0.83f, 0.65f}},
                                                     {"rare", {0.3f, 0.6f, 1.0f}},
                                                     {"epic", {0.75f, 0.45f, 1.0f}},
                                                     {"legendary", {1.0f, 0.8f, 0.3f}}};
    auto it = table.find(rarity);
    return it == table.end() ? fallback : it->second;
}

void InventoryManager::enter_tree() {
    // A node can enter the tree more than once; the flag keeps the catalogues from being loaded
    // and the save section from being registered again.
    if (!_started) start();
}

void InventoryManager::start() {
    _started = true;
    load_packaged();
    if (auto* sm = SaveManager::get())
        sm->register_section("inventory", this,
                             {[this] { return to_dict(); }, [this](const eng::Variant& s) { from_dict(s); },
                              [this] { reset(); }, {}});
    auto* gm = GameManager::get();
    // Such runs keep the packaged catalogues alone, so the content of a cache cannot influence
    // them.
    if (gm && (gm->has_user_arg("--tv-test") || gm->has_user_arg("--tv-fresh"))) return;
    // The web service client starts after this service and only then offers its content cache:
    // when it is not there yet, the cache is read at the end of the start-up frame.
    if (UpwardHooks::get().content_cache || !tree()) {
        _apply_cached_content();
        return;
    }
    // The node may be gone by the time the deferred call runs, so the lambda goes through a Ref
    // and checks it rather than capturing this.
    eng::Ref<InventoryManager> self(this);
    tree()->call_deferred([self] {
        if (auto* me = self.get()) me->_apply_cached_content();
    });
}

// Without a game manager the answer is false, which locks laboratory recipes.
bool InventoryManager::_has_laboratory() {
    auto* gm = GameManager::get();
    return gm && gm->has_building("laboratoire");
}

void InventoryManager::_apply_cached_content() {
    const UpwardHooks& hooks = UpwardHooks::get();
    if (!hooks.content_cache) return;
    eng::Variant cache = hooks.content_cache();
    if (cache.is_object() && !cache.empty())
        apply_content(eng::get_list(cache, "items"), eng::get_list(cache, "recipes"));
}

bool InventoryManager::load_packaged() {
    for (const eng::Variant& v : read_packaged_records(ITEMS_DIR)) {
        ItemData d = ItemData::from_variant(v);
        // A record without an identifier could never be looked up, so it is skipped. When two
        // share one, the later replaces the earlier.
        if (!d.id.empty()) item_data.put(std::move(d));
    }
    for (const eng::Variant& v : read_packaged_records(RECIPES_DIR)) {
        if (eng::get_string(v, "record") == "building")
            buildings.push_back(std::make_unique<BuildingData>(BuildingData::from_variant(v)));
        else
            recipes.push_back(std::make_unique<RecipeData>(RecipeData::from_variant(v)));
    }
    inventory_changed.emit();
    return item_data.size() > 0;
}

// Updates the record in place or creates it. Text fields the service leaves out are reset to the
// defaults here and do not keep their packaged value: a record without "description" empties it,
// and one without "name" shows the slug.
void InventoryManager::_apply_server_item(const eng::Variant& e) {
    std::string slug = eng::get_string(e, "slug");
    if (slug.empty()) return;
    ItemData* d = item_data.find(slug);
    if (!d) {
        ItemData fresh;
        fresh.id = slug;
        d = &item_data.put(std::move(fresh));
    }
    d->display_name = text_or(e, "name", slug);
    d->description = text_or(e, "description", "");
    d->code = text_or(e, "code", "");
    d->category = text_or(e, "category", "");
    d->rarity = text_or(e, "rarity", "common");
    d->icon = text_or(e, "icon", "");
    // A result of 0 is not a limit of zero: stack_limit() then falls back to the default of the
    // category.
    d->stack_max = std::clamp<int64_t>(eng::get_int(e, "stack_max", 0), 0, MAX_SERVICE_AMOUNT);
    d->effect = text_or(e, "effect", "");
    // The rarity colour replaces the default colour alone, so an item with a colour of its own
    // keeps it.
    if (d->color == ITEM_DEFAULT_COLOR) d->color = rarity_color(d->rarity, d->color);
}

// The result item decides what the record becomes: an item of category "building" updates a
// building's cost and lock, anything else updates a recipe. Every check precedes the first change
// in its branch, so a refused record leaves the catalogues as they were.
void InventoryManager::_apply_server_recipe(const eng::Variant& e) {
    std::string slug = eng::get_string(e, "slug");
    if (slug.empty() || !e.contains("result") || !e["result"].is_object()) return;
    const eng::Variant& result = e["result"];
    Cost inputs;
    for (const eng::Variant& ing : eng::get_list(e, "ingredients")) {
        int64_t q = service_quantity(ing, "quantity", -1);
        std::string item = eng::get_string(ing, "item");
        // One bad ingredient drops the whole record; skipping just that ingredient would make the
        // recipe cheaper than intended.
        if (q < 1 || item.empty()) {
            eng::log_warning("Recette du serveur ignorée (ingrédient invalide) : " + slug);
            return;
        }
        inputs.emplace_back(item, q);
    }
    std::string out = eng::get_string(result, "item");
    const ItemData* out_item = item_data.find(out);
    if (out_item && out_item->category == "building") {
        BuildingData* b = nullptr;
        for (auto it = buildings.rbegin(); it != buildings.rend() && !b; ++it)
            if ((*it)->id == out) b = it->get();
        // A building that is already known keeps its scene, footprint and other placement fields.
        // A new one gets the laboratory scene and a radius of 3.5.
        if (!b) {
            auto fresh = std::make_unique<BuildingData>();
            fresh->id = out;
            fresh->scene_path = LAB_SCENE;
            fresh->footprint_radius = 3.5;
            b = fresh.get();
            buildings.push_back(std::move(fresh));
        }
        b->display_name = text_or(e, "name", out);
        b->description = out_item->description;
        b->cost = inputs;
        const std::string prefix = "requires:";
        // rfind with position 0 tests for a leading prefix. An effect "requires:drill" makes
        // "drill" the required item; any other effect clears the requirement.
        b->requires_item = out_item->effect.rfind(prefix, 0) == 0 ? out_item->effect.substr(prefix.size()) : "";
        return;
    }
    int64_t amount = service_quantity(result, "quantity", 1);
    if (amount < 1) {
        eng::log_warning("Recette du serveur ignorée (quantité produite invalide) : " + slug);
        return;
    }
    RecipeData* r = nullptr;
    for (auto it = recipes.rbegin(); it != recipes.rend() && !r; ++it)
        if ((*it)->id == slug) r = it->get();
    if (!r) {
        recipes.push_back(std::make_unique<RecipeData>());
        r = recipes.back().get();
        r->id = slug;
    }
    r->display_name = text_or(e, "name", slug);
    r->code = text_or(e, "code", "");
    r->inputs = std::move(inputs);
    r->output_item = out;
    r->output_amount = amount;
    r->station = text_or(e, "station", "main");
    // Any station other than "main" counts as a laboratory, and a record without one defaults to
    // "main".
    r->requires_laboratory = r->station != "main";
    r->tier = eng::get_int(e, "tier", 1);
    r->craft_seconds = eng::get_int(e, "craft_seconds", 0);
}

// Items must go in before recipes, because a recipe looks up its result's category, description
// and effect in the item catalogue to tell a building from a craft.
void InventoryManager::apply_content(const eng::Variant& server_items, const eng::Variant& server_recipes) {
    for (const eng::Variant& e : eng::as_list(server_items))
        if (e.is_object()) _apply_server_item(e);
    for (const eng::Variant& e : eng::as_list(server_recipes))
        if (e.is_object()) _apply_server_recipe(e);
    content_applied = true;
    inventory_changed.emit();
}

std::string InventoryManager::item_name(const std::string& id) const {
    const ItemData* d = item_data.find(id);
    return d && !d->display_name.empty() ? d->display_name : id;
}

// Sums over the distinct items in the bag, not their quantities: five units of an item with
// "speed:0.2" add 0.2, not 1.0. Items in storages do not count.
double InventoryManager::effect_total(const std::string& kind) const {
    double sum = 0.0;
    // The colon belongs to the prefix, so the kind "scan" does not match an effect such as
    // "scanner:2".
    const std::string prefix = kind + ":";
    for (const auto& [id, n] : items) {
        const ItemData* d = item_data.find(id);
        if (!d || n <= 0 || d->effect.rfind(prefix, 0) != 0) continue;
        sum += effect_value(d->effect, kind.size());
    }
    return std::clamp(sum, -MAX_EFFECT_TOTAL, MAX_EFFECT_TOTAL);
}

// A total of 0.2 gives a factor of 1.2. A total of -1.5 would give -0.5 and is raised to MIN_MULT,
// so the factor never reaches zero or turns negative.
double InventoryManager::speed_mult() const { return std::clamp(1.0 + effect_total("speed"), MIN_MULT, MAX_MULT); }

double InventoryManager::scan_mult() const { return std::clamp(1.0 + effect_total("scan"), MIN_MULT, MAX_MULT); }

// Returns 0 for no limit, which covers unknown items and categories without a default. Otherwise
// the "bag" effects are added to the base: 99 with a total of 20.7 gives 119.
int64_t InventoryManager::stack_limit(const std::string& id) const {
    const ItemData* d = item_data.find(id);
    if (!d) return 0;
    int64_t base = d->stack_max > 0 ? d->stack_max : default_stack(d->category);
    if (base <= 0) return 0;
    int64_t bonus = int64_t(std::trunc(effect_total("bag")));
    // The lower bound of 1 matters because a large negative bonus could otherwise reach 0, which
    // callers read as no limit.
    return std::clamp<int64_t>(base + bonus, 1, UNLIMITED_ROOM - 1);
}

int64_t InventoryManager::room_for(const std::string& id) const {
    int64_t limit = stack_limit(id);
    if (limit == 0) return UNLIMITED_ROOM;
    // The count can exceed the limit, for example after an item that raised it has left the bag;
    // the room is then 0, not negative.
    return std::max<int64_t>(0, limit - count(id));
}

int64_t InventoryManager::count(const std::string& id) const {
    auto it = items.find(id);
    return it == items.end() ? 0 : it->second;
}

int64_t InventoryManager::add(const std::string& id, int64_t amount) {
    if (amount <= 0 || id.empty()) return 0;
    int64_t room = room_for(id);
    // Whatever fits is still added: with a limit of 99 and 95 held, adding 10 shows the message,
    // stores 4 and returns 4. Callers that need all or nothing must check room_for() first.
    if (amount > room) {
        if (auto* gm = GameManager::get()) gm->toast("Sac plein : " + item_name(id), "warning");
        amount = room;
        if (amount <= 0) return 0;
    }
    items[id] += amount;
    item_added.emit(id, amount);
    inventory_changed.emit();
    if (auto* sm = SaveManager::get()) sm->request_save();
    return amount;
}

// An empty store name means the bag alone, and an unknown store adds nothing.
int64_t InventoryManager::total(const std::string& id, const std::string& store) const {
    int64_t n = count(id);
    if (store.empty()) return n;
    auto s = storages.find(store);
    if (s == storages.end()) return n;
    auto it = s->second.find(id);
    return it == s->second.end() ? n : n + it->second;
}

bool InventoryManager::can_afford(const Cost& cost, const std::string& store) const {
    for (const auto& [id, q] : cost)
        if (total(id, store) < need_of(q)) return false;
    return true;
}

std::string InventoryManager::missing_text(const Cost& cost, const std::string& store) const {
    std::string out;
    for (const auto& [id, q] : cost) {
        // Shows the shortfall, not the price: a cost of 5 with 3 available is listed as 2.
        int64_t short_by = need_of(q) - total(id, store);
        if (short_by <= 0) continue;
        if (!out.empty()) out += ", ";
        out += std::to_string(short_by) + " × " + item_name(id);
    }
    return out;
}

// The affordability check comes before any change, so a refused cost takes nothing. The bag pays
// first and the storage covers the rest: for a cost of 5 with 3 in the bag and 4 stored, the bag
// entry disappears and 2 stay stored.
bool InventoryManager::consume(const Cost& cost, const std::string& store) {
    if (!can_afford(cost, store)) return false;
    auto storage = store.empty() ? storages.end() : storages.find(store);
    for (const auto& [id, q] : cost) {
        int64_t need = need_of(q);
        if (need == 0) continue;
        auto it = items.find(id);
        if (it != items.end()) {
            int64_t take = std::clamp<int64_t>(it->second, 0, need);
            it->second -= take;
            need -= take;
            // Entries that reach zero are removed, so the item loses its place in the bag's order
            // and its effects stop counting.
            if (it->second <= 0) items.erase(it);
        }
        if (need > 0 && storage != storages.end()) {
            auto s = storage->second.find(id);
            if (s != storage->second.end()) {
                s->second -= need;
                if (s->second <= 0) storage->second.erase(s);
            }
        }
    }
    inventory_changed.emit();
    if (auto* sm = SaveManager::get()) sm->request_save();
    return true;
}

// The product is not checked for overflow; the caller has to bound n, as craft() does.
Cost InventoryManager::times_cost(const Cost& cost, int64_t n) {
    Cost out = cost;
    for (auto& [id, q] : out) q *= n;
    return out;
}

// An empty text means the building is unlocked. The required item is looked for in the bag, not in
// storages, and is not used up here.
std::string InventoryManager::building_lock(const BuildingData& building) const {
    if (!building.requires_item.empty() && count(building.requires_item) <= 0)
        return "Nécessite : " + item_name(building.requires_item) + ".";
    return "";
}

int64_t InventoryManager::craft_max(const RecipeData& recipe, const std::string& store) const {
    if (recipe.requires_laboratory && !_has_laboratory()) return 0;
    // The cap bounds recipes that have no inputs and an output without a stack limit, for which
    // nothing else would.
    int64_t m = CRAFT_CAP;
    // The scarcest input decides: with 10 of one input at 3 each, integer division allows 3
    // crafts. Quantities of 0 or less are skipped, which also avoids dividing by zero.
    for (const auto& [id, q] : recipe.inputs)
        if (q > 0) m = std::min(m, total(id, store) / q);
    if (recipe.output_amount > 0 && stack_limit(recipe.output_item) > 0)
        m = std::min(m, room_for(recipe.output_item) / recipe.output_amount);
    return std::max<int64_t>(m, 0);
}

// Returns an empty text on success and otherwise the reason to show the player.
std::string InventoryManager::craft(const RecipeData& recipe, const std::string& store, int64_t n) {
    if (recipe.requires_laboratory && !_has_laboratory()) return "Nécessite un laboratoire construit.";
    // Beyond the room any bag can have, a quantity can only be a mistake (and would overflow).
    if (n < 1 || n > UNLIMITED_ROOM) return "Quantité invalide.";
    // A service quantity of at most 100000 times the largest n, 2^30, is about 1.07e14, well
    // within int64_t.
    Cost cost = times_cost(recipe.inputs, n);
    if (!can_afford(cost, store)) return "Il manque : " + missing_text(cost, store);
    int64_t produced = std::max<int64_t>(recipe.output_amount, 0) * n;
    // Room is checked before anything is paid, so a full stack costs no ingredients. Space that
    // the inputs themselves would free is not counted.
    if (room_for(recipe.output_item) < produced) return "Pile pleine : " + item_name(recipe.output_item) + ".";
    consume(cost, store);
    // The flag is up while add() emits its signals, so listeners can tell a crafted item from one
    // gained another way. It is lowered again before crafted is emitted.
    crafting = true;
    add(recipe.output_item, produced);
    crafting = false;
    crafted.emit(recipe, n);
    return "";
}

std::string InventoryManager::station_text(const RecipeData& recipe) {
    return recipe.requires_laboratory ? "Laboratoire requis" : "Aucune (sur soi)";
}

// The catalogue keeps ownership of the returned record; an unknown identifier gives null.
const RecipeData* InventoryManager::recipe_by_id(const std::string& id) const {
    for (const auto& r : recipes)
        if (r->id == id) return r.get();
    return nullptr;
}

const BuildingData* InventoryManager::building_by_id(const std::string& id) const {
    for (const auto& b : buildings)
        if (b->id == id) return b.get();
    return nullptr;
}

// Returns a copy, empty for an unknown building, so changing it does not touch the storage.
Bag InventoryManager::storage_of(const std::string& building_id) const {
    auto it = storages.find(building_id);
    return it == storages.end() ? Bag{} : it->second;
}

bool InventoryManager::storage_deposit(const std::string& building_id, const std::string& item, int64_t n) {
    if (building_id.empty() || n <= 0 || count(item) < n) return false;
    // No store is named, so the payment comes from the bag alone, which the count check has just
    // confirmed holds n.
    consume({{item, n}});
    // The first deposit creates the building's storage, and the item's entry starts from 0.
    storages[building_id][item] += n;
    return true;
}

bool InventoryManager::storage_withdraw(const std::string& building_id, const std::string& item, int64_t n) {
    auto s = storages.find(building_id);
    if (n <= 0 || s == storages.end()) return false;
    auto it = s->second.find(item);
    // A withdrawal is all or nothing. Without the room check, add() would trim the amount and the
    // units that did not fit would be lost.
    if (it == s->second.end() || it->second < n || room_for(item) < n) return false;
    it->second -= n;
    // The storage is reduced before add() emits, so listeners see both sides up to date. An
    // emptied storage stays in the map as an empty bag.
    if (it->second <= 0) s->second.erase(it);
    add(item, n);
    return true;
}

static eng::Variant bag_to_variant(const Bag& bag) {
    eng::Variant out = eng::Variant::object();
    for (const auto& [id, n] : bag) out[id] = n;
    return out;
}

// Counts come back from JSON as reals; anything that is not a finite number is dropped.
static Bag bag_from_variant(const eng::Variant& v) {
    Bag bag;
    for (auto it = eng::as_dict(v).begin(); it != eng::as_dict(v).end(); ++it) {
        if (!it->is_number()) continue;
        double d = it->get<double>();
        // The bound lies just under 2^53, up to which a double holds every whole number exactly,
        // and keeps the conversion in range. Fractions are cut toward zero.
        if (std::isfinite(d) && std::fabs(d) < 9.0e15) bag[it.key()] = int64_t(d);
    }
    return bag;
}

eng::Variant InventoryManager::to_dict() const {
    eng::Variant st = eng::Variant::object();
    for (const auto& [id, bag] : storages) st[id] = bag_to_variant(bag);
    return eng::Variant{{"items", bag_to_variant(items)}, {"storages", st}};
}

// Replaces the bag and all storages rather than merging, and does not request a save. Storages
// that are not objects are dropped.
void InventoryManager::from_dict(const eng::Variant& section) {
    items = bag_from_variant(eng::get_dict(section, "items"));
    storages.clear();
    const eng::Variant& st = eng::get_dict(section, "storages");
    for (auto it = st.begin(); it != st.end(); ++it)
        if (it->is_object()) storages[it.key()] = bag_from_variant(*it);
    inventory_changed.emit();
}

// Empties what the player holds; the item, recipe and building catalogues stay loaded.
void InventoryManager::reset() {
    items.clear();
    storages.clear();
    inventory_changed.emit();
}

}  // namespace tv
