/*
 * Supplies stereo float frames from PCM held in memory or from Ogg Vorbis data decoded on demand.
 * A stream holds the shared data, and open() gives each voice a cursor with its own position.
 * Cursors refer to the stream without owning it, so whoever holds a cursor must keep the stream
 * alive, as Voice does. Both cursors wrap inside read() when loop is set, so a short count means
 * the end.
 */
#include "engine/audio/audio_stream.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace eng {

namespace {

// Spreads a mono or stereo block over both output channels.
void to_stereo(const float* in, int channels, int frames, float* out) {
    for (int i = 0; i < frames; ++i) {
        out[2 * i] = in[i * channels];
        // Mono repeats its one channel on the right; channels past the second are ignored.
        out[2 * i + 1] = in[i * channels + (channels > 1 ? 1 : 0)];
    }
}

class SampleCursor : public StreamCursor {
public:
    explicit SampleCursor(const AudioStreamSample& s) : _s(s) {}
    int read(float* stereo, int frames) override {
        const int total = _s.frame_count(), ch = _s.channels();
        int done = 0;
        // The check on total keeps an empty looped sample from wrapping to position 0 and reading
        // a frame that does not exist.
        while (done < frames && total > 0) {
            if (_pos >= total) {
                // loop is looked up at each wrap, so clearing it lets the current turn play out
                // and then ends the sound.
                if (!_s.loop) break;
                _pos = 0;
            }
            const int16_t* src = _s.pcm().data() + size_t(_pos) * ch;
            // Dividing by 32768 maps -32768 to exactly -1.0 and 32767 to just under 1.0.
            stereo[2 * done] = float(src[0]) / 32768.0f;
            stereo[2 * done + 1] = float(src[ch > 1 ? 1 : 0]) / 32768.0f;
            ++_pos;
            ++done;
        }
        return done;
    }
    void restart() override { _pos = 0; }

private:
    const AudioStreamSample& _s;
    int _pos = 0;
};

class VorbisCursor : public StreamCursor {
public:
    VorbisCursor(const AudioStreamOggVorbis& s, const std::vector<uint8_t>& data) : _s(s) {
        int error = 0;
        // stb_vorbis reads from this memory without copying it, so the bytes must stay in place
        // while the decoder is open. If opening fails, _v stays null and read() reports the end at
        // once.
        _v = stb_vorbis_open_memory(data.data(), int(data.size()), &error, nullptr);
    }
    ~VorbisCursor() override {
        if (_v) stb_vorbis_close(_v);
    }
    int read(float* stereo, int frames) override {
        if (!_v) return 0;
        const int ch = _s.channels();
        int done = 0;
        bool just_restarted = false;  // a stream that gives nothing after a restart must not spin
        while (done < frames) {
            int want = std::min(frames - done, 1024);
            _block.resize(size_t(want) * size_t(ch));
            // The size argument counts floats over all channels, but the result counts frames. The
            // loop keeps asking until the request is full, because Voice takes a short block as
            // the end.
            int got = stb_vorbis_get_samples_float_interleaved(_v, ch, _block.data(), want * ch);
            if (got <= 0) {
                if (!_s.loop || just_restarted) break;
                stb_vorbis_seek_start(_v);
                just_restarted = true;
                continue;
            }
            to_stereo(_block.data(), ch, got, stereo + 2 * done);
            done += got;
            just_restarted = false;
        }
        return done;
    }
    void restart() override {
        if (_v) stb_vorbis_seek_start(_v);
    }

private:
    const AudioStreamOggVorbis& _s;
    stb_vorbis* _v = nullptr;
    std::vector<float> _block;
};

}  // namespace

AudioStreamSample::AudioStreamSample(std::vector<int16_t> pcm, int rate, int channels)
    : _pcm(std::move(pcm)), _rate(std::max(rate, 1)), _channels(std::clamp(channels, 1, 2)) {
    // Drops an incomplete last frame: 5 stereo values become 4, or 2 frames.
    _pcm.resize(_pcm.size() / size_t(_channels) * size_t(_channels));
}

std::unique_ptr<StreamCursor> AudioStreamSample::open() const { return std::make_unique<SampleCursor>(*this); }

std::shared_ptr<AudioStreamOggVorbis> AudioStreamOggVorbis::load_from_memory(std::vector<uint8_t> data,
                                                                             std::string* error) {
    int code = 0;
    // This decoder only probes the header and length; playback opens another for each cursor.
    stb_vorbis* v = data.empty() ? nullptr : stb_vorbis_open_memory(data.data(), int(data.size()), &code, nullptr);
    if (!v) {
        if (error) *error = "not an Ogg Vorbis stream (error " + std::to_string(code) + ")";
        return nullptr;
    }
    stb_vorbis_info info = stb_vorbis_get_info(v);
    // The constructor is private, which rules out make_shared.
    std::shared_ptr<AudioStreamOggVorbis> s(new AudioStreamOggVorbis());
    s->_rate = int(info.sample_rate);
    s->_channels = info.channels;
    // The rate is not checked until below, so the divisor is kept at 1 or more.
    s->_length = double(stb_vorbis_stream_length_in_samples(v)) / std::max(1, s->_rate);
    // Closed before the check so that both return paths release it.
    stb_vorbis_close(v);
    if (s->_rate <= 0 || s->_channels <= 0) {
        if (error) *error = "Ogg Vorbis stream without sound";
        return nullptr;
    }
    s->_data = std::move(data);
    return s;
}

std::shared_ptr<AudioStreamOggVorbis> AudioStreamOggVorbis::load(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot open " + path;
        return nullptr;
    }
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return load_from_memory(std::move(data), error);
}

std::unique_ptr<StreamCursor> AudioStreamOggVorbis::open() const {
    return std::make_unique<VorbisCursor>(*this, _data);
}

}  // namespace eng
