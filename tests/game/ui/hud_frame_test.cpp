// The HUD's frame on a real planet scene: what start-up builds, the read-outs of the scanner, the
// health bar, the prompt and reticle, toasts and the discovery banner.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/fs.h"
#include "engine/core/log.h"
#include "engine/ui/button.h"

#include "game/diagnostics/access_key.h"
#include "game/creatures/creature_manager.h"
#include "game/ui/hud/hud_widgets.h"
#include "game/ui/hud/scanner_readout.h"
#include "game/ui/ui_theme.h"
#include "tests/game/ui/hud_fixture.h"

namespace {

using tvtest::HudScene;

// Compares the three colour channels with a tolerance of 1e-3, so rounding in a colour parsed from
// hex doesn't matter. Alpha is not compared: two colours that differ in alpha alone count as the
// same.
bool same(eng::Color a, eng::Color b) {
    return std::abs(a.r - b.r) < 1e-3f && std::abs(a.g - b.g) < 1e-3f && std::abs(a.b - b.b) < 1e-3f;
}

TEST(HudFrame, PlanetSceneBuildsTheHudOnItsOwnLayer) {
    HudScene s;
    ASSERT_NE(s.world->hud.get(), nullptr);
    auto* layer = dynamic_cast<eng::CanvasLayer*>(s.world->hud.get()->parent());
    ASSERT_NE(layer, nullptr);
    // The HUD has to run in a paused tree as well: Escape must still close the pause menu, and
    // toasts must still fade behind it.
    EXPECT_EQ(s.hud().process_mode(), eng::ProcessMode::Always);
    EXPECT_TRUE(tv::AccessKey::_net_button(s.hud())->visible());
    EXPECT_FALSE(tv::AccessKey::_hp_bar(s.hud())->visible());
    EXPECT_FALSE(tv::AccessKey::_scan_panel(s.hud())->visible());
    EXPECT_FALSE(tv::AccessKey::_modal(s.hud())->visible());
    // rfind with position 0 is a prefix test, so whatever follows the two spaces is left open.
    EXPECT_EQ(tv::AccessKey::_codex_label(s.hud())->text().rfind("Codex  ", 0), 0u);
    EXPECT_EQ(tv::AccessKey::_net_button(s.hud())->text(), "●  Vevazudevaru : Hors ligne  [N]");
    std::vector<std::string> texts;
    // The cast is unchecked, so this holds only while every child of the bottom bar is a button.
    // The list compared below also fixes their order.
    for (auto* n : tv::AccessKey::_bottom_bar(s.hud())->children()) texts.push_back(static_cast<eng::Button*>(n)->text());
    EXPECT_EQ(texts, (std::vector<std::string>{"Impulsion  [Espace]", "Codex  [C]", "Inventaire  [I]",
                                               "Construire  [B]", "Quêtes  [J]", "Sauver"}));
}

TEST(HudFrame, TouchDeviceLeavesTheKeyHintsOut) {
    HudScene s(true);
    std::vector<std::string> texts;
    for (auto* n : tv::AccessKey::_bottom_bar(s.hud())->children()) texts.push_back(static_cast<eng::Button*>(n)->text());
    EXPECT_EQ(texts, (std::vector<std::string>{"Impulsion", "Codex", "Inventaire", "Construire", "Quêtes", "Sauver"}));
    EXPECT_EQ(tv::AccessKey::_net_button(s.hud())->text(), "●  Vevazudevaru : Hors ligne");
}

TEST(HudFrame, OpenPanelOnStartOpensItAndClearsTheField) {
    // This first scene is built with the field still empty. The HUD takes the field up while its
    // scene is being built, which is why a second World follows once it is set.
    HudScene s(false, {"--tv-fresh", "--tv-no-net"});
    // A second planet scene built with the field set.
    s.gm->open_panel_on_start = "codex";
    // The tree takes the new World over from the unique_ptr, and s.world must be pointed at it,
    // because s.hud() reaches the HUD through s.world.
    s.world = static_cast<tv::World*>(s.tree.set_current_scene(std::make_unique<tv::World>()));
    EXPECT_EQ(tv::AccessKey::_open(s.hud()), "codex");
    EXPECT_TRUE(tv::AccessKey::_modal(s.hud())->visible());
    // An emptied field keeps the next planet scene from opening the same panel again.
    EXPECT_EQ(s.gm->open_panel_on_start, "");
}

TEST(HudFrame, StoryModeHasNoNetworkButton) {
    HudScene s;
    // The flag is set before the World is rebuilt, so the HUD under test is one built in story
    // mode.
    s.gm->story_mode = true;
    s.world = static_cast<tv::World*>(s.tree.set_current_scene(std::make_unique<tv::World>()));
    EXPECT_FALSE(tv::AccessKey::_net_button(s.hud())->visible());
    // Hiding the button is not enough: asking for the panel by name must be refused too, since the
    // N key and other callers don't go through the button.
    tv::AccessKey::_toggle(s.hud(), "network");
    EXPECT_EQ(tv::AccessKey::_open(s.hud()), "");
    s.gm->story_mode = false;
}

// One row of the disclosure table: p is the scan progress from 0 to 1, yield the harvest text
// handed in, and the four flags say which parts of the read-out must be present at that progress.
struct ReadoutCase {
    double p;
    std::string yield;
    std::string name, meta;
    bool rarity_colour, properties, summary, harvest;
};

// The rows pin the steps: 0.2 shows nothing but the percentage, 0.25 adds the category, 0.6 the
// rarity and its colour, 0.8 the properties, and 1.0 the real name and the summary. The harvest
// line needs both full progress and a yield, so 0.8 with "Fibre" still shows none.
TEST(ScannerReadout, DisclosureGrowsWithProgress) {
    // The summary and one property key contain square brackets on purpose, to check that record
    // text is escaped before it goes into the tagged text.
    eng::Variant entry = eng::parse_json(R"({"name": "Fougère spiralée", "category": "flora", "rarity": "rare",
        "summary": "Une fronde [rare] qui s'enroule.", "properties": {"Habitat": "Sous-bois", "Taille [m]": 2}})");
    const std::vector<ReadoutCase> cases = {
        {0.2, "", "Signature inconnue  20%", "Analyse en cours…", false, false, false, false},
        {0.25, "", "Signature inconnue  25%", "Flore", false, false, false, false},
        {0.6, "", "Signature inconnue  60%", "Flore · Rare", true, false, false, false},
        {0.8, "Fibre", "Signature inconnue  80%", "Flore · Rare", true, true, false, false},
        {1.0, "", "Fougère spiralée", "Flore · Rare", true, true, true, false},
        {1.0, "Fibre [brute]", "Fougère spiralée", "Flore · Rare", true, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.p);
        tv::ScanReadout r = tv::scan_readout(c.p, entry, c.yield);
        EXPECT_EQ(r.name, c.name);
        EXPECT_EQ(r.meta, c.meta);
        EXPECT_DOUBLE_EQ(r.bar, c.p);
        // Comparing with the flag checks both directions: the rarity colour must be there from 0.6
        // on and must be absent at 0.2 and 0.25, where it would give the rarity away early.
        EXPECT_EQ(same(r.meta_color, eng::Color::hex("#2dd4e0")), c.rarity_colour);
        EXPECT_EQ(r.text.find("[color=#7f95a8]Habitat :[/color] Sous-bois\n") != std::string::npos, c.properties);
        // Texts from records never open a tag of their own.
        EXPECT_EQ(r.text.find("Taille [lb]m] :[/color] 2") != std::string::npos, c.properties);
        // An opening bracket is written as [lb] and the closing one stays, so "[rare]" becomes
        // "[lb]rare]" and is shown as plain text.
        EXPECT_EQ(r.text.find("Une fronde [lb]rare] qui s'enroule.") != std::string::npos, c.summary);
        EXPECT_EQ(r.text.find("[color=#34d3a6]Récoltable : Fibre [lb]brute][/color]") != std::string::npos, c.harvest);
        // For 0.2, 0.25 and 0.6 the whole text must be empty, which is stricter than the searches
        // above: they would miss a stray tag or line.
        if (c.p < 0.75) {
            EXPECT_EQ(r.text, "");
        }
    }
}

