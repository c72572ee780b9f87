#pragma once
// A node that plays one stream on a bus. Setting another stream stops the current sound;
// play() always starts from the beginning. finished is emitted (from process) when a stream
// that does not loop has played to its end.
#include <memory>
#include <string>

#include "engine/audio/audio_stream.h"
#include "engine/core/node.h"

namespace eng {

class Voice;

class AudioStreamPlayer : public Node {
public:
    AudioStreamPlayer();
    explicit AudioStreamPlayer(std::string name);
    ~AudioStreamPlayer() override;

    const std::shared_ptr<AudioStream>& stream() const { return _stream; }
    void set_stream(std::shared_ptr<AudioStream> stream);
    float volume_db() const { return _volume_db; }
    void set_volume_db(float db);
    const std::string& bus() const { return _bus; }
    void set_bus(std::string bus) { _bus = std::move(bus); }
    bool autoplay = false;

    void play();
    void stop();
    bool is_playing() const;
    double playback_position() const;

    void ready() override;
    void process(double dt) override;

    Signal<> finished;

private:
    std::shared_ptr<AudioStream> _stream;
    std::shared_ptr<Voice> _voice;
    float _volume_db = 0;
    std::string _bus = "Master";
    double _null_clock = 0;  // output frames owed to the voice on the null device
};

}  // namespace eng
