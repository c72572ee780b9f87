/*
 * Draws the sky behind the scene and keeps two cube maps of it. _sky draws straight to the screen
 * unless the environment asks for a cached sky and _cached_sky reports that its cube is complete
 * and drawn. _sky_cube keeps a small mipmapped cube and redraws it when a hash of its inputs
 * changes. Both cubes are filled by _sky_faces, which shares its program and common uniforms with
 * the direct path. Except for _sky, which checks it, the methods taking a Frame need f.env to be
 * set.
 */
#include "engine/render/renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <type_traits>
#include <variant>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/color_space.h"
#include "engine/render/gl_context.h"
#include "engine/render/gpu_layout.h"
#include "engine/render/renderer_frame.h"
#include "engine/render/shader_sources.h"

namespace eng {

namespace {

// The first directional light as the sky shows it: toward it, and its colour.
void sky_sun(const RenderScene& scene, Vec3& direction, Vec3& color) {
    // These stand when the scene has no directional light: straight up and black.
    direction = Vec3(0, 1, 0);
    color = Vec3(0);
    for (auto& l : scene.lights)
        if (l.type == LightType::Directional) {
            // A light shines along its negative z axis, so the positive axis points back toward
            // it.
            direction = safe_normalize(l.transform.basis[2]);
            color = srgb_to_linear(Vec3(l.color)) * l.energy * 4.0f;
            return;
        }
}

// Everything the sky's cube map is drawn from: while it holds, the cube drawn before still stands.
uint64_t sky_cube_inputs(const RenderScene& scene, const Environment& env, const ShaderProgram* program,
                         const Vec3& camera_position, float time) {
    Hash h;
    Vec3 sun_dir, sun_color;
    sky_sun(scene, sun_dir, sun_color);
    // The program counts by its address, not its contents.
    h.add(program).add(sun_dir).add(sun_color).add(env.sky_energy);
    h.add(env.sky_top_color).add(env.sky_horizon_color).add(env.ground_bottom_color).add(env.ground_horizon_color);
    if (const ShaderMaterial* sky = env.sky_material.get()) {
        const ShaderMaterial::CodeFacts& facts = sky->code_facts();
        h.add(facts.serial);
        // Time and camera position count only when the shader reads them. Otherwise the running
        // clock would change the hash, and so redraw the cube, every frame.
        if (facts.reads_time) h.add(time);
        if (facts.reads_camera) h.add(camera_position);
        for (auto& [name, value] : sky->uniforms) {
            for (char c : name) h.add(c);
            // A texture uniform counts by its GL name, or 0 when empty, so new pixels under the
            // same name do not change the hash.
            std::visit(
                [&h](auto& v) {
                    using T = std::decay_t<decltype(v)>;
                    if constexpr (std::is_same_v<T, std::shared_ptr<Texture>>) h.add(v ? v->gl_texture() : 0u);
                    else h.add(v);
                },
                value);
        }
    }
    return h.value;
}

}  // namespace

ShaderProgram* Renderer::_sky_program(const Environment& env) {
    std::string defines;
    std::string code;
    if (env.sky_material) {
        code = env.sky_material->code;
        defines = "#define HAS_SKY_FN\n";
    }
    // Environments whose materials hold the same code share one program, whatever their uniforms.
    std::string key = "K" + std::to_string(std::hash<std::string>()(code));
    std::string error;
    ShaderProgram* p = _build(key, defines, code, glsl::SKY_VERTEX, glsl::SKY_FRAGMENT, &error);
    // The message starts out empty, so a build that reports nothing clears an earlier one.
    if (env.sky_material) env.sky_material->compile_error = error;
    return p;
}

// Sets what the screen and the cube faces have in common. The view matrices and the fog colour
// differ between them, so the caller sets those afterwards, while this program is still in use.
void Renderer::_set_sky_uniforms(const RenderScene& scene, Frame& f, ShaderProgram* p) {
    const Environment& env = *f.env;
    p->use();
    p->set("u_far_depth", _reversed ? 0.0f : 1.0f);
    p->set("u_top", srgb_to_linear(Vec3(env.sky_top_color)));
    p->set("u_horizon", srgb_to_linear(Vec3(env.sky_horizon_color)));
    p->set("u_bottom", srgb_to_linear(Vec3(env.ground_bottom_color)));
    p->set("u_ground_horizon", srgb_to_linear(Vec3(env.ground_horizon_color)));
    p->set("u_energy", env.sky_energy);
    Vec3 sun_dir, sun_color;
    sky_sun(scene, sun_dir, sun_color);
    p->set("u_sun_dir", sun_dir);
    p->set("u_sun_color", sun_color);
    p->set("u_camera_position", f.cam_pos);
    p->set("u_fog_sky_affect", env.fog_sky_affect);
    p->set("TIME", f.time);
    if (env.sky_material) {
        // Brings the frame's record in line with the program put in use above, with no material
        // set yet, before _set_material runs.
        f.last_material = nullptr;
        f.last_program = p;
        _set_material(f, p, *env.sky_material);
    }
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(_empty_vao);
}

void Renderer::_sky(const RenderScene& scene, Frame& f) {
    if (!f.env || f.env->background != Background::Sky) return;
    // While the cache is still being filled this call returns false, and the sky is drawn directly
    // below, so no frame goes without one.
    if (f.env->sky_cached && f.env->sky_material && _cached_sky(scene, f)) return;
    ShaderProgram* p = _sky_program(*f.env);
    if (!p) return;
    _set_sky_uniforms(scene, f, p);
    p->set("u_inv_projection", f.inv_proj);
    p->set("u_inv_view_rot", f.inv_view_rot);
    p->set("u_fog_color", f.fog_color);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    // The sky lies at the far depth, so the test must pass on equality with cleared pixels.
    // Reversed, 0 >= 0 passes where nothing was drawn, while 0 >= 0.4 fails behind a surface.
    glDepthFunc(_reversed ? GL_GEQUAL : GL_LEQUAL);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++_stats.draw_calls;
    f.last_program = nullptr;
    f.last_material = nullptr;
}

namespace {

// Allocates level 0 of the six faces without filling them. The cube is left bound, which _sky_cube
// relies on for its first mipmap call.
unsigned make_cube(int size, unsigned format, unsigned min_filter) {
    unsigned tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_CUBE_MAP, tex);
    for (int i = 0; i < 6; ++i)
        glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + i, 0, GLint(format), size, size, 0,
                     format == GL_R11F_G11F_B10F ? GL_RGB : GL_RGBA, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GLint(min_filter));
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    // A cube without mipmaps is limited to level 0; 1000 is GL's default and leaves the whole
    // chain usable.
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_LEVEL, min_filter == GL_LINEAR ? 0 : 1000);
    return tex;
}

}  // namespace

