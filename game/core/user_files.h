#pragma once
// Reading the player's files. Each file has a size limit; a file that is longer, cannot be read,
// does not parse or does not hold its shape counts as damaged. A damaged file is copied aside to
// "<name>.damaged" (with its access rights, so a private file stays private) before anything can
// be written over it, and the player is told what replaced it, once, by a toast that waits for
// the HUD when the file was read before any screen could show it.
#include <cstdint>
#include <initializer_list>
#include <string>

#include "engine/core/variant.h"

namespace tv {

enum class UserFileRead { Missing, Good, Damaged };

// Reads the whole file at `path` when it exists and is at most `max_bytes` long.
UserFileRead read_user_text(const std::string& path, int64_t max_bytes, std::string& text);
// As read_user_text, then parses the text: Good only for a JSON value of the kind `good` accepts.
UserFileRead read_user_json(const std::string& path, int64_t max_bytes, eng::Variant& out,
                            bool (*good)(const eng::Variant&));

// What a key holds when it is present.
enum class Holds { Dict, List, Text, Number, Flag };
struct KeyShape {
    const char* key;
    Holds holds;
    bool required = false;  // the owner always writes it
};
// `value` is an object that has every required key of `shape`, and each key of `shape` it has
// holds its kind (a missing optional key is fine: its owner keeps its default).
bool holds_shape(const eng::Variant& value, std::initializer_list<KeyShape> shape);

// Copies the damaged file at `path` to "<path>.damaged" and logs it in one warning (`logged`, or
// a line of its own when empty); `told` (when not empty) is the toast that tells the player, its
// "%s" the kept copy's file name. Gives the kept copy's path, "" when no copy could be made.
std::string keep_damaged(const std::string& path, const std::string& told, const std::string& logged = "");
// The file name of the copy keep_damaged keeps of `path`.
std::string damaged_copy_name(const std::string& path);

}  // namespace tv
