/*
 * Checks the text of an analysis report against small hand-made worlds. Each test writes records
 * through the fixture, asks for the report on FLO-0100 and searches the returned string for lines
 * that must or must not be there. The report call takes just a code, so the world has to be alive
 * when it is made.
 */
#include <gtest/gtest.h>

#include "game/interior/analysis_report.h"
#include "tests/game/exploration_fixture.h"

namespace {

using tv::AnalysisReport;

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(AnalysisReport, SectionsByWhatIsKnown) {
    struct Case {
        const char* what;
        std::function<void(tvtest::ExplorationWorld&)> arrange;
        std::vector<std::string> present, absent;
    };
    // Each case lists text that must appear and text that must not, so a section shown without
    // cause fails as surely as a missing one.
    const std::vector<Case> cases = {
        {"nothing known",
         [](auto&) {},
         {"  Aucune propriété mesurée pour l'instant.\n", "  Aucune relation établie avec d'autres découvertes.\n",
          "Propriétés connues", "Relations"},
         {"Même catégorie", "Ressource produite"}},
        {"a yield no recipe uses",
         [](auto& w) {
             w.item("ambre", "Ambre");
             // Replaces the plain FLO-0100 record the loop laid down first. A yield alone counts
             // as a relation, so the "Aucune relation" line must go even though no recipe uses the
             // item.
             w.record("FLO-0100", "Sujet", "flora", "common", "ambre", 1);
         },
         {"  Ressource produite : Ambre\n"},
         {"Utilisée dans", "Aucune relation"}},
        {"a yield two recipes use, in catalogue order",
         [](auto& w) {
             w.item("ambre", "Ambre");
             // Zèle is laid down before Arc, so the expected "Zèle, Arc" can come from catalogue
             // order but not from sorting by name or id.
             w.recipe("z", "Zèle", {{"ambre", 1}}, "x");
             w.recipe("a", "Arc", {{"ambre", 2}}, "x");
             // Uses another ingredient, so its name must stay out of the list.
             w.recipe("n", "Nul", {{"quartz", 2}}, "x");
             w.record("FLO-0100", "Sujet", "flora", "common", "ambre", 1);
         },
         {"  Utilisée dans : Zèle, Arc\n"},
         {"Nul"}},
        {"kin of the same category, discovered only, by code",
         [](auto& w) {
             w.record("FLO-0300", "Trois", "flora");
             w.record("FLO-0200", "Deux", "flora");
             w.record("FLO-0400", "Quatre", "flora");
             w.record("MIN-0001", "Pierre", "mineral");
             // Registered with 0300 ahead of 0200, yet the report lists Deux before Trois, by
             // code. Quatre is left undiscovered and Pierre is of another category, so neither may
             // appear.
             for (const char* c : {"FLO-0300", "FLO-0200", "MIN-0001"}) w.dm->register_code(c);
         },
         {"  Même catégorie : Deux, Trois\n"},
         {"Quatre", "Pierre", "Aucune relation"}},
    };
    for (const Case& c : cases) {
        // A new world for each case keeps records and discoveries from leaking into the next.
        tvtest::ExplorationWorld w(false);
        w.record("FLO-0100", "Sujet", "flora");
        c.arrange(w);
        const std::string r = AnalysisReport::report("FLO-0100");
        // Finding the heading at position 0 proves that nothing comes before it.
        EXPECT_EQ(r.rfind("[font_size=22][color=#2dd4e0]Rapport d'analyse · Sujet[/color][/font_size]\n", 0), 0u)
            << c.what << "\n" << r;
        for (const auto& p : c.present) EXPECT_TRUE(has(r, p)) << c.what << ": " << p << "\n" << r;
        for (const auto& p : c.absent) EXPECT_FALSE(has(r, p)) << c.what << ": " << p << "\n" << r;
    }
}

TEST(AnalysisReport, HostileTextCannotOpenATag) {
    tvtest::ExplorationWorld w(false);
    w.item("ambre", "Ambre [color=red]");
    w.recipe("r", "[url=x]Piège", {{"ambre", 1}}, "x");
    w.record("FLO-0100", "Fougère [b]grasse[/b]", "flora", "common", "ambre", 1);
    w.record("FLO-0101", "[/font_size]Voisine", "flora");
    w.dm->register_code("FLO-0101");
    const std::string r = AnalysisReport::report("FLO-0100");
    // An opening bracket in a name becomes [lb] and the closing one stays: "[b]" turns into
    // "[lb]b]", which shows as typed and opens no tag.
    EXPECT_TRUE(has(r, "Rapport d'analyse · Fougère [lb]b]grasse[lb]/b][/color]")) << r;
    EXPECT_TRUE(has(r, "  Ressource produite : Ambre [lb]color=red]\n")) << r;
    EXPECT_TRUE(has(r, "  Utilisée dans : [lb]url=x]Piège\n")) << r;
    EXPECT_TRUE(has(r, "  Même catégorie : [lb]/font_size]Voisine\n")) << r;
    for (const char* tag : {"[b]", "[/b]", "[color=red]", "[url=x]"}) EXPECT_FALSE(has(r, tag)) << tag;
    // The two searches agree just when the first closing tag in the report is the one that ends
    // the heading line.
    EXPECT_EQ(r.find("[/font_size]"), r.find("[/font_size]\n")) << "only the head's own closing tag";
}

}  // namespace
