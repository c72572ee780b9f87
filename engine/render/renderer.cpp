#include "engine/render/renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/log.h"
#include "engine/render/color_space.h"
#include "engine/render/gl_context.h"
#include "engine/render/gpu_layout.h"
#include "engine/render/primitives.h"
#include "engine/render/shader_sources.h"

namespace eng {

namespace {

constexpr int MAX_LIGHTS = 16;
constexpr int SHADER_TEXTURE_UNIT = 2;

const StandardMaterial& default_material() {
    static StandardMaterial m;
    return m;
}

const StandardMaterial& error_material() {
    static StandardMaterial m;
    m.albedo = {1, 0, 1, 1};
    m.unshaded = true;
    return m;
}

Mat4 view_rotation(const Transform3D& camera) { return Mat4(glm::transpose(orthonormalized(camera.basis))); }

Mat4 relative_model(const Transform3D& t, const Vec3& camera_position) {
    Transform3D rel = t;
    rel.origin -= camera_position;
    return rel.to_mat4();
}

void transformed_bounds(const Mat4& m, const Vec3& lo, const Vec3& hi, Vec3& out_lo, Vec3& out_hi) {
    for (int corner = 0; corner < 8; ++corner) {
        Vec3 p = Vec3(m * Vec4(corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z, 1));
        out_lo = corner ? glm::min(out_lo, p) : p;
        out_hi = corner ? glm::max(out_hi, p) : p;
    }
}

}  // namespace

struct Renderer::DrawEntry {
    const DrawItem* item = nullptr;
    const Material* material = nullptr;
    const GpuMeshBuffers* gpu = nullptr;
    PrimitiveType primitive = PrimitiveType::Triangles;
    int instances = 1;
    float distance = 0;
    unsigned light_mask = 0;
    Mat4 model{1};
    Mat3 normal_matrix{1};
    Vec3 centre{0};
    float radius = 0;
    ShaderProgram* program = nullptr;
};

struct Renderer::Frame {
    int width = 0, height = 0;
    Vec3 cam_pos{0};
    Mat4 view_rot{1}, inv_view_rot{1}, proj{1}, inv_proj{1};
    float time = 0;
    const Environment* env = nullptr;
    std::vector<DrawEntry> opaque, transparent;
    int light_count = 0;
    Vec4 la[MAX_LIGHTS], lb[MAX_LIGHTS], lc[MAX_LIGHTS], ld[MAX_LIGHTS];
    const LightItem* lights[MAX_LIGHTS] = {};
    const LightItem* sun = nullptr;
    bool shadow = false;
    Mat4 shadow_clip{1}, shadow_tex{1};
    float shadow_radius = 0, shadow_texel = 0, shadow_fade_from = 0;
    Vec3 shadow_centre{0};
    Vec3 ambient{0};
    Vec4 fog_color{0};
    Vec3 fog_params{0};
    std::map<ShaderProgram*, uint64_t> prepared;
    const Material* last_material = nullptr;
    ShaderProgram* last_program = nullptr;
    uint64_t id = 0;
};

Renderer& Renderer::get() {
    static std::unique_ptr<Renderer> instance;
    if (!instance) instance.reset(new Renderer());
    return *instance;
}

void Renderer::shutdown() {
    Renderer& r = get();
    r._programs.clear();
    r._failed.clear();
    r._decal_cube.reset();
    if (gl_context_alive()) {
        if (r._empty_vao) glDeleteVertexArrays(1, &r._empty_vao);
        if (r._shadow_fbo) glDeleteFramebuffers(1, &r._shadow_fbo);
        if (r._shadow_tex) glDeleteTextures(1, &r._shadow_tex);
    }
    r._empty_vao = r._shadow_fbo = r._shadow_tex = 0;
    r._shadow_tex_size = 0;
}

Renderer::Renderer() {}

Renderer::~Renderer() = default;

ShaderProgram* Renderer::_build(const std::string& key, const std::string& defines, const std::string& user_code,
                                const char* vs, const char* fs, std::string* error_out) {
    auto it = _programs.find(key);
    if (it != _programs.end()) return it->second.get();
    auto failed = _failed.find(key);
    if (failed != _failed.end()) {
        if (error_out) *error_out = failed->second;
        return nullptr;
    }
    auto p = std::make_unique<ShaderProgram>();
    std::string error;
    std::string vcode = strip_glsl_function(strip_glsl_function(user_code, "fragment"), "sky");
    std::string fcode = strip_glsl_function(user_code, "vertex");
    if (!p->build(glsl::compose(defines + "#define VERTEX_STAGE\n", vcode, vs),
                  glsl::compose(defines + "#define FRAGMENT_STAGE\n", fcode, fs), error)) {
        log_error("shader: " + error);
        _failed[key] = error;
        if (error_out) *error_out = error;
        return nullptr;
    }
    return (_programs[key] = std::move(p)).get();
}

ShaderProgram* Renderer::_program(const Material& m, bool, bool depth_only) {
    std::string defines;
    auto define = [&](bool on, const char* name) {
        if (on) defines += std::string("#define ") + name + "\n";
    };
    define(depth_only, "DEPTH_ONLY");
    define(m.unshaded, "UNSHADED");
    define(m.no_fog, "NO_FOG");
    define(m.blend_mode == BlendMode::Add, "ADDITIVE");
    define(m.transparency == Transparency::AlphaScissor, "ALPHA_SCISSOR");
    if (auto* sm = dynamic_cast<const ShaderMaterial*>(&m)) {
        define(has_glsl_function(sm->code, "vertex"), "HAS_VERTEX_FN");
        define(has_glsl_function(sm->code, "fragment"), "HAS_FRAGMENT_FN");
        std::string key = "U" + std::to_string(std::hash<std::string>()(sm->code)) + defines;
        std::string error;
        ShaderProgram* p = _build(key, defines, sm->code, glsl::SCENE_VERTEX, glsl::SCENE_FRAGMENT, &error);
        const_cast<ShaderMaterial*>(sm)->compile_error = error;
        return p;
    }
    auto& s = static_cast<const StandardMaterial&>(m);
    define(s.vertex_color, "VERTEX_COLOR");
    define(s.albedo_texture != nullptr, "ALBEDO_TEXTURE");
    define(s.billboard, "BILLBOARD");
    define(s.fixed_size, "FIXED_SIZE");
    return _build("S" + defines, defines, "", glsl::SCENE_VERTEX, glsl::SCENE_FRAGMENT, nullptr);
}

void Renderer::_collect(const RenderScene& scene, Frame& f) {
    const CameraParams& cam = scene.camera;
    float aspect = float(f.width) / float(std::max(f.height, 1));
    Frustum frustum = camera_frustum(cam, aspect, cam.transform.origin);
    // Lights first: each object learns which of them reach it.
    f.light_count = 0;
    for (auto& l : scene.lights) {
        if (f.light_count == MAX_LIGHTS) break;
        int i = f.light_count++;
        f.lights[i] = &l;
        Vec3 forward = safe_normalize(-l.transform.basis[2]);
        float type = l.type == LightType::Directional ? 0.0f : l.type == LightType::Omni ? 1.0f : 2.0f;
        Vec3 a = l.type == LightType::Directional ? -forward : l.transform.origin - f.cam_pos;
        f.la[i] = Vec4(a, type);
        f.lb[i] = Vec4(srgb_to_linear(Vec3(l.color)) * l.energy, l.range);
        f.lc[i] = Vec4(forward, std::cos(glm::radians(std::clamp(l.spot_angle, 0.0f, 89.9f))));
        bool shadowed = l.type == LightType::Directional && l.shadow && !f.sun;
        if (shadowed) f.sun = &l;
        f.ld[i] = Vec4(l.attenuation, l.spot_attenuation, shadowed ? 1.0f : 0.0f, 0);
    }
    auto add_surface = [&](const DrawItem& item, const GpuMeshBuffers* gpu, const Surface& s, int instances,
                           const DrawEntry& base) {
        const Material* m = item.material_override ? item.material_override.get() : s.material.get();
        if (!m) m = &default_material();
        for (const Material* pass = m; pass; pass = pass->next_pass.get()) {
            DrawEntry e = base;
            e.material = pass;
            e.gpu = gpu;
            e.primitive = s.primitive;
            e.instances = instances;
            (pass->is_transparent() ? f.transparent : f.opaque).push_back(e);
        }
    };
    for (auto& item : scene.items) {
        if (!(item.layers & cam.cull_mask)) {
            ++_stats.objects_culled;
            continue;
        }
        Vec3 lo, hi;
        if (item.multimesh) item.multimesh->bounds(lo, hi);
        else if (item.mesh) item.mesh->bounds(lo, hi);
        else continue;
        DrawEntry base;
        base.item = &item;
        base.model = relative_model(item.transform, f.cam_pos);
        base.normal_matrix = glm::transpose(glm::inverse(item.transform.basis));
        Vec3 wlo(0), whi(0);
        transformed_bounds(base.model, lo, hi, wlo, whi);
        if (item.frustum_cull && !frustum.intersects_box(wlo - Vec3(0.01f), whi + Vec3(0.01f))) {
            ++_stats.objects_culled;
            continue;
        }
        base.centre = (wlo + whi) * 0.5f;
        base.radius = glm::length(whi - wlo) * 0.5f;
        base.distance = glm::length(base.centre);
        for (int i = 0; i < f.light_count; ++i) {
            const LightItem& l = *f.lights[i];
            if (!(l.cull_mask & item.layers)) continue;
            if (l.type != LightType::Directional &&
                glm::length(Vec3(f.la[i]) - base.centre) > l.range + base.radius)
                continue;
            base.light_mask |= 1u << i;
        }
        if (item.multimesh) {
            MultiMesh& mm = *item.multimesh;
            int n = mm.draw_count();
            if (n <= 0 || !mm.mesh) continue;
            for (int si = 0; si < mm.mesh->surface_count(); ++si)
                if (auto* g = mm.gpu(si)) add_surface(item, g, mm.mesh->surfaces()[si], n, base);
        } else {
            for (int si = 0; si < item.mesh->surface_count(); ++si)
                if (auto* g = item.mesh->gpu(si)) add_surface(item, g, item.mesh->surfaces()[si], 1, base);
        }
    }
    for (auto* list : {&f.opaque, &f.transparent})
        for (auto& e : *list) {
            e.program = _program(*e.material, false, false);
            if (!e.program) {
                e.material = &error_material();
                e.program = _program(*e.material, false, false);
            }
        }
    std::stable_sort(f.opaque.begin(), f.opaque.end(), [](const DrawEntry& a, const DrawEntry& b) {
        if (a.material->render_priority != b.material->render_priority)
            return a.material->render_priority < b.material->render_priority;
        if (a.program != b.program) return a.program < b.program;
        return a.material < b.material;
    });
    std::stable_sort(f.transparent.begin(), f.transparent.end(), [](const DrawEntry& a, const DrawEntry& b) {
        if (a.material->render_priority != b.material->render_priority)
            return a.material->render_priority < b.material->render_priority;
        return a.distance > b.distance;
    });
}

void Renderer::_set_frame_uniforms(Frame& f, ShaderProgram* p) {
    auto& stamp = f.prepared[p];
    if (stamp == f.id) return;
    stamp = f.id;
    p->set("u_view_rot", f.view_rot);
    p->set("u_inv_view_rot", f.inv_view_rot);
    p->set("u_projection", f.proj);
    p->set("u_camera_position", f.cam_pos);
    p->set("u_viewport_size", Vec2(f.width, f.height));
    p->set("TIME", f.time);
    p->set("u_light_count", f.light_count);
    if (f.light_count) {
        p->set_array("u_light_a", f.la, f.light_count);
        p->set_array("u_light_b", f.lb, f.light_count);
        p->set_array("u_light_c", f.lc, f.light_count);
        p->set_array("u_light_d", f.ld, f.light_count);
    }
    p->set("u_shadow_map", 1);
    p->set("u_shadow_matrix", f.shadow_tex);
    p->set("u_shadow_texel", f.shadow_texel);
    p->set("u_shadow_fade_from", f.shadow ? f.shadow_fade_from : 1e30f);
    p->set("u_ambient", f.ambient);
    p->set("u_fog_color", f.fog_color);
    p->set("u_fog_params", f.fog_params);
    p->set("u_albedo_tex", 0);
}

void Renderer::_set_material(Frame& f, ShaderProgram* p, const Material& m) {
    if (f.last_material == &m && f.last_program == p) return;
    f.last_material = &m;
    f.last_program = p;
    p->set("u_alpha_scissor", m.alpha_scissor_threshold);
    if (auto* s = dynamic_cast<const StandardMaterial*>(&m)) {
        p->set("u_albedo", Vec4(srgb_to_linear(Vec3(s->albedo)), s->albedo.a));
        p->set("u_roughness", s->roughness);
        p->set("u_metallic", s->metallic);
        p->set("u_emission", s->emission_enabled ? srgb_to_linear(Vec3(s->emission)) * s->emission_energy : Vec3(0));
        p->set("u_uv_scale", s->uv_scale);
        if (s->albedo_texture) {
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, s->albedo_texture->gl_texture());
        }
    } else if (auto* sm = dynamic_cast<const ShaderMaterial*>(&m)) {
        p->set("u_albedo", Vec4(1));
        p->set("u_roughness", 1.0f);
        p->set("u_metallic", 0.0f);
        p->set("u_emission", Vec3(0));
        p->set("u_uv_scale", Vec2(1));
        int unit = SHADER_TEXTURE_UNIT;
        for (auto& [name, value] : sm->uniforms) {
            std::visit(
                [&](auto& v) {
                    using T = std::decay_t<decltype(v)>;
                    if constexpr (std::is_same_v<T, std::shared_ptr<Texture>>) {
                        glActiveTexture(GL_TEXTURE0 + unit);
                        glBindTexture(GL_TEXTURE_2D, v ? v->gl_texture() : 0);
                        p->set(name, unit++);
                    } else {
                        p->set(name, v);
                    }
                },
                value);
        }
        glActiveTexture(GL_TEXTURE0);
    }
    // Render state.
    if (m.cull_mode == CullMode::Disabled) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(m.cull_mode == CullMode::Back ? GL_BACK : GL_FRONT);
    }
    if (m.depth_test) glEnable(GL_DEPTH_TEST);
    else glDisable(GL_DEPTH_TEST);
    glDepthMask(m.depth_write && !m.is_transparent() ? GL_TRUE : GL_FALSE);
    if (m.is_transparent()) {
        glEnable(GL_BLEND);
        if (m.blend_mode == BlendMode::Add) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
}

