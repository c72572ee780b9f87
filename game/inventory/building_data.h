#pragma once
// A building type or a modular base piece that can be placed on the ground.
#include <string>

#include "game/inventory/item_data.h"

namespace tv {

struct Size2 {
    double x = 4.0, y = 4.0;  // width along x, depth along z
};

// The group of the laboratory buildings of the planet scene, by which the on-foot player finds them.
inline const std::string LABORATORY_GROUP = "laboratory";

class BuildingData {
public:
    std::string id;
    std::string display_name;
    std::string description;
    Cost cost;
    std::string scene_path;
    double footprint_radius = 3.0;
    std::string requires_item;
    std::string model_path;
    double grid = 0.0;
    Size2 footprint;
    std::string layer = "structure";
    std::string kind = "classique";
    bool door = false;

    bool is_modular() const { return !model_path.empty(); }

    static BuildingData from_variant(const eng::Variant& v);
};

}  // namespace tv
