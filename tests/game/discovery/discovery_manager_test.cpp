/*
 * Checks how codex knowledge is gained, merged, reported and saved. Scans, obtained items, crafts
 * and placed buildings all feed one manager, which keeps discoveries of real records apart from
 * unlocks of generated pages and makes them known through signals, toasts and a reporter. Service
 * data reaches it through global hooks that tests replace, so a hook set by one test can still be
 * there for the next unless it is overwritten. Loading a save restores the collections first and
 * then unlocks, without toasts, whatever the player owns.
 */
#include <gtest/gtest.h>

#include "game/discovery/codex_content.h"
#include "tests/game/exploration_fixture.h"
#include "game/core/upward_hooks.h"

using tv::DiscoveryManager;

namespace {

// An unlisted or empty rarity scans in 2.0 seconds, the same as uncommon, so a record with an
// unexpected value can still be scanned.
TEST(ScannableRecords, ScanTimeFollowsRarity) {
    struct Case {
        std::string rarity;
        double seconds;
    } cases[] = {{"common", 1.2}, {"uncommon", 2.0}, {"rare", 3.0}, {"epic", 4.0}, {"legendary", 5.5},
                 {"mythique", 2.0}, {"", 2.0}};
    for (const Case& c : cases) {
        tv::ScannableData d;
        d.rarity = c.rarity;
        EXPECT_DOUBLE_EQ(d.scan_time(), c.seconds) << c.rarity;
    }
    EXPECT_EQ(tv::rarity_name("mythique"), "mythique");
    EXPECT_EQ(tv::rarity_name("epic"), "Épique");
    EXPECT_EQ(tv::rarity_color("mythique"), "");
    EXPECT_EQ(tv::category_name("biomes"), "Biomes");
    // Pins the two ends of the category list, because its order is part of what callers see.
    EXPECT_EQ(tv::CATEGORY_NAMES.front().key, "fauna");
    EXPECT_EQ(tv::CATEGORY_NAMES.back().key, "recipes");
}

// An empty yield_item means nothing can be harvested, even with a yield_amount of 3. A missing
// rarity reads as common, and property values become text, so the number 4 is kept as "4".
TEST(ScannableRecords, ReadFromPackagedForm) {
    auto plain = tv::ScannableData::from_variant(eng::parse_json(
        R"({"code": "FLO-1", "category": "flora", "yield_item": "", "yield_amount": 3, "properties": {"Taille": "2 m", "Âge": 4}})"));
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->can_be_harvested());
    EXPECT_EQ(plain->rarity, "common");
    EXPECT_EQ(plain->properties, (tv::Properties{{"Taille", "2 m"}, {"Âge", "4"}}));

    // The category decides which type is built: "biomes" gives the derived one, as the cast shows.
    // The record names no colours, so the three below are the defaults.
    auto biome = std::dynamic_pointer_cast<tv::BiomeData>(
        tv::ScannableData::from_variant(eng::parse_json(R"({"code": "BIO-9", "category": "biomes"})")));
    ASSERT_TRUE(biome);
    EXPECT_EQ(biome->ground_color, (tv::Rgb{0.1f, 0.15f, 0.2f}));
    EXPECT_EQ(biome->accent_color, (tv::Rgb{0.2f, 0.8f, 0.9f}));
    EXPECT_EQ(biome->grass_color, (tv::Rgb{0.1f, 0.4f, 0.4f}));
    EXPECT_FALSE(tv::ScannableData::from_variant(eng::parse_json("[1, 2]")));
}

// The two items stand for the two kinds of page: fibre points to the real record MAT-0001, while
// fougere has no record and gets a generated page. The world is declared first because dm refers
// into it.
class Discovery : public ::testing::Test {
protected:
    void SetUp() override {
        w.record("FAU-0001", "Glisseur", "fauna");
        w.record("MAT-0001", "Fibre tressée", "materials");
        w.item("fibre", "Fibre tressée", "material").codex_code = "MAT-0001";
        w.item("fougere", "Fougère");
        dm.reporter->report_resolved.connect([this](std::string code, eng::Variant) { reports.push_back(code); });
    }
    tvtest::ExplorationWorld w{false};
    DiscoveryManager& dm = *w.dm;
    std::vector<std::string> reports;
};

