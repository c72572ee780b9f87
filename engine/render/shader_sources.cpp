// The GLSL of the renderer's programs, composed at run time with their defines and a material's
// own code. Index of this file:
//   composing               finding, stripping and composing the functions of a shader's code
//   SHARED_FUNCTIONS        colour space, hashes, value noise and fractal noise, in every program
//   SCENE_VERTEX/FRAGMENT   the standard and shader materials: shadow, local lights, fog
//   SKY_*                   the sky of the view direction and its cached picture
//   FULLSCREEN_VERTEX       the one vertex program of the full-screen passes below
//   GLOW_*                  the glow's downsample, blur and upsample
//   TONEMAP_FRAGMENT        exposure, filmic or ACES tone map, saturation
//   UPSCALE, DEPTH_COPY, FXAA   the smaller picture's upscale, the depth copy, the edge smoothing
//   EFFECTS_FRAGMENT        ambient occlusion and the light the air scatters, at a fraction of the size
//   DECAL_*                 projected decals
#include "engine/render/shader_sources.h"

#include <algorithm>
#include <cctype>

namespace eng::glsl {

namespace {

// Looks for the literal text "void name(", with one space after void and none before the bracket,
// so a function laid out differently is not found. Returns the offset of the word void, or npos.
size_t find_function(const std::string& code, const std::string& name) {
    std::string head = "void " + name + "(";
    for (size_t at = code.find(head); at != std::string::npos; at = code.find(head, at + 1)) {
        // The character before void must not belong to an identifier: "avoid sky(" is rejected,
        // and the search resumes one character further on. The cast matters because isalnum is
        // undefined for negative char values, which bytes beyond ASCII can be.
        bool starts_word = at == 0 || !(std::isalnum(uint8_t(code[at - 1])) || code[at - 1] == '_');
        if (starts_word) return at;
    }
    return std::string::npos;
}

}  // namespace

// Shares find_function with strip_glsl_function, so both agree on what counts as the function
// being present.
bool has_glsl_function(const std::string& code, const std::string& name) {
    return find_function(code, name) != std::string::npos;
}

// Cuts out the first match, from its void to the brace that closes its body, and returns the rest
// as a new string. Code without the function, or without an opening brace after it, comes back
// unchanged.
std::string strip_glsl_function(const std::string& code, const std::string& name) {
    size_t at = find_function(code, name);
    if (at == std::string::npos) return code;
    size_t open = code.find('{', at);
    if (open == std::string::npos) return code;
    int depth = 0;
    for (size_t i = open; i < code.size(); ++i) {
        if (code[i] == '{') ++depth;
        // The depth drops only on a closing brace and the cut ends where it returns to zero: "{ if
        // (a) { b; } }" runs through 1, 2, 1, 0, so the inner block does not end the function
        // early.
        if (code[i] == '}' && --depth == 0) {
            // Keep the line count so compile errors point at the right line.
            std::string removed = code.substr(at, i + 1 - at);
            // A function spread over five lines holds four line breaks, and those four are put
            // back in its place.
            std::string blank(std::count(removed.begin(), removed.end(), '\n'), '\n');
            return code.substr(0, at) + blank + code.substr(i + 1);
        }
    }
    // Reached when the braces never balance; the code is left whole so that the GLSL compiler
    // reports the error itself.
    return code;
}

// Builds one stage's full source. The #version line has to come first in GLSL, and the defines
// must precede the body because its #ifdef blocks test them. SHARED_FUNCTIONS begins with a line
// break, so a last define without one still ends properly.
std::string compose(const std::string& defines, const std::string& user_code, const char* body) {
    std::string s = "#version 330 core\n" + defines + SHARED_FUNCTIONS;
    // The material's code comes after the built-in variables it uses, which the body declares first.
    std::string b = body;
    const std::string marker = "//@USER_CODE\n";
    size_t at = b.find(marker);
    // The #line directives number the source strings for the driver's log: 0 is everything before
    // the material's code, 1 the material's code counted from its own first line, 2 the rest of
    // the body. The line break after user_code keeps the second directive on a line of its own
    // even if the code ends without one. A body without the marker takes no user code at all, and
    // only the first marker is replaced.
    if (at != std::string::npos) b.replace(at, marker.size(), "#line 1 1\n" + user_code + "\n#line 1 2\n");
    return s + b;
}

// compose() puts these ahead of the body, so a material can call them, but a material function
// with the same name and parameters would be a redefinition. linear_to_srgb clamps negatives first
// because pow is undefined for them. value_noise3 blends the hashes of a cell's eight corners with
// weights that flatten at the cell's faces, so neighbouring cells meet without a crease. fbm3
// halves the amplitude per octave, so three octaves sum to at most 0.5 + 0.25 + 0.125 = 0.875; the
// factor 2.03, not 2, keeps the octaves' lattices from lining up.
const char* const SHARED_FUNCTIONS = R"GLSL(
const float PI = 3.14159265358979;
vec3 srgb_to_linear(vec3 c) { return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(0.04045, c)); }
vec3 linear_to_srgb(vec3 c) {
    c = max(c, vec3(0.0));
    return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(0.0031308, c));
}
float luminance(vec3 c) { return dot(c, vec3(0.2126, 0.7152, 0.0722)); }
float hash13(vec3 p) {
    p = fract(p * 0.1031);
    p += dot(p, p.zyx + 31.32);
    return fract((p.x + p.y) * p.z);
}
float hash12(vec2 p) { return hash13(vec3(p, 0.0)); }
float value_noise3(vec3 p) {
    vec3 i = floor(p), f = fract(p);
    vec3 u = f * f * (3.0 - 2.0 * f);
    return mix(mix(mix(hash13(i), hash13(i + vec3(1, 0, 0)), u.x),
                   mix(hash13(i + vec3(0, 1, 0)), hash13(i + vec3(1, 1, 0)), u.x), u.y),
               mix(mix(hash13(i + vec3(0, 0, 1)), hash13(i + vec3(1, 0, 1)), u.x),
                   mix(hash13(i + vec3(0, 1, 1)), hash13(i + vec3(1, 1, 1)), u.x), u.y), u.z);
}
float fbm3(vec3 p, int octaves) {
    float sum = 0.0, amp = 0.5;
    for (int i = 0; i < octaves; ++i) { sum += amp * value_noise3(p); p *= 2.03; amp *= 0.5; }
    return sum;
}
float fresnel(float amount, vec3 normal, vec3 view) { return pow(1.0 - clamp(dot(normal, view), 0.0, 1.0), amount); }
mat2 rotate2d(float a) { float c = cos(a), s = sin(a); return mat2(c, s, -s, c); }
)GLSL";

