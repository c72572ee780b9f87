#include "game/inventory/item_data.h"

#include <cmath>

namespace tv {

Cost cost_from_variant(const eng::Variant& v) {
    Cost cost;
    if (!v.is_object()) return cost;
    for (auto it = v.begin(); it != v.end(); ++it) {
        int64_t q = 0;
        if (it->is_number()) {
            double d = it->get<double>();
            if (std::isfinite(d) && std::fabs(d) < 9.0e15) q = int64_t(d);
        }
        cost.emplace_back(it.key(), q);
    }
    return cost;
}

eng::Variant cost_to_variant(const Cost& cost) {
    eng::Variant out = eng::Variant::object();
    for (const auto& [id, q] : cost) out[id] = q;
    return out;
}

int64_t cost_amount(const Cost& cost, const std::string& id) {
    for (const auto& [k, q] : cost)
        if (k == id) return q;
    return 0;
}

ItemData ItemData::from_variant(const eng::Variant& v) {
    ItemData d;
    d.id = eng::get_string(v, "id");
    d.display_name = eng::get_string(v, "display_name");
    d.description = eng::get_string(v, "description");
    const eng::Variant& c = eng::get_list(v, "color");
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
