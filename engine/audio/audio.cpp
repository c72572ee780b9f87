/*
 * Turns streams into device output. start() opens the device on first use, wraps the stream in a
 * Voice and adds it to the list that mix() walks on SDL's audio thread. Each voice pulls source
 * frames from its cursor, resamples them and adds them to the block, scaled by its own volume, its
 * bus and the master bus. One mutex guards the voice and bus lists, while volumes, mutes and play
 * positions are atomics that can change during a mix.
 */
#include "engine/audio/audio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/log.h"

namespace eng {

float db_to_linear(float db) { return std::pow(10.0f, db / 20.0f); }
// Zero and negative input have no logarithm, so they give a floor of -200 dB.
float linear_to_db(float linear) { return linear > 0 ? 20.0f * std::log10(linear) : -200.0f; }

// --- voice ---

Voice::Voice(std::shared_ptr<const AudioStream> stream, int output_rate)
    : _stream(std::move(stream)), _cursor(_stream->open()), _step(double(_stream->rate()) / output_rate) {}

// Reads ahead in blocks of 512 frames until needed frames lie past _start. False means the stream
// ended first, though fewer frames may remain. Indexes into _buffer count floats, two per frame.
bool Voice::_fill(int needed) {
    constexpr int CHUNK = 512;
    while (_buffered() < needed && !_ended) {
        // Dropping used frames only after 2048 of them avoids shifting the buffer for each output
        // frame.
        if (_start > 4 * CHUNK) {
            _buffer.erase(_buffer.begin(), _buffer.begin() + 2 * _start);
            _start = 0;
        }
        size_t old = _buffer.size();
        _buffer.resize(old + 2 * CHUNK);
        int got = _cursor->read(_buffer.data() + old, CHUNK);
        _buffer.resize(old + 2 * size_t(std::max(got, 0)));
        // A cursor returns a short block only at its end, so one short read stops all further
        // reading.
        if (got < CHUNK) _ended = true;
    }
    return _buffered() >= needed;
}

// Resamples by linear interpolation between neighbouring source frames. A 22050 Hz stream has a
// step of 0.5, so source values 0.2 and 0.4 come out as 0.2, 0.3, 0.4.
void Voice::mix_into(float* out, int frames, float gain) {
    for (int i = 0; i < frames; ++i) {
        int i0 = int(_frac);
        // Interpolation wants two frames. The second call accepts a single one, so the last frame
        // of a stream is still played, held flat by b = a.
        if (!_fill(i0 + 2) && !_fill(i0 + 1)) {
            _finished = true;
            break;
        }
        const float* a = &_buffer[2 * size_t(_start + i0)];
        const float* b = _buffered() > i0 + 1 ? a + 2 : a;
        float t = float(_frac - i0);
        out[2 * i] += gain * (a[0] + (b[0] - a[0]) * t);
        out[2 * i + 1] += gain * (a[1] + (b[1] - a[1]) * t);
        _frac += _step;
        // Whole frames move into _start, which keeps _frac below 1 and lets _fill discard what was
        // used.
        int whole = int(_frac);
        _start += whole;
        _frac -= whole;
    }
    _source_pos = _source_pos + _step * frames;
}

void Voice::skip(int frames) {
    _source_pos = _source_pos + _step * frames;
    double length = _stream->length_seconds() * _stream->rate();
    // The length is in source frames, like _source_pos. A looped stream never finishes here.
    if (!_stream->loop && _source_pos >= length) _finished = true;
}

double Voice::position_seconds() const {
    double seconds = _source_pos / _stream->rate();
    double length = _stream->length_seconds();
    // An empty stream would otherwise make fmod divide by zero.
    if (length <= 0) return 0;
    return _stream->loop ? std::fmod(seconds, length) : std::min(seconds, length);
}

// --- server ---

AudioServer& AudioServer::get() {
    static AudioServer server;
    return server;
}

// Master takes index 0, which _bus_gain and the fallback in start() rely on.
AudioServer::AudioServer() { add_bus("Master"); }

AudioServer::~AudioServer() {
    // Closing the device ends the callback before the mutex and voices it uses are destroyed.
    if (_device) SDL_CloseAudioDevice(_device);
}

void AudioServer::use_null_device() {
    if (_device) SDL_CloseAudioDevice(_device);
    _device = 0;
    _null = true;
}

namespace {
bool is_one_of(const char* name, std::initializer_list<const char*> names) {
    // No driver name at all counts as a match, so it is treated like a dummy driver.
    if (!name) return true;
    for (const char* n : names)
        if (std::strcmp(name, n) == 0) return true;
    return false;
}
}  // namespace

bool AudioServer::open_device() {
    if (_tried || _null) return _device != 0;
    // Set before the checks, so the first outcome is final: a call made before SDL video is up
    // leaves the server without a device.
    _tried = true;
    // No display (dedicated server, headless runs, tests): no sound either.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || is_one_of(SDL_GetCurrentVideoDriver(), {"offscreen", "dummy"}))
        return false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log_warning(std::string("No sound: ") + SDL_GetError());
        return false;
    }
    if (is_one_of(SDL_GetCurrentAudioDriver(), {"dummy", "disk"})) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = OUTPUT_RATE;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.userdata = this;
    want.callback = [](void* self, Uint8* stream, int bytes) {
        static_cast<AudioServer*>(self)->mix(reinterpret_cast<float*>(stream), bytes / int(2 * sizeof(float)));
    };
    // Allowing no changes makes SDL convert to the wanted format, so the callback can count on
    // stereo floats at OUTPUT_RATE.
    _device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!_device) {
        log_warning(std::string("No sound device: ") + SDL_GetError());
        return false;
    }
    // SDL opens devices paused; the callback runs only from here on.
    SDL_PauseAudioDevice(_device, 0);
    return true;
}