// A category or rarity without a known label is shown as its raw key, and an unknown rarity falls
// back to the plain text colour. The entry has no name either, which must not matter at 0.5.
TEST(ScannerReadout, UnknownKeysAndNoTarget) {
    tv::ScanReadout r = tv::scan_readout(0.5, eng::parse_json(R"({"category": "bizarre", "rarity": "mythique"})"), "");
    EXPECT_EQ(r.meta, "bizarre · mythique");
    EXPECT_TRUE(same(r.meta_color, tv::UITheme::TEXT));
    tv::ScanReadout idle = tv::scan_readout_idle();
    EXPECT_EQ(idle.name, "Aucune cible");
    EXPECT_EQ(idle.meta, "Visez un objet à moins de 16 m");
    EXPECT_EQ(idle.text, "[color=#7f95a8]Une impulsion révèle les signaux alentour.[/color]");
}

TEST(HudFrame, ScannerReadOutFollowsTheAim) {
    HudScene s;
    auto* object = s.place("FLO-0001", 2.0f, 2.0f);
    ASSERT_NE(object, nullptr);
    // Aim and target are set by hand and the HUD is refreshed directly, without advancing the
    // tree, so the result depends on these values and not on what the scanner would find by
    // itself.
    s.scanner().aiming = true;
    s.scanner().target = nullptr;
    tv::AccessKey::_frame_refresh(s.hud());
    EXPECT_TRUE(tv::AccessKey::_scan_panel(s.hud())->visible());
    EXPECT_EQ(tv::AccessKey::_scan_name(s.hud())->text(), "Aucune cible");
    // Progress is stored per entry code, and the placed object carries the same code, so 0.6 must
    // reach both the "60%" in the name and the bar.
    s.dm->progress["FLO-0001"] = 0.6;
    s.scanner().target = object;
    tv::AccessKey::_frame_refresh(s.hud());
    EXPECT_EQ(tv::AccessKey::_scan_name(s.hud())->text(), "Signature inconnue  60%");
    EXPECT_DOUBLE_EQ(tv::AccessKey::_scan_bar(s.hud())->value(), 0.6);
    s.scanner().aiming = false;
    tv::AccessKey::_frame_refresh(s.hud());
    EXPECT_FALSE(tv::AccessKey::_scan_panel(s.hud())->visible());
}