// Draws count faces starting at first, stopping after the sixth: first 4 with count 1 draws only
// +z. The framebuffer and viewport are left changed, so a caller in the middle of the scene must
// restore them.
void Renderer::_sky_faces(const RenderScene& scene, Frame& f, ShaderProgram* p, unsigned tex, unsigned fbo, int size,
                          int first, int count) {
    _set_sky_uniforms(scene, f, p);
    // The frame's fog is kept out of the faces; _cached_sky passes its colour when it draws the
    // finished cube.
    p->set("u_fog_color", Vec4(0));
    CameraParams face_cam;
    // Ninety degrees at an aspect of 1 covers exactly one face, so the six views meet without gaps
    // or overlap.
    face_cam.fov_degrees = 90;
    face_cam.near = 0.1f;
    face_cam.far = 10;
    p->set("u_inv_projection", glm::inverse(camera_projection(face_cam, 1.0f, _reversed)));
    // The usual cube-map faces: +x, -x, +y, -y, +z, -z with their up directions.
    const Vec3 dirs[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    // Cube-map faces store their rows top down, hence the negative y for the four sides.
    const Vec3 ups[6] = {{0, -1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}, {0, -1, 0}, {0, -1, 0}};
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, size, size);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    for (int i = first; i < first + count && i < 6; ++i) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_CUBE_MAP_POSITIVE_X + i, tex, 0);
        p->set("u_inv_view_rot", Mat4(basis_looking_at(dirs[i], ups[i])));
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    f.last_program = nullptr;
    f.last_material = nullptr;
}