int AudioServer::bus_count() const {
    std::lock_guard lock(_mutex);
    return int(_buses.size());
}

int AudioServer::add_bus(const std::string& name) {
    std::lock_guard lock(_mutex);
    for (size_t i = 0; i < _buses.size(); ++i)
        if (_buses[i]->name == name) return int(i);
    _buses.push_back(std::make_unique<Bus>());
    _buses.back()->name = name;
    return int(_buses.size()) - 1;
}

int AudioServer::bus_index(const std::string& name) const {
    std::lock_guard lock(_mutex);
    for (size_t i = 0; i < _buses.size(); ++i)
        if (_buses[i]->name == name) return int(i);
    return -1;
}

std::string AudioServer::bus_name(int index) const {
    std::lock_guard lock(_mutex);
    return index >= 0 && index < int(_buses.size()) ? _buses[size_t(index)]->name : std::string();
}

void AudioServer::set_bus_volume_db(const std::string& bus, float db) {
    int i = bus_index(bus);
    if (i >= 0) _buses[size_t(i)]->volume_db = db;
}

float AudioServer::bus_volume_db(const std::string& bus) const {
    int i = bus_index(bus);
    return i >= 0 ? _buses[size_t(i)]->volume_db.load() : 0.0f;
}

void AudioServer::set_bus_mute(const std::string& bus, bool mute) {
    int i = bus_index(bus);
    if (i >= 0) _buses[size_t(i)]->mute = mute;
}

bool AudioServer::is_bus_mute(const std::string& bus) const {
    int i = bus_index(bus);
    return i >= 0 && _buses[size_t(i)]->mute.load();
}

// Called with the lock held. Every bus feeds the master bus.
float AudioServer::_bus_gain(int index) const {
    auto gain_of = [](const Bus& b) { return b.mute ? 0.0f : db_to_linear(b.volume_db); };
    float gain = gain_of(*_buses[0]);
    // Index 0 is skipped so that the master gain is not applied twice. A bus and a master at -20
    // dB each give 0.1 x 0.1 = 0.01.
    if (index > 0 && index < int(_buses.size())) gain *= gain_of(*_buses[size_t(index)]);
    return gain;
}

std::shared_ptr<Voice> AudioServer::start(std::shared_ptr<const AudioStream> stream, float volume_db,
                                          const std::string& bus) {
    if (!stream) return nullptr;
    open_device();
    auto voice = std::make_shared<Voice>(std::move(stream), OUTPUT_RATE);
    voice->volume_db = volume_db;
    // bus_index takes the mutex itself, and std::mutex is not recursive, so this must come before
    // the lock below. Volume and bus are set before the mixer can see the voice.
    voice->bus = std::max(bus_index(bus), 0);  // an unknown bus plays on the master bus
    std::lock_guard lock(_mutex);
    _voices.push_back(voice);
    return voice;
}

void AudioServer::stop(const std::shared_ptr<Voice>& voice) {
    // Waits for a mix in progress; after that the mixer no longer touches the voice.
    std::lock_guard lock(_mutex);
    std::erase(_voices, voice);
}

int AudioServer::voice_count() const {
    std::lock_guard lock(_mutex);
    return int(_voices.size());
}

void AudioServer::mix(float* out, int frames) {
    std::fill(out, out + 2 * size_t(frames), 0.0f);
    std::lock_guard lock(_mutex);
    for (auto& voice : _voices) voice->mix_into(out, frames, db_to_linear(voice->volume_db) * _bus_gain(voice->bus));
    // The server only drops its own reference; a player still holding the voice can see that it
    // finished.
    std::erase_if(_voices, [](const std::shared_ptr<Voice>& v) { return v->finished(); });
    // Clamped after summing, since several voices together can exceed full scale.
    for (size_t i = 0; i < 2 * size_t(frames); ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace eng