TEST_F(Discovery, ProgressAddsUpToADiscovery) {
    std::vector<std::string> made;
    dm.discovery_made.connect([&](std::string c) { made.push_back(c); });
    EXPECT_FALSE(dm.add_progress("FAU-0001", 0.5));
    EXPECT_DOUBLE_EQ(dm.get_progress("FAU-0001"), 0.5);
    EXPECT_TRUE(dm.add_progress("FAU-0001", 0.5));
    EXPECT_TRUE(dm.is_discovered("FAU-0001"));
    EXPECT_FALSE(dm.progress.contains("FAU-0001"));
    EXPECT_DOUBLE_EQ(dm.get_progress("FAU-0001"), 1.0);
    // Further progress on a known code changes nothing; the lists below would otherwise hold the
    // code twice.
    EXPECT_FALSE(dm.add_progress("FAU-0001", 1.0));
    EXPECT_EQ(made, std::vector<std::string>{"FAU-0001"});
    EXPECT_EQ(reports, std::vector<std::string>{"FAU-0001"});
    EXPECT_EQ(w.toast_count("Nouvelle découverte : Glisseur"), 1);
    ASSERT_EQ(dm.history.size(), 1u);
    EXPECT_EQ(dm.history[0]["source"], "scan");

    EXPECT_FALSE(dm.add_progress("ANO-7", 0.3));
    // 0.3 - 1.0 is held at 0 instead of going negative.
    EXPECT_FALSE(dm.add_progress("ANO-7", -1.0));
    EXPECT_DOUBLE_EQ(dm.get_progress("ANO-7"), 0.0);
    // NaN fails every comparison and would spread through each later addition, so it must not
    // enter the stored progress.
    EXPECT_FALSE(dm.add_progress("ANO-7", std::nan("")));
    EXPECT_DOUBLE_EQ(dm.get_progress("ANO-7"), 0.0);
}

TEST_F(Discovery, APointIsKeptOnlyOnAServicePlanet) {
    // Planet 0 stands for being on no service planet: the discovery is still recorded, but its
    // point is left out.
    for (int planet : {999, 0}) {
        // Without the reset the second round would find the code already discovered and look at
        // the old record.
        dm.reset();
        tv::UpwardHooks::get().planet_id = [planet] { return planet; };
        dm.add_progress("FAU-0001", 1.0, "scan", "spc-01");
        const eng::Variant& rec = dm.discoveries["FAU-0001"];
        EXPECT_EQ(rec.contains("point"), planet > 0);
        if (planet > 0) {
            EXPECT_EQ(rec["point"], "spc-01");
            EXPECT_EQ(rec["planet"], 999);
        }
        EXPECT_EQ(rec["region"], DiscoveryManager::DEFAULT_REGION);
        EXPECT_EQ(rec["at"].get<std::string>().size(), 19u);
    }
}

// What the web service client may take: discoveries of placed objects not sent yet, until marked.
TEST_F(Discovery, UnsentDiscoveriesOfPlacedObjectsUntilMarkedSent) {
    tv::UpwardHooks::get().planet_id = [] { return 7; };
    dm.add_progress("FAU-0001", 1.0, "scan", "spc-01");
    dm.add_progress("FLO-0001", 1.0, "scan", "spc-02");
    dm.add_progress("MIN-0001", 1.0, "scan");  // no point: not the service's object
    std::vector<std::string> codes;
    for (const auto& d : dm.unsent_discoveries()) codes.push_back(d.code + "@" + d.point + "/" + std::to_string(d.planet));
    EXPECT_EQ(codes, (std::vector<std::string>{"FAU-0001@spc-01/7", "FLO-0001@spc-02/7"}));
    EXPECT_EQ(dm.unsent_discoveries().front().region, DiscoveryManager::DEFAULT_REGION);
    // The result tells whether the code was held: marking an unknown one returns false and, as the
    // last check shows, does not create an entry for it.
    EXPECT_TRUE(dm.mark_sent("FAU-0001"));
    EXPECT_FALSE(dm.mark_sent("ANO-0404"));
    ASSERT_EQ(dm.unsent_discoveries().size(), 1u);
    EXPECT_EQ(dm.unsent_discoveries().front().code, "FLO-0001");
    EXPECT_FALSE(dm.discoveries.contains("ANO-0404"));
}

