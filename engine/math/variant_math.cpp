#include "engine/math/variant_math.h"

#include <charconv>
#include <cmath>

namespace eng {

namespace {
// The double with the float's shortest decimal form: 0.1f is stored as 0.1, not 0.10000000149011612.
double tidy(float x) {
    if (!std::isfinite(x)) return x;
    char buf[32];
    auto end = std::to_chars(buf, buf + sizeof buf, x).ptr;
    double d = x;
    std::from_chars(buf, end, d);
    return d;
}
}  // namespace

Variant vec3_to_variant(const Vec3& v) { return Variant::array({tidy(v.x), tidy(v.y), tidy(v.z)}); }

bool variant_to_vec3(const Variant& v, Vec3& out) {
    if (!v.is_array() || v.size() != 3) return false;
    Vec3 r;
    for (int i = 0; i < 3; ++i) {
        if (!v[i].is_number()) return false;
        float x = static_cast<float>(v[i].get<double>());
        if (!std::isfinite(x)) return false;
        r[i] = x;
    }
    out = r;
    return true;
}

}  // namespace eng
