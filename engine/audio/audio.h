#pragma once
// The sound output: one SDL audio device (or a null device when there is no sound card or no
// display), a mixer of named buses with a volume in dB and a mute switch, and the voices that
// stream players start. Every bus feeds "Master", which always exists.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/audio/audio_stream.h"
#include "engine/audio/audio_stream_player.h"

namespace eng {

float db_to_linear(float db);
float linear_to_db(float linear);

// One sound being played: a stream's cursor resampled to the output rate.
class Voice {
public:
    Voice(std::shared_ptr<const AudioStream> stream, int output_rate);
    // Adds frames of stereo output (scaled by gain) to out; marks the voice finished at the end.
    void mix_into(float* out, int frames, float gain);
    // Moves on by output frames without producing sound (the null device).
    void skip(int frames);
    // Seconds into the stream (within one turn of a looped stream).
    double position_seconds() const;
    bool finished() const { return _finished.load(); }

    std::atomic<float> volume_db{0.0f};
    std::atomic<int> bus{0};

private:
    int _buffered() const { return int(_buffer.size() / 2) - _start; }
    bool _fill(int needed);

    std::shared_ptr<const AudioStream> _stream;
    std::unique_ptr<StreamCursor> _cursor;
    double _step;                // source frames per output frame
    std::vector<float> _buffer;  // stereo source frames read ahead
    int _start = 0;              // first frame of _buffer still needed
    double _frac = 0;            // read position, in frames from _start
    bool _ended = false;
    std::atomic<double> _source_pos{0.0};
    std::atomic<bool> _finished{false};
};

class AudioServer {
public:
    static constexpr int OUTPUT_RATE = 44100;

    static AudioServer& get();
    ~AudioServer();

    // Opens the device unless there is no display, the audio driver is the dummy one, or the
    // null device was chosen; called on first use. True when real sound comes out.
    bool open_device();
    void use_null_device();
    bool has_device() const { return _device != 0; }

    // --- buses ---
    int bus_count() const;
    // The bus of that name, created when missing, placed at the end.
    int add_bus(const std::string& name);
    // -1 when there is no bus of that name.
    int bus_index(const std::string& name) const;
    std::string bus_name(int index) const;
    void set_bus_volume_db(const std::string& bus, float db);
    float bus_volume_db(const std::string& bus) const;
    void set_bus_mute(const std::string& bus, bool mute);
    bool is_bus_mute(const std::string& bus) const;

    // --- voices ---
    std::shared_ptr<Voice> start(std::shared_ptr<const AudioStream> stream, float volume_db, const std::string& bus);
    void stop(const std::shared_ptr<Voice>& voice);
    int voice_count() const;

    // Writes the mix of the playing voices as interleaved stereo (the device's callback; tests
    // call it on the null device). Finished voices are dropped.
    void mix(float* out, int frames);

private:
    AudioServer();
    float _bus_gain(int index) const;

    struct Bus {
        std::string name;
        std::atomic<float> volume_db{0.0f};
        std::atomic<bool> mute{false};
    };
    mutable std::mutex _mutex;
    std::vector<std::unique_ptr<Bus>> _buses;
    std::vector<std::shared_ptr<Voice>> _voices;
    uint32_t _device = 0;
    bool _tried = false;
    bool _null = false;
};

}  // namespace eng