// Obtaining an item leads two ways. With a real record it becomes a discovery that is reported and
// offered for upload; with a generated page it is only an unlock, which has its own toast. Both
// are added to the history.
TEST_F(Discovery, ObtainingAnItemDiscoversARealPageOrUnlocksAGeneratedOne) {
    bool offered = false;
    dm.unsent_offered.connect([&](const std::vector<DiscoveryManager::Unsent>&) { offered = true; });
    w.inv->add("fibre");
    EXPECT_TRUE(dm.discoveries.contains("MAT-0001"));
    EXPECT_EQ(dm.discoveries["MAT-0001"]["source"], "obtention");
    EXPECT_TRUE(offered);
    EXPECT_EQ(w.toast_count("Nouvelle découverte : Fibre tressée"), 1);

    w.inv->add("fougere");
    EXPECT_TRUE(dm.unlocked.contains("ITM-FOUGERE"));
    EXPECT_EQ(w.toast_count("Codex : nouvelle fiche « Fougère »"), 1);
    EXPECT_EQ(reports, std::vector<std::string>{"MAT-0001"});  // unlocks are never reported
    EXPECT_EQ(dm.history.size(), 2u);

    w.recipe("fibre", "Fibre tressée", {{"fougere", 1}}, "fibre");
    // Clears the codex and the bag, so the pages reached below are new again and carry the source
    // of the craft.
    dm.reset();
    w.inv->items.clear();
    w.inv->add("fougere");
    // An empty string means the craft succeeded. It reveals both the item's own page and the
    // recipe's page, each with the source "fabrication" although the item also enters the bag.
    EXPECT_EQ(w.inv->craft(*w.inv->recipes[0]), "");
    EXPECT_EQ(dm.discoveries["MAT-0001"]["source"], "fabrication");
    EXPECT_EQ(dm.unlocked["FAB-FIBRE"]["source"], "fabrication");
}

// A building's generated page is keyed by ITM- and its id in capitals, the same form as for items.
TEST_F(Discovery, PlacingABuildingUnlocksItsPage) {
    w.building("laboratoire", "Laboratoire", {});
    w.place_building("laboratoire");
    EXPECT_EQ(dm.unlocked["ITM-LABORATOIRE"]["source"], "construction");
    EXPECT_TRUE(dm.generated().contains("ITM-LABORATOIRE"));
}

// The entry starts from the packaged record and takes the service's values on top. A null
// condition reads as empty text, the category missing from the service stays "flora", and an empty
// attribute list leaves the packaged properties alone.
TEST_F(Discovery, ServiceEntryOverlaysThePackagedRecord) {
    w.record("FLO-0001", "Fougère spiralée", "flora", "common");
    // The record is changed on a copy that then replaces the old one in local_data, since local()
    // hands it out as read-only.
    auto rec = std::make_shared<tv::ScannableData>(*dm.local("FLO-0001"));
    rec->properties = {{"Hauteur", "1 m"}};
    dm.local_data["FLO-0001"] = rec;
    eng::Variant service = eng::parse_json(R"({"code": "FLO-0001", "name": "Fougère", "rarity": "rare",
        "discovery_conditions": null, "observers": 4, "relations": [{"code": "FAU-0001", "type": "habitat"}],
        "attributes": []})");
    // Captures service by reference, so the attributes assigned further down show in the next
    // get_entry call without setting the hook again.
    tv::UpwardHooks::get().service_entry = [&](const std::string& code) { return code == "FLO-0001" ? service : eng::Variant(); };

    eng::Variant e = dm.get_entry("FLO-0001");
    EXPECT_EQ(e["name"], "Fougère");
    EXPECT_EQ(e["category"], "flora");
    EXPECT_EQ(e["rarity"], "rare");
    EXPECT_EQ(e["remote"], true);
    EXPECT_EQ(e["conditions"], "");
    EXPECT_EQ(e["observers"], 4);
    EXPECT_EQ(e["version"], 1);
    EXPECT_EQ(e["relations"].size(), 1u);
    EXPECT_EQ(e["properties"], eng::parse_json(R"({"Hauteur": "1 m"})"));

    // A filled list replaces the packaged properties as a whole, so Hauteur disappears. Value and
    // unit are joined with a space, 12 and cm giving "12 cm"; a null unit leaves the value alone.
    service["attributes"] = eng::parse_json(R"([{"label": "Taille", "value": 12, "unit": "cm"},
                                                {"label": "Couleur", "value": "bleue", "unit": null}])");
    e = dm.get_entry("FLO-0001");
    EXPECT_EQ(e["properties"], eng::parse_json(R"({"Taille": "12 cm", "Couleur": "bleue"})"));

    // An unknown code still gives an entry that can be shown, named after the code itself.
    eng::Variant unknown = dm.get_entry("ZZZ-0000");
    EXPECT_EQ(unknown["name"], "ZZZ-0000");
    EXPECT_EQ(unknown["category"], "");
    EXPECT_EQ(unknown["rarity"], "common");
    EXPECT_FALSE(unknown.contains("description"));
}

