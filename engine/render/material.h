#pragma once
// Materials are parameter records; the renderer turns them into shader programs and uniforms.
// Colours are sRGB-encoded RGBA (as a designer writes them); the renderer works in linear light.
#include <map>
#include <memory>
#include <string>
#include <variant>

#include "engine/core/object.h"
#include "engine/math/math.h"
#include "engine/render/texture.h"

namespace eng {

class ShaderProgram;

enum class BlendMode { Mix, Add };
enum class CullMode { Back, Front, Disabled };
enum class Transparency { Disabled, Alpha, AlphaScissor };

class Material : public Object {
public:
    // Drawn after the lower priorities among transparent objects (and opaque ones in that order).
    int render_priority = 0;
    // Drawn again over this one (outlines, glows).
    std::shared_ptr<Material> next_pass;

    BlendMode blend_mode = BlendMode::Mix;
    CullMode cull_mode = CullMode::Back;
    Transparency transparency = Transparency::Disabled;
    float alpha_scissor_threshold = 0.5f;
    bool depth_test = true;
    bool depth_write = true;
    bool unshaded = false;
    bool no_fog = false;
    bool cast_shadow = true;

    bool is_transparent() const { return transparency == Transparency::Alpha || blend_mode == BlendMode::Add; }

    // The programs the renderer chose for this material (scene, depth only), kept for as long as
    // the renderer's programs live and the material's shader-shaping fields stay as they were.
    struct ProgramChoice {
        uint64_t generation = 0;  // of the renderer's programs; 0 = none chosen yet
        uint64_t state = 0;
        ShaderProgram* programs[2] = {};
        bool chosen[2] = {};
    };
    mutable ProgramChoice program_choice;
};

class StandardMaterial : public Material {
public:
    Vec4 albedo{1, 1, 1, 1};
    std::shared_ptr<Texture> albedo_texture;
    bool vertex_color = false;  // multiply the albedo by the vertex (and instance) colour
    float roughness = 1.0f;
    float metallic = 0.0f;
    bool emission_enabled = false;
    Vec4 emission{0, 0, 0, 1};
    float emission_energy = 1.0f;
    // Faces the camera (keeping the node's scale) and keeps its size on screen whatever the distance.
    bool billboard = false;
    bool fixed_size = false;
    Vec2 uv_scale{1, 1};
    Vec2 uv_offset{0, 0};  // added after the scale: a slice of the texture
};

using UniformValue = std::variant<float, int, Vec2, Vec3, Vec4, Mat4, std::shared_ptr<Texture>>;

// A material whose GLSL is written by the game and composed at run time with the shared functions
// (noise, fresnel, colour spaces). Code may declare uniforms and define
//   void vertex()   — may change VERTEX (local), NORMAL, UV, COLOR
//   void fragment() — sets ALBEDO, ALPHA, EMISSION, ROUGHNESS, METALLIC, NORMAL
//   void sky()      — for a sky: sets SKY_COLOR from EYEDIR
// and reads TIME, WORLD_POSITION, CAMERA_POSITION, VIEW_DIR, SCREEN_UV, UV, COLOR. COLOR reaches
// fragment() decoded from sRGB, unless the code defines COLOR_AS_STORED.
class ShaderMaterial : public Material {
public:
    ShaderMaterial() = default;
    explicit ShaderMaterial(std::string c) : code(std::move(c)) {}

    std::string code;
    std::map<std::string, UniformValue> uniforms;
    // Its vertex() leaves the vertices where they are with these parameters (a switched-off sway):
    // its shadow is then kept from frame to frame like that of a plain mesh.
    bool still_vertices = false;
    // Its shadow is cast by the mesh as built, without vertex() (a sway too small to show in a
    // shadow): kept from frame to frame like that of a plain mesh.
    bool still_shadow = false;
    // Its vertex() places each point itself, from the camera: it writes CAMERA_OFFSET (the point's
    // offset from the camera, world axes) and VIEW_OFFSET (a further offset in view space), reading
    // NODE_ORIGIN and INSTANCE_ORIGIN; the node's rotation and scale are not applied. Points that
    // follow the camera like this need bounds of their own (GeometryInstance3D::custom_aabb).
    bool camera_placed = false;

    void set_shader_parameter(const std::string& name, UniformValue value) { uniforms[name] = std::move(value); }
    const UniformValue* get_shader_parameter(const std::string& name) const;
    // Set on a failed compile; the renderer then draws the object magenta.
    mutable std::string compile_error;

    // What the code defines, looked up again only when the code has changed.
    struct CodeFacts {
        bool vertex = false, fragment = false;
        bool reads_time = false, reads_camera = false;  // TIME, CAMERA_POSITION
        uint64_t serial = 0;  // grows with each change of the code seen
    };
    const CodeFacts& code_facts() const;

private:
    mutable std::string _facts_code;
    mutable CodeFacts _facts;
};

}  // namespace eng