// The variables a material's code reads and writes, in both stages (each stage fills its own).
#define SCENE_BUILTINS                                                                            \
    "vec3 VERTEX;\nvec3 NORMAL;\nvec2 UV;\nvec4 COLOR;\nvec3 CAMERA_POSITION;\n"                   \
    "vec3 ALBEDO; float ALPHA; vec3 EMISSION; float ROUGHNESS; float METALLIC;\n"                  \
    "vec3 WORLD_POSITION; vec3 VIEW_DIR; vec2 SCREEN_UV; vec3 EYEDIR; vec3 SKY_COLOR;\n"           \
    "//@USER_CODE\n"

// Positions stay relative to the camera, so the view matrix only rotates. The built-ins are filled
// before vertex() runs and read afterwards, which is how a material moves a point. The instance
// attributes are the rows of a matrix, hence the transpose, with the origin in their w. FIXED_SIZE
// scales by the depth in front of the camera, 10 at 10 units, which cancels the perspective;
// behind the camera it is 0. BILLBOARD keeps the model's scale but drops its rotation. With
// DEPTH_ONLY, u_shadow_matrix must yield clip coordinates, not the 0 to 1 range that shadow_factor
// expects.
const char* const SCENE_VERTEX = R"GLSL(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec2 a_uv;
layout(location = 4) in vec4 a_inst0;
layout(location = 5) in vec4 a_inst1;
layout(location = 6) in vec4 a_inst2;
layout(location = 7) in vec4 a_inst_color;

uniform mat4 u_model;         // relative to the camera's position
uniform mat3 u_normal_matrix;
uniform mat4 u_view_rot;
uniform mat4 u_inv_view_rot;
uniform mat4 u_projection;
uniform vec3 u_camera_position;
uniform vec2 u_uv_scale;
uniform vec2 u_uv_offset;
uniform vec2 u_viewport_size;
uniform float TIME;
uniform mat4 u_shadow_matrix;
uniform samplerCube u_sky_cube;
uniform float u_fog_aerial;        // share of the sky's colour in the fog

out vec3 v_rel;
out vec3 v_normal;
out vec4 v_color;
out vec2 v_uv;
// The blurred sky behind this point, for the aerial part of the fog: it varies too slowly across
// the screen to be worth a cube lookup per pixel.
out vec3 v_fog_sky;

// Read by vertex(): the node's origin from the camera (world axes) and the instance's origin in
// the node. Written by the vertex() of a camera-placed material: the point's offset from the
// camera (world axes) and a further offset in view space.
vec3 NODE_ORIGIN;
vec3 INSTANCE_ORIGIN;
vec3 CAMERA_OFFSET;
vec3 VIEW_OFFSET;
)GLSL" SCENE_BUILTINS R"GLSL(
void main() {
    VERTEX = a_position;
    NORMAL = a_normal;
    UV = a_uv * u_uv_scale + u_uv_offset;
    COLOR = a_color * a_inst_color;
    CAMERA_POSITION = u_camera_position;
    NODE_ORIGIN = u_model[3].xyz;
    INSTANCE_ORIGIN = vec3(a_inst0.w, a_inst1.w, a_inst2.w);
    CAMERA_OFFSET = NODE_ORIGIN;
    VIEW_OFFSET = vec3(0.0);
#ifdef HAS_VERTEX_FN
    vertex();
#endif
    mat4 inst = transpose(mat4(a_inst0, a_inst1, a_inst2, vec4(0.0, 0.0, 0.0, 1.0)));
    mat4 model = u_model * inst;
    vec3 centre = model[3].xyz;
#ifdef CAMERA_PLACED
    vec3 rel = CAMERA_OFFSET + mat3(u_inv_view_rot) * VIEW_OFFSET;
    vec3 n = mat3(u_inv_view_rot) * vec3(0.0, 0.0, 1.0);
#else
#ifdef FIXED_SIZE
    float size_scale = max(-(u_view_rot * vec4(centre, 1.0)).z, 0.0);
#else
    float size_scale = 1.0;
#endif
#ifdef BILLBOARD
    vec3 node_scale = vec3(length(model[0].xyz), length(model[1].xyz), length(model[2].xyz));
    vec3 rel = centre + mat3(u_inv_view_rot) * (VERTEX * node_scale * size_scale);
    vec3 n = mat3(u_inv_view_rot) * NORMAL;
#else
    vec3 rel = (model * vec4(VERTEX, 1.0)).xyz;
    rel = centre + (rel - centre) * size_scale;
    vec3 n = u_normal_matrix * (mat3(inst) * NORMAL);
#endif
#endif
    v_rel = rel;
    v_normal = n;
#ifdef COLOR_AS_STORED
    v_color = COLOR;
#else
    v_color = vec4(srgb_to_linear(COLOR.rgb), COLOR.a);
#endif
    v_uv = UV;
#if !defined(DEPTH_ONLY) && !defined(NO_FOG)
    v_fog_sky = u_fog_aerial > 0.0 ? textureLod(u_sky_cube, rel, 4.0).rgb : vec3(0.0);
#else
    v_fog_sky = vec3(0.0);
#endif
#ifdef DEPTH_ONLY
    gl_Position = u_shadow_matrix * vec4(rel, 1.0);
#else
    gl_Position = u_projection * u_view_rot * vec4(rel, 1.0);
#endif
}
)GLSL";

