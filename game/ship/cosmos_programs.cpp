/*
 * Holds the GLSL of space and turns a program text into a material with the shared render flags.
 * Callers pick a text, pass it to program with a blend, then set the uniforms by name, so renaming
 * a uniform here means changing its set_shader_parameter call too. PLANET calls fbm and the sky
 * body calls space_bg, so both must be compiled behind BACKDROP_FUNCTIONS; the other programs
 * stand alone.
 */
#include "game/ship/cosmos_programs.h"

namespace tv::cosmos_glsl {

// Builds a new material on each call, so parameters set for one planet or halo do not reach
// another.
std::shared_ptr<eng::ShaderMaterial> program(const std::string& code, Blend blend, eng::CullMode cull) {
    auto m = std::make_shared<eng::ShaderMaterial>(code);
    m->unshaded = true;
    m->no_fog = true;
    m->cast_shadow = false;
    m->cull_mode = cull;
    if (blend == Blend::Alpha) m->transparency = eng::Transparency::Alpha;
    if (blend == Blend::Add) m->blend_mode = eng::BlendMode::Add;
    // Rings, glows and stars are see-through: if they wrote depth, they could hide things drawn
    // later behind them.
    m->depth_write = blend == Blend::Opaque;
    return m;
}

const char* const BACKDROP_FUNCTIONS = R"GLSL(
float h31(vec3 p) { return fract(sin(dot(p, vec3(127.1, 311.7, 74.7))) * 43758.5453); }
float vn(vec3 p) {
    vec3 i = floor(p);
    vec3 f = p - i;
    vec3 w = f * f * (3.0 - 2.0 * f);
    return mix(mix(mix(h31(i), h31(i + vec3(1, 0, 0)), w.x), mix(h31(i + vec3(0, 1, 0)), h31(i + vec3(1, 1, 0)), w.x), w.y),
               mix(mix(h31(i + vec3(0, 0, 1)), h31(i + vec3(1, 0, 1)), w.x), mix(h31(i + vec3(0, 1, 1)), h31(i + vec3(1, 1, 1)), w.x), w.y),
               w.z);
}
float fbm(vec3 p) {
    float sum = 0.0, amp = 0.5;
    for (int i = 0; i < 4; ++i) {
        sum += amp * vn(p);
        p = 2.03 * p + vec3(7.1, 3.3, 1.7);
        amp *= 0.5;
    }
    return sum;
}
vec3 space_bg(vec3 e) {
    vec3 m = normalize(vec3(0.25, 0.9, 0.35));
    float b = dot(e, m);
    float band = exp(-14.0 * b * b);
    float cl = fbm(3.0 * e);
    float dust = smoothstep(0.35, 0.75, fbm(6.0 * e + 3.0));
    vec3 galaxy = mix(vec3(0.5, 0.38, 0.75), vec3(0.95, 0.78, 0.55), cl) * band * (0.2 + 0.8 * cl) * (1.0 - 0.65 * dust * band);
    vec3 nebula = vec3(0.015, 0.025, 0.06) + vec3(0.07, 0.02, 0.1) * smoothstep(0.4, 0.8, fbm(2.0 * e + 9.0)) +
                  vec3(0.0, 0.05, 0.08) * smoothstep(0.5, 0.85, fbm(2.5 * e + 21.0));
    vec3 g = floor(260.0 * e);
    float fine = h31(g) >= 0.9965 ? 0.35 + 0.5 * h31(g + 1.7) : 0.0;
    vec3 g2 = floor(560.0 * e);
    float band_star = h31(g2) >= 0.982 ? 0.55 * band : 0.0;
    return 0.8 * nebula + 0.75 * galaxy + vec3(fine + band_star);
}
)GLSL";

// space_bg needs a unit vector, since its band and star cells depend on the length of the
// direction.
const char* const FLIGHT_SKY_BODY = R"GLSL(
void sky() { SKY_COLOR = space_bg(normalize(EYEDIR)); }
)GLSL";

// Each star is one sprite whose four corners all sit at the star's point; the corner is told by
// the UV. The star is drawn at its wrapped offset from the camera and spread in view space by its
// distance, so it keeps its apparent size while near stars shift with the ship (parallax).
const char* const STARS = R"GLSL(
uniform vec3 origin;
uniform vec3 cam_q;
uniform float vis;
uniform float L;
uniform float k;
void vertex() {
    vec3 p = INSTANCE_ORIGIN + VERTEX;
    vec3 rel = p - cam_q;
    rel = rel - L * floor(rel / L) - vec3(0.5 * L);
    float d = max(length(rel), 1.0);
    vec2 corner = UV * 2.0 - 1.0;
    CAMERA_OFFSET = rel;
    VIEW_OFFSET = vec3(corner * d * k * COLOR.a, 0.0);
}
void fragment() {
    float r = length(UV * 2.0 - 1.0);
    float f = pow(clamp(1.0 - r, 0.0, 1.0), 1.5);
    ALBEDO = COLOR.rgb * f * vis * 1.8;
    ALPHA = 1.0;
}
)GLSL";

