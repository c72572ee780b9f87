#pragma once
// Sounds that players play: Ogg Vorbis files (decoded as they play) and 16-bit PCM samples
// (generated tones). A stream is shared and never changes; each playing voice reads it through
// its own cursor.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

// Reads a stream's frames in order, as interleaved stereo floats at the stream's rate.
class StreamCursor {
public:
    virtual ~StreamCursor() = default;
    // Fills up to frames stereo frames; fewer only at the end of a stream that does not loop.
    virtual int read(float* stereo, int frames) = 0;
    virtual void restart() = 0;
};

class AudioStream {
public:
    virtual ~AudioStream() = default;
    virtual int rate() const = 0;
    virtual double length_seconds() const = 0;
    virtual std::unique_ptr<StreamCursor> open() const = 0;

    bool loop = false;
};

class AudioStreamSample : public AudioStream {
public:
    AudioStreamSample(std::vector<int16_t> pcm, int rate, int channels = 1);
    int rate() const override { return _rate; }
    int channels() const { return _channels; }
    int frame_count() const { return int(_pcm.size()) / _channels; }
    const std::vector<int16_t>& pcm() const { return _pcm; }
    double length_seconds() const override { return double(frame_count()) / _rate; }
    std::unique_ptr<StreamCursor> open() const override;

private:
    std::vector<int16_t> _pcm;
    int _rate;
    int _channels;
};

class AudioStreamOggVorbis : public AudioStream {
public:
    // Null (with the reason in error) when the data is not a readable Ogg Vorbis stream.
    static std::shared_ptr<AudioStreamOggVorbis> load_from_memory(std::vector<uint8_t> data, std::string* error = nullptr);
    static std::shared_ptr<AudioStreamOggVorbis> load(const std::string& path, std::string* error = nullptr);

    int rate() const override { return _rate; }
    int channels() const { return _channels; }
    double length_seconds() const override { return _length; }
    std::unique_ptr<StreamCursor> open() const override;

private:
    AudioStreamOggVorbis() = default;
    std::vector<uint8_t> _data;
    int _rate = 0, _channels = 0;
    double _length = 0;
};

}  // namespace eng
