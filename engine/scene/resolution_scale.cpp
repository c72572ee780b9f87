#include "engine/scene/resolution_scale.h"

#include <algorithm>
#include <cmath>

namespace eng {

void ResolutionScale::fix(float scale) {
    _dynamic = false;
    _scale = std::clamp(std::isfinite(scale) ? scale : MAX_SCALE, MIN_SCALE, MAX_SCALE);
}

void ResolutionScale::follow(float target_ms) {
    _dynamic = true;
    _target_ms = target_ms > 0 && std::isfinite(target_ms) ? target_ms : 33.3f;
    _sum_ms = 0;
    _frames = 0;
}

void ResolutionScale::frame_took(double ms) {
    if (!_dynamic || !(ms >= 0) || !std::isfinite(ms)) return;
    _sum_ms += ms;
    if (++_frames < FRAMES_PER_DECISION) return;
    double mean = _sum_ms / _frames;
    _sum_ms = 0;
    _frames = 0;
    // The pixel work follows the square of the scale: a step toward the scale that would meet the
    // target, a few steps at most at once, up only when well under it (no back and forth). A scale
    // fixed below the floor before following is only ever raised.
    float wanted = _scale;
    if (mean > _target_ms * 1.05) wanted = _scale * float(std::sqrt(_target_ms / mean));
    else if (mean < _target_ms * 0.7) wanted = _scale + STEP;
    wanted = std::clamp(wanted, _scale - 4 * STEP, _scale + STEP);
    _scale = std::clamp(std::round(wanted / STEP) * STEP, std::min(_scale, DYNAMIC_FLOOR), MAX_SCALE);
}

bool ResolutionScale::configure(const ConfigFile& settings, float default_target_ms, std::string* error) {
    Variant v = settings.get_value("graphics", "resolution_scale", "auto");
    if (v.is_number()) {
        fix(float(v.get<double>()));
        return true;
    }
    follow(default_target_ms);
    if (v.is_string() && v.get<std::string>() == "auto") return true;
    if (error) *error = "resolution_scale : un nombre entre 0.5 et 1 ou \"auto\" attendu";
    return false;
}

ResolutionScale& window_resolution() {
    static ResolutionScale scale;
    return scale;
}

}  // namespace eng
