#pragma once
// InventoryManager: everything the player holds and can make. The bag, the catalogues of items,
// recipes and buildings (packaged, with the web service's content laid over them), stack limits
// and item effects, crafting, and the storages of laboratories. Saved under "inventory".
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/signal.h"
#include "engine/core/variant.h"
#include "game/inventory/building_data.h"
#include "game/crafting/recipe_data.h"
#include "game/inventory/bag.h"
#include "game/inventory/item_data.h"

namespace tv {

// Item catalogue: records by identifier, kept in the order they were first stored.
class ItemCatalogue {
public:
    ItemData* find(const std::string& id) const;
    bool has(const std::string& id) const { return find(id) != nullptr; }
    // Stores the record under its identifier (replacing one in place, keeping its position).
    ItemData& put(ItemData record);
    const std::vector<std::string>& ids() const { return _order; }
    size_t size() const { return _order.size(); }

private:
    friend struct AccessKey;

    std::unordered_map<std::string, std::unique_ptr<ItemData>> _by_id;
    std::vector<std::string> _order;
};


class InventoryManager : public eng::Node {
public:
    static constexpr int64_t UNLIMITED_ROOM = int64_t(1) << 30;
    static constexpr int64_t CRAFT_CAP = 9999;
    // Largest single amount a service record may carry (stack sizes, costs, yields).
    static constexpr int64_t MAX_SERVICE_AMOUNT = 100000;
    // Bounds of effects, whatever the items in the bag say: the sum of one kind's values, and
    // the speed and scan factors.
    static constexpr double MAX_EFFECT_TOTAL = 1000.0;
    static constexpr double MIN_MULT = 0.1;
    static constexpr double MAX_MULT = 10.0;
    static inline const std::string LAB_SCENE = "scenes/buildings/laboratory";
    static inline const std::string ITEMS_DIR = "resources/items";
    static inline const std::string RECIPES_DIR = "resources/recipes";

    InventoryManager();
    ~InventoryManager() override;
    static InventoryManager* get();

    // Default stack of a category; 0 (no limit) for a category outside the table.
    static int64_t default_stack(const std::string& category);
    static Rgb rarity_color(const std::string& rarity, const Rgb& fallback);
    // The catalogue record of an item of the running service; null when either is missing.
    static const ItemData* find_item(const std::string& id);

    // --- start-up ---
    // Reads the packaged catalogues, connects the codex to the bag, crafts and buildings, then
    // lays the cached service content over the catalogues unless the command line asks for a
    // test or fresh run. Called once, when the service first enters the tree.
    void start();
    bool load_packaged();
    void apply_content(const eng::Variant& server_items, const eng::Variant& server_recipes);

    // --- names, effects, limits ---
    std::string item_name(const std::string& id) const;
    double effect_total(const std::string& kind) const;
    double speed_mult() const;
    double scan_mult() const;
    int64_t stack_limit(const std::string& id) const;
    int64_t room_for(const std::string& id) const;

    // --- bag and costs ---
    int64_t count(const std::string& id) const;
    // Adds what fits and returns it (0 when nothing was added).
    int64_t add(const std::string& id, int64_t amount = 1);
    int64_t total(const std::string& id, const std::string& store = "") const;
    bool can_afford(const Cost& cost, const std::string& store = "") const;
    std::string missing_text(const Cost& cost, const std::string& store = "") const;
    bool consume(const Cost& cost, const std::string& store = "");
    static Cost times_cost(const Cost& cost, int64_t n);
    std::string building_lock(const BuildingData& building) const;

    // --- crafting ---
    int64_t craft_max(const RecipeData& recipe, const std::string& store = "") const;
    std::string craft(const RecipeData& recipe, const std::string& store = "", int64_t n = 1);
    static std::string station_text(const RecipeData& recipe);
    const RecipeData* recipe_by_id(const std::string& id) const;
    const BuildingData* building_by_id(const std::string& id) const;

    // --- storages ---
    Bag storage_of(const std::string& building_id) const;
    bool storage_deposit(const std::string& building_id, const std::string& item, int64_t n = 1);
    bool storage_withdraw(const std::string& building_id, const std::string& item, int64_t n = 1);

    // --- save section ---
    eng::Variant to_dict() const;
    void from_dict(const eng::Variant& section);
    void reset();

    Bag items;
    ItemCatalogue item_data;
    std::vector<std::unique_ptr<RecipeData>> recipes;
    std::vector<std::unique_ptr<BuildingData>> buildings;
    std::map<std::string, Bag> storages;
    bool crafting = false;
    bool content_applied = false;  // the service's content has been laid over the catalogues

    eng::Signal<> inventory_changed;
    eng::Signal<std::string, int64_t> item_added;
    eng::Signal<const RecipeData&, int64_t> crafted;

    void enter_tree() override;

private:
    void _apply_server_item(const eng::Variant& e);
    void _apply_server_recipe(const eng::Variant& e);
    void _apply_cached_content();
    static bool _has_laboratory();

    bool _started = false;
};

}  // namespace tv
