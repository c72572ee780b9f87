/*
 * Builds a recipe record from a variant, leaving the inputs to the cost reader.
 */
#include "game/crafting/recipe_data.h"

namespace tv {

RecipeData RecipeData::from_variant(const eng::Variant& v) {
    RecipeData r;
    r.id = eng::get_string(v, "id");
    r.display_name = eng::get_string(v, "display_name");
    r.inputs = cost_from_variant(eng::get_dict(v, "inputs"));
    r.output_item = eng::get_string(v, "output_item");
    // The fallbacks given here, for tier and for station repeat the header's member initialisers,
    // so change both places together.
    r.output_amount = eng::get_int(v, "output_amount", 1);
    r.requires_laboratory = eng::get_bool(v, "requires_laboratory", false);
    r.category = eng::get_string(v, "category");
    r.code = eng::get_string(v, "code");
    r.tier = eng::get_int(v, "tier", 1);
    r.station = eng::get_string(v, "station", "main");
    r.craft_seconds = eng::get_int(v, "craft_seconds", 0);
    return r;
}

}  // namespace tv