// fragment() runs after the built-ins are set and before the scissor and lighting, so its changes
// count in both. Diffuse light omits the usual division by PI, and specular is multiplied by PI to
// match. Shadows fade out over a quarter of u_shadow_fade_from: from 40, they are gone at 50. In
// the local light loop a mask of 6 gives lowest 2, then 4, hence offsets 1 and 2; offsets stop at
// 3, so four local lights can be told apart. ADDITIVE surfaces fade to black in fog, since adding
// the fog's colour would brighten what lies behind them.
const char* const SCENE_FRAGMENT = R"GLSL(
in vec3 v_rel;
in vec3 v_normal;
in vec4 v_color;
in vec2 v_uv;
in vec3 v_fog_sky;
out vec4 frag_color;

#define MAX_LIGHTS 8
uniform vec4 u_albedo;        // linear
uniform vec4 u_modulate;      // linear
uniform sampler2D u_albedo_tex;
uniform float u_roughness;
uniform float u_metallic;
uniform vec3 u_emission;      // linear, times energy
uniform float u_alpha_scissor;
uniform vec3 u_camera_position;
uniform vec2 u_viewport_size;
uniform float TIME;
uniform int u_sun_on;         // the shadowed sun lights this object
uniform vec3 u_sun_direction; // toward the sun
uniform vec3 u_sun_radiance;
// The other lights that reach this object, by type: directional ones in [0, u_directional_end),
// omni lights up to u_spot_start, spot lights up to u_light_count.
uniform int u_directional_end;
uniform int u_spot_start;
uniform int u_light_count;
uniform vec4 u_light_a[MAX_LIGHTS];  // xyz: position relative to the camera, or direction to the light; w: type
uniform vec4 u_light_b[MAX_LIGHTS];  // rgb: colour times energy; w: range
uniform vec4 u_light_c[MAX_LIGHTS];  // xyz: spot direction; w: cos of the spot angle
uniform vec4 u_light_d[MAX_LIGHTS];  // x: attenuation; y: spot attenuation
uniform sampler2DShadow u_shadow_map;
uniform mat4 u_shadow_matrix;
uniform float u_shadow_texel;
uniform float u_shadow_fade_from;
uniform vec3 u_ambient;
uniform vec4 u_fog_color;     // rgb linear; a: enabled
uniform vec3 u_fog_params;    // density, height, height density
uniform samplerCube u_sky_cube;
uniform float u_sky_reflections;   // 0: none
uniform float u_fog_aerial;        // share of the sky's colour in the fog

)GLSL" SCENE_BUILTINS R"GLSL(
float shadow_factor(vec3 rel, vec3 n, vec3 l) {
    float fade = clamp((length(rel) - u_shadow_fade_from) / max(u_shadow_fade_from * 0.25, 1.0), 0.0, 1.0);
    if (fade >= 1.0) return 1.0;
    float slope = 1.0 - clamp(dot(n, l), 0.0, 1.0);
    // u_shadow_matrix maps to the shadow map's texture coordinates and depth.
    vec4 sc = u_shadow_matrix * vec4(rel + n * u_shadow_texel * (1.0 + 2.0 * slope), 1.0);
    vec3 p = sc.xyz / sc.w;
    if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0) return 1.0;
    vec2 d = vec2(0.5 / float(textureSize(u_shadow_map, 0).x));
    float lit = 0.25 * (texture(u_shadow_map, vec3(p.xy + vec2(-d.x, -d.y), p.z)) +
                        texture(u_shadow_map, vec3(p.xy + vec2(d.x, -d.y), p.z)) +
                        texture(u_shadow_map, vec3(p.xy + vec2(-d.x, d.y), p.z)) +
                        texture(u_shadow_map, vec3(p.xy + vec2(d.x, d.y), p.z)));
    return mix(lit, 1.0, fade);
}

float pow5(float x) {
    float x2 = x * x;
    return x2 * x2 * x;
}

// An omni or spot light's radiance at this point (none beyond its range) and the direction to it.
vec3 local_radiance(int i, vec3 rel, out vec3 L) {
    vec3 to_light = u_light_a[i].xyz - rel;
    float range = u_light_b[i].w;
    float dist = length(to_light);
    L = to_light / max(dist, 1e-5);
    if (dist >= range) return vec3(0.0);
    return u_light_b[i].rgb * pow(max(1.0 - dist / range, 0.0), u_light_d[i].x);
}

float spot_factor(int i, vec3 L) {
    float c = dot(-L, u_light_c[i].xyz);
    float edge = u_light_c[i].w;
    float t = clamp((c - edge) / max(1.0 - edge, 1e-4), 0.0, 1.0);
    return pow(t, u_light_d[i].y);
}

