/*
 * Plays one stream at a time by holding a Voice that is also registered with AudioServer. play()
 * replaces any current voice, and process() notices its end, releases it and emits finished.
 */
#include "engine/audio/audio_stream_player.h"

#include "engine/audio/audio.h"

namespace eng {

AudioStreamPlayer::AudioStreamPlayer() : AudioStreamPlayer("AudioStreamPlayer") {}

AudioStreamPlayer::AudioStreamPlayer(std::string name) : Node(std::move(name)) {
    tree_exiting.connect(this, [this] { stop(); });
}

// The server holds its own reference to the voice, so without this the sound would outlive the
// player.
AudioStreamPlayer::~AudioStreamPlayer() { stop(); }

void AudioStreamPlayer::set_stream(std::shared_ptr<AudioStream> stream) {
    stop();
    _stream = std::move(stream);
}

void AudioStreamPlayer::set_volume_db(float db) {
    _volume_db = db;
    if (_voice) _voice->volume_db = db;
}

void AudioStreamPlayer::play() {
    stop();
    if (!_stream) return;
    _voice = AudioServer::get().start(_stream, _volume_db, _bus);
    _null_clock = 0;
}

void AudioStreamPlayer::stop() {
    if (!_voice) return;
    AudioServer::get().stop(_voice);
    _voice.reset();
}

bool AudioStreamPlayer::is_playing() const { return _voice && !_voice->finished(); }

double AudioStreamPlayer::playback_position() const { return _voice ? _voice->position_seconds() : 0.0; }

void AudioStreamPlayer::ready() {
    if (autoplay) play();
}

void AudioStreamPlayer::process(double dt) {
    if (!_voice) return;
    if (!AudioServer::get().has_device()) {
        // Nothing consumes the sound: keep time so that streams still end.
        _null_clock += dt * AudioServer::OUTPUT_RATE;
        // Only whole frames can be skipped; the fraction carries over. A dt of 0.0101 s owes
        // 445.41 frames: 445 now, 0.41 later.
        int frames = int(_null_clock);
        _null_clock -= frames;
        _voice->skip(frames);
    }
    if (_voice->finished()) {
        // Stopping before the signal lets a handler call play() without its new voice being
        // stopped here.
        stop();
        finished.emit();
    }
}

}  // namespace eng
