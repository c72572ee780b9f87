/*
 * Synthesises stereo background loops by adding swelling sine drones, filtered noise and decaying
 * chimes, then writes them as Ogg Vorbis files. A recipe chosen by place name supplies the
 * numbers; one pass over the frames lays down drones and noise, the chimes are mixed on top, and a
 * last pass limits the peak. The loop closes because drones and swells complete whole cycles, the
 * noise filter has already settled into the loop, and chime tails wrap round to the start.
 */
#include "tools/assetgen/ambience_sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>

#include "tools/assetgen/ogg_vorbis_writer.h"

namespace assetgen {

namespace {

// Frames per channel: 22050 * 64 = 1,411,200. Interleaved stereo buffers hold twice as many
// floats.
constexpr size_t FRAMES = size_t(AMBIENCE_RATE * AMBIENCE_SECONDS);
constexpr double TWO_PI = 6.283185307179586;

// Every periodic part repeats a whole number of times in the loop, so the end meets the start.
double loop_frequency(double hz) { return std::max(1.0, std::round(hz * AMBIENCE_SECONDS)) / AMBIENCE_SECONDS; }

// The pitch is snapped to a multiple of 1/64 Hz first: 164.8 Hz would make 10547.2 cycles per
// loop, so it becomes 10547 cycles, about 164.797 Hz.
double phase_at(size_t frame, double hz) { return TWO_PI * loop_frequency(hz) * double(frame) / AMBIENCE_RATE; }

// Slow swell between lo and hi, `cycles` times per loop.
double swell(size_t frame, int cycles, double lo, double hi, double offset = 0.0) {
    double s = 0.5 + 0.5 * std::sin(TWO_PI * cycles * double(frame) / double(FRAMES) + offset);
    return lo + (hi - lo) * s;
}

// Fully determined by its seed, so the same recipe gives the same noise on each run.
struct Lcg {
    uint64_t state;
    double next() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // The top 53 bits fit a double exactly; the result lies in [-1, 1).
        return double(state >> 11) / double(1ULL << 53) * 2.0 - 1.0;
    }
};

// White noise through a one-pole low-pass. The filter runs over the loop twice and keeps the
// second pass, so its state at the start is the state at the end: the loop has no seam.
std::vector<float> looped_noise(uint64_t seed, double cutoff_hz) {
    Lcg rng{seed};
    std::vector<float> white(FRAMES);
    for (auto& w : white) w = float(rng.next());
    // Share of the distance to the input covered per sample; a 380 Hz cutoff gives about 0.103.
    double a = 1.0 - std::exp(-TWO_PI * cutoff_hz / AMBIENCE_RATE);
    std::vector<float> out(FRAMES);
    double y = 0.0;
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < FRAMES; ++i) {
            y += a * (white[i] - y);
            out[i] = float(y);
        }
    // The tiny starting value keeps the division below defined for silence. Scaling to a peak of 1
    // makes noise_gain mean the same at any cutoff.
    float peak = 1e-6f;
    for (float v : out) peak = std::max(peak, std::abs(v));
    for (auto& v : out) v /= peak;
    return out;
}

struct Drone {
    double hz;
    double gain;
    int swell_cycles;
};

struct Chime {
    double at_seconds;
    double hz;
    double gain;
    double decay_seconds;
    double pan;  // -1 left .. 1 right
};

struct Recipe {
    std::vector<Drone> drones;
    double noise_cutoff_hz;
    double noise_gain;
    int noise_swell_cycles;
    std::vector<Chime> chimes;
    uint64_t seed;
};

Recipe recipe_for(const std::string& place) {
    if (place == "planet")
        return {{{110.0, 0.05, 2}, {164.8, 0.035, 3}, {220.0, 0.025, 5}, {329.6, 0.012, 4}},
                380.0, 0.22, 3,
                {{3.0, 1318.5, 0.05, 2.6, -0.4}, {11.5, 987.8, 0.04, 2.2, 0.5}, {19.0, 1174.7, 0.045, 3.0, 0.1},
                 {27.5, 1568.0, 0.03, 2.0, -0.6}, {36.0, 1318.5, 0.04, 2.8, 0.4}, {44.5, 880.0, 0.045, 3.2, -0.2},
                 {52.0, 1760.0, 0.025, 1.8, 0.6}, {59.5, 1046.5, 0.04, 2.4, -0.3}},
                0x706c616e6574ULL};
    if (place == "space")
        return {{{55.0, 0.08, 1}, {82.4, 0.05, 2}, {164.8, 0.02, 3}, {246.9, 0.012, 5}, {659.3, 0.006, 7}},
                900.0, 0.05, 2,
                {{8.0, 2093.0, 0.02, 5.0, -0.5}, {30.0, 1760.0, 0.02, 6.0, 0.5}, {50.0, 2637.0, 0.015, 5.0, 0.0}},
                0x7370616365ULL};
    if (place == "ship")
        return {{{60.0, 0.07, 4}, {120.0, 0.04, 3}, {180.0, 0.015, 2}, {240.0, 0.01, 5}},
                1400.0, 0.1, 4,
                {{16.0, 1046.5, 0.015, 0.35, 0.3}, {16.25, 1318.5, 0.015, 0.35, 0.3}, {48.0, 880.0, 0.012, 0.5, -0.3}},
                0x73686970ULL};
    return {};
}

