/*
 * Turns one data record into a BuildingData, giving absent fields the fallbacks named here or in
 * the class.
 */
#include "game/inventory/building_data.h"

namespace tv {

BuildingData BuildingData::from_variant(const eng::Variant& v) {
    BuildingData b;
    b.id = eng::get_string(v, "id");
    b.display_name = eng::get_string(v, "display_name");
    b.description = eng::get_string(v, "description");
    b.cost = cost_from_variant(eng::get_dict(v, "cost"));
    b.scene_path = eng::get_string(v, "scene_path");
    b.footprint_radius = eng::get_number(v, "footprint_radius", 3.0);
    b.requires_item = eng::get_string(v, "requires_item");
    b.model_path = eng::get_string(v, "model_path");
    b.grid = eng::get_number(v, "grid", 0.0);
    // Exactly two numbers are accepted, so [6, 3] means 6 along x and 3 along z. A list of another
    // length or with other contents leaves the 4 by 4 default.
    const eng::Variant& fp = eng::get_list(v, "footprint");
    if (fp.is_array() && fp.size() == 2 && fp[0].is_number() && fp[1].is_number())
        b.footprint = {fp[0].get<double>(), fp[1].get<double>()};
    b.layer = eng::get_string(v, "layer", "structure");
    b.kind = eng::get_string(v, "kind", "classique");
    b.door = eng::get_bool(v, "door", false);
    return b;
}

}  // namespace tv
