/*
 * Drives the codex panel without a running game: CodexWorld fills a discovery manager and stands
 * in for the web service through UpwardHooks, and a stub host holds the filters, the selection and
 * a count of requested renders. The tests set state on the host, build the whole panel or one part
 * of it through AccessKey, then search the resulting node tree for labels and buttons. Emitting a
 * button's signal changes the host, which the next build reads. A rule checked throughout is that
 * an undiscovered entry does not give away its name.
 */
#include <gtest/gtest.h>

#include "engine/ui/line_edit.h"
#include "engine/ui/range_controls.h"
#include "engine/ui/scroll_container.h"
#include "game/core/upward_hooks.h"
#include "game/discovery/codex_content.h"
#include "game/ui/codex_mosaic.h"
#include "game/diagnostics/access_key.h"
#include "game/ui/panels/codex_panel.h"
#include "game/ui/ui_kit.h"
#include "tests/game/exploration_fixture.h"
#include "tests/game/ui/panel_host_stub.h"

namespace {

using tv::CodexPanel;
using tvtest::has_label;
using tvtest::label_texts;

using Codes = std::vector<std::string>;

// Two discovered flora entries, an undiscovered fauna entry with a telling name, an undiscovered
// mineral at 40% and an entry of the web service that was never discovered.
struct CodexWorld {
    CodexWorld() {
        w.record("FLO-0001", "Spore 10", "flora", "common");
        w.record("FLO-0002", "Spore 2", "flora", "rare");
        w.record("FAU-0001", "Mâchoire géante", "fauna", "epic");
        w.record("MIN-0001", "Quartz bleu", "minerals", "uncommon");
        // The hooks are reached through a shared accessor, not through this object, so a test can
        // replace them after construction, as the one on wrongly typed fields does.
        tv::UpwardHooks::get().service_codes = [] { return Codes{"ANO-0001"}; };
        tv::UpwardHooks::get().service_entry = [](const std::string& code) {
            // An unknown code gets an empty object.
            if (code != "ANO-0001") return eng::Variant::object();
            return eng::parse_json(R"({"code": "ANO-0001", "name": "Voile secret", "category": "anomalies",
                "rarity": "legendary", "summary": "Résumé secret", "description": "Description secrète",
                "attributes": [{"label": "Éclat", "value": "secret"}], "discovery_conditions": "La nuit seulement",
                "observers": 12, "version": 3})");
        };
        // Comes after the records and hooks are in place, and before codes are registered. The
        // tests that add an item or swap the hooks later call it again.
        w.dm->mark_generated_stale();
        w.dm->register_code("FLO-0001", "scan");
        w.dm->register_code("FLO-0002", "pulse");
        // Progress of 0.4 is not a discovery: this entry still counts as missing in the filters
        // and in the counters.
        w.dm->add_progress("MIN-0001", 0.4);
    }
    std::unique_ptr<eng::Control> page(const std::string& code) { return tv::AccessKey::_detail(h, code); }

    tvtest::ExplorationWorld w{false};
    tvtest::PanelHostStub h;
};

// Empty filter strings mean no restriction, and the filters that are set must all match. The query
// ignores case and surrounding blanks. It matches any entry by code but only discovered ones by
// name, because a hit on "mâchoire" would confirm a name the player has not earned.
TEST(CodexPanel, FiltersAndSearch) {
    CodexWorld cw;
    struct Case {
        const char* name;
        std::string cat, rarity, only, query;
        Codes expected;
    } cases[] = {
        {"everything", "", "", "", "", {"ANO-0001", "FAU-0001", "FLO-0001", "FLO-0002", "MIN-0001"}},
        {"history takes all categories", "history", "", "", "", {"ANO-0001", "FAU-0001", "FLO-0001", "FLO-0002", "MIN-0001"}},
        {"a category", "flora", "", "", "", {"FLO-0001", "FLO-0002"}},
        {"a rarity", "", "rare", "", "", {"FLO-0002"}},
        {"found only", "", "", "found", "", {"FLO-0001", "FLO-0002"}},
        {"missing only", "", "", "missing", "", {"ANO-0001", "FAU-0001", "MIN-0001"}},
        {"a code in any case with blanks", "", "", "", "  fau-0001 ", {"FAU-0001"}},
        {"a discovered name", "", "", "", "SPORE", {"FLO-0001", "FLO-0002"}},
        {"an undiscovered name finds nothing", "", "", "", "mâchoire", {}},
        {"a service entry's name finds nothing", "", "", "", "voile", {}},
        {"no match", "", "", "", "zzzz", {}},
        {"filters combine", "flora", "common", "found", "spore", {"FLO-0001"}},
    };
    for (const Case& c : cases) {
        cw.h.codex_cat = c.cat;
        cw.h.codex_rarity = c.rarity;
        cw.h.codex_only = c.only;
        cw.h.codex_query = c.query;
        EXPECT_EQ(CodexPanel::codes_filtered(cw.h), c.expected) << c.name;
    }
}

