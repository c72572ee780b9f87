#pragma once
// The forward renderer: shadow map of the sun, opaque objects, sky, decals, transparent objects into
// an HDR target, then glow and tone mapping into the output framebuffer. One per GL context.
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/render/render_scene.h"
#include "engine/render/render_target.h"
#include "engine/render/shader_program.h"

namespace eng {

struct LightList;

struct RenderStats {
    int draw_calls = 0;
    int objects_culled = 0;
    int shadow_draw_calls = 0;
    int shadow_redraws = 0;  // 1 when the sun's kept shadow map of still casters was drawn anew
    int shadow_moving_draws = 0;  // casters that move, drawn over the kept map (here or for a view before)
    long triangles = 0, shadow_triangles = 0;
    int light_refs = 0;  // lights summed over the draws (over draw_calls: lights per draw)
    // With Renderer::profile_passes: milliseconds of each pass, the GL work finished around it, the
    // CPU time the calling thread spent in it (its own work and the driver's vertex work), and that
    // of every thread of the process (the rasteriser's too: what a busy machine stretches least).
    std::vector<std::pair<const char*, double>> pass_ms, pass_cpu_ms, pass_work_ms;
    int width = 0, height = 0;  // of the target drawn
};

class Renderer {
public:
    static Renderer& get();
    // Frees every GL object (before the context goes).
    static void shutdown();

    // Draws the scene into target's buffers and the final picture into output_fbo, of the target's
    // size or, when given, of this larger one (the picture is then scaled up on its way out).
    void render(const RenderScene& scene, RenderTarget& target, unsigned output_fbo, int output_width = 0,
                int output_height = 0);
    // True where the device can keep depth reversed in a float buffer (GL 4.5 or ARB_clip_control).
    bool reversed_depth() const { return _reversed; }
    const RenderStats& stats() const { return _stats; }
    int shadow_map_size = 2048;
    // How many times smaller than the picture the environment's volumetric fog and ambient
    // occlusion are drawn (the quality the frame time allows); 0: not at all.
    int effects_divisor = 2;
    // Waits for the GL around each pass to time it (slower: for benchmarks only).
    bool profile_passes = false;
    // With profile_passes: the stats of every render since the reader last cleared it (off-screen
    // views first, in the order they were drawn, then the window's).
    std::vector<RenderStats> profiled_renders;

    ~Renderer();

private:
    Renderer();
    struct Frame;
    struct DrawEntry;
    void _pack_lights(const RenderScene& scene, Frame& f);
    static LightList _light_list(const Frame& f, const DrawItem& item, const Vec3& lo, const Vec3& hi);
    void _set_lights(Frame& f, ShaderProgram* p, const LightList& list);
    // The material's program, as chosen before while the material is unchanged.
    ShaderProgram* _program(const Material& m, bool instanced_unused, bool depth_only);
    ShaderProgram* _choose_program(const Material& m, bool depth_only);
    ShaderProgram* _build(const std::string& key, const std::string& defines, const std::string& user_code,
                          const char* vs, const char* fs, std::string* error_out);
    void _collect(const RenderScene& scene, Frame& f);
    void _shadow_pass(const RenderScene& scene, Frame& f);
    void _draw_entries(Frame& f, bool transparent);
    void _draw_one(Frame& f, const DrawEntry& e, ShaderProgram* p, bool depth_only);
    void _set_frame_uniforms(Frame& f, ShaderProgram* p);
    void _set_material(Frame& f, ShaderProgram* p, const Material& m);
    ShaderProgram* _sky_program(const Environment& env);
    void _set_sky_uniforms(const RenderScene& scene, Frame& f, ShaderProgram* p);
    void _sky(const RenderScene& scene, Frame& f);
    // The sky rendered into a small cube map (for reflections and aerial perspective).
    void _sky_cube(const RenderScene& scene, Frame& f);
    // Draws faces [first, first + count) of the sky into a cube map of that size.
    void _sky_faces(const RenderScene& scene, Frame& f, ShaderProgram* p, unsigned tex, unsigned fbo, int size,
                    int first, int count);
    // The background from the environment's cached sky; false while the cache is being drawn.
    bool _cached_sky(const RenderScene& scene, Frame& f);
    void _decals(const RenderScene& scene, Frame& f, RenderTarget& target);
    void _glow(const Environment& env, RenderTarget& target);
    // Volumetric fog and ambient occlusion into target.effects_tex; false when neither is on.
    bool _environment_effects(Frame& f, RenderTarget& target);
    // At the target's size into output_fbo.
    void _tonemap(const Environment* env, RenderTarget& target, unsigned output_fbo, bool effects);
    // The tone-mapped picture (target.ldr_tex) smoothed across edges, or scaled up, into output_fbo.
    void _fxaa(RenderTarget& target, unsigned output_fbo, int width, int height);
    void _upscale(RenderTarget& target, unsigned output_fbo, int width, int height);
    // Ends the pass named (with profile_passes on).
    void _pass_done(const char* name);