vec3 light_contribution(vec3 N, vec3 V, vec3 L, vec3 radiance, vec3 albedo, float rough, float metal) {
    float ndl = dot(N, L);
    if (ndl <= 0.0) return vec3(0.0);
    vec3 H = normalize(V + L);
    float ndv = max(dot(N, V), 1e-4), ndh = max(dot(N, H), 0.0), vdh = max(dot(V, H), 0.0);
    float a = max(rough * rough, 0.002);
    float a2 = a * a;
    float d = ndh * ndh * (a2 - 1.0) + 1.0;
    float D = a2 / (PI * d * d);
    float k = (rough + 1.0) * (rough + 1.0) / 8.0;
    float G = ndv / (ndv * (1.0 - k) + k) * ndl / (ndl * (1.0 - k) + k);
    vec3 F0 = mix(vec3(0.04), albedo, metal);
    vec3 F = F0 + (1.0 - F0) * pow5(1.0 - vdh);
    vec3 specular = D * G * F / (4.0 * ndv * ndl + 1e-4);
    vec3 kd = (1.0 - F) * (1.0 - metal);
    return (kd * albedo + specular * PI) * radiance * ndl;
}

void main() {
#ifdef DEPTH_ONLY
    frag_color = vec4(1.0);
#else
    UV = v_uv;
    COLOR = v_color;
    CAMERA_POSITION = u_camera_position;
    WORLD_POSITION = v_rel + u_camera_position;
    VIEW_DIR = normalize(-v_rel);
    SCREEN_UV = gl_FragCoord.xy / u_viewport_size;
    NORMAL = normalize(v_normal);
    if (!gl_FrontFacing) NORMAL = -NORMAL;
    vec4 base = u_albedo;
#ifdef VERTEX_COLOR
    base *= v_color;
#endif
#ifdef ALBEDO_TEXTURE
    base *= texture(u_albedo_tex, v_uv);
#endif
    base *= u_modulate;
    ALBEDO = base.rgb;
    ALPHA = base.a;
    EMISSION = u_emission;
    ROUGHNESS = u_roughness;
    METALLIC = u_metallic;
#ifdef HAS_FRAGMENT_FN
    fragment();
    NORMAL = normalize(NORMAL);
#endif
#ifdef ALPHA_SCISSOR
    if (ALPHA < u_alpha_scissor) discard;
#endif
    vec3 color;
#ifdef UNSHADED
    color = ALBEDO + EMISSION;
#else
    vec3 V = VIEW_DIR;
    color = u_ambient * ALBEDO * (1.0 - METALLIC * 0.5) + EMISSION;
    if (u_sky_reflections > 0.0) {
        float ndv = clamp(dot(NORMAL, V), 0.0, 1.0);
        vec3 F0 = mix(vec3(0.04), ALBEDO, METALLIC);
        vec3 F = F0 + (max(vec3(1.0 - ROUGHNESS), F0) - F0) * pow5(1.0 - ndv);
        vec3 sky = textureLod(u_sky_cube, reflect(-V, NORMAL), ROUGHNESS * 5.0).rgb;
        color += sky * F * u_sky_reflections;
    }
    if (u_sun_on == 1 && dot(NORMAL, u_sun_direction) > 0.0)
        color += light_contribution(NORMAL, V, u_sun_direction, u_sun_radiance * shadow_factor(v_rel, NORMAL, u_sun_direction),
                                    ALBEDO, ROUGHNESS, METALLIC);
    for (int i = 0; i < u_directional_end; ++i)
        color += light_contribution(NORMAL, V, u_light_a[i].xyz, u_light_b[i].rgb, ALBEDO, ROUGHNESS, METALLIC);
    // Which of the local lights reach this point, as bits; then a loop over those alone. The
    // software rasteriser runs every branch a group of pixels takes, but leaves a loop as soon as
    // none of them has work left: pixels out of every lamp's range pay only for the range test.
    uint reaching = 0u;
    for (int i = u_directional_end; i < u_light_count; ++i)
        if (length(u_light_a[i].xyz - v_rel) < u_light_b[i].w) reaching |= 1u << uint(i - u_directional_end);
    while (reaching != 0u) {
        uint lowest = reaching & (~reaching + 1u);
        reaching ^= lowest;
        int i = u_directional_end + (lowest == 1u ? 0 : lowest == 2u ? 1 : lowest == 4u ? 2 : 3);
        vec3 L;
        vec3 radiance = local_radiance(i, v_rel, L);
        if (i >= u_spot_start) radiance *= spot_factor(i, L);
        color += light_contribution(NORMAL, V, L, radiance, ALBEDO, ROUGHNESS, METALLIC);
    }
#endif
#ifndef NO_FOG
    if (u_fog_color.a > 0.5) {
        float y = v_rel.y + u_camera_position.y;
        float density = u_fog_params.x + u_fog_params.z * max(u_fog_params.y - y, 0.0);
        float fog = 1.0 - exp(-length(v_rel) * density);
#ifdef ADDITIVE
        color *= 1.0 - fog;
#else
        vec3 fog_color = u_fog_color.rgb;
        if (u_fog_aerial > 0.0) fog_color = mix(fog_color, v_fog_sky, u_fog_aerial);
        color = mix(color, fog_color, fog);
#endif
    }
#endif
    frag_color = vec4(color, ALPHA);
#endif
}
)GLSL";

