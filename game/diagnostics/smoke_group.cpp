/*
 * Plays one short game from end to end and checks the outcome of each step: the generated world, a
 * scan, a harvest, a craft, a building, then a save and a reload. The order matters, because later
 * steps use what earlier ones left in the shared managers: the discoveries, the bag and the
 * laboratory are what the reload must bring back. The small helpers turn a missing recipe,
 * building or tree into an empty or null result, so that a check fails instead of the run
 * crashing.
 */
#include <cmath>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "engine/core/format.h"
#include "engine/core/scene_tree.h"
#include "engine/core/task.h"
#include "game/building/building_placer.h"
#include "game/core/game_manager.h"
#include "game/core/save_manager.h"
#include "game/crafting/recipe_data.h"
#include "game/diagnostics/check_groups.h"
#include "game/diagnostics/self_test.h"
#include "game/discovery/codex_content.h"
#include "game/discovery/discovery_manager.h"
#include "game/discovery/scannable_data.h"
#include "game/inventory/inventory_manager.h"
#include "game/player/player_controller.h"
#include "game/scanner/scannable_object.h"
#include "game/scanner/scanner.h"
#include "game/world/world.h"

namespace tv {

namespace {

// The pointers belong to the scene tree, not to the list. A world outside a tree gives an empty
// list, and group members of another type are skipped.
std::vector<ScannableObject*> collect_scannables(const World& world) {
    std::vector<ScannableObject*> out;
    if (!world.tree()) return out;
    for (eng::Node* n : world.tree()->get_nodes_in_group("scannable"))
        if (auto* s = dynamic_cast<ScannableObject*>(n)) out.push_back(s);
    return out;
}

// An unknown recipe gives an empty key, which fails the FAB- prefix test made on it later.
std::string recipe_page(const InventoryManager& inv, const std::string& id) {
    const RecipeData* r = inv.recipe_by_id(id);
    return r ? CodexContent::recipe_key(*r) : "";
}

// Returns the reason for a refusal, so an empty string means the item was made. An unknown id
// returns a text too and therefore reads as a refusal.
std::string craft(InventoryManager& inv, const std::string& id) {
    const RecipeData* r = inv.recipe_by_id(id);
    return r ? inv.craft(*r) : "recette inconnue";
}

const BuildingData* first_building(const InventoryManager& inv) {
    return inv.buildings.empty() ? nullptr : inv.buildings.front().get();
}

// Rings of 12 spots around the origin; on each ring only the first spot the check accepts is
// tried. Whether a placement succeeded.
bool place_on_rings(World& world, BuildingPlacer& placer) {
    for (float r : {12.0f, 18.0f, 25.0f, 32.0f}) {
        for (int a = 0; a < 12; ++a) {
            // Twelve steps of 30 degrees: a = 3 gives 90 degrees, so on the 12 m ring the spot is
            // at about x = 0, z = 12.
            const float angle = float(a) * std::numbers::pi_v<float> / 6.0f;
            const float x = r * std::cos(angle), z = r * std::sin(angle);
            const eng::Vec3 spot(x, world.height_at(x, z), z);
            // check() answers with the reason for refusing a spot; an empty answer means it is
            // accepted.
            if (!placer.check(spot, 0.0f).empty()) continue;
            if (placer.place_at(spot, 0.0f)) return true;
            // An accepted spot where the placement still failed ends this ring, and the search
            // goes on with the next, wider one.
            break;
        }
    }
    return false;
}

// Nodes queued for deletion can still be in the group until they are removed, so they are not
// counted.
int building_nodes(const World& world) {
    int n = 0;
    if (world.tree())
        for (eng::Node* node : world.tree()->get_nodes_in_group("building")) n += node->is_queued_for_deletion() ? 0 : 1;
    return n;
}

}  // namespace

eng::Task<void> run_smoke_block(SelfTest& t) {
    auto* world = dynamic_cast<World*>(t.world.get());
    auto* gm = GameManager::get();
    auto* dm = DiscoveryManager::get();
    auto* inv = InventoryManager::get();
    auto* sm = SaveManager::get();
    auto* placer = world ? world->placer.get() : nullptr;
    // The rest dereferences these without asking again, so a missing one is reported as a single
    // failed check and ends the group.
    if (!world || !gm || !dm || !inv || !sm || !world->player.get() || !placer) {
        t.check(false, "scène planétaire, joueur, poseur de bâtiments et services présents");
        co_return;
    }
    PlayerController& player = *world->player.get();

    // --- a generated world that can be walked ---
    const std::vector<ScannableObject*> objects = collect_scannables(*world);
    t.check(objects.size() > 40, eng::format("monde généré (%d objets scannables)", int(objects.size())));
    t.check(world->height_at(0.0f, 0.0f) > -20.0f, "terrain : hauteur à l'origine au-dessus de -20 m");
    co_await eng::physics_frame();
    co_await eng::wait(0.5);
    t.check(player.is_on_floor() || player.global_position().y > -20.0f, "joueur posé sur le sol");

    co_await run_claims_group(t);

    // --- one object through the whole road of play ---
    std::set<std::string> codes;
    // A set, so many objects of one species count once.
    for (ScannableObject* o : objects)
        if (o->data) codes.insert(o->data->code);
    t.check(codes.size() >= 9, eng::format("%d espèces/objets distincts dans le monde", int(codes.size())));

    eng::Ref<ScannableObject> fern;
    for (ScannableObject* o : objects)
        if (o->data && o->data->code == "FLO-0001") {
            fern = o;
            break;
        }
    if (!fern) {
        t.check(false, "une fougère FLO-0001 dans le monde");
        co_return;
    }
    // Set down beside the fern and slightly above its origin, within reach of both the scan and
    // the later harvest. The velocity is cleared so that no earlier movement carries the player
    // away.
    player.set_global_position(fern->global_position() + eng::Vec3(1.5f, 0.5f, 0.0f));
    player.velocity = eng::Vec3(0.0f);
    co_await eng::physics_frame();
    t.check(player.scanner && player.scanner->pulse(), "impulsion du scanner lancée");
    co_await eng::wait(1.6);
    const double after_pulse = dm->get_progress("FLO-0001");
    t.check(after_pulse > 0.0, eng::format("progression après impulsion (%.2f)", after_pulse));
    int reported = 0;
    // Adds 0.1 at a time until a call reports the discovery, at most 20 times, or 2.0 in all.
    // Progress left by the pulse just shortens the loop.
    for (int i = 0; i < 20 && reported == 0; ++i) reported += dm->add_progress("FLO-0001", 0.1) ? 1 : 0;
    t.check(reported == 1 && dm->is_discovered("FLO-0001"), "FLO-0001 identifié par le scan");
    std::string listed;
    for (const eng::Variant& h : eng::as_list(dm->history))
        listed += (listed.empty() ? "" : ", ") + eng::get_string(h, "code") + "/" + eng::get_string(h, "source");
    t.check(eng::as_list(dm->history).size() == 1, eng::format("historique Codex (%s)", listed));

    // The harvest is checked as a difference, so ferns already in the bag do not matter.
    const int64_t ferns = inv->count("fougere");
    player.interact();
    t.check(inv->count("fougere") == ferns + 2, "récolte : +2 fougère");
    const std::string fern_page = CodexContent::item_key("fougere");
    t.check(dm->is_discovered(fern_page) && eng::get_bool(dm->get_entry(fern_page), "generated"),
            "page d'objet de la fougère débloquée (page générée)");
    t.check(!dm->is_discovered(CodexContent::item_key("resine")), "page de la résine encore verrouillée");

    inv->add("corail", 1);
    t.check(craft(*inv, "fibre").empty(), "fabrication de la fibre");
    t.check(dm->is_discovered("MAT-0001"), "MAT-0001 débloqué par la fabrication");
    const std::string fibre_page = recipe_page(*inv, "fibre");
    t.check(dm->is_discovered(fibre_page) && fibre_page.rfind("FAB-", 0) == 0,
            eng::format("page de recette de la fibre débloquée (%s)", fibre_page));
    const std::string lamp_page = recipe_page(*inv, "lampe");
    t.check((lamp_page == "REC-0901" || lamp_page == "REC-0001") && CodexContent::item_key("fibre") == "MAT-0001",
            "une page du Codex emballé ou du service l'emporte sur une page générée");
    t.check(!craft(*inv, "resonateur").empty(), "résonateur refusé sans laboratoire");

    // --- building the laboratory ---
    const BuildingData* lab = first_building(*inv);
    if (!lab) {
        t.check(false, "un bâtiment au catalogue");
        co_return;
    }
    // First tried without the resources: the placer must stay inactive. The same call is made
    // again once they have been added.
    placer->start(*lab);
    t.check(!placer->active, "placement refusé sans les ressources");
    inv->add("quartz", 6);
    inv->add("fibre", 2);
    inv->add("sel_noir", 2);
    placer->start(*lab);
    t.check(placer->active, "placement du laboratoire commencé");
    t.check(place_on_rings(*world, *placer) && gm->has_building("laboratoire"), "laboratoire construit");
    t.check(inv->count("quartz") == 0, "le quartz a été dépensé");
    co_await eng::next_frame();
    t.check(building_nodes(*world) == 1, "un seul bâtiment dans le monde");

    // --- saving and loading ---
    inv->add("resine", 1 - inv->count("resine"));
    // An item put in a storage rather than the bag, so that the page checks after loading cover
    // storages too.
    inv->storages["test-coffre"] = {{"noyau_echo", 2}};
    t.check(sm->save_game(), "sauvegarde");
    // A copy, taken before the resets below empty the live bag.
    const auto bag = inv->items;
    // All three managers are emptied, so what the checks find afterwards has to come from the
    // file.
    gm->reset();
    dm->reset();
    inv->reset();
    t.check(sm->load_game(), "chargement");
    t.check(dm->is_discovered("FLO-0001") && dm->is_discovered("MAT-0001"), "découvertes rechargées");
    t.check(inv->items == bag, "sac rechargé à l'identique");
    t.check(gm->has_building("laboratoire"), "laboratoire rechargé");
    t.check(dm->is_discovered(CodexContent::item_key("resine")) && dm->is_discovered(CodexContent::item_key("noyau_echo")) &&
                dm->is_discovered(CodexContent::item_key("laboratoire")),
            "pages du sac, d'un rangement et d'un bâtiment débloquées au chargement");
    // The resin and the test storage were added for the save check alone and are taken out again.
    inv->items.erase("resine");
    inv->storages.erase("test-coffre");
}

}  // namespace tv
