/*
 * Fades looped tracks toward levels chosen by where the player is. enter_tree creates a silent
 * player per readable file; process then looks up the wanted levels about every LOOK_INTERVAL
 * seconds and moves each track a little toward its goal on every call.
 */
#include "game/audio/ambience.h"

#include <algorithm>

#include "engine/audio/audio_stream.h"
#include "engine/audio/audio_stream_player.h"
#include "engine/core/format.h"
#include "engine/core/fs.h"

namespace tv {

Ambience::Levels Ambience::wanted() {
    // Flight is tested first, so it wins when both callbacks return true; the ship then stays
    // audible at -22 dB under space at -12.
    if (flight_active && flight_active()) return {{"space", 0.0f}, {"ship", -10.0f}};
    if (in_ship_cabin && in_ship_cabin()) return {{"ship", 0.0f}};
    return {{"planet", 0.0f}};
}

std::string Ambience::main_track() { return wanted().front().first; }

float Ambience::goal_db(const std::string& track) const {
    for (const auto& [name, offset] : want)
        if (name == track) return BASE_DB + offset;
    return SILENT_DB;
}

void Ambience::enter_tree() {
    // Entering the tree again must not add a second set of players.
    if (_built) return;
    _built = true;
    for (const auto& name : TRACK_NAMES) {
        std::string path = eng::fs::res_path(eng::format("%samb_%s.ogg", DIR, name));
        auto stream = eng::AudioStreamOggVorbis::load(path);
        if (!stream) continue;
        stream->loop = true;
        auto* player = add_new_child<eng::AudioStreamPlayer>("Amb_" + name);
        player->set_stream(stream);
        player->set_bus("Master");
        player->set_volume_db(SILENT_DB);
        tracks.push_back({name, player, SILENT_DB});
    }
}

void Ambience::process(double dt) {
    _look_left -= dt;
    if (_look_left <= 0.0) {
        _look_left = LOOK_INTERVAL;
        want = wanted();
    }
    // 80 dB in 1.5 s is about 53 dB per second, so rising from -80 to -12 takes about 1.3 s.
    float max_step = float(SILENT_DB / -FADE * dt);
    for (auto& track : tracks) {
        auto* player = track.player.get();
        if (!player) continue;
        float goal = goal_db(track.name);
        track.level_db += std::clamp(goal - track.level_db, -max_step, max_step);
        player->set_volume_db(track.level_db);
        bool audible = track.level_db > PLAYING_ABOVE_DB;
        if (audible && !player->is_playing()) player->play();
        else if (!audible && player->is_playing()) player->stop();
    }
}

}  // namespace tv