// Needs no vertex buffer: a draw of three vertices yields (-1, -1), (3, -1) and (-1, 3), one
// triangle that covers the whole screen. Each corner is taken back through the projection at a
// constant depth and then only rotated, so the camera's position never shifts the sky. v_dir is
// deliberately left unnormalised: at constant depth it varies linearly across the screen, so
// interpolation gives the right direction, and normalising at the corners would bend it. With w at
// 1, u_far_depth goes out directly as the normalised device depth.
const char* const SKY_VERTEX = R"GLSL(
uniform mat4 u_inv_projection;
uniform mat4 u_inv_view_rot;
uniform float u_far_depth;
out vec3 v_dir;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vec4 view = u_inv_projection * vec4(p, 0.5, 1.0);
    v_dir = mat3(u_inv_view_rot) * (view.xyz / view.w);
    gl_Position = vec4(p, u_far_depth, 1.0);
}
)GLSL";

// With HAS_SKY_FN the material's sky() reads EYEDIR and must assign SKY_COLOR, which has no
// initial value. Otherwise the colour is a gradient on each side of the horizon; the square root
// makes it change fastest near the horizon, so a height of 0.25 is already halfway to u_top. The
// sun is tested by the cosine of its angle to the view: full within about 1.15 degrees, gone
// beyond about 1.8. u_energy scales sky and sun together, but the fog is mixed in afterwards, so
// its colour is not scaled by it.
const char* const SKY_FRAGMENT = R"GLSL(
in vec3 v_dir;
out vec4 frag_color;
uniform vec3 u_top, u_horizon, u_bottom, u_ground_horizon;  // linear
uniform float u_energy;
uniform vec3 u_sun_dir;
uniform vec3 u_sun_color;
uniform vec3 u_camera_position;
uniform vec4 u_fog_color;
uniform float u_fog_sky_affect;
uniform float TIME;
vec3 EYEDIR; vec3 SKY_COLOR; vec3 CAMERA_POSITION;
//@USER_CODE
void main() {
    EYEDIR = normalize(v_dir);
    CAMERA_POSITION = u_camera_position;
#ifdef HAS_SKY_FN
    sky();
#else
    float y = EYEDIR.y;
    if (y >= 0.0) SKY_COLOR = mix(u_horizon, u_top, pow(y, 0.5));
    else SKY_COLOR = mix(u_ground_horizon, u_bottom, pow(-y, 0.5));
    float sun = dot(EYEDIR, u_sun_dir);
    SKY_COLOR += u_sun_color * smoothstep(0.9995, 0.9998, sun);
#endif
    vec3 c = SKY_COLOR * u_energy;
    if (u_fog_color.a > 0.5) c = mix(c, u_fog_color.rgb, u_fog_sky_affect);
    frag_color = vec4(c, 1.0);
}
)GLSL";

// The background from a sky drawn once into a cube map (times its energy already).
const char* const SKY_CACHED_FRAGMENT = R"GLSL(
in vec3 v_dir;
out vec4 frag_color;
uniform samplerCube u_cube;
uniform vec4 u_fog_color;
uniform float u_fog_sky_affect;
void main() {
    vec3 c = texture(u_cube, v_dir).rgb;
    if (u_fog_color.a > 0.5) c = mix(c, u_fog_color.rgb, u_fog_sky_affect);
    frag_color = vec4(c, 1.0);
}
)GLSL";

// One oversized triangle made from gl_VertexID, so a pass binds no vertex data and draws three
// vertices. The corner at 3 gets the coordinate 3 * 0.5 + 0.5 = 2 and the one at -1 gets 0, which
// leaves exactly 0 to 1 across the visible part. A single triangle also has no diagonal seam where
// pixels would be shaded twice. Fragment programs paired with it must name their input v_uv.
const char* const FULLSCREEN_VERTEX = R"GLSL(
out vec2 v_uv;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    v_uv = p * 0.5 + 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
}
)GLSL";

// Declarations the glow passes share.
#define POST_INPUTS "in vec2 v_uv;\nout vec4 frag_color;\nuniform sampler2D u_source;\n"

// When the target is half the source's size, a pixel's centre falls on the corner shared by four
// source texels. Each tap, one texel away diagonally, lands on such a corner too, so with linear
// filtering the four taps average a block of 4 by 4 texels evenly. The first level keeps what
// exceeds the threshold, per channel, plus a share of everything: 1.5 with a threshold of 1 and a
// bloom of 0.1 gives 0.5 + 0.15 = 0.65. Later levels must leave u_first off, or the threshold
// would be taken away again at each one.
const char* const GLOW_DOWNSAMPLE_FRAGMENT = POST_INPUTS R"GLSL(
uniform vec2 u_texel;      // of the source
uniform int u_first;       // the first level keeps only what glows
uniform float u_threshold;
uniform float u_bloom;
void main() {
    vec3 c = 0.25 * (texture(u_source, v_uv + u_texel * vec2(-1, -1)).rgb + texture(u_source, v_uv + u_texel * vec2(1, -1)).rgb +
                     texture(u_source, v_uv + u_texel * vec2(-1, 1)).rgb + texture(u_source, v_uv + u_texel * vec2(1, 1)).rgb);
    if (u_first == 1) {
        // One broken pixel must not spread over the blur's whole reach.
        if (any(isnan(c)) || any(isinf(c))) c = vec3(0.0);
        c = max(c - vec3(u_threshold), vec3(0.0)) + c * u_bloom;
    }
    frag_color = vec4(c, 1.0);
}
)GLSL";

