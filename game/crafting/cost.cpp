/*
 * Converts costs between variants and ordered pairs, and finds a quantity by linear scan.
 */
#include "game/crafting/cost.h"

#include <cmath>

namespace tv {

Cost cost_from_variant(const eng::Variant& v) {
    Cost cost;
    if (!v.is_object()) return cost;
    for (auto it = v.begin(); it != v.end(); ++it) {
        int64_t q = 0;
        if (it->is_number()) {
            double d = it->get<double>();
            // The bound keeps the cast to int64_t defined; NaN, infinities and larger magnitudes
            // stay 0, and fractions truncate, so 2.7 gives 2.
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

}  // namespace tv
