/*
 * Generates the content of a fixed set of chunks, gathers the codex codes found there, and
 * compares them with the codex and the inventory. Two named entries are checked first for
 * presence, rarity and yield; the last loop then covers each local entry that yields an item.
 */
#include <memory>
#include <set>
#include <string>

#include "engine/core/format.h"
#include "engine/core/variant.h"
#include "game/diagnostics/check_groups.h"
#include "game/diagnostics/self_test.h"
#include "game/discovery/discovery_manager.h"
#include "game/inventory/inventory_manager.h"
#include "game/world/chunk_content.h"
#include "game/world/chunk_manager.h"
#include "game/world/world.h"

namespace tv {

namespace {

// The codex codes of the local content of 40 chunks spread around the origin.
std::set<std::string> codes_in_generated_chunks() {
    World* world = World::current();
    std::unique_ptr<ChunkContent> own;
    // The running world's content is borrowed when there is one; otherwise `own` keeps a fresh one
    // alive until the function returns.
    const ChunkContent* content = world && world->chunks ? world->chunks->content : nullptr;
    if (!content) {
        own = std::make_unique<ChunkContent>();
        content = own.get();
    }
    std::set<std::string> codes;
    for (int i = 0; i < 40; ++i) {
        // The first coordinate runs from -20 to 19, so no chunk comes twice; the second jumps
        // about within -11 to 11. For example i = 4 gives (-16, -6), as 28 % 23 - 11 = -6.
        const eng::Variant chunk = content->local(i - 20, (7 * i) % 23 - 11);
        for (const eng::Variant& item : chunk.value("items", eng::Variant::array()))
            codes.insert(eng::get_string(item, "codex_code"));
    }
    return codes;
}

}  // namespace

eng::Task<void> run_resource_spawn_group(SelfTest& t) {
    auto* dm = DiscoveryManager::get();
    auto* inv = InventoryManager::get();
    if (!dm || !inv) {
        t.check(false, "services de l'inventaire et du Codex présents");
        co_return;
    }
    const std::set<std::string> seen = codes_in_generated_chunks();
    const ScannableData* resin = dm->local("FLO-0003");
    const ScannableData* echo = dm->local("MIN-0003");
    for (const char* code : {"FLO-0003", "MIN-0003"})
        t.check(dm->local(code) && seen.count(code), eng::format("monde : %s apparaît dans les chunks générés", code));
    // The null test comes first, so a missing entry is a failed check and not a crash.
    t.check(resin && resin->rarity == "rare" && resin->yield_item == "resine",
            "FLO-0003 est rare et donne de la résine");
    t.check(echo && echo->rarity == "epic" && echo->yield_item == "noyau_echo",
            "MIN-0003 est épique et donne un noyau d'écho");
    for (const std::string& code : dm->local_order) {
        const ScannableData* data = dm->local(code);
        if (!data || data->yield_item.empty()) continue;
        t.check(inv->item_data.has(data->yield_item) && seen.count(code),
                eng::format("ressource %s (%s) existante et présente dans le monde", data->yield_item, code));
    }
    co_return;
}

}  // namespace tv
