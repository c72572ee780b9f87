/*
 * Builds five service nodes under one tree root and gives tests plain pointers to them, with
 * helpers that write records straight into the services' catalogues. The content directory
 * variable and the hooks are process-wide, so the constructor sets both before it adds the
 * services, and two worlds should not be alive at once. Notices sent through the game manager
 * after construction are kept in order for tests to count.
 */
#pragma once
// A test world with the exploration services (game state, save, codex, inventory, quests) on a
// scene tree of its own. With packaged content the catalogues come from the packaged root; without
// it they start empty and each test lays down the few records it needs.
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/scene_tree.h"
#include "game/core/game_manager.h"
#include "game/core/save_manager.h"
#include "game/core/upward_hooks.h"
#include "game/discovery/discovery_manager.h"
#include "game/inventory/inventory_manager.h"
#include "game/quests/quest_manager.h"
#include "tests/support/test_support.h"

namespace tvtest {

struct Toast {
    std::string text, kind;
};

// Every parameter after the amount has a default, so a test spells out just the fields it is
// about. The title is derived from the id: "q1" gives "Titre q1".
inline tv::QuestData quest(const std::string& id, const std::string& kind, const std::string& target, int64_t amount,
                           const std::string& description = "", tv::Cost rewards = {}, int64_t order = 0,
                           bool daily = false) {
    tv::QuestData q;
    q.id = id;
    q.title = "Titre " + id;
    q.kind = kind;
    q.target = target;
    q.amount = amount;
    q.description = description;
    q.rewards = std::move(rewards);
    q.order = order;
    q.daily = daily;
    return q;
}

class ExplorationWorld {
public:
    explicit ExplorationWorld(bool packaged = true) {
        // Copied into a string before setenv runs, because the pointer getenv returns may stop
        // being valid once the variable changes.
        std::string res = std::getenv("TV_RES_DIR") ? std::getenv("TV_RES_DIR") : "";
        if (!packaged) setenv("TV_RES_DIR", make_temp_dir("empty-res").c_str(), 1);
        // Hooks left by an earlier test would otherwise still be called by the services added
        // below.
        tv::UpwardHooks::get() = {};
        tv::UpwardHooks::get().scene_exists = [](const std::string& p) {
            return p == "scenes/buildings/laboratory" || p == "scenes/buildings/base_piece";
        };
        gm = tree.root()->add_new_child<tv::GameManager>();
        sm = tree.root()->add_new_child<tv::SaveManager>();
        dm = tree.root()->add_new_child<tv::DiscoveryManager>();
        inv = tree.root()->add_new_child<tv::InventoryManager>();
        qm = tree.root()->add_new_child<tv::QuestManager>();
        // The handler captures this, so a world must stay at the address where it was built.
        // Notices sent while the services start are not recorded, as the connection comes after
        // them.
        gm->notify.connect([this](std::string text, std::string kind) { toasts.push_back({text, kind}); });
        if (!packaged) setenv("TV_RES_DIR", res.c_str(), 1);
    }
    // Runs before the members are destroyed, so the tree comes down with empty hooks and no later
    // test inherits lambdas that refer to this one.
    ~ExplorationWorld() { tv::UpwardHooks::get() = {}; }

    // --- records for tests without packaged content ---
    tv::ItemData& item(const std::string& id, const std::string& name, const std::string& category = "resource",
                       const std::string& effect = "", int64_t stack_max = 0) {
        tv::ItemData d;
        d.id = id;
        d.display_name = name;
        d.category = category;
        d.effect = effect;
        d.stack_max = stack_max;
        // The reference is to the catalogue's own record. Calling again with the same id gives the
        // item new values, which tests use to change a limit or an effect midway.
        return inv->item_data.put(d);
    }
    tv::RecipeData& recipe(const std::string& id, const std::string& name, tv::Cost inputs, const std::string& out,
                           int64_t amount = 1, bool lab = false) {
        // Held by pointer, so the returned reference stays valid when later recipes make the
        // vector grow. Recipes keep call order, and a repeated id is appended, not merged.
        auto r = std::make_unique<tv::RecipeData>();
        r->id = id;
        r->display_name = name;
        r->inputs = std::move(inputs);
        r->output_item = out;
        r->output_amount = amount;
        r->requires_laboratory = lab;
        inv->recipes.push_back(std::move(r));
        return *inv->recipes.back();
    }
    tv::BuildingData& building(const std::string& id, const std::string& name, tv::Cost cost,
                               const std::string& requires_item = "") {
        auto b = std::make_unique<tv::BuildingData>();
        b->id = id;
        b->display_name = name;
        b->cost = std::move(cost);
        b->requires_item = requires_item;
        // One of the two paths the scene_exists hook accepts.
        b->scene_path = "scenes/buildings/laboratory";
        inv->buildings.push_back(std::move(b));
        return *inv->buildings.back();
    }
    void record(const std::string& code, const std::string& name, const std::string& category,
                const std::string& rarity = "common", const std::string& yield = "", int64_t amount = 0) {
        auto r = std::make_shared<tv::ScannableData>();
        r->code = code;
        r->display_name = name;
        r->category = category;
        r->rarity = rarity;
        r->yield_item = yield;
        r->yield_amount = amount;
        // Must be tested before the assignment below, which creates the key. A code recorded twice
        // keeps its first place in the order and takes the new record.
        if (!dm->local_data.count(code)) dm->local_order.push_back(code);
        dm->local_data[code] = r;
        dm->mark_generated_stale();
    }
    void place_building(const std::string& type) { gm->add_building(type, eng::Vec3{0, 0, 0}, 0.0f); }
    int toast_count(const std::string& prefix) const {
        int n = 0;
        // Searching backwards from position 0 can match just at the start, so this counts notices
        // by prefix: "Sac plein" also counts "Sac plein : Quartz".
        for (const Toast& t : toasts) n += t.text.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }

    eng::SceneTree tree;
    tv::GameManager* gm = nullptr;
    tv::SaveManager* sm = nullptr;
    tv::DiscoveryManager* dm = nullptr;
    tv::InventoryManager* inv = nullptr;
    tv::QuestManager* qm = nullptr;
    std::vector<Toast> toasts;
};

}  // namespace tvtest