void Renderer::_draw_one(Frame& f, const DrawEntry& e, ShaderProgram* p, bool depth_only) {
    p->set("u_model", e.model);
    if (!depth_only) {
        p->set("u_normal_matrix", e.normal_matrix);
        p->set("u_light_enabled", int(e.light_mask));
        Vec4 mod = e.item->modulate;
        p->set("u_modulate", Vec4(srgb_to_linear(Vec3(mod)), mod.a));
    }
    glBindVertexArray(e.gpu->vao);
    GLenum prim = gl_primitive(e.primitive);
    if (e.gpu->index_count)
        glDrawElementsInstanced(prim, e.gpu->index_count, GL_UNSIGNED_INT, nullptr, e.instances);
    else
        glDrawArraysInstanced(prim, 0, e.gpu->vertex_count, e.instances);
    ++(depth_only ? _stats.shadow_draw_calls : _stats.draw_calls);
}

void Renderer::_draw_entries(Frame& f, bool transparent) {
    for (auto& e : transparent ? f.transparent : f.opaque) {
        if (f.last_program != e.program) {
            e.program->use();
            f.last_material = nullptr;
        }
        _set_frame_uniforms(f, e.program);
        _set_material(f, e.program, *e.material);
        _draw_one(f, e, e.program, false);
    }
}