TEST(CodexPanel, FoundFilterListsAnEntryOnceDiscovered) {
    CodexWorld cw;
    cw.h.codex_only = "found";
    // Filters afresh on each call, so the second check sees the discovery made between the two.
    const auto listed = [&] {
        Codes c = CodexPanel::codes_filtered(cw.h);
        return std::find(c.begin(), c.end(), "FAU-0001") != c.end();
    };
    EXPECT_FALSE(listed());
    cw.w.dm->register_code("FAU-0001", "test");
    EXPECT_TRUE(listed());
}

// Digits compare as numbers, so "Spore 2" precedes "Spore 10". Case is ignored, and É sorts with
// E, whereas a plain byte comparison would put "Écorce" after "Spore". Undiscovered entries follow
// by code, since sorting them by name would hint at it.
TEST(CodexPanel, NaturalOrderDiscoveredFirst) {
    CodexWorld cw;
    cw.w.record("FLO-0003", "spore 1", "flora");
    cw.w.record("FLO-0004", "Écorce", "flora");
    cw.w.record("FLO-0005", "Fougère", "flora");
    for (const char* c : {"FLO-0003", "FLO-0004", "FLO-0005"}) cw.w.dm->register_code(c, "scan");
    const Codes all = {"MIN-0001", "FLO-0005", "FLO-0001", "ANO-0001", "FLO-0004", "FLO-0002", "FAU-0001", "FLO-0003"};
    // Écorce, Fougère, spore 1, Spore 2, Spore 10, then the undiscovered by code.
    EXPECT_EQ(CodexPanel::sorted_codes(all),
              (Codes{"FLO-0004", "FLO-0005", "FLO-0003", "FLO-0002", "FLO-0001", "ANO-0001", "FAU-0001", "MIN-0001"}));
}

// The first card is the large one, then every seventh from index 4 is wide: 4, 11, 18, 25. Index
// 26 is plain again.
TEST(CodexPanel, CardModes) {
    const std::pair<int, const char*> cases[] = {{0, "feature"}, {1, ""}, {3, ""}, {4, "wide"}, {7, ""},
                                                 {11, "wide"},   {18, "wide"}, {25, "wide"}, {26, ""}};
    for (auto [i, mode] : cases) EXPECT_EQ(CodexPanel::card_mode(i), mode) << i;
}

TEST(CodexPanel, CardsShowDiscoveredEntriesAndHideTheOthers) {
    CodexWorld cw;
    auto feature = tv::AccessKey::_card(cw.h, "FLO-0002", "feature");
    auto plain = tv::AccessKey::_card(cw.h, "FLO-0002", "");
    auto wide = tv::AccessKey::_card(cw.h, "FLO-0002", "wide");
    // Returns -1 when the name is not on the card, so a missing label in the large card fails the
    // comparison below.
    auto font_of_name = [](eng::Control* card) {
        auto* l = tvtest::find_node<eng::Label>(card, [](const eng::Label& l) { return l.text() == "Spore 2"; });
        return l ? l->get_theme_font_size() : -1;
    };
    EXPECT_GT(font_of_name(feature.get()), font_of_name(plain.get()));
    EXPECT_GE(label_texts(plain.get()).size(), 4u);
    EXPECT_TRUE(dynamic_cast<eng::Button*>(plain.get()));
    // These are the spans the mosaic reads from the metadata: columns in sx, rows in sy.
    const std::pair<eng::Control*, std::pair<int, int>> spans[] = {
        {feature.get(), {2, 2}}, {plain.get(), {1, 1}}, {wide.get(), {2, 1}}};
    for (auto [card, s] : spans) {
        EXPECT_EQ(card->get_meta("sx"), s.first);
        EXPECT_EQ(card->get_meta("sy"), s.second);
    }
    EXPECT_TRUE(has_label(plain.get(), "●  documenté"));

    // One entry comes from the local records and one from the service, since each could leak its
    // name by its own path. All labels of the card are searched, not just the title.
    for (const char* code : {"FAU-0001", "ANO-0001"}) {
        for (const char* mode : {"feature", ""}) {
            auto card = tv::AccessKey::_card(cw.h, code, mode);
            for (const std::string& t : label_texts(card.get())) {
                for (const char* secret : {"Mâchoire", "Voile", "secret"})
                    EXPECT_EQ(t.find(secret), std::string::npos) << code << " shows " << t;
            }
            EXPECT_TRUE(has_label(card.get(), "???"));
            EXPECT_TRUE(has_label(card.get(), "Non découvert"));
            EXPECT_TRUE(has_label(card.get(), "Scannez ou obtenez cet élément pour le documenter."));
        }
    }
    // Pressing a card selects it and asks for the page.
    static_cast<eng::Button*>(plain.get())->pressed.emit();
    // The press only records the choice on the host and asks for one render; the page itself comes
    // from the next build.
    EXPECT_EQ(cw.h.codex_sel, "FLO-0002");
    EXPECT_TRUE(cw.h.page_detail);
    EXPECT_EQ(cw.h.renders, 1);
}

