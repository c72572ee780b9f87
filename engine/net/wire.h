#pragma once
// The encoding of peer messages: MessagePack of a Variant. Integers stay integers and reals
// stay reals (a double that a float cannot hold exactly travels as a double).
// Decoding never trusts its input: anything malformed, too large, too deep, holding
// non-finite numbers, binary blobs or invalid UTF-8 is refused.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/variant.h"

namespace eng::wire {

using Bytes = std::vector<uint8_t>;

constexpr size_t MAX_MESSAGE_BYTES = 256 * 1024;
constexpr int MAX_DEPTH = 32;

Bytes encode(const Variant& value);

// The header of an array or an object of `count` items. Followed by that many encoded values
// (an object: key then value, each encoded), it gives the very bytes encode() gives for the whole,
// so one value encoded once can go into many messages.
Bytes array_header(size_t count);
Bytes object_header(size_t count);
inline void append(Bytes& to, const Bytes& from) { to.insert(to.end(), from.begin(), from.end()); }

// False (and `error` set) when the bytes are not one acceptable value of at most `max_bytes`.
bool decode(const uint8_t* data, size_t size, Variant& out, std::string& error,
            size_t max_bytes = MAX_MESSAGE_BYTES);

// True when every number in the value is finite, every string valid UTF-8 and the nesting
// is at most MAX_DEPTH deep.
bool is_clean(const Variant& value, std::string& error, int depth = 0);

}  // namespace eng::wire
