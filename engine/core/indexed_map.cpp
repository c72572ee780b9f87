/*
 * Computes the keyed hash with which IndexedMap picks slots. Key bytes go in eight at a time, then
 * a last word with the remainder and the length, then three closing rounds. Results differ from
 * run to run, so they must not be stored.
 */
#include "engine/core/indexed_map.h"

#include <cstring>
#include <random>

namespace eng {

namespace {

struct SipKey {
    uint64_t k0, k1;
};

SipKey process_key() {
    std::random_device device;
    auto draw = [&] { return (uint64_t(device()) << 32) ^ uint64_t(device()); };
    return {draw(), draw()};
}

constexpr uint64_t rotl(uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

struct SipState {
    uint64_t v0, v1, v2, v3;
    void round() {
        v0 += v1; v1 = rotl(v1, 13); v1 ^= v0; v0 = rotl(v0, 32);
        v2 += v3; v3 = rotl(v3, 16); v3 ^= v2;
        v0 += v3; v3 = rotl(v3, 21); v3 ^= v0;
        v2 += v1; v1 = rotl(v1, 17); v1 ^= v2; v2 = rotl(v2, 32);
    }
    void absorb(uint64_t m) {
        v3 ^= m;
        round();
        v0 ^= m;
    }
};

}  // namespace

uint64_t index_hash(std::string_view key) {
    // Drawn once and shared by all maps; a changed key would make existing indexes miss their
    // entries.
    static const SipKey k = process_key();
    SipState s{k.k0 ^ 0x736f6d6570736575ull, k.k1 ^ 0x646f72616e646f6dull, k.k0 ^ 0x6c7967656e657261ull,
               k.k1 ^ 0x7465646279746573ull};
    const char* p = key.data();
    size_t n = key.size();
    for (; n >= 8; p += 8, n -= 8) {
        uint64_t m;
        std::memcpy(&m, p, 8);
        s.absorb(m);
    }
    // At most seven bytes remain, so they never reach the top byte, which holds the length modulo
    // 256.
    uint64_t last = uint64_t(key.size()) << 56;
    for (size_t i = 0; i < n; ++i) last |= uint64_t(static_cast<unsigned char>(p[i])) << (8 * i);
    s.absorb(last);
    s.v2 ^= 0xff;
    for (int i = 0; i < 3; ++i) s.round();
    return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

}  // namespace eng