TEST(CodexPanel, IconsAreSilhouettesUntilDiscovered) {
    CodexWorld cw;
    // The same entry is passed both times, so the flag alone decides between silhouette and full
    // icon.
    const eng::Variant e = cw.w.dm->get_entry("FAU-0001");
    EXPECT_TRUE(tv::AccessKey::_icon_for("FAU-0001", e, false, eng::Vec2(10, 10))->silhouette);
    auto known = tv::AccessKey::_icon_for("FAU-0001", e, true, eng::Vec2(10, 10));
    EXPECT_FALSE(known->silhouette);
    EXPECT_EQ(known->kind, "fauna");
    EXPECT_EQ(known->color, tv::UIKit::rarity_color("epic"));
}

// The bar is walked once for tabs and once for counters, and both lists come out in the same
// order. The empty tab stands for all categories and shows 2 found of 5; history has no total,
// just the 2 discoveries made.
TEST(CodexPanel, CategoryBarTabsAndCounters) {
    CodexWorld cw;
    auto bar = tv::AccessKey::_cat_bar(cw.h);
    std::vector<std::string> tabs;
    bar->walk([&](eng::Node* n) {
        if (auto* b = dynamic_cast<eng::Button*>(n); b && b->has_meta("tab")) tabs.push_back(b->get_meta("tab"));
    });
    EXPECT_EQ(tabs, (std::vector<std::string>{"", "fauna", "flora", "minerals", "anomalies", "history"}));
    std::vector<std::string> counters;
    bar->walk([&](eng::Node* n) {
        if (auto* l = dynamic_cast<eng::Label*>(n); l && l->has_meta("sup")) counters.push_back(l->text());
    });
    EXPECT_EQ(counters, (std::vector<std::string>{"2/5", "0/1", "2/2", "0/1", "0/1", "2"}));
    tvtest::button_with_meta(bar.get(), "tab", "flora")->pressed.emit();
    EXPECT_EQ(cw.h.codex_cat, "flora");
    EXPECT_EQ(cw.h.renders, 1);
}

TEST(CodexPanel, HeaderAndBarStaySlim) {
    CodexWorld cw;
    auto header = tv::AccessKey::_header(cw.h);
    auto bar = tv::AccessKey::_cat_bar(cw.h);
    // Shrinks both to their content before their minimum heights are read.
    header->reset_size();
    bar->reset_size();
    const float sum = header->get_combined_minimum_size().y + bar->get_combined_minimum_size().y;
    EXPECT_LT(sum, 120.0f) << header->get_combined_minimum_size().y << " + " << bar->get_combined_minimum_size().y
                           << " (row " << static_cast<eng::Control*>(header->child(1))->get_combined_minimum_size().y << ")";
    // The lower bound catches parts that came out empty, which would pass the upper limit
    // trivially.
    EXPECT_GT(sum, 40.0f);
    EXPECT_FALSE(has_label(header.get(), "Codex"));
    EXPECT_TRUE(has_label(header.get(), "2/5 documentées"));
}

