#pragma once
// Encodes interleaved float samples (-1..1) as an Ogg Vorbis file with libvorbisenc.
// The same samples always give the same bytes (fixed stream serial number).
#include <string>
#include <vector>

namespace assetgen {

bool write_ogg_vorbis(const std::string& path, const std::vector<float>& interleaved, int channels, int rate,
                      float quality = 0.1f);

}  // namespace assetgen
