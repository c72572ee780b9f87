/*
 * Drives the update prompt through its whole course without a network: an offer arrives, the
 * player puts it off or accepts it, and the download succeeds or fails. PopupWorld prepares a
 * signed-in player on a scene that is not the main menu, and finish_check() plays the part of the
 * update service by emitting its signal. Tests reach the popup's buttons, labels and handlers
 * through AccessKey. The last test builds its own world, because it varies the conditions that
 * hold before the popup exists.
 */
#include <gtest/gtest.h>

#include "game/diagnostics/access_key.h"
#include "game/ui/update_popup.h"
#include "tests/game/ui/menu_world.h"

namespace {

using tvtest::MenuWorld;

// The version goes into the JSON as it stands, so it must not contain quotes or backslashes. The
// mandatory flag is written bare, as a JSON boolean and not a string.
std::string offer(const char* latest, bool mandatory) {
    return std::string(R"({"update_available": true, "download_url": "https://x/t.pck", "latest": ")") + latest +
           R"(", "mandatory": )" + (mandatory ? "true" : "false") + R"(, "notes": "Notes"})";
}

struct PopupWorld {
    // The order matters: the popup may ask for a check as soon as it enters the tree, so the
    // sign-in and the scene have to be in place first.
    PopupWorld() {
        w.sign_in();
        w.tree.set_current_scene(std::make_unique<eng::Node>("Planet"));
        popup = w.tree.root()->add_new_child<tv::UpdatePopup>();
    }
    void finish_check(const std::string& info) {
        // Stored before the signal goes out, so a handler sees the same offer in its argument and
        // in the manager.
        w.um->info = eng::parse_json(info);
        w.um->check_finished.emit(w.um->info);
    }
    MenuWorld w;
    tv::UpdatePopup* popup = nullptr;
};

TEST(UpdatePopup, PutOffVersionsAndMandatoryOnes) {
    PopupWorld p;
    // The steps share one popup and build on each other, so they cannot be reordered. "Later" is
    // pressed before the new offer arrives, and so applies to the version shown at that moment.
    struct Step {
        std::string info;
        bool later_pressed_before;
        bool shown, later_shown;
    } steps[] = {
        {offer("1.2.0", false), false, true, true},
        {offer("1.2.0", false), true, false, false},  // put off: not offered again
        {offer("1.3.0", false), false, true, true},
        {offer("1.2.0", true), true, true, false},    // put off, but mandatory
    };
    for (const Step& s : steps) {
        if (s.later_pressed_before) tv::AccessKey::_later(*p.popup)->pressed.emit();
        p.finish_check(s.info);
        EXPECT_EQ(tv::AccessKey::_panel(*p.popup)->visible(), s.shown) << s.info;
        if (s.shown) {
            EXPECT_EQ(tv::AccessKey::_later(*p.popup)->visible(), s.later_shown) << s.info;
            EXPECT_EQ(tv::AccessKey::_action(*p.popup)->text(), "Mettre à jour maintenant");
            EXPECT_FALSE(tv::AccessKey::_bar(*p.popup)->visible());
        }
    }
    EXPECT_EQ(tv::AccessKey::_title(*p.popup)->text(), "Mise à jour disponible : v1.2.0");
}

TEST(UpdatePopup, NeverOnTheMainMenu) {
    PopupWorld p;
    p.w.open_menu();
    p.finish_check(offer("1.2.0", true));
    EXPECT_FALSE(tv::AccessKey::_panel(*p.popup)->visible());
    // The same offer is sent again and only the scene has changed, so the scene alone explains why
    // the prompt now appears.
    p.w.tree.set_current_scene(std::make_unique<eng::Node>("Planet"));
    p.finish_check(offer("1.2.0", true));
    EXPECT_TRUE(tv::AccessKey::_panel(*p.popup)->visible());
}

TEST(UpdatePopup, DownloadEnds) {
    struct Case {
        bool ok;
        const char* action;
        const char* notes;
    } cases[] = {
        {true, "Installer", nullptr},
        {false, "Réessayer", "Échec : Empreinte SHA-256 refusée."},
    };
    for (const Case& c : cases) {
        PopupWorld p;
        p.finish_check(offer("1.2.0", false));
        tv::AccessKey::_on_action(*p.popup);  // no verified download yet: starts one
        EXPECT_TRUE(tv::AccessKey::_action(*p.popup)->disabled());
        EXPECT_EQ(tv::AccessKey::_action(*p.popup)->text(), "Téléchargement…");
        EXPECT_TRUE(tv::AccessKey::_bar(*p.popup)->visible());
        p.w.um->download_progress.emit(50, 200);
        // The bar shows a percentage: 50 of 200 bytes gives 25.
        EXPECT_DOUBLE_EQ(tv::AccessKey::_bar(*p.popup)->value(), 25);
        // The message is sent in both cases, but only a failure has to show it, after the prefix
        // "Échec : ".
        p.w.um->download_finished.emit(c.ok, "Empreinte SHA-256 refusée.");
        EXPECT_FALSE(tv::AccessKey::_action(*p.popup)->disabled());
        EXPECT_EQ(tv::AccessKey::_action(*p.popup)->text(), c.action);
        if (c.notes) {
            EXPECT_EQ(tv::AccessKey::_notes(*p.popup)->text(), c.notes);
        }
    }
    // A hidden prompt ignores the end of a download.
    PopupWorld p;
    // This popup never received an offer, so its panel was never opened and the button must keep
    // its first text instead of turning to "Installer".
    tv::AccessKey::_on_downloaded(*p.popup, true, "");
    EXPECT_EQ(tv::AccessKey::_action(*p.popup)->text(), "Mettre à jour maintenant");
}

TEST(UpdatePopup, ChecksOnlySignedInOnlineAndIdle) {
    struct Case {
        bool signed_in, online, downloading;
        bool asks;
    } cases[] = {{true, true, false, true}, {false, true, false, false}, {true, false, false, false}, {true, true, true, false}};
    for (const Case& c : cases) {
        MenuWorld w;
        if (c.signed_in) w.sign_in("orlene", c.online);
        w.um->downloading = c.downloading;
        // An address the update service will not ask answers every check at once.
        w.nm->base_url = "http://service.example/api/v1";
        int checks = 0;
        // Connected before the popup is added, or the check it makes on entering the tree would go
        // uncounted.
        w.um->check_finished.connect([&](const eng::Variant&) { ++checks; });
        w.tree.root()->add_new_child<tv::UpdatePopup>();  // asks at once when it may
        EXPECT_EQ(checks, c.asks ? 1 : 0) << c.signed_in << c.online << c.downloading;
    }
}

}  // namespace
