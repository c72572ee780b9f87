// Tessaroven: the program's entry point.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/core/config_file.h"
#include "engine/core/fs.h"
#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/scene/resolution_scale.h"
#include "engine/input/input.h"
#include "engine/ui/ui.h"
#include "game/core/session_service.h"
#include "game/diagnostics/ded_probe.h"
#include "game/diagnostics/mp_probe.h"
#include "game/diagnostics/play_driver.h"
#include "game/diagnostics/screenshot.h"
#include "game/diagnostics/self_test.h"
#include "game/services.h"
#include "game/ui/main_menu.h"

namespace {

// Built at run time rather than as a plain literal, because std::to_string splices the default
// port into the text; the port shown therefore follows the constant.
const std::string HELP_TEXT =
    "Tessaroven - exploration de planètes\n"
    "\n"
    "Utilisation : tessaroven [options]\n"
    "\n"
    "Modes :\n"
    "  --dedicated              serveur dédié, sans affichage\n"
    "  --tv-test                auto-vérification de tous les sous-systèmes\n"
    "  --tv-fresh               partie neuve, fichiers séparés\n"
    "  --tv-touch               commandes tactiles\n"
    "  --tv-no-net              aucune synchronisation réseau au démarrage\n"
    "  --tv-timing              mesures de génération des morceaux de terrain\n"
    "\n"
    "Serveur dédié :\n"
    "  --port=N                 port UDP (" + std::to_string(tv::SessionService::DEFAULT_PORT) + " par défaut)\n"
    "  --token=JETON            jeton du serveur auprès du service\n"
    "  --name=NOM               nom du monde (\"Monde partagé\" par défaut)\n"
    "  --max=N                  joueurs au plus (16 par défaut)\n"
    "  --planet=N               planète (0 par défaut)\n"
    "  --api=URL                adresse du service\n"
    "  --public-address=ADR     adresse annoncée aux joueurs\n"
    "  (variable d'environnement TV_SERVER_TOKEN : jeton du serveur)\n"
    "\n"
    "Captures :\n"
    "  --tv-shot  --tv-shot-menu  --tv-shot-cockpit  --tv-shot-flight  --tv-shot-space\n"
    "  --tv-shot-panel=NOM      --tv-shot-path=CHEMIN\n"
    "\n"
    "Sondes multijoueur :\n"
    "  --tv-mp-probe  --tv-mp-host  --tv-mp-fly  --tv-ded-probe  --tv-ded-build\n"
    "  --port=N                 port de la session hébergée ou rejointe\n"
    "\n"
    "Parcours de jeu (tests) :\n"
    "  --tv-play=FICHIER        joue les étapes du fichier par les événements d'entrée\n"
    "  --tv-play-out=DOSSIER    dossier des images de chaque étape\n";

}  // namespace

int main(int argc, char** argv) {
    // Help is looked for before any engine set-up, so it needs no display. The scan starts at 1 to
    // pass over the program name and covers the remaining arguments, so "--port=5 -h" prints the
    // help too.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(HELP_TEXT.c_str(), stdout);
            return 0;
        }
    }
    eng::fs::set_app_name("tessaroven");
    eng::App::Options options;
    options.title = "Tessaroven";
    const std::vector<std::string> user_args = tv::user_args_from(argc, argv);
    // The match is exact: "--dedicated=1" would not select the server.
    const bool dedicated = std::find(user_args.begin(), user_args.end(), "--dedicated") != user_args.end();
    // These choices have to be made before the App is constructed below, since it receives the
    // options through its constructor.
    if (dedicated) {
        options.display = eng::App::Display::None;
        options.max_fps = 30;
    }
    eng::App app(options);
    app.set_command_line(argc, argv);
    // A failed start ends the program with status 1 before any service or scene exists.
    if (!app.init()) return 1;
    // The 3D picture's share of the window: fixed by "settings.cfg", otherwise chosen toward 30
    // frames a second. A file that does not load leaves the choice to the frame times.
    eng::ConfigFile settings;
    std::string settings_error;
    if (eng::fs::exists(eng::fs::user_path("settings.cfg"))) settings.load(eng::fs::user_path("settings.cfg"));
    // configure is called even when there is no file, then with a ConfigFile into which nothing
    // was loaded. The target passed is 1000 / 30, about 33.3 ms a frame. A false result is only
    // logged, and the start goes on.
    if (!eng::window_resolution().configure(settings, 1000.0f / 30.0f, &settings_error))
        eng::log_warning("settings.cfg : " + settings_error);
    // The three hooks connect the app to the input and interface code and are in place before run.
    // They capture nothing, so they do not depend on the lifetime of this function's locals.
    app.input_feed = [](const eng::InputEvent& ev) { eng::Input::get().feed(ev); };
    app.input_end_frame = [] { eng::Input::get().end_frame(); };
    app.draw_ui = [](eng::SceneTree& tree, int width, int height) { eng::ui::draw_canvas(tree, width, height); };
    // Declared after the app, so on return the tree is destroyed first, while the app still
    // exists.
    eng::SceneTree tree;
    tv::register_self_test();
    tv::register_screenshot();
    tv::register_dedicated_probe();
    tv::register_session_probe();
    tv::start_services(tree, user_args);
    // The main menu is the first screen (the run modes that start in the world pass through it);
    // a dedicated server never builds one, its root replaces the scene itself.
    if (!dedicated) tree.set_current_scene(std::make_unique<tv::MainMenu>());
    // Started last, once the services are running and, unless the server is dedicated, the menu
    // has been handed to the tree.
    tv::start_play_driver(tree, user_args);
    return app.run(tree);
}
