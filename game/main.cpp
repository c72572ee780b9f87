// Tessaroven: the program's entry point.
#include <cstdio>
#include <cstring>

#include "engine/app/app.h"
#include "engine/core/scene_tree.h"

namespace {

const char* const HELP_TEXT =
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
    "  --port=N                 port UDP (7777 par défaut)\n"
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
    "  --tv-mp-probe  --tv-mp-host  --tv-mp-fly  --tv-ded-probe  --tv-ded-build\n";

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(HELP_TEXT, stdout);
            return 0;
        }
    }
    eng::App app(eng::App::Options{});
    app.set_command_line(argc, argv);
    if (!app.init()) return 1;
    eng::SceneTree tree;
    return app.run(tree);
}
