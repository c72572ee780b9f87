#pragma once
// Encodes mono float samples into an Ogg Vorbis file in memory, so that the tests own their sounds.
#include <cstdint>
#include <vector>

namespace tvtest {

std::vector<uint8_t> encode_ogg_mono(const std::vector<float>& samples, int rate);

}  // namespace tvtest
