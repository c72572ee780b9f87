#pragma once
// Resource packs: zip archives of packaged files, unpacked into a folder that then overlays the
// packaged root. A pack is data only and is checked whole before a single file is written: an
// absolute entry, a ".." step, a backslash, a drive letter, a link or any other special file, or a
// size past the limits refuses the whole pack, and a pack that fails half-way is removed again, so
// the folder holds either every file of the pack or nothing.
#include <cstdint>
#include <string>
#include <string_view>

namespace eng {

struct PackLimits {
    int64_t max_entry_bytes = int64_t(512) << 20;  // one unpacked file
    int64_t max_total_bytes = int64_t(2) << 30;    // the whole unpacked pack
    int64_t max_entries = 50000;
};

// Why an entry name cannot be unpacked, "" when it can. Names use "/" between folders; a name
// ending in "/" is a folder.
std::string pack_entry_problem(std::string_view name);

// Why the pack cannot be unpacked, "" when it can: every entry is checked and every file's data read
// through (and discarded), so a pack that passes unpacks unless the disk fails.
std::string resource_pack_problem(const std::string& pack_path, const PackLimits& limits = {});

// Unpacks the pack into dest_dir, an existing empty folder. "" on success, else the reason; on
// failure dest_dir is left empty.
std::string unpack_resource_pack(const std::string& pack_path, const std::string& dest_dir,
                                 const PackLimits& limits = {});

}  // namespace eng
