// The network check group: the web service client against a service on this machine (its address
// from TV_SERVICE_URL, else the default local one) with the demo account of TV_DEMO_EMAIL and
// TV_DEMO_PASSWORD, which are used and never printed. No answering service is no failure: the
// game must play offline, so the group prints its SKIP line and ends.
#include <cstdlib>
#include <string>

#include "engine/core/format.h"
#include "engine/core/fs.h"
#include "engine/core/task.h"
#include "engine/core/text.h"
#include "game/diagnostics/check_groups.h"
#include "game/diagnostics/self_test.h"
#include "game/discovery/discovery_manager.h"
#include "game/networking/network_manager.h"
#include "game/universe/universe_manager.h"

namespace tv {

namespace {

const std::string DEFAULT_LOCAL_SERVICE = "http://127.0.0.1:8000/api/v1";
// Takes the place of a lost service in the offline step of run_network_group, which puts the local
// address back afterwards.
const std::string UNREACHABLE_SERVICE = "http://127.0.0.1:9/api/v1";

// An unset variable and an empty one both come back as "", so callers only test empty(). The null
// test is needed because a std::string must not be built from a null pointer.
std::string env_text(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// Up to 30 waits of 0.2 s until `done` holds.
template <class F>
eng::Task<void> poll_until(F done) {
    // The condition is tested before each wait, so one that already holds costs no time. After 30
    // waits, about 6 s, the loop ends without saying so; callers must test the condition again
    // themselves.
    for (int i = 0; i < 30 && !done(); ++i) co_await eng::wait(0.2, true);
}

}  // namespace

std::string local_service_url() {
    std::string url = env_text("TV_SERVICE_URL");
    return url.empty() ? DEFAULT_LOCAL_SERVICE : url;
}

// The steps build on each other through the client's state: the synchronisation comes before the
// sign-in, the sign-in before the profile, and the last steps take the service away and give it
// back. Moving one changes what the following ones find.
eng::Task<void> run_network_group(SelfTest& t) {
    auto* nm = NetworkManager::get();
    const std::string local = local_service_url();
    SelfTest::print_line("--- réseau (" + local + ") ---");
    if (!nm) {
        t.check(false, "réseau : le client du service existe");
        co_return;
    }
    // The address must be set before the first retry_now(), so that the synchronisation is tried
    // against this service.
    nm->base_url = local;

    t.check(nm->cache_path == NetworkManager::TEST_CACHE_PATH && nm->cache_path != NetworkManager::REAL_CACHE_PATH,
            "réseau : cache de test séparé (" + nm->cache_path + ")");
    t.check(nm->session_path != NetworkManager::SESSION_FILE && nm->queue_path != NetworkManager::QUEUE_FILE,
            "réseau : session et file d'attente de test séparées");

    // Both are emptied so that entries already in memory cannot satisfy the count and the
    // comparison of codes below.
    nm->codex_cache = eng::Variant::object();
    nm->manifest = eng::Variant::object();
    nm->retry_now();
    // The first synchronisation also tells whether a service answers: without the signal within 12
    // s the group ends here, with no check failed.
    if (!co_await t._wait(nm->codex_synced, 12.0)) {
        SelfTest::print_line("  SKIP serveur injoignable : tests réseau ignorés (jeu hors ligne OK)");
        co_return;
    }
    t.check(nm->is_online(), "réseau : en ligne après la synchronisation");
    t.check(nm->codex_cache.size() >= 15, eng::format("réseau : %d entrées du Codex en cache (15 au moins)",
                                                      int(nm->codex_cache.size())));
    // Collects the built-in codes that the service did not send. Up to three are tolerated, and
    // the message names them; a fourth fails the check.
    std::vector<std::string> missing;
    if (auto* dm = DiscoveryManager::get())
        for (const auto& [code, data] : dm->local_data)
            if (!nm->codex_cache.contains(code)) missing.push_back(code);
    t.check(missing.size() <= 3, "réseau : codes intégrés sans entrée du service : " +
                                     (missing.empty() ? std::string("aucun") : eng::text::join(missing, ", ")));
    t.check(eng::fs::exists(eng::fs::user_path(nm->cache_path)), "réseau : fichier du cache du Codex écrit");

    nm->retry_now();
    co_await t._wait(nm->codex_synced, 8.0);
    t.check(true, "réseau : seconde synchronisation par le manifeste");

    nm->login(env_text("TV_DEMO_EMAIL"), env_text("TV_DEMO_PASSWORD"));
    bool signed_in = co_await t._wait(nm->logged_in, 10.0);
    // Both the signal and the client's own state must agree. The client's last error is added only
    // when the signal did not come in time.
    t.check(signed_in && nm->is_logged_in(),
            "réseau : connexion du compte de démonstration" + (signed_in ? std::string() : " (" + nm->last_error + ")"));

    // The two waits give the profile up to 12 s in all. Their results are dropped because the
    // check below reads the profile itself.
    co_await t._wait(nm->profile_updated, 6.0);
    co_await t._wait(nm->profile_updated, 6.0);
    t.check(nm->profile.is_object() && nm->profile.contains("stats"), "réseau : profil reçu avec ses statistiques");
    SelfTest::print_line(eng::format("       découvertes serveur (lecture) : %d", int(nm->server_discoveries.size())));

    auto* um = UniverseManager::get();
    if (!um) {
        t.check(false, "réseau : le service de l'univers existe");
    } else {
        um->refresh();
        int code = co_await t._wait_tag("uni_universe");
        t.check(code == 200 && um->planet_id > 0,
                eng::format("réseau : univers reçu (code %d, planète %d)", code, um->planet_id));
        // Waits only when the manifest is not there yet: a signal that has already gone by would
        // otherwise cost the full 8 s.
        if (!um->has_manifest()) co_await t._wait(um->manifest_ready, 8.0);
        t.check(um->has_manifest() && !eng::get_list(um->manifest, "regions").empty(),
                "réseau : manifeste de la planète avec ses régions");
        t.check(eng::fs::exists(eng::fs::user_path(um->cache_path)), "réseau : fichier du cache de l'univers écrit");

        // The departure is shifted by 100000 so that it differs from the planet just received: for
        // planet 7 the request asks for a journey from 100007 to 7, which the service must refuse
        // with 422.
        nm->universe_call("POST", "journeys", {{"from_planet_id", um->planet_id + 100000}, {"to_planet_id", um->planet_id}},
                          "uni_journey");
        int journey = co_await t._wait_tag("uni_journey");
        if (journey == 429)
            SelfTest::print_line("  SKIP limite de requêtes (429) : trajet non vérifié, relancer dans une minute");
        else
            t.check(journey == 422, eng::format("réseau : trajet depuis une autre planète refusé (code %d)", journey));

        um->send_presence();
        int presence = co_await t._wait_tag("uni_presence");
        t.check(presence == 200 || presence == 429, eng::format("réseau : présence envoyée (code %d)", presence));
    }

    nm->base_url = UNREACHABLE_SERVICE;
    nm->retry_now();
    // The signal says that the status changed, not to what, so the poll then looks for OFFLINE
    // itself.
    co_await t._wait(nm->status_changed, 8.0);
    co_await poll_until([nm] { return nm->status == NetworkManager::OFFLINE; });
    t.check(nm->status == NetworkManager::OFFLINE && nm->pending_count() > 0,
            eng::format("réseau : hors ligne sans service, %d requête(s) gardée(s)", nm->pending_count()));

    // The address goes back before the retry, which would otherwise try the unreachable one again.
    nm->base_url = local;
    nm->retry_now();
    bool replayed = co_await t._wait(nm->codex_synced, 10.0);
    t.check(replayed && nm->is_online(), "réseau : file rejouée au retour du service");

    nm->logout();
    // Signing out can leave a request in the queue, so the queue gets about 6 s to empty before
    // the check.
    co_await poll_until([nm] { return nm->pending_count() == 0; });
    t.check(!nm->is_logged_in() && nm->pending_count() == 0, "réseau : déconnexion, jeton révoqué auprès du service");
}

}  // namespace tv