TEST(HudFrame, HealthBarShowsBelowNinetyNineAndAHalf) {
    HudScene s;
    tv::CreatureManager* cm = s.world->creatures.get();
    ASSERT_NE(cm, nullptr);
    // The values lie on both sides of 99.5 and run in one scene, so the bar must also hide again:
    // 99.4 shows it, then 100.0 has to take it away, and 40.0 brings it back.
    for (auto [health, shown] : {std::pair{99.6, false}, {99.4, true}, {100.0, false}, {40.0, true}}) {
        cm->health = health;
        tv::AccessKey::_frame_refresh(s.hud());
        EXPECT_EQ(tv::AccessKey::_hp_bar(s.hud())->visible(), shown) << health;
    }
}

// Both devices run the same steps. The prompt differs only in its "F : " prefix, which a touch
// device leaves out.
TEST(HudFrame, PromptAndReticleOfAFirstPersonBody) {
    for (bool touch : {false, true}) {
        HudScene s(touch);
        auto* body = s.world->add_new_child<tvtest::StubBody>();
        s.hud().set_fps(body);
        ASSERT_NE(tv::AccessKey::_reticle(s.hud()), nullptr);
        tv::AccessKey::_frame_refresh(s.hud());
        EXPECT_EQ(tv::AccessKey::_prompt(s.hud())->text(), touch ? "Ouvrir la porte" : "F : Ouvrir la porte");
        EXPECT_TRUE(tv::AccessKey::_reticle(s.hud())->visible());
        EXPECT_TRUE(tv::AccessKey::_reticle_on(s.hud()));
        // Without a prompt the text is emptied and the reticle loses its highlight, which is
        // tracked apart from its visibility.
        body->prompt = "";
        tv::AccessKey::_frame_refresh(s.hud());
        EXPECT_EQ(tv::AccessKey::_prompt(s.hud())->text(), "");
        EXPECT_FALSE(tv::AccessKey::_reticle_on(s.hud()));
        // The key reaches the body even though its prompt is empty: the HUD passes the interaction
        // on and leaves it to the body to decide what it means.
        s.press(SDL_SCANCODE_F);
        EXPECT_EQ(body->interactions, 1);
        s.hud().set_fps(nullptr);
        tv::AccessKey::_frame_refresh(s.hud());
        EXPECT_FALSE(tv::AccessKey::_reticle(s.hud())->visible());
    }
}