    bool _reversed = false;
    std::map<std::string, std::unique_ptr<ShaderProgram>> _programs;
    std::map<std::string, std::string> _failed;
    unsigned _empty_vao = 0;
    // The sun's shadow maps, one per shadow frame in use (the window's view; views elsewhere that
    // share one frame, such as a ship's windows). Each keeps the map of its still casters, and the
    // map sampled when moving casters are drawn over a copy of it.
    struct ShadowSlot {
        unsigned kept_fbo = 0, kept_tex = 0, fbo = 0, tex = 0;
        int size = 0;
        uint64_t frame_key = 0;
        bool valid = false;
        std::unordered_map<uint64_t, uint64_t> kept;  // the casters in the kept map, with their state
        // The map drawn each frame matches the kept one except in these texel boxes (x, y, width,
        // height), where the moving casters were drawn; unless it is out of step as a whole.
        bool copy_in_step = false;
        std::vector<glm::ivec4> copy_dirty;
        uint64_t last_used = 0;  // render id
        // What the sampled map was last drawn for (frame, time, moving casters): a view of the same
        // frame rendered again at that time samples it as it is.
        uint64_t drawn_for = 0;
        unsigned sampled = 0;
        void release();
    };
    static constexpr int SHADOW_SLOTS = 2;
    ShadowSlot _shadow_slots[SHADOW_SLOTS];
    ShadowSlot& _shadow_slot(uint64_t frame_key);
    unsigned _shadow_sampled = 0;
    unsigned _cube_fbo = 0, _cube_tex = 0;
    uint64_t _cube_drawn_for = 0;  // what the sky's cube map shows now
    struct SkyCache {
        size_t code = 0;  // hash of the sky code drawn in it
        int size = 0;
        int faces = 0;  // faces drawn so far
        unsigned tex = 0, fbo = 0;
    } _sky_cache;
    struct ShadowCache {
        Vec3 sun_dir{0};
        // Each caster seen lately: the state of its placement and for how many frames it has held.
        struct Track {
            uint64_t state = 0;
            int still_frames = 0;
            uint64_t seen = 0;
        };
        std::unordered_map<uint64_t, Track> tracks;
    } _shadow_cache;
    // Draws the casters into fbo's depth; with boxes (one per caster), each only within its own
    // (scissored).
    void _draw_casters(Frame& f, const std::vector<const DrawEntry*>& casters, unsigned fbo, bool clear,
                       const std::vector<glm::ivec4>* boxes = nullptr);
    // Writes the depth texture's values into to_fbo's depth within the boxes.
    void _copy_depth(unsigned from_tex, unsigned to_fbo, const std::vector<glm::ivec4>& boxes);
    unsigned _depth_read_sampler = 0;
    // The shadow map compared at its nearest texel: the air's light, smoothed by its many steps.
    unsigned _shadow_nearest_sampler = 0;
    std::shared_ptr<Mesh> _decal_cube;
    uint64_t _frame_id = 0;
    double _pass_start = 0, _pass_cpu_start = 0, _pass_work_start = 0;
    RenderStats _stats;
};

}  // namespace eng
