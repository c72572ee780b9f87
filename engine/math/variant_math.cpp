#include "engine/math/variant_math.h"

#include <algorithm>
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

// The n finite numbers of a list of exactly n elements; false on anything else.
template <int N>
bool finite_numbers(const Variant& v, double (&out)[N]) {
    if (!v.is_array() || v.size() != size_t(N)) return false;
    for (int i = 0; i < N; ++i) {
        if (!v[size_t(i)].is_number()) return false;
        out[i] = v[size_t(i)].get<double>();
        if (!std::isfinite(out[i])) return false;
    }
    return true;
}

bool fits_float(double x) { return std::isfinite(static_cast<float>(x)); }
}  // namespace

Variant vec3_to_variant(const Vec3& v) { return Variant::array({tidy(v.x), tidy(v.y), tidy(v.z)}); }

bool variant_to_vec3(const Variant& v, Vec3& out) {
    double n[3];
    if (!finite_numbers(v, n) || !fits_float(n[0]) || !fits_float(n[1]) || !fits_float(n[2])) return false;
    out = Vec3(float(n[0]), float(n[1]), float(n[2]));
    return true;
}

Variant dvec3_to_variant(const DVec3& v) { return Variant::array({v.x, v.y, v.z}); }

bool variant_to_dvec3(const Variant& v, DVec3& out) {
    double n[3];
    if (!finite_numbers(v, n)) return false;
    out = DVec3(n[0], n[1], n[2]);
    return true;
}

Variant quat_to_variant(const Quat& q) { return Variant::array({tidy(q.x), tidy(q.y), tidy(q.z), tidy(q.w)}); }

bool variant_to_quat(const Variant& v, Quat& out) {
    double n[4];
    if (!finite_numbers(v, n)) return false;
    // Scaled by its largest component first, so that no square overflows or vanishes.
    double largest = std::max({std::abs(n[0]), std::abs(n[1]), std::abs(n[2]), std::abs(n[3])});
    if (largest < 1e-12) return false;  // too short to say which way it turns
    for (double& x : n) x /= largest;
    double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2] + n[3] * n[3]);
    out = Quat(float(n[3] / length), float(n[0] / length), float(n[1] / length), float(n[2] / length));
    return true;
}

}  // namespace eng
