#pragma once
// A fixed 64-bit string hash (FNV-1a): the same value on every machine, run and build,
// so it may seed generators and name things that are stored.
#include <cstdint>
#include <string_view>

namespace eng {

constexpr uint64_t hash64(std::string_view s) {
    uint64_t h = 14695981039346656037ull;
    for (char c : s) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

}  // namespace eng