// One direction of a separable Gaussian, so a round blur takes two passes, with u_step along x and
// then along y. Five fetches do the work of nine: the offset 1.3846 falls between the texels at 1
// and 2, and linear filtering mixes them at about 0.62 to 0.38. The source therefore has to be
// sampled with linear filtering. The weights add up to 1, 0.2270 + 2 * 0.3162 + 2 * 0.0703, so the
// blur neither brightens nor darkens; a change to one has to be balanced in the others.
const char* const GLOW_BLUR_FRAGMENT = POST_INPUTS R"GLSL(
uniform vec2 u_step;   // one texel along the blur direction
void main() {
    vec3 c = texture(u_source, v_uv).rgb * 0.2270270;
    c += (texture(u_source, v_uv + u_step * 1.3846154).rgb + texture(u_source, v_uv - u_step * 1.3846154).rgb) * 0.3162162;
    c += (texture(u_source, v_uv + u_step * 3.2307692).rgb + texture(u_source, v_uv - u_step * 3.2307692).rgb) * 0.0702703;
    frag_color = vec4(c, 1.0);
}
)GLSL";

// At a texel's centre each tap sits on a corner between four texels and averages them, provided
// the source is filtered linearly. The centre texel is in all four taps and gets 4/16, its side
// neighbours are in two and get 2/16, the diagonal ones get 1/16: the tent's weights exactly.
// Between texel centres the match is only approximate. u_texel is that of the smaller source, not
// of the target, so the filter widens with each smaller level.
const char* const GLOW_UPSAMPLE_FRAGMENT = POST_INPUTS R"GLSL(
uniform vec2 u_texel;  // of the source
void main() {
    // Four bilinear taps half a texel off the centre: close to a 3x3 tent, at under half the samples.
    vec2 d = u_texel * 0.5;
    vec3 c = texture(u_source, v_uv + vec2(-d.x, -d.y)).rgb + texture(u_source, v_uv + vec2(d.x, -d.y)).rgb +
             texture(u_source, v_uv + vec2(-d.x, d.y)).rgb + texture(u_source, v_uv + vec2(d.x, d.y)).rgb;
    frag_color = vec4(c * 0.25, 1.0);
}
)GLSL";

const char* const TONEMAP_FRAGMENT = R"GLSL(
in vec2 v_uv;
out vec4 frag_color;
uniform sampler2D u_hdr;
uniform sampler2D u_glow;     // with GLOW: every glow level summed into the largest
uniform float u_glow_scale;
// TONEMAP: 0 linear, 1 Reinhard, 2 filmic, 3 ACES
uniform float u_exposure;
uniform float u_white;
uniform float u_saturation;  // with SATURATION
uniform sampler2D u_effects;  // with EFFECTS: the air's light (rgb) and what passes it (a)

vec3 filmic_curve(vec3 x) {
    const float A = 0.22, B = 0.30, C = 0.10, D = 0.20, E = 0.01, F = 0.30;
    return ((x * (A * x + C * B) + D * E) / (x * (A * x + B) + D * F)) - E / F;
}
vec3 aces(vec3 c) {
    const mat3 m_in = mat3(0.59719, 0.07600, 0.02840, 0.35458, 0.90834, 0.13383, 0.04823, 0.01566, 0.83777);
    const mat3 m_out = mat3(1.60475, -0.10208, -0.00327, -0.53108, 1.10813, -0.07276, -0.07367, -0.00605, 1.07602);
    vec3 v = m_in * c;
    vec3 a = v * (v + 0.0245786) - 0.000090537;
    vec3 b = v * (0.983729 * v + 0.4329510) + 0.238081;
    return m_out * (a / b);
}
void main() {
    vec3 c = texture(u_hdr, v_uv).rgb;
#ifdef EFFECTS
    vec4 air = texture(u_effects, v_uv);
    c = c * air.a + air.rgb;
#endif
#ifdef GLOW
    c += texture(u_glow, v_uv).rgb * u_glow_scale;
#endif
    c *= u_exposure;
#if TONEMAP == 1
    c = c / (1.0 + c) * (1.0 + c / (u_white * u_white));
#elif TONEMAP == 2
    c = filmic_curve(c * 2.0) / filmic_curve(vec3(max(u_white, 1.0) * 11.2));
#elif TONEMAP == 3
    c = aces(c);
#endif
    c = clamp(c, 0.0, 1.0);
#ifdef SATURATION
    c = clamp(mix(vec3(luminance(c)), c, u_saturation), 0.0, 1.0);
#endif
    frag_color = vec4(linear_to_srgb(c), 1.0);
}
)GLSL";

// The tone-mapped picture scaled up to the window: Catmull-Rom filtering from five bilinear taps
// (the four corner taps, of tiny weight, left out), sharper than bilinear alone.
const char* const UPSCALE_FRAGMENT = POST_INPUTS R"GLSL(
uniform vec2 u_source_size;
void main() {
    vec2 pos = v_uv * u_source_size;
    vec2 centre = floor(pos - 0.5) + 0.5;
    vec2 f = pos - centre;
    vec2 w0 = f * (-0.5 + f * (1.0 - 0.5 * f));
    vec2 w1 = 1.0 + f * f * (-2.5 + 1.5 * f);
    vec2 w2 = f * (0.5 + f * (2.0 - 1.5 * f));
    vec2 w3 = f * f * (-0.5 + 0.5 * f);
    vec2 w12 = w1 + w2;
    vec2 t0 = (centre - 1.0) / u_source_size, t3 = (centre + 2.0) / u_source_size;
    vec2 t12 = (centre + w2 / w12) / u_source_size;
    float wu = w12.x * w0.y, wl = w0.x * w12.y, wc = w12.x * w12.y, wr = w3.x * w12.y, wd = w12.x * w3.y;
    vec3 c = texture(u_source, vec2(t12.x, t0.y)).rgb * wu + texture(u_source, vec2(t0.x, t12.y)).rgb * wl +
             texture(u_source, t12).rgb * wc + texture(u_source, vec2(t3.x, t12.y)).rgb * wr +
             texture(u_source, vec2(t12.x, t3.y)).rgb * wd;
    frag_color = vec4(clamp(c / (wu + wl + wc + wr + wd), 0.0, 1.0), 1.0);
}
)GLSL";