TEST(HudToasts, FiveToastsLeaveFourAndDiscoveriesAddNone) {
    HudScene s;
    for (auto* n : tv::AccessKey::_toasts(s.hud())->children()) tv::AccessKey::_toasts(s.hud())->remove_child(n);
    for (int i = 1; i <= 5; ++i) s.gm->toast("Message " + std::to_string(i), "info");
    // A discovery is told by the banner, so this call must add no toast. If it did, "Message 2"
    // would be pushed out as well and the first one left would be "Message 3".
    s.gm->toast("Trouvé", "discovery");
    ASSERT_EQ(tv::AccessKey::_toasts(s.hud())->child_count(), 4);
    auto* first = static_cast<eng::Control*>(tv::AccessKey::_toasts(s.hud())->child(0));
    EXPECT_EQ(static_cast<eng::Label*>(first->child(0))->text(), "Message 2");
    // The one pushed out took its fade with it: only the four shown still run.
    int running = 0;
    for (auto* n : tv::AccessKey::_toasts(s.hud())->children()) running += static_cast<tv::HudToast*>(n)->fade.get() ? 1 : 0;
    EXPECT_EQ(running, 4);
}

TEST(HudToasts, ToastsFadeEvenWhilePaused) {
    HudScene s;
    // Lets any toast from the scene's start run out first, so that the counts below concern
    // "Sauvé" alone.
    s.advance(tv::Hud::TOAST_HOLD + tv::Hud::TOAST_FADE + 0.2);
    s.gm->toast("Sauvé", "success");
    s.tree.set_paused(true);
    // This ends 0.3 s into the fade: the toast still exists but is already partly transparent. The
    // full TOAST_FADE that follows carries it past its end, and it must then be removed, not just
    // invisible.
    s.advance(tv::Hud::TOAST_HOLD + 0.3);
    ASSERT_EQ(tv::AccessKey::_toasts(s.hud())->child_count(), 1);
    EXPECT_LT(static_cast<eng::Control*>(tv::AccessKey::_toasts(s.hud())->child(0))->modulate().a, 1.0f);
    s.advance(tv::Hud::TOAST_FADE);
    EXPECT_EQ(tv::AccessKey::_toasts(s.hud())->child_count(), 0);
    s.tree.set_paused(false);
}

TEST(HudBanner, ANewDiscoveryRestartsTheBannerSequence) {
    HudScene s;
    tv::AccessKey::_on_discovery(s.hud(), "FLO-0001");
    EXPECT_TRUE(tv::AccessKey::_banner(s.hud())->visible());
    EXPECT_EQ(s.hud().codex_sel, "FLO-0001");
    // The second discovery comes 0.5 s before the first hold ends. After 1.5 s more, the first
    // sequence would be 1 s past its hold, while the second is still holding, hence the full
    // opacity expected below.
    s.advance(tv::Hud::BANNER_HOLD - 0.5);
    tv::AccessKey::_on_discovery(s.hud(), "MIN-0001");
    EXPECT_EQ(s.hud().reveal_code, "MIN-0001");
    // The first sequence would have hidden the banner here; the second one keeps it at full opacity.
    s.advance(1.5);
    EXPECT_TRUE(tv::AccessKey::_banner(s.hud())->visible());
    EXPECT_FLOAT_EQ(tv::AccessKey::_banner(s.hud())->modulate().a, 1.0f);
    s.advance(tv::Hud::BANNER_HOLD + tv::Hud::BANNER_FADE);
    EXPECT_FALSE(tv::AccessKey::_banner(s.hud())->visible());
}