// A render rebuilds the panel, so filtering at each keystroke would replace the field while the
// player types. The signals are emitted by hand, which makes each step separate: typing leaves
// query and render count alone, leaving the field applies the text once, and Enter applies it
// again.
TEST(CodexPanel, SearchAppliesOnEnterOrLeavingTheField) {
    CodexWorld cw;
    auto header = tv::AccessKey::_header(cw.h);
    auto* field = tvtest::find_node<eng::LineEdit>(header.get(), [](const eng::LineEdit&) { return true; });
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->placeholder_text, CodexPanel::SEARCH_PLACEHOLDER);
    field->set_text("spore");
    field->text_changed.emit("spore");
    EXPECT_EQ(cw.h.codex_query, "");  // typing alone does not filter
    EXPECT_EQ(cw.h.renders, 0);
    field->focus_exited.emit();
    EXPECT_EQ(cw.h.codex_query, "spore");
    EXPECT_EQ(cw.h.renders, 1);
    field->focus_exited.emit();  // leaving again with the same text changes nothing
    EXPECT_EQ(cw.h.renders, 1);
    // The field still holds "spore" here, so this also shows that Enter uses the text carried by
    // the signal.
    field->text_submitted.emit("FLO");
    EXPECT_EQ(cw.h.codex_query, "FLO");
    EXPECT_EQ(cw.h.renders, 2);
}

TEST(CodexPanel, OnlyTheCardsScroll) {
    CodexWorld cw;
    auto body = CodexPanel::build(cw.h);
    EXPECT_FALSE(dynamic_cast<eng::ScrollContainer*>(body.get()));
    auto* scroll = dynamic_cast<eng::ScrollContainer*>(body->find_child("CodexScroll"));
    ASSERT_NE(scroll, nullptr);
    // The first two children must lie outside the scroll area, so they stay in view while the
    // cards move.
    ASSERT_GE(body->child_count(), 3);
    EXPECT_FALSE(scroll->is_ancestor_of(body->child(0)));
    EXPECT_FALSE(scroll->is_ancestor_of(body->child(1)));
    EXPECT_TRUE(has_label(scroll, "5 fiche(s) · ordre alphabétique"));
    auto* mosaic = tvtest::find_node<tv::CodexMosaic>(scroll, [](const tv::CodexMosaic&) { return true; });
    ASSERT_NE(mosaic, nullptr);
    EXPECT_EQ(mosaic->child_count(), 5);
    EXPECT_EQ(mosaic->child(0)->get_meta("mode"), "feature");

    cw.h.codex_query = "zzzz";
    // Assigning the new body destroys the old tree, so scroll and mosaic must not be used from
    // here on.
    body = CodexPanel::build(cw.h);
    EXPECT_TRUE(has_label(body.get(), "0 fiche(s) · ordre alphabétique"));
    EXPECT_TRUE(has_label(body.get(), "Aucune fiche ne correspond aux filtres."));
}

TEST(CodexPanel, HistoryNewestFirstWithoutSearch) {
    CodexWorld cw;
    cw.h.codex_cat = "history";
    auto body = CodexPanel::build(cw.h);
    // The history lists discoveries instead of cards and ignores the search, so it has no field.
    EXPECT_EQ(tvtest::find_node<eng::LineEdit>(body.get(), [](const eng::LineEdit&) { return true; }), nullptr);
    std::vector<std::string> lines;
    body->walk([&](eng::Node* n) {
        // The separator with its double blanks tells history lines from the other buttons of the
        // panel.
        if (auto* b = dynamic_cast<eng::Button*>(n); b && b->text().find("  ·  ") != std::string::npos)
            lines.push_back(b->text());
    });
    ASSERT_EQ(lines.size(), 2u);
    const std::string at = eng::get_string(cw.w.dm->discovery_info("FLO-0002"), "at");
    // Keeps the stamp down to the minutes, 16 characters, and puts a blank at index 10, between
    // date and time.
    std::string minutes = at.substr(0, 16);
    minutes[10] = ' ';
    EXPECT_EQ(lines[0], minutes + "  ·  Spore 2  (pulse)");
    EXPECT_NE(lines[1].find("Spore 10  (scan)"), std::string::npos);
    tvtest::button_with_text(body.get(), lines[0])->pressed.emit();
    EXPECT_EQ(cw.h.codex_sel, "FLO-0002");

    cw.w.dm->reset();
    // The press above selected an entry, and on desktop a selection opens its page in place of the
    // list.
    cw.h.codex_sel.clear();
    EXPECT_TRUE(has_label(CodexPanel::build(cw.h).get(), "Aucune découverte pour l'instant."));
}