void add_chime(std::vector<float>& out, const Chime& chime) {
    const size_t start = size_t(chime.at_seconds * AMBIENCE_RATE);
    // After six decay times the level is down to e^-6, about 0.25 %, so the cut is inaudible. The
    // cap at one loop keeps a chime from wrapping onto itself.
    const size_t length = std::min(FRAMES, size_t(chime.decay_seconds * 6.0 * AMBIENCE_RATE));
    // Equal-power panning: the squares of both gains add up to 1. A pan of -0.4 gives about 0.84
    // left and 0.55 right.
    const double left = std::sqrt(0.5 * (1.0 - chime.pan)), right = std::sqrt(0.5 * (1.0 + chime.pan));
    for (size_t k = 0; k < length; ++k) {
        double t = double(k) / AMBIENCE_RATE;
        // A 20 ms ramp from zero avoids a click at the strike.
        double attack = std::min(1.0, t / 0.02);
        double env = attack * std::exp(-t / chime.decay_seconds);
        double v = chime.gain * env *
                   (std::sin(TWO_PI * chime.hz * t) + 0.3 * std::sin(TWO_PI * chime.hz * 2.01 * t));
        size_t i = (start + k) % FRAMES;  // a chime near the end rings on into the start
        out[2 * i] += float(v * left);
        out[2 * i + 1] += float(v * right);
    }
}

}  // namespace

std::vector<float> synthesise_ambience(const std::string& place) {
    Recipe recipe = recipe_for(place);
    if (recipe.drones.empty()) return {};
    std::vector<float> out(FRAMES * 2, 0.0f);
    auto noise_left = looped_noise(recipe.seed, recipe.noise_cutoff_hz);
    // A different seed makes the right channel's noise independent of the left's, which spreads it
    // across the stereo field.
    auto noise_right = looped_noise(recipe.seed ^ 0x9e3779b97f4a7c15ULL, recipe.noise_cutoff_hz);
    for (size_t i = 0; i < FRAMES; ++i) {
        double drone = 0.0;
        for (size_t d = 0; d < recipe.drones.size(); ++d) {
            const Drone& dr = recipe.drones[d];
            // The drone's index is its swell offset in radians, so the drones do not all start at
            // the same point of their swell.
            drone += dr.gain * swell(i, dr.swell_cycles, 0.55, 1.0, double(d)) * std::sin(phase_at(i, dr.hz));
        }
        double gust = recipe.noise_gain * swell(i, recipe.noise_swell_cycles, 0.35, 1.0);
        // Four cycles per loop, moving the drones up to 15 % towards one side and back.
        double width = 0.15 * std::sin(phase_at(i, 1.0 / 16.0));
        out[2 * i] = float(drone * (1.0 + width) + gust * noise_left[i]);
        out[2 * i + 1] = float(drone * (1.0 - width) + gust * noise_right[i]);
    }
    for (const auto& chime : recipe.chimes) add_chime(out, chime);
    float peak = 1e-6f;
    for (float v : out) peak = std::max(peak, std::abs(v));
    // Only ever turns down: a peak of 1.4 gives 0.5, while a loop already below 0.7 keeps its
    // level.
    const float scale = std::min(1.0f, 0.7f / peak);
    for (auto& v : out) v *= scale;
    return out;
}

bool generate_ambience(const std::string& root) {
    const std::string dir = root + "/assets/audio";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    bool ok = true;
    for (const char* place : {"planet", "space", "ship"}) {
        auto samples = synthesise_ambience(place);
        // The write stands before ok, so one failed file does not stop the others from being
        // tried.
        ok = write_ogg_vorbis(dir + "/amb_" + place + ".ogg", samples, 2, AMBIENCE_RATE) && ok;
    }
    return ok;
}

}  // namespace assetgen
