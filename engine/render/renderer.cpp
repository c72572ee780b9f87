// The forward renderer's frame (renderer.h). Index of this file:
//   helpers           the default and error materials, camera-relative matrices, bounds
//   programs          building, keying and choosing a material's program
//   lights            packing the scene's lights; the local lights that reach one draw
//   collect           the scene's instances into sorted opaque and transparent draws
//   uniforms, draws   frame, material and light uniforms; one draw, a list of draws
//   render            one frame's passes, in order
#include "engine/render/renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/log.h"
#include "engine/render/color_space.h"
#include "engine/render/gl_context.h"
#include "engine/render/gpu_layout.h"
#include "engine/render/primitives.h"
#include "engine/render/renderer_frame.h"
#include "engine/render/shader_sources.h"

namespace eng {

namespace {

// Grows each time the renderer's programs are dropped, so that no material keeps one of them.
uint64_t g_program_generation = 1;

// Stands in for a surface without a material. As a static it outlives the frame, so draw entries
// can keep its address.
const StandardMaterial& default_material() {
    static StandardMaterial m;
    return m;
}

// Unshaded magenta for draws whose own program failed to build. Being a standard material, it
// compiles none of the failing user code.
const StandardMaterial& error_material() {
    static StandardMaterial m;
    m.albedo = {1, 0, 1, 1};
    m.unshaded = true;
    return m;
}

// With scale and skew removed the basis is a pure rotation, whose transpose is its inverse.
// Translation is left out because relative_model already subtracts the camera's position.
Mat4 view_rotation(const Transform3D& camera) { return Mat4(glm::transpose(orthonormalized(camera.basis))); }

Mat4 relative_model(const Transform3D& t, const Vec3& camera_position) {
    Transform3D rel = t;
    // Subtracting before the matrix is built keeps large coordinates out of it: an item at 1000.5
    // seen from 1000 gets a translation of 0.5.
    rel.origin -= camera_position;
    return rel.to_mat4();
}

void transformed_bounds(const Mat4& m, const Vec3& lo, const Vec3& hi, Vec3& out_lo, Vec3& out_hi) {
    // A rotated box needs all eight corners: one from -1 to 1 turned 45 degrees about y reaches
    // about 1.41 along x and z. Corner 0 sets the result, so the incoming out values are not read.
    for (int corner = 0; corner < 8; ++corner) {
        Vec3 p = Vec3(m * Vec4(corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z, 1));
        out_lo = corner ? glm::min(out_lo, p) : p;
        out_hi = corner ? glm::max(out_hi, p) : p;
    }
}

}  // namespace

Renderer& Renderer::get() {
    static std::unique_ptr<Renderer> instance;
    if (!instance) instance.reset(new Renderer());
    return *instance;
}

void Renderer::shutdown() {
    Renderer& r = get();
    // Materials remember raw program pointers together with this number. Raising it before the
    // programs are freed makes _program() choose again rather than return a dangling pointer.
    ++g_program_generation;
    r._programs.clear();
    r._failed.clear();
    r._decal_cube.reset();
    // Deleting needs a live context. The names after this block are zeroed either way, so a later
    // frame makes new objects instead of using stale names.
    if (gl_context_alive()) {
        if (r._empty_vao) glDeleteVertexArrays(1, &r._empty_vao);
        for (ShadowSlot& slot : r._shadow_slots) slot.release();
        if (r._cube_fbo) glDeleteFramebuffers(1, &r._cube_fbo);
        if (r._cube_tex) glDeleteTextures(1, &r._cube_tex);
        if (r._sky_cache.fbo) glDeleteFramebuffers(1, &r._sky_cache.fbo);
        if (r._sky_cache.tex) glDeleteTextures(1, &r._sky_cache.tex);
        r._sky_cache = {};
        if (r._depth_read_sampler) glDeleteSamplers(1, &r._depth_read_sampler);
        if (r._shadow_nearest_sampler) glDeleteSamplers(1, &r._shadow_nearest_sampler);
    }
    r._depth_read_sampler = r._shadow_nearest_sampler = 0;
    r._empty_vao = r._cube_fbo = r._cube_tex = r._shadow_sampled = 0;
    r._cube_drawn_for = 0;
    for (ShadowSlot& slot : r._shadow_slots) slot = {};
    r._shadow_cache = {};
}

Renderer::Renderer() {}

// Works as a lap timer: each call books the time since the previous one under name and starts the
// next lap. A null name only starts a lap, as render() does at the beginning of a frame.
void Renderer::_pass_done(const char* name) {
    if (!profile_passes) return;
    // GL queues its work, so without waiting for it the cost of a pass would be booked under a
    // later one.
    glFinish();
    double now = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
    auto clock_ms = [](clockid_t clock) {
        timespec t{};
        clock_gettime(clock, &t);
        return t.tv_sec * 1e3 + t.tv_nsec * 1e-6;
    };
    // The thread clock counts this thread alone and the process clock all threads, so work a GL
    // driver does on its own threads shows up only in the second.
    double cpu_now = clock_ms(CLOCK_THREAD_CPUTIME_ID), work_now = clock_ms(CLOCK_PROCESS_CPUTIME_ID);
    if (name) {
        _stats.pass_ms.emplace_back(name, now - _pass_start);
        _stats.pass_cpu_ms.emplace_back(name, cpu_now - _pass_cpu_start);
        _stats.pass_work_ms.emplace_back(name, work_now - _pass_work_start);
    }
    _pass_start = now;
    _pass_cpu_start = cpu_now;
    _pass_work_start = work_now;
}

Renderer::~Renderer() = default;

// Returns the program cached under key, or builds it. Null means the build failed; error_out then
// gets the message, also when the failure is an old one.
ShaderProgram* Renderer::_build(const std::string& key, const std::string& defines, const std::string& user_code,
                                const char* vs, const char* fs, std::string* error_out) {
    auto it = _programs.find(key);
    if (it != _programs.end()) return it->second.get();
    // Failures are remembered too; otherwise a broken shader would be compiled and logged again
    // for each material that asks for it.
    auto failed = _failed.find(key);
    if (failed != _failed.end()) {
        if (error_out) *error_out = failed->second;
        return nullptr;
    }
    auto p = std::make_unique<ShaderProgram>();
    std::string error;
    // Each stage gets the user's code without the entry functions of other stages, which may use
    // names that exist only there.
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

namespace {

// The fields of a material that shape its program, as bits (with the code's serial for a shader).
uint64_t program_state(const Material& m) {
    // Packs what _choose_program() looks at into one number, so that an unchanged material costs a
    // comparison instead of building a key string. An unshaded additive one sets bits 0 and 2,
    // giving 5. A field that starts to affect the defines needs a bit here too, or the old program
    // stays in use after it changes.
    uint64_t bits = uint64_t(m.unshaded) | uint64_t(m.no_fog) << 1 | uint64_t(m.blend_mode == BlendMode::Add) << 2 |
                    uint64_t(m.transparency == Transparency::AlphaScissor) << 3;
    if (auto* sm = dynamic_cast<const ShaderMaterial*>(&m)) {
        const ShaderMaterial::CodeFacts& facts = sm->code_facts();
        // The code's serial sits above bit 15, clear of the flags, so new code changes the state
        // even when the flags stay the same.
        return bits | uint64_t(facts.vertex) << 4 | uint64_t(facts.fragment) << 5 | uint64_t(sm->camera_placed) << 10 |
               uint64_t(sm->still_shadow) << 11 | facts.serial << 16;
    }
    auto& s = static_cast<const StandardMaterial&>(m);
    return bits | uint64_t(s.vertex_color) << 6 | uint64_t(s.albedo_texture != nullptr) << 7 |
           uint64_t(s.billboard) << 8 | uint64_t(s.fixed_size) << 9;
}

}  // namespace

ShaderProgram* Renderer::_program(const Material& m, bool, bool depth_only) {
    Material::ProgramChoice& choice = m.program_choice;
    uint64_t state = program_state(m);
    // A change of state or generation discards both remembered programs, the colour one and the
    // depth-only one, since both depend on the same fields.
    if (choice.generation != g_program_generation || choice.state != state) {
        choice = {};
        choice.generation = g_program_generation;
        choice.state = state;
    }
    // A separate flag marks the choice as made, because null is a valid result: a material whose
    // program failed is not looked up again on each draw.
    if (!choice.chosen[depth_only]) {
        choice.programs[depth_only] = _choose_program(m, depth_only);
        choice.chosen[depth_only] = true;
    }
    return choice.programs[depth_only];
}

ShaderProgram* Renderer::_choose_program(const Material& m, bool depth_only) {
    std::string defines;
    auto define = [&](bool on, const char* name) {
        if (on) defines += std::string("#define ") + name + "\n";
    };
    // These lines also form the cache key below, so materials that yield the same defines in the
    // same order share one program.
    define(depth_only, "DEPTH_ONLY");
    define(m.unshaded, "UNSHADED");
    define(m.no_fog, "NO_FOG");
    define(m.blend_mode == BlendMode::Add, "ADDITIVE");
    define(m.transparency == Transparency::AlphaScissor, "ALPHA_SCISSOR");
    if (auto* sm = dynamic_cast<const ShaderMaterial*>(&m)) {
        // With still_shadow the depth-only variant leaves out the user's vertex function, so the
        // shadow is cast by the mesh as it was before that function moves it.
        define(sm->code_facts().vertex && !(depth_only && sm->still_shadow), "HAS_VERTEX_FN");
        define(sm->code_facts().fragment, "HAS_FRAGMENT_FN");
        define(sm->camera_placed, "CAMERA_PLACED");
        // The U and S prefixes keep user shaders and standard materials apart in the one program
        // map.
        std::string key = "U" + std::to_string(std::hash<std::string>()(sm->code)) + defines;
        std::string error;
        ShaderProgram* p = _build(key, defines, sm->code, glsl::SCENE_VERTEX, glsl::SCENE_FRAGMENT, &error);
        // Empty after success. A remembered failure fills it as well, so each material that shares
        // the broken code gets the message.
        sm->compile_error = error;
        return p;
    }
    auto& s = static_cast<const StandardMaterial&>(m);
    define(s.vertex_color, "VERTEX_COLOR");
    define(s.albedo_texture != nullptr, "ALBEDO_TEXTURE");
    define(s.billboard, "BILLBOARD");
    define(s.fixed_size, "FIXED_SIZE");
    return _build("S" + defines, defines, "", glsl::SCENE_VERTEX, glsl::SCENE_FRAGMENT, nullptr);
}

// Fills f.lights, la, lb, lc and ld in step: index i means the same light in all of them, and the
// light lists of the draws store such indices.
void Renderer::_pack_lights(const RenderScene& scene, Frame& f) {
    for (auto& l : scene.lights) {
        Vec3 forward = safe_normalize(-l.transform.basis[2]);
        bool directional = l.type == LightType::Directional;
        Vec3 radiance = srgb_to_linear(Vec3(l.color)) * l.energy;
        // The first directional light with a shadow becomes the sun and goes into its own uniforms
        // instead of the arrays. Later ones fall through and are packed as ordinary directional
        // lights.
        if (directional && l.shadow && !f.sun) {
            f.sun = &l;
            f.sun_direction = -forward;
            f.sun_radiance = radiance;
            continue;
        }
        float type = directional ? 0.0f : l.type == LightType::Omni ? 1.0f : 2.0f;
        f.lights.push_back(&l);
        // The xyz part is the direction towards a directional light, but a position relative to
        // the camera for the others; w tells the shader which one it has.
        f.la.push_back(Vec4(directional ? -forward : l.transform.origin - f.cam_pos, type));
        f.lb.push_back(Vec4(radiance, l.range));
        // Stores the cosine so that a cone test needs no angle: 45 degrees gives about 0.707. The
        // clamp below 90 keeps it above zero.
        f.lc.push_back(Vec4(forward, std::cos(glm::radians(std::clamp(l.spot_angle, 0.0f, 89.9f)))));
        f.ld.push_back(Vec4(l.attenuation, l.spot_attenuation, 0, 0));
    }
}

// The scene shader keeps the local lights that reach a pixel as bits and decodes at most four.
static_assert(MAX_DRAW_LOCAL <= 4);

// Picks the lights for one draw from its camera-relative bounds. The result is ordered
// directional, omni, spot, which _set_lights() relies on when it sends the boundaries between the
// kinds.
LightList Renderer::_light_list(const Frame& f, const DrawItem& item, const Vec3& lo, const Vec3& hi) {
    LightList list;
    list.sun = f.sun && (f.sun->cull_mask & item.layers);
    // Local lights ranked by their distance to the part of the bounds nearest the camera, so a large
    // draw (a terrain chunk) takes the lamps around the viewer rather than those at its middle.
    Vec3 focus = glm::clamp(Vec3(0), lo, hi);
    // This sphere around the box decides whether a light reaches the draw at all; focus only ranks
    // those that do. The camera is at the origin here, so focus is the point of the box nearest to
    // it, or the origin itself from inside.
    Vec3 centre = (lo + hi) * 0.5f;
    float radius = glm::length(hi - lo) * 0.5f;
    std::pair<float, uint16_t> local[MAX_DRAW_LOCAL];
    int local_count = 0, directional = 0;
    // Indices are stored in 16 bits, which caps how many lights are looked at.
    for (size_t i = 0; i < f.lights.size() && i < 0xFFFF; ++i) {
        const LightItem& l = *f.lights[i];
        if (!(l.cull_mask & item.layers)) continue;
        if (l.type == LightType::Directional) {
            if (directional < MAX_DRAW_DIRECTIONAL) list.index[list.count++] = uint16_t(i), ++directional;
            continue;
        }
        Vec3 pos = Vec3(f.la[i]);
        if (glm::length(pos - centre) > l.range + radius) continue;
        float d = glm::length(pos - focus);
        if (local_count == MAX_DRAW_LOCAL && d >= local[local_count - 1].first) continue;
        // Insertion into a short list sorted by distance; when it is full the farthest drops out.
        // With room for three and 2, 5, 9 held, a light at 4 leaves 2, 4, 5.
        int at = std::min(local_count, MAX_DRAW_LOCAL - 1);
        while (at > 0 && local[at - 1].first > d) {
            local[at] = local[at - 1];
            --at;
        }
        local[at] = {d, uint16_t(i)};
        local_count = std::min(local_count + 1, MAX_DRAW_LOCAL);
    }
    list.directional = list.count;
    // Going through the kinds one at a time groups omni before spot, while each group stays sorted
    // near to far.
    for (LightType type : {LightType::Omni, LightType::Spot})
        for (int i = 0; i < local_count; ++i)
            if (f.lights[local[i].second]->type == type) list.index[list.count++] = local[i].second;
    list.omni = uint8_t(std::count_if(local, local + local_count, [&](const std::pair<float, uint16_t>& l) {
        return f.lights[l.second]->type == LightType::Omni;
    }));
    return list;
}

void Renderer::_collect(const RenderScene& scene, Frame& f) {
    const CameraParams& cam = scene.camera;
    float aspect = float(f.width) / float(std::max(f.height, 1));
    // Passing the camera's own origin gives a frustum relative to the camera, the same space as
    // the bounds tested against it below.
    Frustum frustum = camera_frustum(cam, aspect, cam.transform.origin);
    // Has to run before the items are visited, since _light_list() reads the packed lights and the
    // sun.
    _pack_lights(scene, f);
    auto add_surface = [&](const DrawItem& item, const GpuMeshBuffers* gpu, const Surface& s, int instances,
                           const DrawEntry& base, bool in_view) {
        const Material* m = item.material_override ? item.material_override.get() : s.material.get();
        if (!m) m = &default_material();
        // A material may chain further passes; each becomes a draw of its own and is sorted by its
        // own priority and transparency.
        for (const Material* pass = m; pass; pass = pass->next_pass.get()) {
            DrawEntry e = base;
            e.material = pass;
            e.gpu = gpu;
            e.primitive = s.primitive;
            e.instances = instances;
            if (!in_view) {
                // Out of view, a surface matters only for the shadow it may cast into view, so
                // transparent passes are dropped.
                if (!pass->is_transparent() && f.sun) f.shadow_only.push_back(e);
                continue;
            }
            (pass->is_transparent() ? f.transparent : f.opaque).push_back(e);
        }
    };
    for (auto& item : scene.items) {
        if (!(item.layers & cam.cull_mask)) {
            ++_stats.objects_culled;
            continue;
        }
        Vec3 lo, hi;
        if (!item.multimesh && !item.mesh) continue;
        if (item.custom_bounds) {
            lo = item.bounds_lo;
            hi = item.bounds_hi;
        } else if (item.multimesh) {
            item.multimesh->bounds(lo, hi);
        } else {
            item.mesh->bounds(lo, hi);
        }
        DrawEntry base;
        base.item = &item;
        base.model = relative_model(item.transform, f.cam_pos);
        // The inverse transpose keeps normals perpendicular under uneven scale: stretching x by 2
        // multiplies a normal's x by 0.5.
        base.normal_matrix = glm::transpose(glm::inverse(item.transform.basis));
        Vec3 wlo(0), whi(0);
        transformed_bounds(base.model, lo, hi, wlo, whi);
        // detail_reach scales both ends of the range alike, so a near form and a far form that
        // share a distance still swap at the same place.
        if (outside_visibility_range(item.visibility_range_begin * cam.detail_reach,
                                     item.visibility_range * cam.detail_reach, wlo, whi) ||
            (!cam.orthogonal && below_screen_share(item.min_screen_share, wlo, whi, f.proj[1][1]))) {
            ++_stats.objects_culled;
            continue;
        }
        // The margin of 0.01 gives flat boxes, such as a plane's, some thickness and avoids
        // culling right at the edge of the view.
        bool in_view = !item.shadow_only &&
                       (!item.frustum_cull || frustum.intersects_box(wlo - Vec3(0.01f), whi + Vec3(0.01f)));
        // An object outside the view still counts as culled, but goes on if the sun may throw its
        // shadow into the picture.
        if (!in_view) {
            ++_stats.objects_culled;
            if (!f.sun || !item.cast_shadow) continue;
        }
        base.centre = (wlo + whi) * 0.5f;
        base.radius = glm::length(whi - wlo) * 0.5f;
        base.distance = glm::length(base.centre);
        base.lights = _light_list(f, item, wlo, whi);
        if (item.multimesh) {
            MultiMesh& mm = *item.multimesh;
            int n = mm.draw_count();
            if (n <= 0 || !mm.mesh) continue;
            // gpu() has to come before gpu_instances(), because it decides between the baked form
            // (one instance) and the instanced one.
            for (int si = 0; si < mm.mesh->surface_count(); ++si)
                if (auto* g = mm.gpu(si)) add_surface(item, g, mm.mesh->surfaces()[si], mm.gpu_instances(), base, in_view);
        } else {
            for (int si = 0; si < item.mesh->surface_count(); ++si)
                if (auto* g = item.mesh->gpu(si)) add_surface(item, g, item.mesh->surfaces()[si], 1, base, in_view);
        }
    }
    for (auto* list : {&f.opaque, &f.transparent})
        for (auto& e : *list) {
            e.program = _program(*e.material, false, false);
            // Swapping the material as well as the program keeps the two matched when the uniforms
            // are set.
            if (!e.program) {
                e.material = &error_material();
                e.program = _program(*e.material, false, false);
            }
        }
    // Grouping by program after priority saves program switches; the pointer order itself has no
    // meaning.
    std::stable_sort(f.opaque.begin(), f.opaque.end(), [](const DrawEntry& a, const DrawEntry& b) {
        if (a.material->render_priority != b.material->render_priority)
            return a.material->render_priority < b.material->render_priority;
        if (a.program != b.program) return a.program < b.program;
        // Near to far, so the depth test spares the shading of hidden pixels.
        return a.distance < b.distance;
    });
    // Far to near, because blending needs what lies behind to be there already. Program changes
    // are accepted for that; only the priority comes first.
    std::stable_sort(f.transparent.begin(), f.transparent.end(), [](const DrawEntry& a, const DrawEntry& b) {
        if (a.material->render_priority != b.material->render_priority)
            return a.material->render_priority < b.material->render_priority;
        return a.distance > b.distance;
    });
}

void Renderer::_set_frame_uniforms(Frame& f, ShaderProgram* p) {
    // Uniforms stay with their program, so these are sent once per program and frame, at its first
    // use.
    auto& stamp = f.prepared[p];
    if (stamp == f.id) return;
    stamp = f.id;
    p->set("u_view_rot", f.view_rot);
    p->set("u_inv_view_rot", f.inv_view_rot);
    p->set("u_projection", f.proj);
    p->set("u_camera_position", f.cam_pos);
    p->set("u_viewport_size", Vec2(f.width, f.height));
    p->set("TIME", f.time);
    p->set("u_sun_direction", f.sun_direction);
    p->set("u_sun_radiance", f.sun_radiance);
    // Forgets which lights the program held, so the next _set_lights() sends its list even if it
    // equals the last one.
    f.uploaded_lights.erase(p);
    // Sampler uniforms hold texture unit numbers: 1 matches the unit on which render() binds the
    // shadow map, 0 the unit of the albedo texture.
    p->set("u_shadow_map", 1);
    p->set("u_shadow_matrix", f.shadow_tex);
    p->set("u_shadow_texel", f.shadow_texel);
    p->set("u_shadow_fade_from", f.shadow ? f.shadow_fade_from : 1e30f);
    p->set("u_ambient", f.ambient);
    p->set("u_fog_color", f.fog_color);
    p->set("u_fog_params", f.fog_params);
    p->set("u_albedo_tex", 0);
    p->set("u_sky_cube", SKY_CUBE_UNIT);
    p->set("u_sky_reflections", f.sky_reflections);
    p->set("u_fog_aerial", f.fog_aerial);
}

void Renderer::_set_material(Frame& f, ShaderProgram* p, const Material& m) {
    // Both have to match: the uniforms belong to the program, while the cull, depth and blend
    // state belongs to the material.
    if (f.last_material == &m && f.last_program == p) return;
    f.last_material = &m;
    f.last_program = p;
    p->set("u_alpha_scissor", m.alpha_scissor_threshold);
    if (auto* s = dynamic_cast<const StandardMaterial*>(&m)) {
        // Colours are authored in sRGB and lit in linear space; alpha is a coverage and passes
        // through unchanged.
        p->set("u_albedo", Vec4(srgb_to_linear(Vec3(s->albedo)), s->albedo.a));
        p->set("u_roughness", s->roughness);
        p->set("u_metallic", s->metallic);
        // Zero is sent when emission is off, since the program may still hold the value of the
        // material before.
        p->set("u_emission", s->emission_enabled ? srgb_to_linear(Vec3(s->emission)) * s->emission_energy : Vec3(0));
        p->set("u_uv_scale", s->uv_scale);
        p->set("u_uv_offset", s->uv_offset);
        if (s->albedo_texture) {
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, s->albedo_texture->gl_texture());
        }
    } else if (auto* sm = dynamic_cast<const ShaderMaterial*>(&m)) {
        // Neutral values, so nothing set for an earlier material leaks into a user shader.
        p->set("u_albedo", Vec4(1));
        p->set("u_roughness", 1.0f);
        p->set("u_metallic", 0.0f);
        p->set("u_emission", Vec3(0));
        p->set("u_uv_scale", Vec2(1));
        p->set("u_uv_offset", Vec2(0));
        int unit = SHADER_TEXTURE_UNIT;
        for (auto& uniform : sm->uniforms) {
            const auto& name = uniform.first;  // a named reference, which every compiler lets a lambda capture
            std::visit(
                [&](auto& v) {
                    using T = std::decay_t<decltype(v)>;
                    if constexpr (std::is_same_v<T, std::shared_ptr<Texture>>) {
                        glActiveTexture(GL_TEXTURE0 + unit);
                        glBindTexture(GL_TEXTURE_2D, v ? v->gl_texture() : 0);
                        // Sends the unit just bound, then moves on to the next. A null texture
                        // unbinds its unit but still uses it up, so each sampler keeps one of its
                        // own.
                        p->set(name, unit++);
                    } else {
                        p->set(name, v);
                    }
                },
                uniform.second);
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
    // Transparent surfaces do not write depth, whatever depth_write says; otherwise one could hide
    // another that is blended after it.
    glDepthMask(m.depth_write && !m.is_transparent() ? GL_TRUE : GL_FALSE);
    if (m.is_transparent()) {
        glEnable(GL_BLEND);
        if (m.blend_mode == BlendMode::Add) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
}

void Renderer::_set_lights(Frame& f, ShaderProgram* p, const LightList& list) {
    auto held = f.uploaded_lights.find(p);
    // Neighbouring draws often share their lights, so an equal list costs only this comparison.
    if (held != f.uploaded_lights.end() && held->second == list) return;
    f.uploaded_lights[p] = list;
    p->set("u_sun_on", list.sun ? 1 : 0);
    p->set("u_directional_end", int(list.directional));
    // With 1 directional, 2 omni and 1 spot light the boundaries are 1 and 3 and the count is 4,
    // so index 0 is directional, 1 and 2 are omni, and 3 is the spot.
    p->set("u_spot_start", int(list.directional + list.omni));
    p->set("u_light_count", int(list.count));
    if (!list.count) return;
    Vec4 a[MAX_DRAW_LIGHTS], b[MAX_DRAW_LIGHTS], c[MAX_DRAW_LIGHTS], d[MAX_DRAW_LIGHTS];
    for (int i = 0; i < list.count; ++i) {
        // Copies the chosen lights into compact arrays, so the shader loops from 0 to the count
        // without a table of indices.
        int at = list.index[i];
        a[i] = f.la[at], b[i] = f.lb[at], c[i] = f.lc[at], d[i] = f.ld[at];
    }
    p->set_array("u_light_a", a, list.count);
    p->set_array("u_light_b", b, list.count);
    p->set_array("u_light_c", c, list.count);
    p->set_array("u_light_d", d, list.count);
}

// Expects the program in use, with its frame and material uniforms set. Depth-only draws skip
// normals, lights and tint, which do not affect depth.
void Renderer::_draw_one(Frame& f, const DrawEntry& e, ShaderProgram* p, bool depth_only) {
    p->set("u_model", e.model);
    if (!depth_only) {
        p->set("u_normal_matrix", e.normal_matrix);
        _set_lights(f, p, e.lights);
        Vec4 mod = e.item->modulate;
        p->set("u_modulate", Vec4(srgb_to_linear(Vec3(mod)), mod.a));
    }
    glBindVertexArray(e.gpu->vao);
    GLenum prim = gl_primitive(e.primitive);
    // An index buffer sets the number of corners, otherwise the vertices do: 36 indices drawn 10
    // times count as 360 corners, or 120 triangles.
    long vertices = long(e.gpu->ibo ? e.gpu->index_count : e.gpu->vertex_count) * e.instances;
    if (e.primitive == PrimitiveType::Triangles) (depth_only ? _stats.shadow_triangles : _stats.triangles) += vertices / 3;
    if (!depth_only) _stats.light_refs += e.lights.count + e.lights.sun;
    if (e.gpu->ibo)
        glDrawElementsInstanced(prim, e.gpu->index_count, GL_UNSIGNED_INT, nullptr, e.instances);
    else
        glDrawArraysInstanced(prim, 0, e.gpu->vertex_count, e.instances);
    ++(depth_only ? _stats.shadow_draw_calls : _stats.draw_calls);
}

void Renderer::_draw_entries(Frame& f, bool transparent) {
    for (auto& e : transparent ? f.transparent : f.opaque) {
        // _set_material() records the program, so this compares with the previous draw. Clearing
        // last_material makes the new program receive the material's uniforms even if the material
        // is the same.
        if (f.last_program != e.program) {
            e.program->use();
            f.last_material = nullptr;
        }
        _set_frame_uniforms(f, e.program);
        _set_material(f, e.program, *e.material);
        _draw_one(f, e, e.program, false);
    }
}

void Renderer::render(const RenderScene& scene, RenderTarget& target, unsigned output_fbo, int output_width,
                      int output_height) {
    if (!gl_context_alive() || target.width <= 0 || target.height <= 0) return;
    if (output_width <= 0 || output_height <= 0) output_width = target.width, output_height = target.height;
    // Reversed depth (near 1, far 0) spreads float precision better over distance, but needs
    // glClipControl for a clip range of 0 to 1. The projection, clear depth and depth test below
    // all follow this flag and must agree.
    _reversed = epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control");
    if (!_empty_vao) glGenVertexArrays(1, &_empty_vao);
    _stats = {};
    // Starts the clock after the statistics were reset, so that "collect" does not include time
    // from before this frame.
    _pass_done(nullptr);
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
            f.fog_aerial = f.env->fog_aerial_perspective;
        }
    }
    if (_reversed) glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    // The meshes wind their front faces clockwise, the opposite of GL's default.
    glFrontFace(GL_CW);
    // Comes first because it finds the sun and fills the draw lists that the later passes work
    // from.
    _collect(scene, f);
    _pass_done("collect");
    // Aerial fog needs the sky cube as much as reflections do, so either one has it drawn;
    // sky_reflections then tells the shader whether to reflect it. Without a cube for this frame
    // the aerial share is set to 0.
    if (f.env && f.env->background == Background::Sky && (f.env->sky_reflections || f.fog_aerial > 0)) {
        _sky_cube(scene, f);
        f.sky_reflections = f.env->sky_reflections ? 1.0f : 0.0f;
    } else {
        f.fog_aerial = 0;
    }
    glActiveTexture(GL_TEXTURE0 + SKY_CUBE_UNIT);
    glBindTexture(GL_TEXTURE_CUBE_MAP, _cube_tex);
    glActiveTexture(GL_TEXTURE0);
    _pass_done("sky cube");
    _shadow_pass(scene, f);
    _pass_done("shadow");
    // Rebinds the map after the shadow pass, on the unit that u_shadow_map names, then returns to
    // unit 0, where materials bind their albedo.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, _shadow_sampled);
    glActiveTexture(GL_TEXTURE0);

    glBindFramebuffer(GL_FRAMEBUFFER, target.scene_fbo());
    glViewport(0, 0, f.width, f.height);
    Vec4 clear = scene.clear_color;
    if (f.env && f.env->background == Background::Color) clear = f.env->background_color;
    Vec3 lc = srgb_to_linear(Vec3(clear));
    // Alpha is set to 1 only where fog was enabled above, which also proves that f.env is not null
    // here.
    if (f.fog_color.a > 0.5f && f.env->background != Background::Sky)
        lc = glm::mix(lc, Vec3(f.fog_color), f.env->fog_sky_affect);
    glClearColor(lc.r, lc.g, lc.b, 1);
    // The far end of the depth range, which is 0 when reversed.
    glClearDepth(_reversed ? 0.0 : 1.0);
    // glClear respects the depth mask, so a transparent material drawn last could otherwise leave
    // the old depth in place.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDepthFunc(_reversed ? GL_GEQUAL : GL_LEQUAL);
    _draw_entries(f, false);
    _pass_done("opaque");
    // Drawn after the opaque surfaces, so their depth can spare the sky's shading where they cover
    // it.
    _sky(scene, f);
    _pass_done("sky");
    glDepthFunc(_reversed ? GL_GEQUAL : GL_LEQUAL);
    if (!scene.decals.empty()) {
        // Decals read the scene's depth, so the samples are resolved before them. Transparent
        // surfaces come after the decals and are not resolved again in this branch; without decals
        // they are drawn multisampled first and resolved with the rest.
        target.resolve();
        _decals(scene, f, target);
        glDepthFunc(_reversed ? GL_GEQUAL : GL_LEQUAL);
        _draw_entries(f, true);
    } else {
        _draw_entries(f, true);
        target.resolve();
    }
    _pass_done("decals, transparent");
    bool effects = _environment_effects(f, target);
    _pass_done("fog, occlusion");
    // Transparent draws turn depth writing off, so it is turned on again here.
    glDepthMask(GL_TRUE);
    if (f.env && f.env->glow_enabled) _glow(*f.env, target);
    _pass_done("glow");
    // A smaller picture is scaled up after its tone map: the filter then reads a quarter of the
    // pixels' worth of tone mapping, in 8-bit texels.
    bool upscale = output_width != target.width || output_height != target.height;
    if (scene.screen_space_aa || upscale) {
        // Anti-aliasing and scaling work on the finished 8-bit picture, so the tone map goes to an
        // intermediate buffer first. When neither is wanted it writes straight to the output.
        _tonemap(f.env, target, target.ldr_fbo, effects);
        if (scene.screen_space_aa) _fxaa(target, output_fbo, output_width, output_height);
        else _upscale(target, output_fbo, output_width, output_height);
    } else {
        _tonemap(f.env, target, output_fbo, effects);
    }
    _pass_done("tone map");
    _stats.width = target.width;
    _stats.height = target.height;
    if (profile_passes) profiled_renders.push_back(_stats);

    // Leave the state the interface expects.
    if (_reversed) glClipControl(GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
    // The renderer's clockwise winding and its depth, cull and blend settings are global GL state
    // and would otherwise carry over into whatever draws next.
    glFrontFace(GL_CCW);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDepthFunc(GL_LESS);
    glBindVertexArray(0);
    glUseProgram(0);
    // Leaves the output bound, so drawing that follows lands on top of the finished picture.
    glBindFramebuffer(GL_FRAMEBUFFER, output_fbo);
}

}  // namespace eng