// Walks through the kinds of page: a discovered entry, one partly scanned, an undiscovered one
// generated from an item, and a service entry before and after its discovery. Section titles carry
// a two-digit number, so counting labels that start with "01  " shows whether a page has sections
// at all.
TEST(CodexPanel, DetailPages) {
    CodexWorld cw;
    cw.w.item("lampe", "Lampe frontale");
    cw.w.dm->mark_generated_stale();
    const std::string generated = tv::CodexContent::item_key("lampe");
    // Makes sure the item really produced a generated entry; otherwise the hint page below would
    // test something else.
    ASSERT_TRUE(eng::get_bool(cw.w.dm->get_entry(generated), "generated"));

    auto known = cw.page("FLO-0002");
    EXPECT_EQ(tvtest::count_labels_starting(known.get(), "01  "), 1);
    EXPECT_GE(tvtest::count_labels_starting(known.get(), "02  "), 1);
    EXPECT_TRUE(has_label(known.get(), "01  Description"));
    EXPECT_NE(tvtest::button_with_meta(known.get(), "back", true), nullptr);
    EXPECT_TRUE(has_label(known.get(), "—"));  // no observers
    EXPECT_TRUE(has_label(known.get(), "Fiche locale (pas encore synchronisée)"));

    auto scanning = cw.page("MIN-0001");
    EXPECT_TRUE(has_label(scanning.get(), "Identification : 40%"));
    auto* bar = tvtest::find_node<eng::ProgressBar>(scanning.get(), [](const eng::ProgressBar&) { return true; });
    ASSERT_NE(bar, nullptr);
    // The bar works on the 0 to 1 scale of the stored progress; only the label turns 0.4 into 40%.
    EXPECT_DOUBLE_EQ(bar->value(), 0.4);
    EXPECT_EQ(tvtest::count_labels_starting(scanning.get(), "01  "), 0);
    EXPECT_FALSE(has_label(scanning.get(), "Quartz bleu"));
    EXPECT_TRUE(has_label(scanning.get(), "Pas encore découvert"));

    auto hint = cw.page(generated);
    EXPECT_TRUE(has_label(hint.get(), tv::CodexContent::hint(cw.w.dm->get_entry(generated))));
    // A generated entry shows how to find it, not scan progress, so neither bar nor percentage may
    // appear.
    EXPECT_EQ(tvtest::find_node<eng::ProgressBar>(hint.get(), [](const eng::ProgressBar&) { return true; }), nullptr);
    EXPECT_EQ(tvtest::count_labels_starting(hint.get(), "Identification"), 0);

    // A service entry never discovered: only its code, category, conditions and observers show.
    auto remote = cw.page("ANO-0001");
    for (const std::string& t : label_texts(remote.get()))
        for (const char* secret : {"Voile", "Résumé secret", "Description secrète", "Éclat"})
            EXPECT_EQ(t.find(secret), std::string::npos) << t;
    EXPECT_TRUE(has_label(remote.get(), "12"));
    EXPECT_TRUE(has_label(remote.get(), "01  Conditions de découverte"));
    // Registering the code is the only change between the two pages, so what appears now was held
    // back for lack of a discovery.
    cw.w.dm->register_code("ANO-0001", "scan");
    auto remote_known = cw.page("ANO-0001");
    EXPECT_TRUE(has_label(remote_known.get(), "Voile secret"));
    EXPECT_TRUE(has_label(remote_known.get(), "Fiche Vevazudevaru v3"));
    EXPECT_TRUE(has_label(remote_known.get(), "02  Caractéristiques"));
}

