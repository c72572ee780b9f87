/*
 * Holds the table of ship names and turns a model number into a name, with a numbered fallback
 * outside the table.
 */
#include "game/player/ship_catalogue.h"

namespace tv {

const std::array<const char*, ShipCatalogue::COUNT>& ShipCatalogue::NAMES() {
    static const std::array<const char*, COUNT> names = {
        "Éclaireur", "Faucon",  "Sentinelle", "Lance",    "Comète",      "Corsaire", "Manta",
        "Frelon",    "Aigle",   "Bélier",     "Orque",    "Pulsar",      "Vigie",    "Aurore",
        "Cargo léger", "Transport", "Dard",   "Spectre",  "Cobra",       "Nébuleuse", "Gerfaut",
        "Citadelle", "Navette", "Albatros",   "Titan",    "Raie",        "Phalène",  "Astérion",
        "Forgeron",  "Mirage",  "Odyssée",    "Vigilant", "Panthère",    "Zéphyr",   "Horizon",
    };
    return names;
}

std::string ShipCatalogue::ship_name(int n) {
    if (n < 1 || n > COUNT) return "Vaisseau " + std::to_string(n);
    // Model 1 is element 0 and model 35 element 34; the check above stops n - 1 going negative
    // before the cast.
    return NAMES()[size_t(n - 1)];
}

}  // namespace tv