// A light FXAA: blends across edges found from the luma of the neighbours.
const char* const DEPTH_COPY_FRAGMENT = R"GLSL(
uniform sampler2D u_depth;
void main() { gl_FragDepth = texelFetch(u_depth, ivec2(gl_FragCoord.xy), 0).r; }
)GLSL";

// Pixels with little contrast leave early: with a brightest luma of 0.8 the spread must reach 0.1,
// and in dark areas at least 0.0312. dir runs along the edge, at right angles to the luma's
// change, so that blending smooths the steps without blurring across them. Dividing by its smaller
// component stretches it for nearly straight edges, and the clamp holds it to 8 texels per axis. b
// samples wider than a, up to 4 texels out; if its luma leaves the range of the five samples, it
// has picked up something beyond the edge, and a is used instead.
const char* const FXAA_FRAGMENT = POST_INPUTS R"GLSL(
uniform vec2 u_texel;
float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
    vec3 m = texture(u_source, v_uv).rgb;
    vec3 nw = texture(u_source, v_uv + vec2(-1.0, -1.0) * u_texel).rgb;
    vec3 ne = texture(u_source, v_uv + vec2(1.0, -1.0) * u_texel).rgb;
    vec3 sw = texture(u_source, v_uv + vec2(-1.0, 1.0) * u_texel).rgb;
    vec3 se = texture(u_source, v_uv + vec2(1.0, 1.0) * u_texel).rgb;
    float lm = luma(m), lnw = luma(nw), lne = luma(ne), lsw = luma(sw), lse = luma(se);
    float lo = min(lm, min(min(lnw, lne), min(lsw, lse)));
    float hi = max(lm, max(max(lnw, lne), max(lsw, lse)));
    if (hi - lo < max(0.0312, hi * 0.125)) { frag_color = vec4(m, 1.0); return; }
    vec2 dir = vec2(-((lnw + lne) - (lsw + lse)), (lnw + lsw) - (lne + lse));
    float reduce = max((lnw + lne + lsw + lse) * 0.03125, 1.0 / 128.0);
    float scale = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
    dir = clamp(dir * scale, vec2(-8.0), vec2(8.0)) * u_texel;
    vec3 a = 0.5 * (texture(u_source, v_uv + dir * (1.0 / 3.0 - 0.5)).rgb + texture(u_source, v_uv + dir * (2.0 / 3.0 - 0.5)).rgb);
    vec3 b = a * 0.5 + 0.25 * (texture(u_source, v_uv - dir * 0.5).rgb + texture(u_source, v_uv + dir * 0.5).rgb);
    float lb = luma(b);
    frag_color = vec4((lb < lo || lb > hi) ? a : b, 1.0);
}
)GLSL";

// The environment's effects at a fraction of the size, from the depth buffer: ambient occlusion
// (AO) and the light the air scatters along the view (VOLUMETRIC_FOG), the sun's in and out of its
// shadow.
const char* const EFFECTS_FRAGMENT = R"GLSL(
in vec2 v_uv;
out vec4 frag_color;
uniform sampler2D u_depth;
uniform sampler2DShadow u_shadow_map;
uniform mat4 u_shadow_matrix;
uniform mat4 u_projection;
uniform mat4 u_inv_projection;
uniform mat4 u_inv_view_rot;
uniform vec2 u_depth_to_ndc;   // scale, offset
uniform float u_far_depth;     // the depth of the cleared (sky) pixels
uniform float u_ao_intensity, u_ao_radius;
uniform float u_fog_density, u_fog_length, u_fog_anisotropy;
uniform vec3 u_fog_albedo;     // linear
uniform vec3 u_sun_direction;  // toward the sun, in the camera-relative world frame
uniform vec3 u_sun_radiance;   // times the sun's volumetric energy
uniform vec3 u_ambient;

vec3 view_at(vec2 uv, float depth) {
    vec4 v = u_inv_projection * vec4(uv * 2.0 - 1.0, depth * u_depth_to_ndc.x + u_depth_to_ndc.y, 1.0);
    return v.xyz / v.w;
}

float hg_phase(float g, float c) {
    float d = 1.0 + g * g - 2.0 * g * c;
    return (1.0 - g * g) / (4.0 * PI * d * sqrt(d));
}