// The service's JSON is outside the game's control, so a field of the wrong type must not break
// the page or show up raw. The observers object falls back to the dash, the version text "v9" to
// 1, and the attributes string drops its section. In the relations the bare 3 and the numeric code
// are skipped, and the third one still shows.
TEST(CodexPanel, ServiceFieldsOfTheWrongTypeCountAsEmpty) {
    CodexWorld cw;
    tv::UpwardHooks::get().service_codes = [] { return Codes{"ANO-0002"}; };
    tv::UpwardHooks::get().service_entry = [](const std::string& code) {
        if (code != "ANO-0002") return eng::Variant::object();
        return eng::parse_json(R"({"code": "ANO-0002", "name": 7731904, "category": "anomalies", "summary": ["x"],
            "description": {"a": 1}, "attributes": "nope", "observers": {"n": 3}, "version": "v9",
            "relations": [3, {"code": 5}, {"code": "FLO-0002", "type": "habitat"}]})");
    };
    // The world was built with other hooks, so its entries are marked stale before the new code is
    // registered.
    cw.w.dm->mark_generated_stale();
    cw.w.dm->register_code("ANO-0002", "scan");
    auto page = cw.page("ANO-0002");
    EXPECT_TRUE(has_label(page.get(), "—"));
    EXPECT_TRUE(has_label(page.get(), "Fiche Vevazudevaru v1"));
    EXPECT_EQ(tvtest::count_labels_starting(page.get(), "02  Caractéristiques"), 0);
    EXPECT_TRUE(has_label(page.get(), "Spore 2"));  // the one well-formed relation, a habitat
    for (const std::string& t : label_texts(page.get())) {
        EXPECT_EQ(t.find("7731904"), std::string::npos) << t;
        EXPECT_EQ(t.find("v9"), std::string::npos) << t;
    }
}

// The host's reveal_code asks for the animation. Building the page starts the icon at 0 but leaves
// the request standing; entering the tree uses it up, so a page that is built and never shown does
// not waste the reveal.
TEST(CodexPanel, RevealPlaysOnce) {
    CodexWorld cw;
    cw.h.reveal_code = "FLO-0002";
    auto first = cw.page("FLO-0002");
    auto* plate = tvtest::find_node<eng::Control>(first.get(), [](const eng::Control& c) { return c.has_meta("plate"); });
    ASSERT_NE(plate, nullptr);
    auto* icon = tvtest::find_node<tv::UIIcon>(plate, [](const tv::UIIcon&) { return true; });
    EXPECT_EQ(icon->reveal, 0.0f);
    EXPECT_EQ(cw.h.reveal_code, "FLO-0002");  // not yet on screen
    // The tree owns the page from here on, which keeps the icon pointer valid for the checks
    // below.
    cw.w.tree.root()->add_child(std::move(first));
    EXPECT_EQ(cw.h.reveal_code, "");
    cw.w.tree.step_process(0.6);
    // A loose range: the animation has to be under way after 0.6 s, without fixing its curve.
    EXPECT_GT(icon->reveal, 0.2f);
    EXPECT_LT(icon->reveal, 0.8f);

    auto again = cw.page("FLO-0002");
    auto* icon2 = tvtest::find_node<tv::UIIcon>(again.get(), [](const tv::UIIcon&) { return true; });
    // With the request cleared, a new page starts with its icon fully shown.
    EXPECT_EQ(icon2->reveal, 1.0f);
}

// On touch the page opens only when page_detail is set as well as a selection, so going back
// clears the flag and keeps the selection. On desktop the selection is enough.
TEST(CodexPanel, TouchShowsOneSideAtATime) {
    CodexWorld cw;
    cw.w.gm->is_touch = true;
    cw.h.codex_sel = "FLO-0002";
    EXPECT_FALSE(CodexPanel::detail_open(cw.h));  // selected, but the list shows
    EXPECT_NE(CodexPanel::build(cw.h)->find_child("CodexScroll"), nullptr);
    cw.h.page_detail = true;
    EXPECT_TRUE(CodexPanel::detail_open(cw.h));
    auto page = CodexPanel::build(cw.h);
    EXPECT_EQ(page->find_child("CodexScroll"), nullptr);
    EXPECT_TRUE(has_label(page.get(), "Spore 2"));
    cw.h.page_detail = false;  // the host's back button
    auto list = CodexPanel::build(cw.h);
    // The name narrows the search to cards, and the label picks the selected one. The const_cast
    // is needed because has_label takes a mutable pointer.
    auto* card = tvtest::find_node<eng::Button>(list.get(), [](const eng::Button& b) { return b.name() == "Card" && has_label(const_cast<eng::Button*>(&b), "Spore 2"); });
    ASSERT_NE(card, nullptr);
    auto style = std::dynamic_pointer_cast<eng::StyleBoxFlat>(card->get_theme_stylebox("normal"));
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->border_width(eng::SIDE_TOP), 2);  // still marked as selected

    cw.w.gm->is_touch = false;
    EXPECT_TRUE(CodexPanel::detail_open(cw.h));  // on desktop a selection always opens its page
}

}  // namespace
