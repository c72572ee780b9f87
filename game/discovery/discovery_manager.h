#pragma once
// DiscoveryManager: owns the codex. Knows every codex code (packaged records, the web service's
// cached entries, generated pages of items, buildings and recipes), merges them into codex
// entries, accumulates scan progress, records discoveries and unlocked pages with their history,
// and hands each new discovery to its reporter. Saved under "discovery".
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/signal.h"
#include "engine/core/variant.h"
#include "game/crafting/recipe_data.h"
#include "game/discovery/discovery_reporter.h"
#include "game/discovery/scannable_data.h"

namespace tv {

class InventoryManager;

class DiscoveryManager : public eng::Node {
public:
    static inline const std::string DEFAULT_REGION = "vuded-zuruzid-demo";
    // Packaged record folders, read in this order.
    static inline const std::vector<std::string> RECORD_DIRS = {"resources/species", "resources/materials",
                                                                "resources/biomes"};
    static constexpr const auto& CATEGORY_NAMES = tv::CATEGORY_NAMES;
    static constexpr const auto& RARITY_NAMES = tv::RARITY_NAMES;
    static constexpr const auto& RARITY_COLORS = tv::RARITY_COLORS;

    DiscoveryManager();
    ~DiscoveryManager() override;
    static DiscoveryManager* get();

    // Reads the packaged records (also called when the service enters the tree).
    void load_local_data();

    // --- queries ---
    eng::Variant get_entry(const std::string& code);
    std::vector<std::string> all_codes();
    bool is_discovered(const std::string& code) const;
    eng::Variant discovery_info(const std::string& code) const;
    double get_progress(const std::string& code) const;
    int count_discovered(const std::string& category = "");
    int count_total(const std::string& category = "");
    // The generated pages, rebuilt first when stale.
    const eng::Variant& generated();
    const ScannableData* local(const std::string& code) const;

    // --- changes ---
    bool add_progress(const std::string& code, double amount, const std::string& source = "scan",
                      const std::string& point = "");
    // `register` of the codex road; the word is reserved in C++.
    void register_code(const std::string& code, const std::string& source = "scan", const std::string& point = "");
    bool unlock(const std::string& code, const std::string& source, bool quiet = false);
    void on_item_obtained(const std::string& id, const std::string& source);
    void on_recipe_crafted(const RecipeData& recipe);
    void on_buildings_changed();
    // NetworkManager.codex_synced: the service's codex changed.
    void on_codex_synced();
    int sync_owned();
    void mark_generated_stale() { _generated_stale = true; }

    // --- the upload road: the web service client takes the discoveries from here ---
    // A discovery of an object the web service placed (it has a point) that it has not taken yet.
    struct Unsent {
        std::string code, point, region;
        int64_t planet = 0;
    };
    // In the order they were made.
    std::vector<Unsent> unsent_discoveries() const;
    // The web service took (or refused for good) the discovery of this code: it is not offered
    // again. False for a code without a discovery.
    bool mark_sent(const std::string& code);
    // Hands the unsent discoveries to the web service client (unsent_offered).
    void offer_unsent();

    // --- save section ---
    eng::Variant to_dict() const;
    void from_dict(const eng::Variant& section);
    void reset();

    std::map<std::string, std::shared_ptr<const ScannableData>> local_data;
    std::vector<std::string> local_order;  // codes of local_data in loading order
    eng::Variant discoveries = eng::Variant::object();
    eng::Variant progress = eng::Variant::object();
    eng::Variant history = eng::Variant::array();
    eng::Variant unlocked = eng::Variant::object();
    std::unique_ptr<DiscoveryReporter> reporter = std::make_unique<ObservatoryDiscoveryReporter>();
    std::string region_slug = DEFAULT_REGION;

    eng::Signal<std::string> discovery_made;
    eng::Signal<std::string, double> progress_changed;
    eng::Signal<> codex_changed;
    // The discoveries the web service has not taken yet, offered after each new discovery that the
    // observatory reporter reports; the web service client uploads them.
    eng::Signal<const std::vector<Unsent>&> unsent_offered;

    void enter_tree() override;

private:
    friend struct AccessKey;

    eng::Variant _record(const std::string& source) const;
    void _append_history(const std::string& code, const eng::Variant& record);
    void _connect_inventory();
    // What the bag gains (an item obtained or crafted, a building placed) unlocks codex entries.
    void _follow_gains(InventoryManager& inv);
    static bool _save_loading();
    static std::vector<std::string> _building_types();

    eng::Variant _generated = eng::Variant::object();
    bool _generated_stale = true;
    bool _generating = false;
    bool _inventory_connected = false;
};

}  // namespace tv
