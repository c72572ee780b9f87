#pragma once
// Ambience: the background sound of the place the player is in (the planet's surface, the ship's
// cabin or space), three looped tracks cross-faded as the player boards, takes off and lands.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/object.h"

namespace eng {
class AudioStreamPlayer;
}

namespace tv {

class Ambience : public eng::Node {
public:
    static constexpr const char* DIR = "assets/audio/";
    static constexpr float BASE_DB = -12.0f;
    static constexpr float FADE = 1.5f;
    static constexpr float SILENT_DB = -80.0f;
    static constexpr float PLAYING_ABOVE_DB = -79.0f;
    static constexpr double LOOK_INTERVAL = 0.5;
    static inline const std::vector<std::string> TRACK_NAMES = {"space", "planet", "ship"};

    // Track name -> offset in dB over BASE_DB; tracks not named fade out. First match wins.
    using Levels = std::vector<std::pair<std::string, float>>;

    // Where the player is, as the ship and interiors tell it (unset: on foot on the planet).
    static inline std::function<bool()> flight_active;   // Flight.current is set
    static inline std::function<bool()> in_ship_cabin;   // Interior.current is a ShipInterior

    Ambience() : eng::Node("Ambience") {}

    static Levels wanted();
    static std::string main_track();

    struct Track {
        std::string name;
        eng::Ref<eng::AudioStreamPlayer> player;
        float level_db = SILENT_DB;
    };
    std::vector<Track> tracks;  // only those whose file could be read
    Levels want = {{"planet", 0.0f}};

    // The level a track is heading for under the current wanted levels.
    float goal_db(const std::string& track) const;

    void enter_tree() override;
    void process(double dt) override;

private:
    friend struct AccessKey;

    double _look_left = LOOK_INTERVAL;
    bool _built = false;
};

}  // namespace tv
