#pragma once
// The buffers one viewport renders into: an HDR colour and float depth (multisampled when asked,
// then resolved), and the chain of half-size pictures the glow is blurred in.
namespace eng {

struct RenderTarget {
    static constexpr int GLOW_LEVELS = 3;
    int width = 0, height = 0, msaa = 1;
    unsigned msaa_fbo = 0, msaa_color = 0, msaa_depth = 0;
    unsigned hdr_fbo = 0, hdr_color = 0, depth = 0;
    unsigned color_only_fbo = 0;  // the resolved colour alone (decals read the depth meanwhile)
    unsigned glow_fbo[GLOW_LEVELS] = {}, glow_tex[GLOW_LEVELS] = {};
    unsigned glow_tmp_fbo[GLOW_LEVELS] = {}, glow_tmp_tex[GLOW_LEVELS] = {};
    int glow_w[GLOW_LEVELS] = {}, glow_h[GLOW_LEVELS] = {};
    unsigned ldr_fbo = 0, ldr_tex = 0;  // the tone-mapped picture before the anti-aliasing pass
    // At a fraction of the size (1 / effects_divisor): the air's scattered light (rgb) and what
    // reaches the eye of the surface behind it, its ambient occlusion included (a).
    unsigned effects_fbo = 0, effects_tex = 0;
    int effects_w = 0, effects_h = 0, effects_divisor = 0;

    RenderTarget() = default;
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    void ensure(int w, int h, int samples);
    // (Re)makes the effects' picture at 1 / divisor of the size (at least one pixel).
    void ensure_effects(int divisor);
    void release();
    // The framebuffer the scene is drawn into (multisampled or not).
    unsigned scene_fbo() const { return msaa > 1 ? msaa_fbo : hdr_fbo; }
    // Copies the multisampled picture and depth into the resolved ones (nothing without MSAA).
    void resolve() const;
};

}  // namespace eng