void Renderer::_shadow_pass(const RenderScene& scene, Frame& f) {
    if (!f.sun) return;
    const LightItem& sun = *f.sun;
    if (_shadow_tex_size != shadow_map_size) {
        if (_shadow_tex) glDeleteTextures(1, &_shadow_tex);
        if (!_shadow_fbo) glGenFramebuffers(1, &_shadow_fbo);
        glGenTextures(1, &_shadow_tex);
        glBindTexture(GL_TEXTURE_2D, _shadow_tex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT32F, shadow_map_size, shadow_map_size, 0, GL_DEPTH_COMPONENT,
                     GL_FLOAT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glBindFramebuffer(GL_FRAMEBUFFER, _shadow_fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, _shadow_tex, 0);
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        _shadow_tex_size = shadow_map_size;
    }
    // A sphere holding the near part of the view, fixed to whole shadow texels in the light's frame
    // so the shadow edges do not crawl as the camera moves.
    float dist = std::max(sun.shadow_max_distance, 1.0f);
    float r = dist * 0.6f;
    Vec3 forward = safe_normalize(-scene.camera.transform.basis[2]);
    Mat3 light_basis = basis_looking_at(safe_normalize(-sun.transform.basis[2]));
    Vec3 centre_abs = f.cam_pos + forward * (dist * 0.4f);
    float texel = 2 * r / float(shadow_map_size);
    Vec3 ls = glm::transpose(light_basis) * centre_abs;
    ls.x = std::floor(ls.x / texel) * texel;
    ls.y = std::floor(ls.y / texel) * texel;
    Vec3 centre_rel = light_basis * ls - f.cam_pos;
    Transform3D eye(light_basis, centre_rel + light_basis[2] * (r * 4));
    Mat4 light_view = eye.affine_inverse().to_mat4();
    Mat4 ortho = _reversed ? glm::orthoRH_ZO(-r, r, -r, r, 0.0f, r * 8) : glm::orthoRH_NO(-r, r, -r, r, 0.0f, r * 8);
    f.shadow_clip = ortho * light_view;
    Mat4 bias = glm::translate(Mat4(1), Vec3(0.5f, 0.5f, _reversed ? 0.0f : 0.5f)) *
                glm::scale(Mat4(1), Vec3(0.5f, 0.5f, _reversed ? 1.0f : 0.5f));
    f.shadow_tex = bias * f.shadow_clip;
    f.shadow = true;
    f.shadow_radius = r;
    f.shadow_centre = centre_rel;
    f.shadow_texel = texel * (1.0f + sun.shadow_bias * 10.0f);
    f.shadow_fade_from = dist * 0.8f;

    glBindFramebuffer(GL_FRAMEBUFFER, _shadow_fbo);
    glViewport(0, 0, shadow_map_size, shadow_map_size);
    glClearDepth(1.0);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.0f);
    Mat3 to_light = glm::transpose(light_basis);
    for (auto& e : f.opaque) {
        if (!e.item->cast_shadow || !e.material->cast_shadow || !(sun.cull_mask & e.item->layers)) continue;
        if (!e.material->depth_write || e.material->unshaded) continue;
        Vec3 p = to_light * (e.centre - centre_rel);
        if (std::abs(p.x) > r + e.radius || std::abs(p.y) > r + e.radius) continue;
        ShaderProgram* prog = _program(*e.material, false, true);
        if (!prog) continue;
        prog->use();
        prog->set("u_shadow_matrix", f.shadow_clip);
        prog->set("TIME", f.time);
        prog->set("u_camera_position", f.cam_pos);
        _draw_one(f, e, prog, true);
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    f.last_program = nullptr;
    f.last_material = nullptr;
}

void Renderer::_sky(const RenderScene& scene, Frame& f) {
    const Environment* env = f.env;
    if (!env || env->background != Background::Sky) return;
    std::string defines;
    std::string code;
    if (env->sky_material) {
        code = env->sky_material->code;
        defines = "#define HAS_SKY_FN\n";
    }
    std::string key = "K" + std::to_string(std::hash<std::string>()(code));
    std::string error;
    ShaderProgram* p = _build(key, defines, code, glsl::SKY_VERTEX, glsl::SKY_FRAGMENT, &error);
    if (env->sky_material) env->sky_material->compile_error = error;
    if (!p) return;
    p->use();
    p->set("u_inv_projection", f.inv_proj);
    p->set("u_inv_view_rot", f.inv_view_rot);
    p->set("u_far_depth", _reversed ? 0.0f : 1.0f);
    p->set("u_top", srgb_to_linear(Vec3(env->sky_top_color)));
    p->set("u_horizon", srgb_to_linear(Vec3(env->sky_horizon_color)));
    p->set("u_bottom", srgb_to_linear(Vec3(env->ground_bottom_color)));
    p->set("u_ground_horizon", srgb_to_linear(Vec3(env->ground_horizon_color)));
    p->set("u_energy", env->sky_energy);
    Vec3 sun_dir(0, 1, 0), sun_color(0);
    for (auto& l : scene.lights)
        if (l.type == LightType::Directional) {
            sun_dir = safe_normalize(l.transform.basis[2]);
            sun_color = srgb_to_linear(Vec3(l.color)) * l.energy * 4.0f;
            break;
        }
    p->set("u_sun_dir", sun_dir);
    p->set("u_sun_color", sun_color);
    p->set("u_camera_position", f.cam_pos);
    p->set("u_fog_color", f.fog_color);
    p->set("u_fog_sky_affect", env->fog_sky_affect);
    p->set("TIME", f.time);
    if (env->sky_material) {
        f.last_material = nullptr;
        f.last_program = p;
        _set_material(f, p, *env->sky_material);
    }
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDepthFunc(_reversed ? GL_GEQUAL : GL_LEQUAL);
    glBindVertexArray(_empty_vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++_stats.draw_calls;
    f.last_program = nullptr;
    f.last_material = nullptr;
}

void Renderer::_decals(const RenderScene& scene, Frame& f, RenderTarget& target) {
    ShaderProgram* p = _build("D", "", "", glsl::DECAL_VERTEX, glsl::DECAL_FRAGMENT, nullptr);
    if (!p) return;
    if (!_decal_cube) _decal_cube = box_mesh(Vec3(1));
    const GpuMeshBuffers* cube = _decal_cube->gpu(0);
    glBindFramebuffer(GL_FRAMEBUFFER, target.color_only_fbo);
    p->use();
    p->set("u_view_rot", f.view_rot);
    p->set("u_projection", f.proj);
    p->set("u_inv_projection", f.inv_proj);
    p->set("u_inv_view_rot", f.inv_view_rot);
    p->set("u_viewport_size", Vec2(f.width, f.height));
    p->set("u_depth_to_ndc", _reversed ? Vec2(1, 0) : Vec2(2, -1));
    p->set("u_depth", 0);
    p->set("u_texture", 1);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, target.depth);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);  // the far side of the box, so a camera inside it still sees the decal
    glEnable(GL_BLEND);
    glBlendFunc(GL_DST_COLOR, GL_ZERO);
    glBindVertexArray(cube->vao);
    for (auto& d : scene.decals) {
        Transform3D t = d.transform.scaled(d.size);
        t.origin -= f.cam_pos;
        Mat4 model = t.to_mat4();
        p->set("u_model", model);
        p->set("u_inv_model", glm::inverse(model));
        p->set("u_modulate", Vec4(srgb_to_linear(Vec3(d.modulate)), d.modulate.a));
        p->set("u_albedo_mix", d.albedo_mix);
        p->set("u_fades", Vec2(d.upper_fade, d.lower_fade));
        p->set("u_distance_fade", Vec3(d.distance_fade ? 1.0f : 0.0f, d.distance_fade_begin, d.distance_fade_length));
        unsigned tex = d.texture ? d.texture->gl_texture() : 0;
        p->set("u_has_texture", tex ? 1 : 0);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, tex);
        glActiveTexture(GL_TEXTURE0);
        glDrawElements(GL_TRIANGLES, cube->index_count, GL_UNSIGNED_INT, nullptr);
        ++_stats.draw_calls;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, target.hdr_fbo);
    f.last_program = nullptr;
    f.last_material = nullptr;
}