TEST(HudBanner, PressingItOpensTheCodexOnTheEntry) {
    HudScene s;
    tv::AccessKey::_on_discovery(s.hud(), "FLO-0001");
    // Emits the signal directly instead of clicking, so the test covers what the press does and
    // not where the banner lies.
    tv::AccessKey::_banner(s.hud())->pressed.emit();
    EXPECT_FALSE(tv::AccessKey::_banner(s.hud())->visible());
    EXPECT_EQ(tv::AccessKey::_open(s.hud()), "codex");
    EXPECT_EQ(s.hud().codex_sel, "FLO-0001");
}

// "Sauver" tells its outcome every time, even after saves that failed before it (and were told
// once): a folder standing at the save's temporary file makes a save fail.
TEST(HudFrame, EverySaveByThePlayerTellsItsOutcome) {
    HudScene s;
    // Some of the saves below fail on purpose, so log output is silenced until the sink is reset
    // at the end.
    eng::set_log_sink([](eng::LogLevel, std::string_view) {});
    eng::Button* sauver = nullptr;
    // A std::function rather than a plain lambda, because the search calls itself by name for the
    // children.
    std::function<void(eng::Node*)> find = [&](eng::Node* n) {
        if (auto* b = dynamic_cast<eng::Button*>(n); b && b->text() == "Sauver") sauver = b;
        for (int i = 0; i < n->child_count(); ++i) find(n->child(i));
    };
    find(&s.hud());
    ASSERT_NE(sauver, nullptr);
    const std::string blocker = eng::fs::user_path(s.sm->save_path + ".tmp");
    // Each round sets up the blocking folder itself and removes it at the end, so the rounds
    // differ only in what their two flags say.
    struct Round {
        const char* name;
        bool background_save;  // a save nobody asked for runs first
        bool fails;
        const std::string& told;
    };
    const Round rounds[] = {
        {"failing after a failed background save", true, true, tv::SaveManager::FAILED_TOAST},
        {"failing again", false, true, tv::SaveManager::FAILED_TOAST},
        {"saving", false, false, tv::SaveManager::SAVED_TOAST},
        {"saving after a failed background save", true, false, tv::SaveManager::SAVED_TOAST},
    };
    for (const Round& r : rounds) {
        SCOPED_TRACE(r.name);
        if (r.fails) ASSERT_TRUE(eng::fs::make_dirs(blocker));
        if (r.background_save) {
            eng::fs::make_dirs(blocker);
            s.sm->save_game();
            // In the last round the background save has just failed on the folder. Removing it
            // here lets the player's own save succeed, which must be told as saved despite the
            // failure before it.
            if (!r.fails) eng::fs::remove_file(blocker);
        }
        // Cleared after the background save, so a toast of that save can't be mistaken for the
        // answer to the button.
        s.toasts.clear();
        sauver->pressed.emit();
        ASSERT_EQ(s.toasts.size(), 1u);
        EXPECT_EQ(s.toasts[0].text, r.told);
        eng::fs::remove_file(blocker);
    }
    eng::set_log_sink(nullptr);
}

TEST(HudFrame, ManualSaveToastsOnlyWhenSaved) {
    HudScene s;
    s.toasts.clear();
    tv::AccessKey::_manual_save(s.hud());
    EXPECT_EQ(s.toast_count("Progression sauvegardée."), 1);
}

}  // namespace
