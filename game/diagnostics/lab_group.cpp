/*
 * Plays one scripted visit to a laboratory in the running game and reports what it finds through
 * SelfTest::check(). run_lab_group() settles lab_id, the key shared by the room, its storage and
 * the open bench, then goes through a fixed order: door, entry, save, prompts, terminal, bench,
 * storage, exit. Helpers handle the bench quantities, the daily quest and the way out through the
 * ship's cabin. The steps share the live inventory, quest and discovery services, so the counts
 * expected in one step depend on what earlier ones left there.
 */
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/format.h"
#include "engine/core/fs.h"
#include "engine/core/scene_tree.h"
#include "engine/core/task.h"
#include "engine/math/variant_math.h"
#include "game/building/laboratory.h"
#include "game/core/game_manager.h"
#include "game/core/save_manager.h"
#include "game/crafting/recipe_data.h"
#include "game/diagnostics/access_key.h"
#include "game/diagnostics/check_groups.h"
#include "game/diagnostics/self_test.h"
#include "game/discovery/discovery_manager.h"
#include "game/interior/analysis_report.h"
#include "game/interior/fps_body.h"
#include "game/interior/lab_interior.h"
#include "game/inventory/inventory_manager.h"
#include "game/player/player_controller.h"
#include "game/quests/quest_manager.h"
#include "game/ship/ship_interior.h"
#include "game/ui/hud/hud.h"
#include "game/ui/panels/inventory_panel.h"
#include "game/world/world.h"

