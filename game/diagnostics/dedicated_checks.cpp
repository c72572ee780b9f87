// The self-check's slash-command checks inside the hosted session, its dedicated-server sub-group
// (the solo and shared building lists, dedicated hosting, the server's building rules and
// removal) and the claims group's check of a dedicated server's zone rule.
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/format.h"
#include "engine/net/free_port.h"
#include "game/core/game_manager.h"
#include "game/diagnostics/access_key.h"
#include "game/diagnostics/check_groups.h"
#include "game/diagnostics/self_test.h"
#include "game/inventory/inventory_manager.h"
#include "game/networking/multiplayer_manager.h"

namespace tv {

namespace {

const char* const DUMMY_TOKEN = "abc";
// Port 1 of the loopback address normally has no listener, so the hosted server's service calls
// fail on this machine and never reach a network.
const char* const UNREACHABLE_API = "http://127.0.0.1:1/api/v1";

}  // namespace

// Needs an open session in which the local peer is 1 and peer 7 is called Bobette. system_lines is
// the caller's live list: it is read only after /list has run, so it must be the one that receives
// the system messages.
void session_command_checks(SelfTest& t, MultiplayerManager& mm, const std::vector<std::string>& system_lines) {
    auto& requests = AccessKey::_tp_requests(mm);
    AccessKey::_exec_cmd(mm, 1, "/tp bob");
    // Requests are keyed by the player asked, 7, and hold the one asking, 1. "bob" is enough to
    // reach Bobette. This iterator must not be used after /tpdeny, which erases its entry, hence
    // the lookup by key below.
    auto request = requests.find(7);
    t.check(request != requests.end() && request->second.from == 1, "commandes : /tp bob en attente chez Bobette");
    AccessKey::_exec_cmd(mm, 7, "/tpdeny");
    t.check(!requests.count(7), "commandes : /tpdeny efface la demande");
    AccessKey::_exec_cmd(mm, 1, "/list");
    bool listed = false;
    for (const std::string& line : system_lines)
        listed = listed || (line.rfind("Joueurs (", 0) == 0 && line.find("Bobette") != std::string::npos);
    t.check(listed, "commandes : /list nomme Bobette");
}

// Closes whatever session is open, then works on an emptied building list: first shared-world
// entry and exit without a network, then a real dedicated session. The steps build on each other,
// so a new one belongs before the final leave().
eng::Task<void> dedicated_checks(SelfTest& t, MultiplayerManager& mm) {
    SelfTest::print_line("--- serveur dédié / monde partagé ---");
    mm.leave();
    GameManager* gm = GameManager::get();
    const InventoryManager* inv = InventoryManager::get();
    if (!gm) {
        t.check(false, "serveur dédié : service du jeu absent");
        co_return;
    }
    // The building list found here is set aside and put back on the last lines. No early exit may
    // be added in between, or the game would go on with the test's list.
    const eng::Variant kept = gm->buildings;
    gm->buildings = eng::Variant::array();

    // Without a session shared_ship() must equal active, and both must be false.
    t.check(mm.shared_ship() == mm.active && !mm.active && !mm.shared_world, "serveur dédié : ni session ni monde partagé");
    t.check(!mm.join_ip("", 1) && !mm.active && !gm->shared_world, "serveur dédié : adresse vide refusée");
    gm->enter_shared_world();
    // This building exists only inside the shared world: to_dict() must leave it out, and leaving
    // must bring back the solo list, which was emptied above, so zero buildings are expected.
    gm->buildings.push_back(eng::Variant{{"id", "srv"}});
    t.check(eng::get_list(gm->to_dict(), "buildings").empty() && gm->shared_world,
            "monde partagé : la sauvegarde ne garde aucun bâtiment partagé");
    gm->leave_shared_world();
    t.check(!gm->shared_world && eng::as_list(gm->buildings).empty(), "monde partagé : liste solo rendue");

    eng::Node* root = t.add_new_child<eng::Node3D>("DedicatedCheck");
    // Asking for a free port keeps the check from colliding with another program or a running game
    // on this machine.
    const int port = eng::free_udp_port();
    t.check(mm.host_dedicated("Test", port, 4, 0, DUMMY_TOKEN, UNREACHABLE_API),
            eng::format("serveur dédié : session ouverte (UDP %d)", port));
    mm.attach_world(root);
    // A dedicated host does not play, so it is the host and yet missing from the roster, and no
    // avatar is made for peer 1.
    t.check(mm.dedicated && mm.is_host && mm.shared_world && !mm.shared_ship() && mm.players.empty(),
            "serveur dédié : hôte d'un monde partagé, sans joueur");
    eng::Node* avatars = root->get_node("MPRoot/Avatars");
    t.check(avatars && avatars->child_count() == 0 && !mm.players.count(1), "serveur dédié : aucun avatar, pas de pair 1");

    const bool has_catalogue = inv && !inv->buildings.empty();
    const std::string id = has_catalogue ? inv->buildings.front()->id : "";
    // Using the first piece of the catalogue with its own radius keeps the spacing test valid when
    // the catalogue changes.
    const float radius = has_catalogue ? float(inv->buildings.front()->footprint_radius) : 3.0f;
    const eng::Variant first = mm.server_place(id, {100.0f, 5.0f, 100.0f}, 0.0f, "Alice");
    const eng::Variant& list = eng::as_list(gm->buildings);
    t.check(eng::get_bool(first, "ok") && list.size() == 1 && eng::get_string(list[0], "by") == "Alice",
            "serveur dédié : pièce d'Alice acceptée");
    // The second centre is one radius away, so the footprints overlap. With radius 3, Alice's
    // piece covers x from 97 to 103 and Bob's would cover 100 to 106.
    const eng::Variant close = mm.server_place(id, {100.0f + radius, 5.0f, 100.0f}, 0.0f, "Bob");
    // The default of true makes a reply without "ok" count as accepted, so a refusal has to be
    // stated for this check to pass. The two refusals below work the same way.
    t.check(!eng::get_bool(close, "ok", true), "serveur dédié : trop proche, refusé");
    const float inf = std::numeric_limits<float>::infinity();
    const bool unknown = !eng::get_bool(mm.server_place("inconnu_xyz", {0.0f, 0.0f, 0.0f}, 0.0f), "ok", true);
    const bool invalid = !eng::get_bool(mm.server_place(id, {inf, 0.0f, 0.0f}, 0.0f), "ok", true);
    t.check(unknown && invalid, "serveur dédié : pièce inconnue et position invalide refusées");
    const std::string first_id = eng::get_string(eng::get_dict(first, "entry"), "id");
    // Bob has to try first: once Alice has removed the piece, nothing would be left for him to be
    // refused.
    const bool by_bob = mm.server_remove(first_id, "Bob");
    const bool by_alice = mm.server_remove(first_id, "Alice");
    t.check(!by_bob && by_alice && eng::as_list(gm->buildings).empty(), "serveur dédié : seul Alice retire sa pièce");
    mm.leave();
    t.check(!mm.active && !mm.dedicated && !mm.shared_world, "serveur dédié : session fermée");

    root->queue_free();
    // Put back only after leave(), so that closing the session acts on the test's list and not on
    // this one.
    gm->buildings = kept;
    co_return;
}

// Writes the claims and user ids straight into the manager, so the zone rule is tested without a
// session or a service. validate_build() answers with an empty string when building is allowed and
// with a reason when it is not.
void claims_server_check(SelfTest& t) {
    MultiplayerManager* mm = MultiplayerManager::get();
    const InventoryManager* inv = InventoryManager::get();
    if (!mm || !inv || inv->buildings.empty()) {
        t.check(false, "parcelle : service multijoueur ou catalogue absent");
        return;
    }
    const std::string lab = inv->buildings.front()->id;
    mm->server_claims = eng::Variant::array(
        {eng::Variant{{"user_id", 7}, {"name", "Base B"}, {"chunk_x", 5}, {"chunk_z", 5}, {"size", 3}}});
    mm->server_claims_loaded = true;
    // Alice's id equals the claim's user_id, 7, and Bob's does not. The same point is then tried
    // under both names, so only ownership differs, and Alice is tried once more outside her zone.
    mm->user_ids["Alice"] = 7;
    mm->user_ids["Bob"] = 8;
    const std::string inside = mm->validate_build(lab, {352.0f, 0.0f, 352.0f}, 0.0f, "Alice");
    const std::string other = mm->validate_build(lab, {352.0f, 0.0f, 352.0f}, 0.0f, "Bob");
    const std::string outside = mm->validate_build(lab, {0.0f, 0.0f, 0.0f}, 0.0f, "Alice");
    t.check(inside.empty() && !other.empty() && !outside.empty(), "parcelle : règle de zone du serveur dédié");
    // The claims are cleared, not restored, so this check must run when no server claims are in
    // use.
    mm->server_claims = eng::Variant::array();
    mm->server_claims_loaded = false;
    mm->user_ids.erase("Alice");
    mm->user_ids.erase("Bob");
}

}  // namespace tv