TEST_F(Discovery, CountsAndCodes) {
    dm.from_dict(eng::parse_json(R"({"discoveries": {"FAU-0001": {}, "OLD-0001": {}, "OLD-0002": {}},
                                     "unlocked": {"OLD-0003": {}}})"));
    tv::UpwardHooks::get().service_codes = [] { return std::vector<std::string>{"ANO-0005", "FAU-0001"}; };
    std::vector<std::string> codes = dm.all_codes();
    // Service codes, packaged records and generated pages are merged, sorted and freed of
    // duplicates: FAU-0001 comes from two sources but appears once. Fibre adds no ITM- code
    // because it has a real record.
    EXPECT_EQ(codes, (std::vector<std::string>{"ANO-0005", "FAU-0001", "ITM-FOUGERE", "MAT-0001"}));
    EXPECT_EQ(dm.count_total(), 4);
    // Three discoveries plus one unlock. The OLD codes count although no source lists them any
    // more, but with no known category they stay out of the fauna count.
    EXPECT_EQ(dm.count_discovered(), 4);
    EXPECT_EQ(dm.count_discovered("fauna"), 1);
    EXPECT_EQ(dm.count_total("resources"), 1);
    EXPECT_TRUE(dm.progress.empty());
    EXPECT_TRUE(dm.history.empty());
}

TEST_F(Discovery, SaveSectionRoundTripsThroughTheSaveFile) {
    auto scene = std::make_unique<eng::Node>("Monde");
    w.gm->world = w.tree.set_current_scene(std::move(scene));
    w.building("laboratoire", "Laboratoire", {});
    dm.add_progress("FAU-0001", 0.25);
    w.inv->add("fibre");
    // A key with a count of zero is not ownership; the load must not unlock its page.
    w.inv->items["noyau"] = 0;
    // This storage and the building below are written straight into the data, so their pages are
    // not yet unlocked when the game is saved.
    w.inv->storages["labo_1"]["fougere"] = 2;
    w.gm->buildings = eng::parse_json(R"([{"id": "laboratoire_1", "type": "laboratoire", "pos": [0, 0, 0], "rot": 0}])");
    ASSERT_TRUE(w.sm->save_game());
    eng::Variant before_dm = dm.to_dict();
    eng::Variant before_inv = w.inv->to_dict();

    // Empties the live state, so that whatever is compared afterwards can only have come from the
    // file.
    w.sm->reset_sections();
    EXPECT_TRUE(w.inv->items.empty());
    EXPECT_TRUE(dm.discoveries.empty());
    w.toasts.clear();
    ASSERT_TRUE(w.sm->load_game());
    EXPECT_EQ(w.inv->to_dict(), before_inv);
    // Only the discoveries are compared, because the load itself adds unlocks and the whole
    // section would differ.
    EXPECT_EQ(dm.discoveries, before_dm["discoveries"]);
    EXPECT_DOUBLE_EQ(dm.get_progress("FAU-0001"), 0.25);
    // What is owned in a storage and as a building is unlocked by the load, quietly.
    EXPECT_EQ(dm.unlocked["ITM-FOUGERE"]["source"], "sauvegarde");
    EXPECT_EQ(dm.unlocked["ITM-LABORATOIRE"]["source"], "sauvegarde");
    EXPECT_FALSE(dm.is_discovered("ITM-NOYAU"));
    EXPECT_TRUE(w.toasts.empty());
}

// While the loading flag is set, an added item unlocks nothing. sync_owned catches up afterwards
// and returns the number of pages it newly unlocked, so a second call gives 0.
TEST_F(Discovery, ItemsAddedWhileLoadingWaitForSyncOwned) {
    w.sm->loading = true;
    w.inv->add("fougere");
    EXPECT_FALSE(dm.is_discovered("ITM-FOUGERE"));
    w.sm->loading = false;
    EXPECT_EQ(dm.sync_owned(), 1);
    EXPECT_EQ(dm.unlocked["ITM-FOUGERE"]["source"], "sauvegarde");
    EXPECT_EQ(dm.sync_owned(), 0);
    EXPECT_TRUE(w.toasts.empty());
}