namespace tv {

namespace {

// A node queued for deletion can still be found in its group, so it is skipped in favour of a live
// one. A world without a tree and a group without a live 3D node both give null, which the caller
// reports as a failed check.
eng::Node3D* first_laboratory(const World& world) {
    if (!world.tree()) return nullptr;
    for (eng::Node* n : world.tree()->get_nodes_in_group(Laboratory::GROUP))
        if (auto* n3 = dynamic_cast<eng::Node3D*>(n); n3 && !n3->is_queued_for_deletion()) return n3;
    return nullptr;
}

// Entries come out in the bag's own order, as in "quartz 2, fougere 1"; an empty bag gives "vide"
// so that a failure message never shows a blank.
std::string bag_text(const Bag& bag) {
    std::string out;
    for (const auto& [id, n] : bag) out += (out.empty() ? "" : ", ") + id + " " + std::to_string(n);
    return out.empty() ? "vide" : out;
}

// Uses find() so that an absent id reads as 0 and the const bag gains no entry.
int64_t in(const Bag& bag, const std::string& id) {
    auto it = bag.find(id);
    return it == bag.end() ? 0 : it->second;
}

// At the open bench, with part of the inputs in the bag and part in the storage: the most that can
// be made, the stack limit's bound, a refused excess, then the HUD's "Max" chip and its craft.
eng::Task<void> check_bench_quantities(SelfTest& t, Hud& hud, InventoryManager& inv, const RecipeData& fibre,
                                       const std::string& lab_id) {
    // The caller's crafts have used up the fougere and corail, so the totals here are exact: 3 + 4
    // = 7 fougere and 1 + 2 = 3 corail. The expected figures fit a fibre costing 2 fougere and 1
    // corail: 3 fibres with the storage, but 1 from the bag alone, where the single corail is the
    // limit.
    inv.add("fougere", 3);
    inv.add("corail", 1);
    inv.storages[lab_id] = {{"quartz", 2}, {"fougere", 4}, {"corail", 2}};
    const int64_t at_bench = inv.craft_max(fibre, lab_id), away = inv.craft_max(fibre);
    t.check(at_bench == 3 && away == 1,
            eng::format("quantité : maximum avec ressources partielles (établi %d, hors établi %d)", int(at_bench),
                        int(away)));

    ItemData* fibre_item = inv.item_data.find("fibre");
    if (fibre_item) {
        // The limit is changed in the item definition the inventory itself uses, so it must be put
        // back before the craft of 3 further down.
        const int64_t kept_stack = fibre_item->stack_max;
        fibre_item->stack_max = 3;
        // One fibre is already in the bag from the caller's earlier craft, so a stack of 3 has
        // less room than the 3 fibres the ingredients allow. The maximum must then equal the room,
        // which shows that the stack is the bound.
        const int64_t room = inv.room_for("fibre"), bounded = inv.craft_max(fibre, lab_id);
        t.check(room < 3 && bounded == room,
                eng::format("quantité : bornée par la pile (place %d, maximum %d)", int(room), int(bounded)));
        fibre_item->stack_max = kept_stack;
    }

    // These are copies taken before the attempt. Four fibres would need 8 fougere and 4 corail
    // against 7 and 3, and craft() answers with a reason, an empty text meaning success; comparing
    // both stores afterwards shows that nothing was taken for a partial craft.
    const Bag bag = inv.items, storage = inv.storage_of(lab_id);
    t.check(!inv.craft(fibre, lab_id, 4).empty() && inv.items == bag && inv.storage_of(lab_id) == storage,
            "quantité : 4 fibres refusées, rien consommé");

    hud.select_inv("fibre");
    co_await eng::next_frame();
    eng::Button* max_chip = SelfTest::_find_tab(AccessKey::_panel_body(hud), "max");
    t.check(max_chip && max_chip->text() == "Max 3",
            "quantité : bouton « " + std::string(max_chip ? max_chip->text() : "absent") + " »");
    // Early exits close the panel as well, because the caller goes on to check that the bench has
    // let go of its storage.
    if (!max_chip) {
        AccessKey::_close(hud);
        co_return;
    }
    max_chip->pressed.emit();
    co_await eng::next_frame();
    // The button is searched for after the frame has passed, by a label that carries the new
    // quantity.
    eng::Button* craft_button = SelfTest::_find_text(AccessKey::_panel_body(hud), "Fabriquer ×3");
    t.check(hud.craft_qty(fibre) == 3 && craft_button, "quantité : 3 choisies, « Fabriquer ×3 »");
    if (!craft_button) {
        AccessKey::_close(hud);
        co_return;
    }
    craft_button->pressed.emit();
    // The bag is emptied first: it gives 3 fougere and 1 corail, and the storage supplies the
    // other 3 and 2. That leaves 4 - 3 = 1 fougere and 2 - 2 = 0 corail there, with the quartz
    // untouched. The fibre count is 4 because one was held before these 3.
    const Bag left = inv.storage_of(lab_id);
    t.check(inv.count("fibre") == 4 && inv.count("fougere") == 0 && inv.count("corail") == 0 &&
                in(left, "fougere") == 1 && in(left, "corail") == 0 && in(left, "quartz") == 2,
            eng::format("quantité : 3 fibres fabriquées, sac d'abord (sac : %s ; rangement : %s)", bag_text(inv.items),
                        bag_text(left)));
    // With no corail left nothing more can be made, yet the chosen quantity reads 1, not 0.
    t.check(hud.craft_qty(fibre) == 1,
            eng::format("quantité : revenue à %d (le nouveau maximum)", int(hud.craft_qty(fibre))));
    AccessKey::_close(hud);
}

// Crafting n at once moves a crafting quest on by n.
void check_daily_craft(SelfTest& t, QuestManager& qm, InventoryManager& inv, const RecipeData& fibre) {
    const std::vector<std::string> kept_daily = qm.daily_ids;
    // Makes this the only quest of the day and reopens it, since the caller may have marked it
    // done. Only daily_ids is given back here; the caller restores done and progress.
    qm.daily_ids = {"jour_fabrique"};
    qm.done.erase("jour_fabrique");
    qm.progress["jour_fabrique"] = 0;
    inv.add("fougere", 4);
    inv.add("corail", 2);
    // The empty storage id limits the craft to the bag, where 4 fougere and 2 corail make exactly
    // 2 fibres.
    const bool crafted = inv.craft(fibre, "", 2).empty();
    t.check(crafted && qm.progress["jour_fabrique"] == 2 && qm.is_done("jour_fabrique"),
            eng::format("quête du jour : 2 fibres d'un coup, progression %d", int(qm.progress["jour_fabrique"])));
    qm.daily_ids = kept_daily;
}

// From inside the laboratory, "Retour au vaisseau" leaves the room cleanly and boards the cabin;
// leaving the cabin puts the player back where the laboratory was entered.
eng::Task<void> lab_to_cabin_and_out(SelfTest& t, Hud& hud, const std::string& lab_id, const eng::Vec3& out) {
    eng::SceneTree* tree = t.tree();
    PlayerController& player = *hud.world.get()->player.get();
    // The reference empties itself once the room is freed, which is how the check in the cabin can
    // tell that the laboratory is really gone.
    eng::Ref<eng::Node> lab = hud.enter_lab(lab_id);
    co_await eng::wait(0.9);
    for (int i = 0; i < 600 && (Interior::current != lab.get() || Interior::current->busy); ++i)
        co_await eng::next_frame();
    hud.open_pause_menu();
    t.check(Interior::current == lab.get() && AccessKey::_pause_ship(hud) && AccessKey::_pause_ship(hud)->visible(),
            "laboratoire : « Retour au vaisseau » offert depuis le laboratoire");
    AccessKey::_pause_to_ship(hud);
    // Longer than the other waits because two changes follow each other here: leaving the
    // laboratory, then entering the cabin. The frame loop then allows up to 600 more frames and
    // stops as soon as the cabin is current and no longer busy.
    co_await eng::wait(1.6);
    for (int i = 0; i < 600 && !(dynamic_cast<ShipInterior*>(Interior::current) && !Interior::current->busy); ++i)
        co_await eng::next_frame();
    auto* cabin = dynamic_cast<ShipInterior*>(Interior::current);
    t.check(cabin && !lab.get() && !tree->paused(), "laboratoire : « Retour au vaisseau » mène à la cabine");
    // Without a cabin the pause menu may still hold the game, so it is resumed before giving up;
    // otherwise later steps could run in a paused tree.
    if (!cabin) {
        hud.resume_game();
        co_return;
    }
    cabin->leave();
    co_await eng::wait(0.9);
    for (int i = 0; i < 600 && Interior::current; ++i) co_await eng::next_frame();
    // The return point is the spot where the laboratory was entered, although the player left
    // through another interior, so the exterior position has to survive the passage from one to
    // the other.
    t.check(Interior::current == nullptr && player.visible() && glm::length(player.global_position() - out) < 1.0f,
            "laboratoire : sortie de la cabine à l'endroit de l'entrée");
}

}  // namespace

eng::Task<void> run_lab_group(SelfTest& t) {
    SelfTest::print_line("--- laboratoire (intérieur) ---");
    auto* world = dynamic_cast<World*>(t.world.get());
    Hud* hud = Hud::of(world);
    auto* inv = InventoryManager::get();
    auto* dm = DiscoveryManager::get();
    auto* sm = SaveManager::get();
    auto* qm = QuestManager::get();
    eng::Node3D* lab_node = world ? first_laboratory(*world) : nullptr;
    if (!world || !hud || !inv || !dm || !sm || !qm || !world->player.get() || !lab_node) {
        t.check(false, "laboratoire : scène, HUD, services et laboratoire présents");
        co_return;
    }
    PlayerController& player = *world->player.get();
    const eng::Variant id_meta = lab_node->get_meta("entry_id", "");
    // Metadata that is missing or not a string becomes an empty id, which the next check reports.
    const std::string lab_id = id_meta.is_string() ? id_meta.get<std::string>() : "";
    t.check(!lab_id.empty(), eng::format("laboratoire : identifiant du bâtiment (%s)", lab_id));

    // --- the door from outside ---
    const eng::Vec3 start = player.global_position();
    // The offset goes through the building's basis, so the point stays 4.5 units along its local z
    // axis whichever way the building is turned.
    const eng::Vec3 front = lab_node->global_position() + lab_node->basis() * eng::Vec3(0.0f, 0.5f, 4.5f);
    player.set_global_position(front);
    player.velocity = eng::Vec3(0.0f);
    // Scannable nodes within 3.5 units leave the group so that they cannot compete with the door
    // for the interaction prompt.
    if (world->tree())
        for (eng::Node* n : world->tree()->get_nodes_in_group("scannable"))
            if (auto* n3 = dynamic_cast<eng::Node3D*>(n); n3 && glm::length(n3->global_position() - front) < 3.5f)
                n3->remove_from_group("scannable");
    co_await eng::physics_frame();
    t.check(player.interaction_label(player.find_interactable()) == "Entrer dans le laboratoire",
            "laboratoire : « Entrer dans le laboratoire » devant la porte");

    // --- entering through the HUD ---
    player.set_global_position(start);
    player.velocity = eng::Vec3(0.0f);
    co_await eng::physics_frame();
    // Read after a physics frame, once the player has settled at the start. This is the reference
    // for the room's exterior position, the saved position and both exits.
    const eng::Vec3 out = player.global_position();
    auto* room = dynamic_cast<LabInterior*>(hud->enter_lab(lab_id));
    eng::Ref<LabInterior> alive = room;
    // The two fades take 0.5 s; a slow machine's long frames may finish them after the wait.
    co_await eng::wait(0.9);
    for (int i = 0; i < 600 && alive.get() && alive.get()->busy; ++i) co_await eng::next_frame();
    t.check(room && glm::length(room->exterior_pos - out) < 0.001f && Interior::current == room && room->body.get() &&
                !player.visible() && hud->fps.get() == room->body.get(),
            "laboratoire : entrée en vue subjective, joueur caché, corps remis au HUD");
    // Everything below works through the room and its body, so the group ends here if either is
    // absent.
    if (!alive.get() || !room->body.get()) co_return;
    FpsBody& body = *room->body.get();

    t.check(sm->save_game(), "laboratoire : sauvegarde faite à l'intérieur");
    std::string text;
    // Starts absurdly far away, so an unreadable file or a missing "game", "player" or "pos" entry
    // fails the distance check instead of passing by chance.
    eng::Vec3 saved(1e9f);
    if (eng::fs::read_text(eng::fs::user_path(sm->save_path), text))
        eng::variant_to_vec3(eng::get_list(eng::get_dict(eng::get_dict(eng::parse_json(text), "game"), "player"), "pos"), saved);
    t.check(glm::length(saved - out) < 1.0f, "laboratoire : la sauvegarde garde la position extérieure");

    struct Spot {
        eng::Vec3 at;
        const char* prompt;
    };
    // The spots are offsets from the room's position, added without its basis, so they hold for a
    // room that is not rotated. The last one is taken from door_pos, half a unit back along z.
    for (Spot s : {Spot{{-3.2f, 0.1f, -2.5f}, "Terminal d'analyse"}, Spot{{0.0f, 0.1f, -0.6f}, "Établi de recherche"},
                   Spot{{2.9f, 0.1f, -2.0f}, "Rangement du laboratoire"},
                   Spot{room->door_pos + eng::Vec3(0.0f, 0.1f, -0.5f), "Sortir du laboratoire"}}) {
        body.set_global_position(room->global_position() + s.at);
        body.velocity = eng::Vec3(0.0f);
        // The body settles on the floor in a physics frame; reading the prompt before it may see the old spot.
        co_await eng::physics_frame();
        const std::string prompt = body.prompt_fps();
        t.check(prompt == s.prompt, eng::format("laboratoire : invite « %s » (%s)", s.prompt, prompt));
    }
    body.set_global_position(room->global_position() + room->spawn);

    // --- the analysis terminal ---
    const eng::Variant discoveries = dm->discoveries, progress = dm->progress;
    // Both records are emptied to prove that the terminal still builds a panel with nothing to
    // show, then restored before a real entry is chosen.
    dm->discoveries = eng::Variant::object();
    dm->progress = eng::Variant::object();
    room->open_analysis();
    t.check(AccessKey::_open(*hud) == "analysis" && AccessKey::_panel_body(*hud) && AccessKey::_panel_body(*hud)->child_count() > 0,
            "laboratoire : terminal ouvert sans aucune découverte");
    AccessKey::_close(*hud);
    dm->discoveries = discoveries;
    dm->progress = progress;
    // A game without discoveries gets one, so that there is a code to report on. The loop then
    // takes the first key that is not empty.
    if (dm->discoveries.empty()) dm->register_code("FLO-0001");
    std::string code;
    for (auto it = dm->discoveries.begin(); it != dm->discoveries.end() && code.empty(); ++it) code = it.key();
    t.check(!code.empty(), "laboratoire : une découverte à analyser");
    hud->analysis_sel = code;
    room->open_analysis();
    const std::string report = AnalysisReport::report(code);
    t.check(AccessKey::_open(*hud) == "analysis" && report.find("Propriétés connues") != std::string::npos &&
                report.find("Relations") != std::string::npos,
            eng::format("laboratoire : rapport d'analyse de %s", code));
    AccessKey::_close(*hud);

    // --- the bench ---
    room->open_bench();
    t.check(AccessKey::_open(*hud) == "inventory" && hud->bench_mode && hud->inv_tab == "craft",
            "laboratoire : l'établi ouvre la fabrication");
    AccessKey::_close(*hud);
    t.check(!hud->bench_mode, "laboratoire : fermé, l'établi n'est plus actif");

    const RecipeData* resonator = inv->recipe_by_id("resonateur");
    const RecipeData* fibre = inv->recipe_by_id("fibre");
    if (resonator && fibre) {
        inv->reset();
        // Full copies, put back at the end of the block, because the crafts below would otherwise
        // leave their mark on the quests. Marking the active ones done takes them out of play
        // meanwhile.
        const auto done = qm->done;
        const auto quest_progress = qm->progress;
        for (const QuestData* q : AccessKey::_actives(*qm)) qm->done[q->id] = true;
        inv->add("quartz", 1);
        inv->add("sel_noir", 1);
        // The ingredients are split so that neither store is enough alone: 1 + 4 quartz, sel_noir
        // in the bag only, lampe and corail in the storage only, 1 + 1 fougere.
        inv->storages[lab_id] = {{"quartz", 4}, {"lampe", 1}, {"fougere", 1}, {"corail", 1}};
        inv->add("fougere", 1);
        // Without a storage id the panel's reason, the missing list and the craft itself must all
        // refuse, so the interface and the inventory agree.
        t.check(!InventoryPanel::craft_reason(*resonator).empty() && !inv->missing_text(resonator->inputs).empty() &&
                    !inv->craft(*resonator).empty() && inv->count("resonateur") == 0,
                "laboratoire : hors de l'établi, le rangement ne compte pas");
        room->open_bench();
        t.check(hud->bench_store == lab_id && hud->craft_store() == lab_id,
                "laboratoire : l'établi compte le rangement de ce laboratoire");
        t.check(inv->total("quartz", lab_id) == 5 && InventoryPanel::craft_reason(*resonator, lab_id).empty(),
                "laboratoire : sac et rangement font 5 quartz, le résonateur est possible");
        const auto listed = InventoryPanel::entries("craft", true, "", lab_id);
        bool has_fibre = false, has_resonator = false;
        std::string names;
        for (const auto& e : listed) {
            has_fibre = has_fibre || e == "fibre";
            has_resonator = has_resonator || e == "resonateur";
            names += (names.empty() ? "" : ", ") + e;
        }
        t.check(has_fibre && has_resonator && listed.size() == inv->recipes.size(),
                eng::format("laboratoire : recettes de l'établi (%s)", names));
        // No storage id is passed: the HUD uses the one held by the open bench. The craft takes 3
        // quartz, 1 from the bag and 2 from the storage, so 4 - 2 = 2 remain there.
        hud->do_craft(*resonator);
        const Bag storage = inv->storage_of(lab_id);
        t.check(inv->count("resonateur") == 1 && inv->count("quartz") == 0 && inv->count("sel_noir") == 0 &&
                    in(storage, "quartz") == 2 && in(storage, "lampe") == 0,
                eng::format("laboratoire : résonateur fabriqué, sac d'abord (sac : %s ; rangement : %s)",
                            bag_text(inv->items), bag_text(storage)));
        hud->do_craft(*fibre);
        t.check(inv->count("fibre") == 1 && inv->count("fougere") == 0 && in(inv->storage_of(lab_id), "fougere") == 0 &&
                    in(inv->storage_of(lab_id), "corail") == 0,
                "laboratoire : fibre fabriquée avec le rangement");
        // Needs the bench still open and the single fibre made just above. It closes the panel on
        // each of its paths, which the check on the forgotten storage relies on.
        co_await check_bench_quantities(t, *hud, *inv, *fibre, lab_id);
        check_daily_craft(t, *qm, *inv, *fibre);
        t.check(hud->bench_store.empty() && hud->craft_store().empty() && !InventoryPanel::craft_reason(*resonator).empty(),
                "laboratoire : panneau fermé, l'établi oublie le rangement");
        qm->done = done;
        qm->progress = quest_progress;
    }

    // --- the storage ---
    inv->reset();
    inv->add("quartz", 5);
    t.check(inv->storage_deposit(lab_id, "quartz", 3) && inv->count("quartz") == 2 &&
                in(inv->storage_of(lab_id), "quartz") == 3,
            "laboratoire : dépôt de 3 quartz");
    t.check(!inv->storage_deposit(lab_id, "quartz", 9), "laboratoire : dépôt de 9 refusé");
    t.check(!inv->storage_withdraw(lab_id, "quartz", 9), "laboratoire : retrait de 9 refusé");
    room->open_storage();
    t.check(AccessKey::_open(*hud) == "storage" && AccessKey::_panel_body(*hud) && AccessKey::_panel_body(*hud)->child_count() > 0,
            "laboratoire : panneau du rangement");
    AccessKey::_close(*hud);
    // The reset between saving and loading makes sure that the 3 quartz found afterwards come from
    // the file and not from memory. The bag's 2 quartz come back too, hence 2 + 2 = 4 after the
    // withdrawal.
    sm->save_game();
    inv->reset();
    sm->load_game();
    t.check(in(inv->storage_of(lab_id), "quartz") == 3 && inv->storage_of("autre").empty(),
            "laboratoire : le rangement de ce laboratoire survit au chargement");
    t.check(inv->storage_withdraw(lab_id, "quartz", 2) && inv->count("quartz") == 4 &&
                in(inv->storage_of(lab_id), "quartz") == 1,
            "laboratoire : retrait de 2 quartz");

    // --- leaving ---
    room->leave();
    co_await eng::wait(0.9);
    for (int i = 0; i < 600 && Interior::current; ++i) co_await eng::next_frame();
    t.check(Interior::current == nullptr && player.visible() && glm::length(player.global_position() - out) < 1.0f &&
                hud->fps.get() == nullptr,
            "laboratoire : sortie à l'endroit de l'entrée");
    // Enters the same laboratory a second time, so it can only run once the first visit has ended
    // and the player is back outside.
    co_await lab_to_cabin_and_out(t, *hud, lab_id, out);
    player.set_global_position(start);
    player.velocity = eng::Vec3(0.0f);
}

}  // namespace tv
