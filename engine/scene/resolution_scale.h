#pragma once
// The share of the window's size the 3D picture is drawn at before it is scaled up to the window
// (the interface is drawn at the window's own size afterwards). Fixed, or, when dynamic, chosen
// from the measured frame times: lowered while frames take longer than the target (never below
// DYNAMIC_FLOOR), raised again while they take well under it.
#include <string>

#include "engine/core/config_file.h"

namespace eng {

class ResolutionScale {
public:
    static constexpr float MIN_SCALE = 0.5f, MAX_SCALE = 1.0f, STEP = 0.05f;
    static constexpr int FRAMES_PER_DECISION = 20;
    // The lowest share a dynamic scale lowers itself to. Where the frame is bound by the vertices
    // (software GL shades them on the calling thread) a smaller picture saves little, and below
    // this the picture turns visibly soft.
    static constexpr float DYNAMIC_FLOOR = 0.85f;

    float scale() const { return _scale; }
    bool dynamic() const { return _dynamic; }
    float target_ms() const { return _target_ms; }
    // How many times smaller than the 3D picture the environment's costlier effects (volumetric
    // fog, ambient occlusion) are drawn: 2 while the scale holds at EFFECTS_MIN_SCALE or more, and
    // always at a fixed scale; 4 below it, so they stay while the frame time is short of its target.
    static constexpr float EFFECTS_MIN_SCALE = 0.75f;
    int effects_divisor() const { return !_dynamic || _scale >= EFFECTS_MIN_SCALE - 1e-4f ? 2 : 4; }
    // A fixed scale, clamped to [MIN_SCALE, MAX_SCALE].
    void fix(float scale);
    // Chosen toward this frame time from now on, starting from the current scale.
    void follow(float target_ms);
    // One frame's measured time (ignored when fixed).
    void frame_took(double ms);
    // From the section "graphics" of a settings file: "resolution_scale" a number fixes the scale,
    // "auto" or no key lets it follow default_target_ms. False (and left dynamic) on any other value.
    bool configure(const ConfigFile& settings, float default_target_ms, std::string* error = nullptr);

private:
    float _scale = 1.0f;
    bool _dynamic = false;
    float _target_ms = 33.3f;
    double _sum_ms = 0;
    int _frames = 0;
};

// The window's 3D resolution (render_scene_tree follows it).
ResolutionScale& window_resolution();

}  // namespace eng
