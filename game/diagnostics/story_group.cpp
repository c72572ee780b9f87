// The story mode group: story mode on and off, its own save, the central guard that refuses every
// call to the web service, the local world and chunk cache of a story game, the story state kept in
// its save, a new game starting blank, and no player file written on the way.
#include <string>

#include "engine/core/format.h"
#include "engine/core/fs.h"
#include "engine/core/task.h"
#include "engine/core/variant.h"
#include "engine/net/free_port.h"
#include "game/core/game_manager.h"
#include "game/core/save_manager.h"
#include "game/diagnostics/access_key.h"
#include "game/diagnostics/check_groups.h"
#include "game/diagnostics/self_test.h"
#include "game/inventory/inventory_manager.h"
#include "game/networking/multiplayer_manager.h"
#include "game/networking/network_manager.h"
#include "game/universe/universe_manager.h"
#include "game/world/chunk_content.h"

namespace tv {

namespace {

// A token that is not empty, so that being offline in story mode cannot be put down to a missing
// login.
const std::string GROUP_TOKEN = "jeton-du-mode-histoire";

// Fingerprints of the save in use when the group began, the player's normal save and the player's
// story save. Comparing two sets shows whether a file changed in between.
struct Fingerprints {
    std::string kept, player, story;
    // The first path is passed in because the save manager's own path changes when story mode goes
    // on.
    static Fingerprints of(const std::string& kept_path) {
        return {SelfTest::_file_fingerprint(kept_path), SelfTest::_file_fingerprint(SaveManager::NORMAL_SAVE),
                SelfTest::_file_fingerprint(SaveManager::STORY_SAVE)};
    }
};

// Every road to the web service, in story mode; the calls the central guard refused.
int call_everything(NetworkManager& nm, UniverseManager& um) {
    // The counter keeps running across calls, so the number of refusals is the difference between
    // its values before and after.
    const int before = nm.blocked_calls;
    nm.sync_codex();
    nm.login("histoire@example.test", "x");
    nm.push_discoveries();
    nm.universe_call("GET", "universe", eng::Variant(), "uni_test");
    nm.retry_now();
    um.refresh();
    um.send_presence();
    // Multiplayer is optional here: without its manager the other calls are still made and
    // counted.
    if (auto* mm = MultiplayerManager::get()) {
        mm->request_list(0, false);
        mm->join_by_code("ZZZZZZ");
    }
    return nm.blocked_calls - before;
}

// With no manifest, the world has to fall back on the default seed and planet 0.
void check_local_world(SelfTest& t, UniverseManager& um) {
    t.check(!um.has_manifest() && um.world_seed() == UniverseManager::DEFAULT_SEED && um.planet_id == 0,
            eng::format("histoire : monde local (graine %d, planète %d)", um.world_seed(), um.planet_id));
    auto* content = t.add_new_child<ChunkContent>();
    const std::string path = content->cache_path;
    t.check(!content->can_fetch() && path.find("story") != std::string::npos && path != "chunk_cache.json",
            "histoire : cache des tronçons à part (" + path + "), rien demandé au service");
    t.remove_child(content);
}

// Sets a chapter, a flag and three resins, then saves. check_reload looks for these same values,
// so it has to run after this.
void check_story_save(SelfTest& t, GameManager& gm, SaveManager& sm, InventoryManager& inv) {
    gm.story->set_chapter("test");
    gm.story->flags["k"] = 7;
    inv.items["resine"] = 3;
    const bool saved = sm.save_game();
    t.check(saved && eng::fs::exists(eng::fs::user_path(sm.save_path)), "histoire : sauvegarde écrite");
    std::string text;
    eng::fs::read_text(eng::fs::user_path(SaveManager::story_save_path()), text);
    // The file is read and parsed directly, without load_game(), so this proves what was written
    // and not just that a reload agrees with it.
    const eng::Variant file = eng::parse_json(text);
    t.check(eng::get_string(eng::get_dict(file, "story"), "chapter") == "test",
            "histoire : chapitre « test » dans la sauvegarde du mode histoire");
}

void check_reload(SelfTest& t, GameManager& gm, SaveManager& sm, InventoryManager& inv) {
    // The values in memory are wiped first; otherwise the checks below would pass even if loading
    // did nothing.
    gm.story->chapter.clear();
    gm.story->flags = eng::Variant::object();
    inv.items.clear();
    const bool loaded = sm.load_game();
    t.check(loaded && gm.story && gm.story->chapter == "test" && eng::get_int(gm.story->flags, "k") == 7 &&
                inv.count("resine") == 3,
            "histoire : chapitre, drapeau et sac relus");
    t.check(sm.has_story_save(), "histoire : partie à continuer depuis le menu");
}

}  // namespace

eng::Task<void> run_story_group(SelfTest& t) {
    SelfTest::print_line("--- mode histoire ---");
    auto* gm = GameManager::get();
    auto* sm = SaveManager::get();
    auto* nm = NetworkManager::get();
    auto* um = UniverseManager::get();
    auto* inv = InventoryManager::get();
    if (!gm || !sm || !nm || !um || !inv) {
        t.check(false, "histoire : services du jeu, de la sauvegarde, du réseau, de l'univers et du sac présents");
        co_return;
    }
    // Both this path and the token are kept before anything changes, as they are needed to restore
    // the state and to compare the files at the end.
    const std::string kept_path = sm->save_path;
    const Fingerprints before = Fingerprints::of(kept_path);
    const std::string kept_token = nm->token;
    nm->token = GROUP_TOKEN;
    t.check(!gm->story_mode && !gm->story && !nm->story_mode, "histoire : mode histoire éteint au départ");

    gm->set_story_mode(true, true);
    t.check(gm->story_mode && gm->story && gm->story->started, "histoire : mode histoire allumé, récit commencé");
    t.check(sm->save_path == SaveManager::story_save_path() && sm->save_path != kept_path,
            "histoire : sauvegarde à part (" + sm->save_path + ")");
    t.check(SaveManager::story_save_path() != SaveManager::STORY_SAVE,
            "histoire : le contrôle n'écrit pas la sauvegarde du joueur");

    // The queue may already hold entries, so the check asks that its length stays the same rather
    // than that it is empty.
    const size_t queued = AccessKey::_queue(*nm).size();
    const int blocked = call_everything(*nm, *um);
    t.check(blocked > 0, eng::format("histoire : appels réseau refusés par la garde centrale (%d)", blocked));
    t.check(AccessKey::_queue(*nm).size() == queued && !AccessKey::_busy(*nm), "histoire : rien mis en file, rien envoyé");
    // The token is still there, so it is story mode and not a lost login that keeps the client
    // offline.
    t.check(!nm->is_logged_in() && !nm->is_online() && nm->status == NetworkManager::OFFLINE && !nm->token.empty(),
            "histoire : hors ligne et non connecté malgré le jeton");
    if (auto* mm = MultiplayerManager::get()) {
        // A free port, so that a refusal to host cannot come from the port being taken.
        const int port = eng::free_udp_port();
        t.check(!mm->host("Test", port, "public", 4) && !mm->active, "histoire : héberger une session refusé");
        t.check(!mm->join_ip("127.0.0.1", port) && !mm->active, "histoire : rejoindre 127.0.0.1 refusé");
    }

    check_local_world(t, *um);
    check_story_save(t, *gm, *sm, *inv);
    // Taken while story mode is still on, after its save was written: that write must not have
    // touched the other two files.
    const Fingerprints during = Fingerprints::of(kept_path);
    t.check(during.kept == before.kept && during.player == before.player,
            "histoire : sauvegarde du contrôle et du joueur inchangées");
    check_reload(t, *gm, *sm, *inv);

    // Back before leaving story mode: leaving asks for the profile, and the group's token must
    // never reach the service (its refusal would sign the client out).
    nm->token = kept_token;
    gm->set_story_mode(false);
    t.check(!gm->story_mode && !gm->story && !nm->story_mode && !um->story_mode,
            "histoire : mode histoire éteint partout");
    t.check(sm->save_path == kept_path, "histoire : chemin de sauvegarde rétabli (" + sm->save_path + ")");
    // Taken again after leaving, as the switch back could write too. This time the player's story
    // save is compared as well.
    const Fingerprints after = Fingerprints::of(kept_path);
    t.check(after.kept == before.kept && after.player == before.player && after.story == before.story,
            "histoire : aucun fichier du joueur modifié");

    // The save with the chapter and the three resins is still on disk at this point, so a new game
    // showing either of them would have loaded it instead of starting blank.
    gm->set_story_mode(true, true);
    t.check(gm->story && gm->story->chapter.empty() && inv->count("resine") != 3,
            "histoire : nouvelle partie vierge (sauvegarde effacée d'abord)");
    gm->set_story_mode(false);
    // Removes the story save this group wrote, so that it leaves no game to continue behind it.
    sm->erase_story_save();
    co_return;
}

}  // namespace tv