void Renderer::_glow(const Environment& env, RenderTarget& target) {
    ShaderProgram* down = _build("GD", "", "", glsl::FULLSCREEN_VERTEX, glsl::GLOW_DOWNSAMPLE_FRAGMENT, nullptr);
    ShaderProgram* blur = _build("GB", "", "", glsl::FULLSCREEN_VERTEX, glsl::GLOW_BLUR_FRAGMENT, nullptr);
    if (!down || !blur) return;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(_empty_vao);
    glActiveTexture(GL_TEXTURE0);
    unsigned source = target.hdr_color;
    int sw = target.width, sh = target.height;
    for (int i = 0; i < RenderTarget::GLOW_LEVELS; ++i) {
        int w = target.glow_w[i], h = target.glow_h[i];
        glViewport(0, 0, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, target.glow_fbo[i]);
        down->use();
        down->set("u_source", 0);
        down->set("u_texel", Vec2(0.5f / sw, 0.5f / sh) * 1.0f);
        down->set("u_first", i == 0 ? 1 : 0);
        down->set("u_threshold", env.glow_hdr_threshold);
        down->set("u_bloom", env.glow_bloom);
        glBindTexture(GL_TEXTURE_2D, source);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        blur->use();
        blur->set("u_source", 0);
        glBindFramebuffer(GL_FRAMEBUFFER, target.glow_tmp_fbo[i]);
        blur->set("u_step", Vec2(1.0f / w, 0));
        glBindTexture(GL_TEXTURE_2D, target.glow_tex[i]);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindFramebuffer(GL_FRAMEBUFFER, target.glow_fbo[i]);
        blur->set("u_step", Vec2(0, 1.0f / h));
        glBindTexture(GL_TEXTURE_2D, target.glow_tmp_tex[i]);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        source = target.glow_tex[i];
        sw = w;
        sh = h;
    }
}