// When the inputs are unchanged, no GL state is touched beyond what fetching the program needs.
// After a redraw the cube's framebuffer and 32 by 32 viewport stay set.
void Renderer::_sky_cube(const RenderScene& scene, Frame& f) {
    constexpr int SIZE = 32;
    ShaderProgram* p = _sky_program(*f.env);
    if (!p) return;
    if (!_cube_tex) {
        _cube_tex = make_cube(SIZE, GL_RGBA16F, GL_LINEAR_MIPMAP_LINEAR);
        glGenerateMipmap(GL_TEXTURE_CUBE_MAP);
        glGenFramebuffers(1, &_cube_fbo);
        _cube_drawn_for = 0;
    }
    // Drawn again only when what it shows changed (the day's light moves in steps).
    uint64_t inputs = sky_cube_inputs(scene, *f.env, p, f.cam_pos, f.time);
    if (inputs == _cube_drawn_for) return;
    _cube_drawn_for = inputs;
    _sky_faces(scene, f, p, _cube_tex, _cube_fbo, SIZE, 0, 6);
    glBindTexture(GL_TEXTURE_CUBE_MAP, _cube_tex);
    // The faces were drawn into level 0 alone, so the levels of 16, 8, 4, 2 and 1 texels must be
    // made from it again.
    glGenerateMipmap(GL_TEXTURE_CUBE_MAP);
}

// Fills the cube one face per call, spreading the cost over six frames. Those six calls return
// false, even the one that draws the last face; the seventh draws from the cube and returns true.
bool Renderer::_cached_sky(const RenderScene& scene, Frame& f) {
    const Environment& env = *f.env;
    const size_t code = std::hash<std::string>()(env.sky_material->code);
    // The clamped size is the one stored and compared, so a setting of 5000 is kept as 4096 and
    // does not rebuild the cube every frame.
    const int size = std::clamp(env.sky_cache_size, 16, 4096);
    SkyCache& c = _sky_cache;
    // Only the code and the size start the cube over. Uniforms, sun and time keep the values they
    // had when each face was drawn.
    if (c.code != code || c.size != size || !c.tex) {
        if (c.tex) glDeleteTextures(1, &c.tex);
        if (!c.fbo) glGenFramebuffers(1, &c.fbo);
        c.tex = make_cube(size, GL_R11F_G11F_B10F, GL_LINEAR);
        c.code = code;
        c.size = size;
        c.faces = 0;
    }
    if (c.faces < 6) {
        ShaderProgram* p = _sky_program(env);
        if (!p) return false;
        GLint scene_fbo = 0;
        // This runs in the middle of the scene's drawing, so the bound framebuffer is asked for
        // and put back after _sky_faces has bound its own.
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &scene_fbo);
        _sky_faces(scene, f, p, c.tex, c.fbo, size, c.faces, 1);
        ++c.faces;
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(scene_fbo));
        glViewport(0, 0, f.width, f.height);
        return false;
    }
    ShaderProgram* p = _build("KC", "", "", glsl::SKY_VERTEX, glsl::SKY_CACHED_FRAGMENT, nullptr);
    if (!p) return false;
    p->use();
    p->set("u_far_depth", _reversed ? 0.0f : 1.0f);
    p->set("u_inv_projection", f.inv_proj);
    p->set("u_inv_view_rot", f.inv_view_rot);
    p->set("u_fog_color", f.fog_color);
    p->set("u_fog_sky_affect", env.fog_sky_affect);
    p->set("u_cube", 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_CUBE_MAP, c.tex);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(_empty_vao);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDepthFunc(_reversed ? GL_GEQUAL : GL_LEQUAL);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++_stats.draw_calls;
    f.last_program = nullptr;
    f.last_material = nullptr;
    return true;
}

}  // namespace eng
