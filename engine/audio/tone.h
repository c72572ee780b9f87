#pragma once
// Beeps and hums made in code: a sine that fades linearly to silence, as mono 16-bit PCM.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/audio_stream.h"

namespace eng {

// n = the whole part of rate x seconds samples; sample i is the whole part (toward zero) of
// sin(2 pi freq i / rate) x amplitude x (1 - i / n).
std::vector<int16_t> fading_tone(double freq, double seconds, int rate = 22050, double amplitude = 9000);
std::shared_ptr<AudioStreamSample> fading_tone_stream(double freq, double seconds, int rate = 22050,
                                                      double amplitude = 9000);

}  // namespace eng
