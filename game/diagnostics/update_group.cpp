// The update check group: versions, digests and the update offer offline; the version check and
// the download only while the client is online (against the service the network group left in
// the client's address). It deletes its test file and the file of a successful download.
#include <memory>
#include <string>

#include "engine/core/fs.h"
#include "engine/core/sha256.h"
#include "engine/core/task.h"
#include "engine/ui/gui.h"
#include "game/core/app_version.h"
#include "game/diagnostics/access_key.h"
#include "game/diagnostics/check_groups.h"
#include "game/diagnostics/self_test.h"
#include "game/networking/network_manager.h"
#include "game/networking/update_manager.h"
#include "game/ui/main_menu.h"

namespace tv {

namespace {

bool shown(const eng::Control* c) { return c && c->is_visible_in_tree(); }

}  // namespace

eng::Task<void> run_update_group(SelfTest& t) {
    SelfTest::print_line("--- mises à jour ---");
    auto* um = UpdateManager::get();
    auto* nm = NetworkManager::get();
    if (!um || !nm) {
        t.check(false, "mises à jour : services de mise à jour et du réseau présents");
        co_return;
    }
    t.check(um->app_version == TV_APP_VERSION, "mises à jour : version de l'application " + um->app_version);
    t.check(um->updates_dir == eng::fs::user_path(UpdateManager::TEST_UPDATES_DIR),
            "mises à jour : dossier de test " + UpdateManager::TEST_UPDATES_DIR);
    t.check(UpdateManager::compare_versions("0.10.0", "0.2.0") == 1 &&
                UpdateManager::compare_versions("1.0.0-beta", "1.0.0") == -1 &&
                UpdateManager::compare_versions("v1.2.3", "1.2.3") == 0,
            "mises à jour : comparaison des versions (0.10.0 > 0.2.0, bêta < finale, v1.2.3 = 1.2.3)");

    eng::fs::make_dirs(um->updates_dir);
    const std::string sample = um->updates_dir + "/t.pck";
    eng::fs::write_text(sample, "tessaroven");
    const std::string digest = eng::sha256_hex("tessaroven");
    t.check(um->verify_file(sample, digest).empty() && !um->verify_file(sample, std::string(64, '0')).empty() &&
                !um->verify_file(sample, "").empty(),
            "mises à jour : empreinte SHA-256 acceptée, fausse ou absente refusée");
    t.check(um->is_content_patch(sample) == (UpdateManager::platform() != "android"),
            "mises à jour : un .pck est un patch de contenu (sauf sur Android)");
    eng::fs::remove_file(sample);

    // What the main menu's update button follows: an offer only while signed in and online.
    const eng::Variant kept_info = um->info;
    const std::string kept_token = nm->token;
    const int kept_status = nm->status;
    const bool kept_hold = nm->hold_sending;
    // The stand-in token never rides on a queued request: the service's 401 would sign the real
    // account out. The version check has its own client.
    nm->token = "jeton-auto-verification";
    nm->hold_sending = true;
    nm->status = NetworkManager::ONLINE;
    auto* view = t.add_new_child<eng::GuiView>("UpdateMenuView", eng::Vec2(1280.0f, 720.0f));
    eng::Ref<MainMenu> menu = static_cast<MainMenu*>(view->add_child(std::make_unique<MainMenu>()));
    co_await eng::next_frame();
    if (MainMenu* m = menu.get()) {
        um->info = eng::Variant::object();
        AccessKey::_refresh(*m);
        t.check(!shown(m->btn_update) && shown(m->btn_play) && shown(m->btn_codex) && shown(m->btn_settings) &&
                    shown(m->btn_quit),
                "mises à jour : sans offre, pas de bouton de mise à jour ; Jouer, Codex, Réglages et Quitter visibles");
        um->info = {{"update_available", true}, {"latest", "9.9.9"}, {"download_url", "https://exemple.invalid/a.pck"},
                    {"sha256", digest}};
        AccessKey::_refresh(*m);
        t.check(shown(m->btn_update), "mises à jour : l'offre 9.9.9 montre le bouton de mise à jour");
    } else {
        t.check(false, "mises à jour : menu principal construit");
    }
    view->queue_free();
    um->info = kept_info;
    nm->status = kept_status;
    co_await eng::next_frame();

    if (nm->is_online()) {
        um->check();
        auto got = co_await t._wait_args(um->check_finished, 8.0);
        t.check(!got.empty() && got[0].is_object() && got[0].contains("update_available"),
                "mises à jour : réponse de game/version");
        if (um->update_available()) {
            um->download();
            auto done = co_await t._wait_args(um->download_finished, 60.0);
            const std::string path = um->downloaded_path;
            t.check(!done.empty() && done[0] && !path.empty() && eng::fs::exists(path),
                    "mises à jour : téléchargement vérifié par son empreinte");
            if (!path.empty()) eng::fs::remove_file(path);
            um->downloaded_path.clear();
        }
    } else {
        SelfTest::print_line("  --   serveur injoignable : test game/version ignoré");
    }
    nm->token = kept_token;
    nm->hold_sending = kept_hold;
}

}  // namespace tv
