#pragma once
// PeerArgs: the checks every peer message passes before the session acts on it. A remote call's
// arguments must have exactly the expected count and kinds; texts are bounded, names cleaned of
// control characters, numbers finite and within the world's bounds. Nothing here trusts the
// sender: a message that fails any check is dropped whole.
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/variant.h"
#include "engine/math/math.h"

namespace tv::peer_args {

enum class Arg { Text, Real, Int, Bool, Vec3, Dict, List };

constexpr size_t MAX_TEXT_BYTES = 4096;   // any text argument (the account token included)
constexpr size_t MAX_NAME_CHARS = 32;     // a player's name
constexpr size_t MAX_CHAT_CHARS = 300;    // one chat line
constexpr double MAX_COORD = 50000.0;     // |x| and |z| of a position in the world
constexpr double MAX_HEIGHT = 50000.0;    // |y| of a position in the world
constexpr double MAX_SPEED = 200.0;       // a walking player's speed, m/s
constexpr int MAX_PEER_ID = 0x7fffffff;

// True when `args` is a list of exactly these kinds: texts at most MAX_TEXT_BYTES, reals finite
// (integers count as reals), vectors three finite numbers.
bool match(const eng::Variant& args, const std::vector<Arg>& kinds);

double real(const eng::Variant& v);
eng::Vec3 vec3(const eng::Variant& v);
// A position inside the world's bounds, or nothing.
std::optional<eng::Vec3> world_position(const eng::Variant& v);

// Blanks removed at both ends, then the first `max_chars` code points.
std::string clip(const std::string& text, size_t max_chars);
// A chat line: control characters dropped, trimmed, at most MAX_CHAT_CHARS code points.
std::string chat_text(const std::string& text);
// A player's name: control characters dropped, trimmed, capped; "?" when nothing is left.
std::string player_name(const std::string& text);

// A roster received from the host: decimal peer id -> name, at most `max_entries`; nothing when
// any entry is malformed.
std::optional<std::map<int, std::string>> roster(const eng::Variant& v, size_t max_entries);
eng::Variant roster_variant(const std::map<int, std::string>& players);

}  // namespace tv::peer_args
