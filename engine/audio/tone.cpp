#include "engine/audio/tone.h"

#include <algorithm>
#include <cmath>

namespace eng {

std::vector<int16_t> fading_tone(double freq, double seconds, int rate, double amplitude) {
    // The product is nudged before taking its whole part: 22050 x 0.18 must give 3969 even when
    // the duration arrives as a float a hair below 0.18.
    double exact = double(rate) * std::max(seconds, 0.0);
    auto n = int64_t(std::floor(exact + 1e-4));
    std::vector<int16_t> out(size_t(std::max<int64_t>(n, 0)));
    for (int64_t i = 0; i < n; ++i) {
        double s = std::sin(2.0 * M_PI * freq * double(i) / rate) * amplitude * (1.0 - double(i) / double(n));
        out[size_t(i)] = int16_t(std::clamp(std::trunc(s), -32768.0, 32767.0));
    }
    return out;
}

std::shared_ptr<AudioStreamSample> fading_tone_stream(double freq, double seconds, int rate, double amplitude) {
    return std::make_shared<AudioStreamSample>(fading_tone(freq, seconds, rate, amplitude), rate, 1);
}

}  // namespace eng
