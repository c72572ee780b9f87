#pragma once
// The three ambience loops "assets/audio/amb_planet.ogg", "amb_space.ogg" and "amb_ship.ogg":
// calm, seamless 64 s stereo loops synthesised from drones, filtered noise and soft chimes.
#include <string>
#include <vector>

namespace assetgen {

constexpr int AMBIENCE_RATE = 22050;
constexpr double AMBIENCE_SECONDS = 64.0;

// Interleaved stereo samples of one loop ("planet", "space" or "ship"); empty for another name.
std::vector<float> synthesise_ambience(const std::string& place);

bool generate_ambience(const std::string& root);

}  // namespace assetgen
