/*
 * Feeds a hand-written sector reply to a galaxy cache and checks what it answers about nearby
 * systems, jump times and sectors, with no network involved. The cache is then saved and read back
 * by a second one from a test file, which is deleted before a malformed reply is tried on a third.
 * The reply carries the jump rules too, so it must be ingested before jump times are asked for.
 */
#include <cmath>
#include <string>

#include "engine/core/variant.h"
#include "game/core/save_manager.h"
#include "game/diagnostics/check_groups.h"
#include "game/diagnostics/self_test.h"
#include "game/diagnostics/self_test_files.h"
#include "game/universe/galaxy_cache.h"
#include "game/universe/universe_manager.h"

namespace tv {

namespace {

const std::string UNIT_FILE = "test_galaxy_unit.json";

eng::Variant sectors_reply() {
    // Alba lies at (30, 40, 0), so its distance from the origin is exactly 50. Far, at 900, is
    // beyond the range of 300.
    eng::Variant alba = {{"key", "0.0.0.1"}, {"name", "Alba"}, {"star_class", "G"}, {"x", 30.0}, {"y", 40.0},
                         {"z", 0.0},         {"planets", eng::Variant::array({{{"key", "0.0.0.1:1"}, {"orbit", 1}}})}};
    eng::Variant far = {{"key", "0.0.0.2"}, {"name", "Far"}, {"star_class", "M"}, {"x", 900.0},
                        {"y", 0.0},         {"z", 0.0},      {"planets", eng::Variant::array()}};
    return {{"rules",
             {{"jump_max_range", 300}, {"jump_base_seconds", 60}, {"jump_seconds_per_ly", 3}, {"jump_max_seconds", 1200}}},
            {"sectors", eng::Variant::array({{{"sx", 0}, {"sy", 0}, {"sz", 0}, {"systems", {alba, far}}}})}};
}

const eng::Vec3 ORIGIN{0.0f, 0.0f, 0.0f};

}  // namespace

eng::Task<void> run_galaxy_group(SelfTest& t) {
    GalaxyCache cache;
    cache.path = UNIT_FILE;
    cache.ingest(sectors_reply());
    t.check(cache.systems.size() == 2 && cache.has_sector(0, 0, 0), "galaxie : 2 systèmes, secteur (0, 0, 0) connu");

    const eng::Variant near = cache.nearby(ORIGIN, 300);
    const bool alba = near.size() == 1 && std::fabs(eng::get_number(near[0], "distance", -1) - 50.0) < 0.01 &&
                      eng::get_string(eng::get_dict(near[0], "system"), "name") == "Alba";
    t.check(alba, "galaxie : un seul système proche (Alba à 50 al), Far hors de portée");

    // From the reply's rules: 60 + 3 * 50 = 210 s. 500 is out of range and gives -1, and 299 gives
    // 957 s, under the cap.
    t.check(cache.jump_seconds(50) == 210 && cache.jump_seconds(500) == -1 && cache.jump_seconds(299) <= 1200,
            "galaxie : saut de 50 al en 210 s, aucun au-delà de 300 al, 1200 s au plus");

    // Sector numbers round down, not towards zero: x = -5 belongs to sector -1, not 0.
    t.check(GalaxyCache::sector_of({-5.0f, 150.0f, 0.0f}) == eng::IVec3(-1, 1, 0),
            "galaxie : la position (-5, 150, 0) est dans le secteur (-1, 1, 0)");

    cache.save_file();
    GalaxyCache reloaded;
    reloaded.path = UNIT_FILE;
    reloaded.load_file();
    t.check(reloaded.systems.size() == 2 && reloaded.nearby(ORIGIN, 300).size() == 1 && reloaded.has_sector(0, 0, 0),
            "galaxie : le cache relu de son fichier fonctionne hors ligne");

    auto* sm = SaveManager::get();
    auto* um = UniverseManager::get();
    t.check(sm && UNIT_FILE != sm->save_path && um && um->galaxy.path != GalaxyCache::DEFAULT_PATH,
            "galaxie : fichiers de test séparés de la sauvegarde et du vrai cache");

    SelfTestFiles::remove(UNIT_FILE);
    GalaxyCache bad;
    bad.path = UNIT_FILE;
    bad.ingest({{"sectors", "oops"}});
    t.check(bad.systems.empty(), "galaxie : une réponse dont les secteurs ne sont pas une liste est ignorée");
    co_return;
}

}  // namespace tv
