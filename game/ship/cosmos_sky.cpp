/*
 * Computes the colour of deep space for a view direction on the CPU and supplies the matching GLSL
 * for sky programs. In both forms h31 feeds vn, vn feeds fbm, and space_bg layers nebula, galaxy
 * and stars from them. The functions keep no changing state, so equal input gives equal output. A
 * changed constant must go into both forms, or checks made with the C++ side no longer describe
 * the drawn sky.
 */
#include "game/ship/cosmos_sky.h"

#include <algorithm>
#include <cmath>

namespace tv {

namespace {

const char* const BACKDROP_GLSL = R"GLSL(
float h31(vec3 p) { return fract(sin(dot(p, vec3(127.1, 311.7, 74.7))) * 43758.5453); }
float vn(vec3 p) {
    vec3 i = floor(p);
    vec3 f = p - i;
    vec3 w = f * f * (3.0 - 2.0 * f);
    float x00 = mix(h31(i), h31(i + vec3(1, 0, 0)), w.x);
    float x10 = mix(h31(i + vec3(0, 1, 0)), h31(i + vec3(1, 1, 0)), w.x);
    float x01 = mix(h31(i + vec3(0, 0, 1)), h31(i + vec3(1, 0, 1)), w.x);
    float x11 = mix(h31(i + vec3(0, 1, 1)), h31(i + vec3(1, 1, 1)), w.x);
    return mix(mix(x00, x10, w.y), mix(x01, x11, w.y), w.z);
}
float fbm(vec3 p) {
    float s = 0.0;
    float a = 0.5;
    for (int k = 0; k < 4; ++k) {
        s += a * vn(p);
        p = 2.03 * p + vec3(7.1, 3.3, 1.7);
        a *= 0.5;
    }
    return s;
}
vec3 space_bg(vec3 e) {
    vec3 m = normalize(vec3(0.25, 0.9, 0.35));
    float b = dot(e, m);
    float band = exp(-14.0 * b * b);
    float cl = fbm(3.0 * e);
    float dust = smoothstep(0.35, 0.75, fbm(6.0 * e + 3.0));
    vec3 galaxy = mix(vec3(0.5, 0.38, 0.75), vec3(0.95, 0.78, 0.55), cl) * band * (0.2 + 0.8 * cl)
                  * (1.0 - 0.65 * dust * band);
    vec3 nebula = vec3(0.015, 0.025, 0.06) + vec3(0.07, 0.02, 0.1) * smoothstep(0.4, 0.8, fbm(2.0 * e + 9.0))
                  + vec3(0.0, 0.05, 0.08) * smoothstep(0.5, 0.85, fbm(2.5 * e + 21.0));
    vec3 g = floor(260.0 * e);
    float fine = h31(g) >= 0.9965 ? 0.35 + 0.5 * h31(g + 1.7) : 0.0;
    vec3 g2 = floor(560.0 * e);
    float bands = h31(g2) >= 0.982 ? 0.55 * band : 0.0;
    return 0.8 * nebula + 0.75 * galaxy + vec3(fine + bands);
}
)GLSL";

float fract(float x) { return x - std::floor(x); }
float mixf(float a, float b, float t) { return a + (b - a) * t; }
// Mirrors the GLSL built-in. e0 and e1 must differ because of the division. For (0.4, 0.8, 0.5), t
// is 0.25 and the result 0.15625.
float smoothstep(float e0, float e1, float x) {
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

}  // namespace

const std::string& CosmosSky::backdrop_functions() {
    // Built on the first call and kept, so the returned reference stays valid until the program
    // ends.
    static const std::string code = BACKDROP_GLSL;
    return code;
}

std::string CosmosSky::sky_code(const std::string& body) { return backdrop_functions() + body; }

// The large factor magnifies tiny rounding differences in sin, so compare with GPU results
// loosely, not bit for bit.
float CosmosSky::h31(const eng::Vec3& p) {
    return fract(std::sin(glm::dot(p, eng::Vec3(127.1f, 311.7f, 74.7f))) * 43758.5453f);
}

float CosmosSky::vn(const eng::Vec3& p) {
    const eng::Vec3 i = glm::floor(p);
    const eng::Vec3 f = p - i;
    // Eases the blend so its slope is zero at cell borders, which hides the lattice. At
    // whole-number points f is 0 and vn returns h31 of that point.
    const eng::Vec3 w = f * f * (3.0f - 2.0f * f);
    auto h = [&](float x, float y, float z) { return h31(i + eng::Vec3(x, y, z)); };
    const float x00 = mixf(h(0, 0, 0), h(1, 0, 0), w.x), x10 = mixf(h(0, 1, 0), h(1, 1, 0), w.x);
    const float x01 = mixf(h(0, 0, 1), h(1, 0, 1), w.x), x11 = mixf(h(0, 1, 1), h(1, 1, 1), w.x);
    return mixf(mixf(x00, x10, w.y), mixf(x01, x11, w.y), w.z);
}

float CosmosSky::fbm(const eng::Vec3& start) {
    eng::Vec3 p = start;
    float sum = 0.0f, amp = 0.5f;
    for (int k = 0; k < 4; ++k) {
        sum += amp * vn(p);
        // The factor 2.03 and the offset keep the octaves' lattices from lining up at the origin.
        p = 2.03f * p + eng::Vec3(7.1f, 3.3f, 1.7f);
        amp *= 0.5f;
    }
    return sum;
}

eng::Vec3 CosmosSky::space_bg(const eng::Vec3& e) {
    const eng::Vec3 m = glm::normalize(eng::Vec3(0.25f, 0.9f, 0.35f));
    const float b = glm::dot(e, m);
    // Peaks at 1 where e is perpendicular to m and falls off on both sides: b = 0.5 gives
    // exp(-3.5), about 0.03.
    const float band = std::exp(-14.0f * b * b);
    const float cl = fbm(3.0f * e);
    const float dust = smoothstep(0.35f, 0.75f, fbm(6.0f * e + 3.0f));
    const eng::Vec3 galaxy = glm::mix(eng::Vec3(0.5f, 0.38f, 0.75f), eng::Vec3(0.95f, 0.78f, 0.55f), cl) * band *
                             (0.2f + 0.8f * cl) * (1.0f - 0.65f * dust * band);
    const eng::Vec3 nebula = eng::Vec3(0.015f, 0.025f, 0.06f) +
                             eng::Vec3(0.07f, 0.02f, 0.1f) * smoothstep(0.4f, 0.8f, fbm(2.0f * e + 9.0f)) +
                             eng::Vec3(0.0f, 0.05f, 0.08f) * smoothstep(0.5f, 0.85f, fbm(2.5f * e + 21.0f));
    const eng::Vec3 g = glm::floor(260.0f * e);
    const float fine = h31(g) >= 0.9965f ? 0.35f + 0.5f * h31(g + 1.7f) : 0.0f;
    const eng::Vec3 g2 = glm::floor(560.0f * e);
    // Scaling by band makes these stars fade out with the galaxy, while the fine ones above cover
    // the whole sky.
    const float bands = h31(g2) >= 0.982f ? 0.55f * band : 0.0f;
    return 0.8f * nebula + 0.75f * galaxy + eng::Vec3(fine + bands);
}

}  // namespace tv
