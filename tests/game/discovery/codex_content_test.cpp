/*
 * Checks how codex pages get their keys, how pages are generated for items, buildings and recipes,
 * which texts they show, and which faults the content audit reports. Each test fills a small world
 * with records, items, recipes, buildings and quests, then calls CodexContent, whose functions
 * take no world and work on the current one. Keys come first because the generated pages are
 * stored under them. The later tests build on which items can be obtained, a result that decides
 * many of the audit's lines. Texts and audit lines are compared in full, so wording and order
 * count.
 */
#include <gtest/gtest.h>

#include "game/discovery/codex_content.h"
#include "game/world/chunk_content.h"
#include "game/world/terrain.h"
#include "tests/game/exploration_fixture.h"
#include "game/core/upward_hooks.h"

using tv::CodexContent;

namespace {

class Codex : public ::testing::Test {
protected:
    tvtest::ExplorationWorld w{false};
    // Plays the codex service for one page: the entry is stored, the hook that answers lookups is
    // installed, and only then is the data manager told of the synchronisation. Notifying it
    // earlier would let it look for a page that is not there yet.
    void serve(const std::string& code, eng::Variant entry) {
        service[code] = std::move(entry);
        tv::UpwardHooks::get().service_entry = [this](const std::string& c) {
            // An unknown code answers with an empty object, not with a null value.
            return service.contains(c) ? service[c] : eng::Variant::object();
        };
        w.dm->on_codex_synced();
    }
    eng::Variant service = eng::Variant::object();
};

// An item's key is chosen in three steps: the linked page if it exists and is not a recipe, else
// the item's own code, else "ITM-" and the id in capitals. With MAT-0001 linked and ITM-0011 as
// own code, the link wins; with MAT-9999, which has no record, the item falls back to ITM-CORDAGE.
TEST_F(Codex, ItemKeys) {
    w.record("MAT-0001", "Cordage", "materials");
    w.record("REC-0900", "Cordage", "recipes");
    struct Case {
        std::string codex_code, own_code, key;
    } cases[] = {
        {"", "", "ITM-CORDAGE"},
        {"", "ITM-0011", "ITM-0011"},
        {"MAT-0001", "ITM-0011", "MAT-0001"},
        {"MAT-9999", "", "ITM-CORDAGE"},  // a linked code that is not real
        {"REC-0900", "", "ITM-CORDAGE"},  // a recipe page belongs to the recipe
    };
    for (const Case& c : cases) {
        tv::ItemData& d = w.item("cordage", "Cordage lumineux", "material");
        d.codex_code = c.codex_code;
        d.code = c.own_code;
        // The codes are changed directly in the item, which the data manager cannot notice, so the
        // generated pages are marked stale by hand.
        w.dm->mark_generated_stale();
        EXPECT_EQ(CodexContent::item_key("cordage"), c.key) << c.codex_code << "/" << c.own_code;
        // A page that has its own record must not also be generated, whether or not the item links
        // to it.
        EXPECT_EQ(w.dm->generated().contains("MAT-0001"), false);
    }
    // An id without an item still gets a key, with its underscore kept.
    EXPECT_EQ(CodexContent::item_key("sans_fiche"), "ITM-SANS_FICHE");
}

// A recipe looks first at the page linked by the item it produces, not by itself. Without one, a
// code of the form REC-0013 becomes FAB-0013, which keeps generated pages apart from real REC-
// pages; any other code, such as XYZ-2, is ignored in favour of the id.
TEST_F(Codex, RecipeKeys) {
    w.record("REC-0900", "Module", "recipes");
    tv::ItemData& out = w.item("module_vitesse", "Module", "module");
    tv::RecipeData& r = w.recipe("module_vitesse", "Module", {}, "module_vitesse");
    struct Case {
        std::string link, code, key;
    } cases[] = {
        {"REC-0900", "REC-0013", "REC-0900"},
        {"", "REC-0013", "FAB-0013"},
        {"", "XYZ-2", "FAB-MODULE_VITESSE"},
        {"", "", "FAB-MODULE_VITESSE"},
    };
    for (const Case& c : cases) {
        out.codex_code = c.link;
        r.code = c.code;
        EXPECT_EQ(CodexContent::recipe_key(r), c.key) << c.link << "/" << c.code;
    }
}

TEST_F(Codex, AServicePageReplacesTheGeneratedOneOnceSynchronised) {
    w.item("cordage", "Cordage lumineux", "material").codex_code = "MAT-0042";
    // The link is already set, but no page answers to it yet, so the item keeps its generated
    // page.
    EXPECT_EQ(CodexContent::item_key("cordage"), "ITM-CORDAGE");
    EXPECT_TRUE(w.dm->generated().contains("ITM-CORDAGE"));
    serve("MAT-0042", {{"code", "MAT-0042"}, {"name", "Cordage lumineux"}, {"category", "materials"}});
    EXPECT_EQ(CodexContent::item_key("cordage"), "MAT-0042");
    // The generated page has to disappear once the real one is known, or the same item would be
    // listed twice.
    EXPECT_FALSE(w.dm->generated().contains("ITM-CORDAGE"));
    EXPECT_EQ(w.dm->get_entry("MAT-0042")["remote"], true);
}

TEST_F(Codex, GeneratedPages) {
    // No item named balise is declared: a building alone is enough for a page, with "common" as
    // its rarity.
    w.building("balise", "Balise", {{"quartz", 2}}).description = "Repère lumineux.";
    w.item("sac", "Sac agrandi", "module", "bag:50");
    // The effect only states a requirement, so it gives no "Effet" property. The stack limit of 1
    // is shown instead.
    w.item("generateur", "Générateur", "building", "requires:module_vitesse", 1);
    w.item("quartz", "Quartz", "resource").rarity = "rare";
    w.recipe("lingot", "Lingot", {{"quartz", 2}}, "quartz", 3);
    // The code does not begin with REC-, so the page key comes from the id: FAB-LINGOT_BIS.
    w.recipe("lingot_bis", "Lingot bis", {}, "quartz").code = "XYZ";
    w.recipe("autre", "Autre", {}, "quartz").id = "lingot";  // same key: the first recipe keeps the page

    // This refers to the pages as generated now; the checks that use it all come before the
    // catalogue changes below.
    const eng::Variant& pages = w.dm->generated();
    const eng::Variant& b = pages["ITM-BALISE"];
    EXPECT_EQ(b["name"], "Balise");
    EXPECT_EQ(b["summary"], "Repère lumineux.");
    EXPECT_EQ(b["category"], "buildings");
    EXPECT_EQ(b["rarity"], "common");
    EXPECT_EQ(b["generated"], true);
    EXPECT_EQ(b["item"], "balise");
    EXPECT_EQ(pages["ITM-SAC"]["properties"], eng::parse_json(R"({"Effet": "chaque pile de l'inventaire +50 unités"})"));
    EXPECT_EQ(pages["ITM-SAC"]["category"], "technologies");
    EXPECT_EQ(pages["ITM-GENERATEUR"]["properties"], eng::parse_json(R"({"Pile maximale": "1"})"));
    // The name comes from the recipe, but the rarity comes from the item produced: quartz is rare,
    // so the page is too. The summary gives the 3 units produced, not the 2 consumed.
    const eng::Variant& r = pages["FAB-LINGOT"];
    EXPECT_EQ(r["name"], "Lingot");
    EXPECT_EQ(r["category"], "recipes");
    EXPECT_EQ(r["rarity"], "rare");
    EXPECT_EQ(r["summary"], "Recette : 3 × Quartz.");
    EXPECT_EQ(r["recipe"], "lingot");
    // Four item pages (balise, sac, generateur, quartz) and two recipe pages (lingot, lingot_bis);
    // the recipe whose id was changed to lingot adds none.
    EXPECT_EQ(pages.size(), 6u);

    // Any change of the bag or the catalogues makes the next lookup rebuild the pages.
    w.item("neuf", "Neuf");
    w.inv->add("neuf");
    EXPECT_TRUE(w.dm->generated().contains("ITM-NEUF"));
}

TEST_F(Codex, EffectTextsAndItemCategories) {
    // Ratios become whole percentages, with halves rounded away from zero: 0.255 gives 26 and
    // -0.105 gives -11. The plus sign belongs to the text, hence "+-11". A requirement, an empty
    // effect and an unknown one give no text.
    struct Effect {
        std::string effect, text;
    } effects[] = {
        {"speed:0.15", "vitesse de déplacement +15 %"},
        {"scan:0.255", "portée du scanner +26 %"},
        {"speed:-0.105", "vitesse de déplacement +-11 %"},
        {"bag:50", "chaque pile de l'inventaire +50 unités"},
        {"requires:module_vitesse", ""},
        {"", ""},
        {"lumiere:3", ""},
    };
    for (const Effect& e : effects) EXPECT_EQ(CodexContent::effect_text(e.effect), e.text) << e.effect;

    // These items mostly leave their type empty, so that the category has to come from elsewhere:
    // a record that yields the item, a building with the same id, or the category of its recipe.
    w.record("FLO-0001", "Fougère spiralée", "flora", "common", "fougere", 2);
    w.item("fougere", "Fougère", "");
    w.item("outil", "Outil", "tool");
    w.item("conso", "Ration", "consumable");
    w.item("piece", "Pièce", "");
    w.building("piece", "Pièce", {});
    w.item("lampe", "Lampe", "");
    w.recipe("lampe", "Lampe", {}, "lampe").category = "technology";
    w.item("rien", "Rien", "");
    struct Category {
        std::string id, category;
    } categories[] = {
        {"outil", "equipment"}, {"conso", "materials"},     {"piece", "buildings"},
        {"fougere", "resources"}, {"lampe", "technologies"}, {"rien", "materials"},
    };
    // An item with no type and no trace in the other catalogues ends up in "materials", the same
    // category as a consumable.
    for (const Category& c : categories) EXPECT_EQ(CodexContent::item_category(c.id), c.category) << c.id;
}

TEST_F(Codex, PageTextsOfARealPage) {
    w.record("FLO-0001", "Fougère spiralée", "flora", "common", "fougere", 2);
    // The biome's record supplies the name shown in the location text.
    w.record("BIO-0002", "Forêt bleue", "biomes");
    w.item("fougere", "Fougère");
    auto sections = CodexContent::sections("FLO-0001", w.dm->get_entry("FLO-0001"));
    ASSERT_GE(sections.size(), 2u);
    EXPECT_EQ(sections[0].first, "Récolte");
    EXPECT_EQ(sections[0].second, (std::vector<std::string>{
                                       "2 × Fougère par prélèvement, 3 prélèvements avant repousse",
                                       "Repousse en 3 min environ"}));
    EXPECT_EQ(sections[1], (CodexContent::Section{"Où le trouver", {"Biome : Forêt bleue"}}));

    // Recording the code again replaces its rarity, and the regrowth time goes from 3 to 30
    // minutes. The page passed to sections() is empty here, so the rarity must be read from the
    // record found by its code.
    w.record("FLO-0001", "Fougère spiralée", "flora", "legendary", "fougere", 2);
    EXPECT_EQ(CodexContent::sections("FLO-0001", {})[0].second[1], "Repousse en 30 min environ");

    // None of these three codes has a record in this test: the place is worked out from the code
    // alone.
    EXPECT_EQ(CodexContent::where("MIN-0001"), std::vector<std::string>{"Biome : tous les biomes"});
    EXPECT_EQ(CodexContent::where("MAT-0001"), std::vector<std::string>{"Signal isolé, dans tous les biomes"});
    EXPECT_EQ(CodexContent::where("STR-0001"), std::vector<std::string>{"Point d'intérêt rare, dans tous les biomes"});
    EXPECT_EQ(CodexContent::biome_name(-1), "tous les biomes");
    EXPECT_EQ(CodexContent::biome_name(3), "tous les biomes");

    // The same facts are worded differently on the item's page: category, rarity and biome are
    // written in lower case inside one line, and the rarity is the one recorded last.
    std::vector<std::string> origins = CodexContent::origins("fougere");
    EXPECT_EQ(origins, std::vector<std::string>{
                           "Récolte : Fougère spiralée (flore, légendaire) — 2 par prélèvement, biome : forêt bleue"});
}

// Follows the links between catalogues in both directions, from an item to what produces it and to
// what consumes it. Here the laboratory requires the module, and the module's recipe requires the
// laboratory; the texts describe both links without asking whether either can be reached.
TEST_F(Codex, OriginsUsagesAndItemSections) {
    w.item("quartz", "Quartz");
    w.item("relique", "Relique");
    w.item("laboratoire", "Laboratoire", "building");
    w.item("vitesse", "Module", "module", "speed:0.2");
    w.building("laboratoire", "Laboratoire", {{"quartz", 6}}, "vitesse");
    w.recipe("vitesse", "Module", {{"quartz", 2}, {"relique", 1}}, "vitesse", 1, true);
    // The only source of relique is this quest's reward, two units, which is the number in
    // brackets in the text.
    tv::QuestData q = tvtest::quest("cadeau", "collect", "", 1, "", {{"relique", 2}});
    q.title = "Un cadeau";
    w.qm->add_quest(q);

    EXPECT_EQ(CodexContent::origins("relique"), std::vector<std::string>{"Récompense de quête : Un cadeau (2)"});
    EXPECT_EQ(CodexContent::origins("vitesse"), std::vector<std::string>{"Fabrication : Module (laboratoire requis)"});
    // Recipes are listed before buildings, each with the quantity it takes: 2 quartz for the
    // module, 6 for the laboratory.
    EXPECT_EQ(CodexContent::usages("quartz"), (std::vector<std::string>{"Fabrication : Module (2)", "Construction : Laboratoire (6)"}));
    EXPECT_EQ(CodexContent::usages("vitesse"),
              (std::vector<std::string>{"Débloque la construction : Laboratoire",
                                        "Effet tant qu'il est dans l'inventaire : vitesse de déplacement +20 %"}));
    auto lab = CodexContent::item_sections("laboratoire");
    ASSERT_EQ(lab.size(), 3u);
    // The cost section exists because a building shares the item's id; the possession requirement
    // follows the materials in the same list.
    EXPECT_EQ(lab[0], (CodexContent::Section{"Coût de construction", {"6 × Quartz", "Nécessite de posséder : Module"}}));
    EXPECT_EQ(lab[1], (CodexContent::Section{"Obtention", {"Construction : à placer dans le monde (menu Construction)"}}));
    EXPECT_EQ(lab[2], (CodexContent::Section{"Usages", {"Débloque les recettes « Laboratoire requis »"}}));
    // An unknown id still gets the two sections on sources and usages, each with a sentence saying
    // that nothing is known. It has no cost section in front, so the sources move up to index 0.
    auto nothing = CodexContent::item_sections("inconnu");
    EXPECT_EQ(nothing[0].second, std::vector<std::string>{"Aucune source connue pour l'instant."});
    EXPECT_EQ(nothing[1].second, std::vector<std::string>{"Aucun usage connu pour l'instant."});

    auto recipe = CodexContent::recipe_sections(*w.inv->recipes[0]);
    EXPECT_EQ(recipe[0], (CodexContent::Section{"Ingrédients", {"2 × Quartz", "1 × Relique"}}));
    EXPECT_EQ(recipe[1], (CodexContent::Section{"Station", {"Laboratoire requis"}}));
    EXPECT_EQ(recipe[2], (CodexContent::Section{"Résultat", {"1 × Module"}}));
    eng::Variant page = w.dm->get_entry("FAB-VITESSE");
    // Going through the generated page must give the same sections as passing the recipe itself.
    EXPECT_EQ(CodexContent::sections("FAB-VITESSE", page), recipe);
    EXPECT_EQ(CodexContent::hint(page), "Fabriquez cette recette une première fois pour débloquer sa fiche.");
    EXPECT_EQ(CodexContent::hint(w.dm->get_entry("ITM-QUARTZ")),
              "Obtenez cet objet (récolte, fabrication, construction ou récompense) pour débloquer sa fiche.");
    // A code with no page gives an empty hint.
    EXPECT_EQ(CodexContent::hint(w.dm->get_entry("ZZZ")), "");
}

// Obtainable items feed one another until nothing new appears. Quartz is gathered, so fibre can be
// made, then the laboratory built, and only then tech, whose recipe needs both fibre and the
// laboratory. The tech recipe is declared before the fibre one, so a single pass over the recipes
// would miss it.
TEST_F(Codex, ObtainableIsAFixedPoint) {
    w.record("MIN-0001", "Affleurement", "minerals", "uncommon", "quartz", 2);
    w.record("FLO-0099", "Hors du monde", "flora", "common", "perle", 1);  // never spawns
    for (const char* id : {"quartz", "perle", "fibre", "relique", "tech", "laboratoire", "tour", "coffre"}) w.item(id, id);
    w.recipe("tech", "tech", {{"fibre", 1}}, "tech", 1, true);
    w.recipe("fibre", "fibre", {{"quartz", 1}}, "fibre");
    // Pearls are yielded only by a record that never spawns. That blocks this recipe, then
    // relique, then the tower that requires relique, although the tower's quartz is available.
    w.recipe("bijou", "bijou", {{"perle", 1}}, "relique");
    w.building("laboratoire", "laboratoire", {{"fibre", 2}});
    w.building("tour", "tour", {{"quartz", 1}}, "relique");
    // A building that costs nothing and requires nothing is obtainable from the start.
    w.building("coffre", "coffre", {});
    std::set<std::string> ok = CodexContent::obtainable();
    EXPECT_EQ(ok, (std::set<std::string>{"quartz", "fibre", "tech", "laboratoire", "coffre"}));

    // The laboratory now costs a pearl. Tech falls with it even though its ingredient, fibre, can
    // still be made.
    w.inv->buildings[0]->cost = {{"perle", 1}};
    EXPECT_FALSE(CodexContent::obtainable().count("tech"));
}

// One content world per family of audit rules: each case breaks one thing in an otherwise
// consistent content and names the lines the audit must give.
struct AuditCase {
    const char* name;
    // Receives a world already filled by consistent_content and changes it in place before the
    // audit runs.
    std::function<void(tvtest::ExplorationWorld&)> breaks;
    // The exact lines in the audit's order, so an extra line caused by the same change also fails
    // the case.
    std::vector<std::string> lines;
};

// Builds the smallest content that the audit accepts. The records are made from the world's own
// tables, so each code listed there has a page, and a new table entry needs no change here. The
// three items form one chain: fougere is gathered, two make a fibre, and one fibre builds the
// laboratory.
void consistent_content(tvtest::ExplorationWorld& w) {
    for (const auto& r : tv::ChunkContent::RESOURCES) w.record(std::string(r.code), "R", "flora");
    for (const auto& r : tv::ChunkContent::LOOT) w.record(std::string(r.code), "L", "materials");
    for (const auto& r : tv::ChunkContent::CREATURES) w.record(std::string(r.code), "C", "fauna");
    w.record("STR-0001", "Monolithe", "structures");
    w.record("ANO-0001", "Anomalie", "anomalies");
    for (std::string_view b : tv::Terrain::BIOME_CODES) w.record(std::string(b), "B", "biomes");
    // Comes after the loops so that this name and this yield replace the plain record if a table
    // already gave the code. Without the yield, fougere would have no source and the whole chain
    // would become impossible.
    w.record("FLO-0001", "Fougère spiralée", "flora", "common", "fougere", 2);
    w.item("fougere", "Fougère");
    w.item("fibre", "Fibre");
    w.item("laboratoire", "Laboratoire", "building");
    w.recipe("fibre", "Fibre", {{"fougere", 2}}, "fibre");
    w.building("laboratoire", "Laboratoire", {{"fibre", 1}});
}

TEST(CodexAudit, OneFixturePerRuleFamily) {
    // The first case changes nothing and expects no line. It is what lets the lines of the other
    // cases be put down to their own change.
    const AuditCase cases[] = {
        {"consistent", [](auto&) {}, {}},
        {"items",
         [](tvtest::ExplorationWorld& w) {
             w.item("lampe", "Lampe").codex_code = "REC-0404";
             w.item("corde", "Corde").codex_code = "MAT-0001";
             w.item("tour", "Tour", "building", "requires:fantome");
             // Only the id inside the item changes; the catalogue still finds it under fibre. It
             // is reported first because fibre was added before this case's items.
             w.inv->item_data.find("fibre")->id = "fibre_v2";
         },
         {"objet fibre : id interne fibre_v2", "objet lampe : fiche liée REC-0404 introuvable",
          "objet corde : nom « Corde » différent de sa fiche MAT-0001 « L »",
          "objet tour : déblocage par un objet inconnu requires:fantome"}},
        {"recipes",
         [](tvtest::ExplorationWorld& w) {
             // The item exists but nothing yields it, so it is "impossible à obtenir", whereas
             // ombre has no item at all and is "inconnu". The two faults have separate lines.
             w.item("perle", "Perle");
             w.record("REC-0500", "Plan de bijou", "recipes");
             // The item links to a recipe page. The difference of name is therefore reported once,
             // for the recipe, and not for the item.
             w.item("bijou", "Bijou").codex_code = "REC-0500";
             w.recipe("bijou", "Bijou", {{"perle", 1}, {"ombre", 1}, {"fougere", 0}}, "bijou", 0);
             // A recipe without ingredients gives no line for that; only its unknown product is
             // reported.
             w.recipe("vide", "Vide", {}, "neant");
         },
         {"recette bijou : quantité produite 0", "recette bijou : nom différent de sa fiche REC-0500",
          "recette bijou : ingrédient impossible à obtenir perle", "recette bijou : ingrédient inconnu ombre",
          "recette bijou : quantité 0 de fougere", "recette bijou : impossible à fabriquer",
          "recette vide : produit inconnu neant"}},
        {"recipe names",
         [](tvtest::ExplorationWorld& w) { w.inv->recipes[0]->display_name = "Tresse"; },
         {"recette fibre : nom « Tresse » différent de l'objet produit « Fibre »"}},
        {"buildings",
         [](tvtest::ExplorationWorld& w) {
             w.item("perle", "Perle");
             w.item("tour", "Tour de guet", "building");
             // The pearl serves as both cost and required item, which gives two lines for one
             // missing source.
             w.building("tour", "Tour", {{"perle", 1}, {"ombre", 2}}, "perle").scene_path = "scenes/buildings/tour";
         },
         {"construction tour : nom « Tour » différent de l'objet « Tour de guet »",
          "construction tour : coût impossible à obtenir perle", "construction tour : coût inconnu ombre",
          "construction tour : objet requis impossible à obtenir perle",
          "construction tour : scène absente scenes/buildings/tour"}},
        {"records",
         [](tvtest::ExplorationWorld& w) {
             // Replaces plain records with ones that yield something: first an item that does not
             // exist, then a known item in quantity 0.
             w.record("FLO-0002", "R", "flora", "common", "seve", 1);
             w.record("MIN-0002", "R", "minerals", "common", "fougere", 0);
             w.record("FAU-0077", "Inconnu", "fauna");
             // A category that the codex does not know gives two lines, one for the category and
             // one for its missing tab.
             w.record("XXX-0001", "Objet", "reliques");
         },
         {"fiche FLO-0002 : ressource récoltée inconnue seve", "fiche MIN-0002 : quantité récoltée 0",
          "fiche FAU-0077 : n'apparaît nulle part dans le monde", "fiche XXX-0001 : catégorie inconnue reliques",
          "fiche XXX-0001 : catégorie reliques sans onglet"}},
        {"world",
         [](tvtest::ExplorationWorld& w) {
             for (const char* code : {"TEC-0001", "BIO-0003"}) {
                 // A record is held in the map and in the order list; both entries go, so that the
                 // two stay in agreement and only the world's reference to the code is left
                 // broken.
                 w.dm->local_data.erase(code);
                 std::erase(w.dm->local_order, code);
             }
         },
         {"monde : fiche TEC-0001 générée mais inexistante", "monde : biome BIO-0003 inexistant"}},
        {"quests",
         [](tvtest::ExplorationWorld& w) {
             w.qm->add_quest(tvtest::quest("q1", "build", "tour", 1, "", {{"tresor", 1}}));
             w.qm->add_quest(tvtest::quest("q2", "scan_category", "reliques", 1));
             // Each number in the text is compared with the goal of 3: the first agrees, and the 2
             // gives a line. The pearl item is added further down, which is early enough because
             // the audit runs after the whole function.
             w.qm->add_quest(tvtest::quest("q3", "collect", "perle", 3, "Trouvez 3 perles et 2 coquilles."));
             w.qm->add_quest(tvtest::quest("q4", "danser", "", 1));
             w.qm->add_quest(tvtest::quest("q5", "collect", "fougere", 2, "Cueillez 3 plantes."));
             // Expects no line at all: "01" counts as 1, and a category quest without a target is
             // accepted.
             w.qm->add_quest(tvtest::quest("q6", "scan_category", "", 1, "Scannez 01 chose."));
             w.item("perle", "Perle");
         },
         {"quête q1 : récompense inconnue tresor", "quête q1 : construction impossible tour",
          "quête q2 : aucune fiche reliques dans le monde", "quête q3 : objet impossible à obtenir perle",
          "quête q3 : le texte annonce 2, l'objectif est 3", "quête q4 : type inconnu danser",
          "quête q5 : le texte annonce 3, l'objectif est 2"}},
        {"craft quest",
         [](tvtest::ExplorationWorld& w) {
             // Closes a circle: fibre now needs the laboratory, and the laboratory costs a fibre.
             // Neither can come first, so both are reported, and the crafting quest, which names
             // no item, has no feasible recipe left.
             w.inv->recipes[0]->requires_laboratory = true;
             w.qm->add_quest(tvtest::quest("q7", "craft", "", 2, "Fabriquez 2 objets."));
         },
         {"recette fibre : impossible à fabriquer", "construction laboratoire : coût impossible à obtenir fibre",
          "quête q7 : aucune recette de base réalisable"}},
    };
    for (const AuditCase& c : cases) {
        // A new world for each case keeps one case's damage out of the next. It is declared inside
        // the loop, so the previous one is destroyed before the next is built.
        tvtest::ExplorationWorld w(false);
        consistent_content(w);
        c.breaks(w);
        // audit() is given no world, so w must still be alive here, and the only one.
        EXPECT_EQ(CodexContent::audit(), c.lines) << c.name;
    }
}

}  // namespace