// Works on the normalized local position, so the pattern turns with the planet and ignores its
// size. Kind 1 bends latitude bands with noise; kind 2 draws cracks where noise is within 0.06 of
// 0.5. Otherwise a height is compared with sea level: h = 0.5 is water for kind 3 (0.62) but land
// for kind 0 (0.46). The night side keeps a factor of 0.035.
const char* const PLANET = R"GLSL(
uniform vec3 sun_dir;
uniform vec3 c1;
uniform vec3 c2;
uniform vec3 c3;
uniform int kind;
uniform float seed;
#ifdef VERTEX_STAGE
out vec3 planet_local;
void vertex() { planet_local = VERTEX; }
#else
in vec3 planet_local;
#endif
// Colours are given as a designer writes them (sRGB); the picture is lit in linear light.
void fragment() {
    vec3 l = normalize(planet_local);
    vec3 q = 1.7 * l + vec3(seed);
    vec3 col;
    if (kind == 1) {
        float w = 0.5 * fbm(vec3(2.0 * l.x, 3.0 * l.y, 2.0 * l.z) + vec3(seed));
        float b = 0.5 + 0.5 * sin(15.0 * (l.y + 0.4 * w) + seed);
        col = mix(c1, c2, b);
        col = mix(col, c3, 0.55 * smoothstep(0.55, 0.8, fbm(4.0 * q)));
    } else if (kind == 2) {
        col = mix(c1, c2, fbm(2.5 * q));
        float cr = abs(fbm(6.0 * q) - 0.5);
        col = mix(col, c3, 0.8 * (1.0 - smoothstep(0.0, 0.06, cr)));
        col = mix(col, vec3(1.0), smoothstep(0.72, 0.95, abs(l.y)));
    } else {
        float h = fbm(1.6 * q) + 0.22 * fbm(7.0 * q);
        float sea = kind == 3 ? 0.62 : 0.46;
        if (h < sea) col = mix(0.45 * c3, c3, clamp(h / sea, 0.0, 1.0));
        else col = mix(c1, c2, smoothstep(sea, sea + 0.3, h));
        col = mix(col, vec3(0.95), smoothstep(0.82, 0.97, abs(l.y) + 0.1 * fbm(5.0 * q)));
    }
    float lit = smoothstep(-0.1, 0.4, dot(NORMAL, normalize(sun_dir)));
    ALBEDO = srgb_to_linear(col) * (0.035 + 1.2 * lit);
}
)GLSL";

// rho is 0 at the plane's centre and equals outer at the middle of an edge, so the hole and the
// corners get zero opacity. Between the soft edges, bands runs from 0 to 1 and opacity from 0.3 to
// 0.9.
const char* const RING = R"GLSL(
uniform vec3 ring_col;
uniform float inner;
uniform float outer;
void fragment() {
    float rho = length(UV * 2.0 - 1.0) * outer;
    float bands = 0.5 + 0.5 * sin(70.0 * rho) * sin(23.0 * rho + 1.0);
    ALPHA = smoothstep(inner, inner + 0.04, rho) * (1.0 - smoothstep(outer - 0.1, outer, rho)) * (0.3 + 0.6 * bands);
    ALBEDO = srgb_to_linear(ring_col) * (0.6 + 0.5 * bands);
}
)GLSL";

// Keeps the node's place but faces the camera and spans about ang radians at any distance.
const char* const HALO = R"GLSL(
uniform vec3 col;
uniform float ang;
uniform float power;
uniform float streaks;
void vertex() {
    float d = length(NODE_ORIGIN);
    CAMERA_OFFSET = NODE_ORIGIN;
    VIEW_OFFSET = vec3(VERTEX.xy * d * ang, 0.0);
}
void fragment() {
    vec2 u = UV * 2.0 - 1.0;
    float r = length(u);
    float glow = pow(clamp(1.0 - r, 0.0, 1.0), power);
    float cross = streaks * (pow(clamp(1.0 - abs(u.x), 0.0, 1.0), 40.0) + pow(clamp(1.0 - abs(u.y), 0.0, 1.0), 40.0)) *
                  clamp(1.0 - r, 0.0, 1.0);
    ALBEDO = srgb_to_linear(col) * (glow + cross);
    ALPHA = 1.0;
}
)GLSL";

// Opacity grows towards the rim, where the normal turns away from the viewer. With power 2 and a
// facing of 0.5, f is 0.25 and opacity 0.375, before shell_col.a and the light factor, which falls
// to 0.12 on the night side.
const char* const SHELL = R"GLSL(
uniform vec4 shell_col;
uniform float power;
uniform vec3 sun_dir;
void fragment() {
    float lit = smoothstep(-0.35, 0.45, dot(NORMAL, normalize(sun_dir)));
    float f = pow(1.0 - clamp(dot(NORMAL, VIEW_DIR), 0.0, 1.0), power);
    ALBEDO = srgb_to_linear(mix(shell_col.rgb, vec3(1.0), 0.25 * f));
    ALPHA = clamp(1.5 * f, 0.0, 1.0) * shell_col.a * mix(0.12, 1.0, lit);
}
)GLSL";

}  // namespace tv::cosmos_glsl
