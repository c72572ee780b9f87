// The claims group: a character with a land claim, its building rule, markers and tower, the way
// home and the character cache. It leaves no character, claim or character file behind.
#include <optional>
#include <string>

#include "engine/core/format.h"
#include "engine/core/variant.h"
#include "engine/scene/decal.h"
#include "engine/scene/label_3d.h"
#include "game/building/building_placer.h"
#include "game/core/game_manager.h"
#include "game/core/player_state.h"
#include "game/diagnostics/access_key.h"
#include "game/diagnostics/check_groups.h"
#include "game/diagnostics/self_test.h"
#include "game/diagnostics/self_test_files.h"
#include "game/inventory/inventory_manager.h"
#include "game/networking/network_manager.h"
#include "game/player/character_manager.h"
#include "game/player/player_controller.h"
#include "game/ui/hud/hud.h"
#include "game/universe/universe_manager.h"
#include "game/world/claim_markers.h"
#include "game/world/world.h"

namespace tv {

namespace {

// The claim sits on chunk (5, 5), whose middle is 5 * 64 + 32 = 352 m on both axes: the point the
// group builds at and expects to return to. The null tower leaves its place still to be chosen.
eng::Variant test_character(int planet) {
    eng::Variant claim = {{"id", -1}, {"planet_id", planet}, {"chunk_x", 5}, {"chunk_z", 5},
                          {"size", 3},  {"name", "Base test"},  {"tower", nullptr}};
    return {{"id", -1}, {"name", "Testeur"}, {"local", true}, {"appearance", nullptr}, {"claim", claim},
            {"planet", {{"id", planet}, {"name", ""}}}};
}

// A claim the service knows (id above 0) and without a tower yet: placing the player at the
// tower queues the tower's place as a PATCH of that claim. Signed in and held from sending for
// this step only; the queued request, the claim and the player's state are put back after.
bool tower_patch_queued(CharacterManager& cm, World& world) {
    // These tests come before any change, so an early false leaves nothing to put back.
    NetworkManager* nm = NetworkManager::get();
    GameManager* gm = GameManager::get();
    const eng::HttpMethod* patch = NetworkManager::http_method_of("PATCH");
    if (!nm || !gm || !gm->local_player_state || !patch || *patch != eng::HttpMethod::Patch) return false;
    const std::string token = nm->token;
    const bool held = nm->hold_sending;
    PlayerState& state = *gm->local_player_state;
    const eng::Vec3 kept_position = state.position;
    const bool kept_restored = state.restored;
    // A reference, so the edits below reach the manager's own claim; the line after takes a copy
    // to restore from.
    eng::Variant& claim = cm.claim();
    const eng::Variant kept_claim = claim;
    nm->token = "auto-verification";
    // Must be set before apply_spawn, so the request stays in the queue where it can be inspected.
    nm->hold_sending = true;
    claim["id"] = 4242;
    // Requests already waiting are left out of the search below and survive the trimming.
    const size_t before = AccessKey::_queue(*nm).size();
    cm.apply_spawn(world);
    const eng::Variant tower = claim["tower"];
    bool sent = false;
    auto& queue = AccessKey::_queue(*nm);
    for (size_t i = before; i < queue.size(); ++i) {
        const eng::Variant& item = queue[i].item;
        // The body must carry the very tower written into the claim; a tower that is still null
        // cannot match.
        sent = sent || (eng::get_string(item, "method") == "PATCH" && eng::get_string(item, "path") == "claims/4242" &&
                        tower.is_object() && eng::deep_equal(item["body"]["tower"], tower));
    }
    // The minimum keeps resize from adding blank entries if the queue became shorter. Trimming and
    // rewriting the stored queue come before the hold is lifted, so the test request is gone by
    // the time sending may resume.
    queue.resize(std::min(before, queue.size()));
    AccessKey::_write_queue(*nm);
    nm->token = token;
    nm->hold_sending = held;
    claim = kept_claim;
    state.position = kept_position;
    state.restored = kept_restored;
    return sent;
}

}  // namespace

// Replaces the character list with one test character, then checks building, markers, tower, the
// way home, the pause menu and the cache against its claim. The claim must stay active until the
// server check near the end; only then is everything cleared.
eng::Task<void> run_claims_group(SelfTest& t) {
    auto* cm = CharacterManager::get();
    auto* world = dynamic_cast<World*>(t.world.get());
    auto* um = UniverseManager::get();
    if (!cm || !world) {
        t.check(false, "parcelle : service des personnages et scène de planète présents");
        co_return;
    }
    // The claim goes on the planet being displayed; a negative number, or no universe manager,
    // becomes planet 0.
    cm->characters = eng::Variant::array({test_character(um ? std::max(um->displayed_planet, 0) : 0)});
    cm->active_id = -1;

    // The placer's check holds the laboratory without a placement being under way.
    BuildingPlacer* placer = world->placer.get();
    auto* inv = InventoryManager::get();
    // The whole optional is kept, so a placer that held no building goes back to holding none.
    std::optional<BuildingData> kept_data;
    if (placer) kept_data = placer->data;
    if (placer && inv && !inv->buildings.empty()) placer->data = *inv->buildings.front();
    const std::string outside = placer ? placer->check({0.0f, 0.0f, 0.0f}) : cm->build_block_reason({0.0f, 0.0f, 0.0f});
    t.check(placer && outside == "Construction réservée à votre zone : Base test",
            eng::format("parcelle : construction refusée hors de la zone (%s)", outside));
    const std::string inside = placer ? placer->check({352.0f, 0.0f, 352.0f}) : outside;
    // The placer may still refuse this spot for another reason, such as the ground. What counts is
    // that the zone rule gives no reason and the answer differs from the one outside.
    t.check(cm->build_block_reason({352.0f, 0.0f, 352.0f}).empty() && inside != outside,
            eng::format("parcelle : construction permise dans la zone (%s)", inside.empty() ? "valide" : inside));
    if (placer) placer->data = kept_data;

    ClaimMarkers* markers = world->claim_markers.get();
    // Markers have to be rebuilt after the character list changed; the claim's node is then found
    // by its id, -1.
    if (markers) markers->rebuild();
    eng::Node* holder = markers ? markers->find_child("Claim_-1") : nullptr;
    t.check(holder && holder->find_child("Perimeter") && holder->find_child("Corner3"),
            "parcelle : marqueur Claim_-1 avec périmètre et poteaux");
    auto* label = holder ? dynamic_cast<eng::Label3D*>(holder->find_child("Label")) : nullptr;
    t.check(label && label->text.rfind("Base test — ", 0) == 0,
            eng::format("parcelle : étiquette « %s »", label ? label->text : "(aucune)"));
    t.check(tower_patch_queued(*cm, *world), "parcelle : la file de requêtes envoie PATCH (position de la tour)");
    auto* ground = holder ? dynamic_cast<eng::Decal*>(holder->find_child("Sol")) : nullptr;
    // The y component is the green channel of the tint.
    t.check(ground && ground->modulate.y > 0.9f, "parcelle : sol teinté en vert (ma parcelle)");
    t.check(markers && markers->tower.get(), "parcelle : tour de base présente");

    PlayerController* player = world->player.get();
    const eng::Vec3 before = player ? player->global_position() : eng::Vec3(0.0f);
    // Starts about 484 m from the claim's middle, so the distance check can only pass if go_home
    // really moves the player. Height is left out of the distance, and a missing player counts as
    // standing at the origin, nearly 498 m off, which fails.
    if (player) player->set_global_position({10.0f, 5.0f, 10.0f});
    const std::string answer = co_await cm->go_home();
    const eng::Vec3 p = player ? player->global_position() : eng::Vec3(0.0f);
    const float off = glm::length(eng::Vec2(p.x - 352.0f, p.z - 352.0f));
    t.check(answer.empty() && off < 6.0f, eng::format("parcelle : retour à la base (%.1f m de la tour)", off));
    // The groups after this one start where the player stood.
    if (player) player->set_global_position(before);
    if (Hud* hud = Hud::current()) {
        // Visibility is judged through the whole tree, so the menu must be open before the buttons
        // are read; it is closed again for the groups that follow.
        hud->open_pause_menu();
        const eng::Button* base = AccessKey::_pause_base(*hud);
        const eng::Button* ship = AccessKey::_pause_ship(*hud);
        t.check(base && base->is_visible_in_tree() && ship && !ship->is_visible_in_tree(),
                "parcelle : le menu de pause propose « Aller à la base », pas « Retour au vaisseau »");
        hud->resume_game();
    } else {
        t.check(false, "parcelle : le menu de pause propose « Aller à la base », pas « Retour au vaisseau »");
    }

    // Saving and then reloading makes the values below come back through the character file.
    AccessKey::_save(*cm);
    cm->reload_cache();
    t.check(cm->characters.size() == 1 && cm->active_id == -1 && eng::get_string(cm->claim(), "name") == "Base test",
            "parcelle : cache des personnages relu");
    claims_server_check(t);

    // The list is emptied before the markers are rebuilt, so the test claim's marker is not made
    // again, and the file written above is removed last.
    cm->characters = eng::Variant::array();
    cm->active_id = 0;
    if (markers) markers->rebuild();
    SelfTestFiles::remove(cm->path);
}

}  // namespace tv