// Each collection is checked on its own: one of the wrong type becomes empty, and a bad element is
// dropped while its neighbours stay. Progress "x" is dropped and 7 is lowered to 1.0.
TEST_F(Discovery, MalformedSaveSectionLeavesEmptyCollections) {
    dm.from_dict(eng::parse_json(R"({"discoveries": [1], "progress": {"A": "x", "B": 0.5, "C": 7},
                                     "history": [{"code": "A"}, 3], "unlocked": "non"})"));
    EXPECT_TRUE(dm.discoveries.empty());
    EXPECT_TRUE(dm.unlocked.empty());
    EXPECT_EQ(dm.progress, eng::parse_json(R"({"B": 0.5, "C": 1.0})"));
    EXPECT_EQ(dm.history.size(), 1u);
    // Loading replaces the old state rather than adding to it, so an empty section also clears the
    // history.
    dm.from_dict(eng::Variant::object());
    EXPECT_TRUE(dm.history.empty());
}

}  // namespace

namespace {

TEST(DiscoveryStart, PagesLookedUpBeforeTheInventoryStartsAreBuiltAgain) {
    eng::SceneTree tree;
    // The hooks are global and may still hold what an earlier test set, so they are put back to
    // their empty state.
    tv::UpwardHooks::get() = {};
    auto* dm = tree.root()->add_new_child<tv::DiscoveryManager>();
    // This early look finds no inventory and so no pages. The empty result must not be kept as
    // final, or the pages would still be missing after the inventory starts.
    EXPECT_TRUE(dm->generated().empty());
    tree.root()->add_new_child<tv::InventoryManager>();
    EXPECT_TRUE(dm->generated().contains("ITM-FOUGERE"));
}

}  // namespace

namespace {

// Only the observatory reporter has the unsent discoveries offered for upload, and the offer
// carries them.
TEST(Reporters, LocalResultThenUpload) {
    // The manager has to exist before any report: the reporters are given no reference to it, yet
    // the observatory one makes it emit its offer.
    tv::DiscoveryManager dm;
    dm.discoveries["FAU-0001"] = {{"point", "spc-01"}, {"planet", 7}};
    int uploads = 0;
    std::vector<std::string> offered;
    dm.unsent_offered.connect([&](const std::vector<tv::DiscoveryManager::Unsent>& unsent) {
        ++uploads;
        for (const auto& d : unsent) offered.push_back(d.code + "@" + d.point);
    });
    struct Case {
        std::unique_ptr<tv::DiscoveryReporter> reporter;
        eng::Variant context;
        bool resolves;
        int uploads;
    };
    Case cases[3];
    cases[0] = {std::make_unique<tv::DiscoveryReporter>(), {{"source", "scan"}}, false, 0};
    cases[1] = {std::make_unique<tv::LocalDiscoveryReporter>(), eng::Variant::object(), true, 0};
    cases[2] = {std::make_unique<tv::ObservatoryDiscoveryReporter>(), {{"source", "space_scan"}}, true, 1};
    for (Case& c : cases) {
        uploads = 0;
        // Stays null unless the signal fires, which is how the base reporter, which never
        // resolves, is told apart from the other two.
        eng::Variant result;
        c.reporter->report_resolved.connect([&](std::string code, eng::Variant r) {
            EXPECT_EQ(code, "ANO-0001");
            result = r;
        });
        c.reporter->report("ANO-0001", "region-x", c.context);
        EXPECT_EQ(!result.is_null(), c.resolves);
        EXPECT_EQ(uploads, c.uploads);
        if (c.resolves) {
            EXPECT_EQ(result["local_only"], true);
            EXPECT_EQ(result["region"], "region-x");
            // The second case has an empty context and falls back to "scan"; the third keeps its
            // own "space_scan".
            EXPECT_EQ(result["source"], eng::get_string(c.context, "source", "scan"));
        }
    }
    // The list grows over all three cases, so a single entry confirms a single offer. ANO-0001 is
    // not in it, since reporting a code does not add it to the discoveries.
    EXPECT_EQ(offered, std::vector<std::string>{"FAU-0001@spc-01"});
}

}  // namespace
