#pragma once
// Writes zip archives for tests, the benchmarks and the service stand-in: any entry names (hostile
// ones included), optional Unix modes (links, special files), stored or compressed.
#include <string>
#include <vector>

namespace tvtest {

struct ZipEntry {
    std::string name;
    std::string data;
    unsigned unix_mode = 0;  // 0: none recorded; e.g. 0120777 for a link whose data is its target
};

// True when the archive was written whole.
bool write_zip(const std::string& path, const std::vector<ZipEntry>& entries, bool compress = true);

}  // namespace tvtest