void Renderer::_tonemap(const Environment* env, RenderTarget& target, unsigned output_fbo) {
    ShaderProgram* p = _build("T", "", "", glsl::FULLSCREEN_VERTEX, glsl::TONEMAP_FRAGMENT, nullptr);
    if (!p) return;
    glBindFramebuffer(GL_FRAMEBUFFER, output_fbo);
    glViewport(0, 0, target.width, target.height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    p->use();
    p->set("u_hdr", 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, target.hdr_color);
    bool glow = env && env->glow_enabled;
    p->set("u_glow", glow ? 1 : 0);
    const char* names[] = {"u_glow0", "u_glow1", "u_glow2", "u_glow3"};
    for (int i = 0; i < RenderTarget::GLOW_LEVELS; ++i) {
        p->set(names[i], 1 + i);
        glActiveTexture(GL_TEXTURE1 + i);
        glBindTexture(GL_TEXTURE_2D, target.glow_tex[i]);
    }
    glActiveTexture(GL_TEXTURE0);
    p->set("u_glow_intensity", env ? env->glow_intensity : 0.0f);
    p->set("u_glow_strength", env ? env->glow_strength : 0.0f);
    p->set("u_tonemap", env ? int(env->tonemap_mode) : 0);
    p->set("u_exposure", env ? env->tonemap_exposure : 1.0f);
    p->set("u_white", env ? env->tonemap_white : 1.0f);
    p->set("u_saturation", env && env->adjustment_enabled ? env->adjustment_saturation : 1.0f);
    glBindVertexArray(_empty_vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

void Renderer::render(const RenderScene& scene, RenderTarget& target, unsigned output_fbo) {
    if (!gl_context_alive() || target.width <= 0 || target.height <= 0) return;
    _reversed = epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control");
    if (!_empty_vao) glGenVertexArrays(1, &_empty_vao);
    _stats = {};
    Frame f;
    f.id = ++_frame_id;
    f.width = target.width;
    f.height = target.height;
    f.cam_pos = scene.camera.transform.origin;
    f.view_rot = view_rotation(scene.camera.transform);
    f.inv_view_rot = glm::transpose(f.view_rot);
    f.proj = camera_projection(scene.camera, float(f.width) / float(f.height), _reversed);
    f.inv_proj = glm::inverse(f.proj);
    f.time = float(scene.time);
    f.env = scene.environment.get();
    if (f.env) {
        f.ambient = srgb_to_linear(Vec3(f.env->ambient_light_color)) * f.env->ambient_light_energy;
        if (f.env->fog_enabled) {
            f.fog_color = Vec4(srgb_to_linear(Vec3(f.env->fog_light_color)), 1);
            f.fog_params = {f.env->fog_density, f.env->fog_height, f.env->fog_height_density};
        }
    }
    if (_reversed) glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    glFrontFace(GL_CW);
    _collect(scene, f);
    _shadow_pass(scene, f);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, _shadow_tex);
    glActiveTexture(GL_TEXTURE0);

    glBindFramebuffer(GL_FRAMEBUFFER, target.scene_fbo());
    glViewport(0, 0, f.width, f.height);
    Vec4 clear = scene.clear_color;
    if (f.env && f.env->background == Background::Color) clear = f.env->background_color;
    Vec3 lc = srgb_to_linear(Vec3(clear));
    if (f.fog_color.a > 0.5f && f.env->background != Background::Sky)
        lc = glm::mix(lc, Vec3(f.fog_color), f.env->fog_sky_affect);
    glClearColor(lc.r, lc.g, lc.b, 1);
    glClearDepth(_reversed ? 0.0 : 1.0);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDepthFunc(_reversed ? GL_GEQUAL : GL_LEQUAL);
    _draw_entries(f, false);
    _sky(scene, f);
    glDepthFunc(_reversed ? GL_GEQUAL : GL_LEQUAL);
    if (!scene.decals.empty()) {
        target.resolve();
        _decals(scene, f, target);
        glDepthFunc(_reversed ? GL_GEQUAL : GL_LEQUAL);
        _draw_entries(f, true);
    } else {
        _draw_entries(f, true);
        target.resolve();
    }
    glDepthMask(GL_TRUE);
    if (f.env && f.env->glow_enabled) _glow(*f.env, target);
    _tonemap(f.env, target, output_fbo);

    // Leave the state the interface expects.
    if (_reversed) glClipControl(GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
    glFrontFace(GL_CCW);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDepthFunc(GL_LESS);
    glBindVertexArray(0);
    glUseProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, output_fbo);
}

}  // namespace eng