void main() {
    float depth = texture(u_depth, v_uv).r;
    bool sky = abs(depth - u_far_depth) < 1e-7;
    vec3 view = view_at(v_uv, sky ? 0.5 : depth);
    float occlusion = 1.0;
#ifdef AO
    if (!sky) {
        vec3 n = normalize(cross(dFdx(view), dFdy(view)));
        if (dot(n, view) > 0.0) n = -n;
        float radius_uv = u_ao_radius * u_projection[1][1] * 0.5 / max(-view.z, 0.1);
        float angle = hash12(gl_FragCoord.xy) * 6.2831853;
        // Each tap turns the last one's direction by the golden angle.
        vec2 toward = vec2(cos(angle), sin(angle));
        const mat2 GOLDEN_TURN = mat2(-0.7373688, 0.6754903, -0.6754903, -0.7373688);
        float sum = 0.0;
        for (int i = 0; i < 8; ++i) {
            vec2 uv = v_uv + toward * radius_uv * (float(i) + 0.5) / 8.0;
            toward = GOLDEN_TURN * toward;
            vec3 v = view_at(uv, texture(u_depth, uv).r) - view;
            float len = length(v);
            sum += max(dot(n, v) / max(len, 1e-4) - 0.1, 0.0) * (1.0 - smoothstep(u_ao_radius * 0.5, u_ao_radius, len));
        }
        occlusion = pow(clamp(1.0 - sum / 8.0, 0.0, 1.0), u_ao_intensity);
    }
#endif
    vec3 scattered = vec3(0.0);
    float through = 1.0;
#ifdef VOLUMETRIC_FOG
    vec3 rel = mat3(u_inv_view_rot) * view;
    vec3 dir = normalize(rel);
    float end = sky ? u_fog_length : min(length(rel), u_fog_length);
    const int STEPS = 12;
    float step_len = end / float(STEPS);
    float jitter = hash12(gl_FragCoord.xy + 17.0);
    float phase = hg_phase(u_fog_anisotropy, dot(dir, u_sun_direction));
    float step_through = exp(-u_fog_density * step_len);
    // The points lie on one line from the camera: their place in the shadow map is one
    // multiply-add each.
    vec4 shadow_origin = u_shadow_matrix[3], shadow_step = u_shadow_matrix * vec4(dir * step_len, 0.0);
    for (int i = 0; i < STEPS; ++i) {
        vec4 sc = shadow_origin + shadow_step * (float(i) + jitter);
        vec3 s = sc.xyz / sc.w;
        float lit = (s.x < 0.0 || s.x > 1.0 || s.y < 0.0 || s.y > 1.0 || s.z > 1.0) ? 1.0 : texture(u_shadow_map, s);
        vec3 light = u_sun_radiance * phase * lit + u_ambient * (0.25 / PI);
        scattered += through * light * u_fog_albedo * (1.0 - step_through);
        through *= step_through;
    }
#endif
    frag_color = vec4(scattered, through * occlusion);
}
)GLSL";

// Draws the decal's box, whose pixels decide where DECAL_FRAGMENT runs. Only a rotation follows
// u_model, so u_model has to place the box relative to the camera, and u_inv_model in the fragment
// stage must be the inverse of that same matrix. Nothing is passed on, because the fragment stage
// finds its point from the depth buffer and not from the box's surface.
const char* const DECAL_VERTEX = R"GLSL(
layout(location = 0) in vec3 a_position;
uniform mat4 u_model;
uniform mat4 u_view_rot;
uniform mat4 u_projection;
void main() { gl_Position = u_projection * u_view_rot * u_model * vec4(a_position, 1.0); }
)GLSL";

// Rebuilds the scene's point behind the pixel from its depth and carries it into the box's own
// space, where anything beyond 0.5 on an axis is discarded. The picture is projected along the
// local y axis, so x and z become its coordinates. With an upper fade of 0.5, the decal is full up
// to t = 0.5 and half strength at 0.75, a local y of 0.375. The output goes from white to the tint
// as strength rises, and white is neutral only under a multiplying blend. u_depth must match the
// target pixel for pixel, since it is fetched by gl_FragCoord.
const char* const DECAL_FRAGMENT = R"GLSL(
out vec4 frag_color;
uniform sampler2D u_depth;
uniform sampler2D u_texture;
uniform int u_has_texture;
uniform mat4 u_inv_model;
uniform mat4 u_inv_projection;
uniform mat4 u_inv_view_rot;
uniform vec2 u_viewport_size;
uniform vec2 u_depth_to_ndc;   // scale, offset
uniform vec4 u_modulate;       // linear
uniform float u_albedo_mix;
uniform vec2 u_fades;          // upper, lower
uniform vec3 u_distance_fade;  // enabled, begin, length
void main() {
    float depth = texelFetch(u_depth, ivec2(gl_FragCoord.xy), 0).r;
    vec3 ndc = vec3(gl_FragCoord.xy / u_viewport_size * 2.0 - 1.0, depth * u_depth_to_ndc.x + u_depth_to_ndc.y);
    vec4 view = u_inv_projection * vec4(ndc, 1.0);
    vec3 rel = mat3(u_inv_view_rot) * (view.xyz / view.w);
    vec3 local = (u_inv_model * vec4(rel, 1.0)).xyz;
    if (any(greaterThan(abs(local), vec3(0.5)))) discard;
    vec4 tint = u_modulate;
    if (u_has_texture == 1) tint *= texture(u_texture, vec2(local.x + 0.5, local.z + 0.5));
    float t = local.y * 2.0;
    float fade = t > 0.0 ? clamp((1.0 - t) / max(u_fades.x, 1e-4), 0.0, 1.0) : clamp((1.0 + t) / max(u_fades.y, 1e-4), 0.0, 1.0);
    if (u_distance_fade.x > 0.5) fade *= 1.0 - clamp((length(rel) - u_distance_fade.y) / max(u_distance_fade.z, 1e-4), 0.0, 1.0);
    frag_color = vec4(mix(vec3(1.0), tint.rgb, tint.a * u_albedo_mix * fade), 1.0);
}
)GLSL";

}  // namespace eng::glsl
