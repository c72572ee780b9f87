/*
 * Turns one parsed record into an item: each field is read by its own key, and the colour replaces
 * the class default only when the record holds a usable one.
 */
#include "game/inventory/item_data.h"

namespace tv {

ItemData ItemData::from_variant(const eng::Variant& v) {
    ItemData d;
    d.id = eng::get_string(v, "id");
    d.display_name = eng::get_string(v, "display_name");
    d.description = eng::get_string(v, "description");
    const eng::Variant& c = eng::get_list(v, "color");
    // A list that is too short or not numeric keeps the default colour. Entries past the third are
    // ignored: [1, 0, 0, 0.5] gives {1, 0, 0}.
    if (c.is_array() && c.size() >= 3 && c[0].is_number() && c[1].is_number() && c[2].is_number())
        d.color = {c[0].get<float>(), c[1].get<float>(), c[2].get<float>()};
    d.codex_code = eng::get_string(v, "codex_code");
    d.code = eng::get_string(v, "code");
    d.category = eng::get_string(v, "category");
    d.rarity = eng::get_string(v, "rarity");
    d.icon = eng::get_string(v, "icon");
    d.stack_max = eng::get_int(v, "stack_max", 0);
    d.effect = eng::get_string(v, "effect");
    return d;
}

}  // namespace tv
