/*
 * Turns a Variant into MessagePack bytes, and received bytes back into a Variant once they pass a
 * series of gates. decode runs these in a fixed order: size, a flat scan of the structure, the
 * recursive parser, then is_clean on the parsed value. The first gate to fail puts its reason in
 * error and leaves out untouched. The header functions build container prefixes by hand, for
 * callers that join values already encoded.
 */
#include "engine/net/wire.h"

#include <cmath>

namespace eng::wire {

namespace {

// Rebuilds each code point, because the bit patterns alone would let overlong forms and surrogates
// through. The bytes C3 A9 give cp = 3, then (3 << 6) | 0x29 = 0xE9, which passes. An empty string
// is valid.
bool valid_utf8(const std::string& s) {
    size_t i = 0, n = s.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int extra;
        uint32_t cp;
        if (c < 0x80) { ++i; continue; }
        if ((c & 0xE0) == 0xC0) { extra = 1; cp = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { extra = 2; cp = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { extra = 3; cp = c & 0x07; }
        else return false;
        // The sequence's last byte sits at i + extra, so a two-byte lead at the very end fails
        // here, before the loop reads past the string.
        if (i + size_t(extra) >= n) return false;
        for (int k = 1; k <= extra; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + size_t(k)]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // The smallest code point that needs each number of extra bytes. C0 80 decodes to 0 with
        // extra = 1, below 0x80, so it is refused as overlong.
        static const uint32_t min_of[] = {0, 0x80, 0x800, 0x10000};
        if (cp < min_of[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += size_t(extra) + 1;
    }
    return true;
}

// Walks the MessagePack structure without recursion before the real parser (which recurses)
// sees it: refuses truncation, trailing bytes, nesting deeper than MAX_DEPTH, binary and
// extension types, and containers that announce more elements than bytes remain.
bool scan_structure(const uint8_t* p, size_t n, std::string& error) {
    // Each entry counts the values still owed at one nesting level; the initial 1 is the single
    // top-level value. Entries are popped once they reach 0, so the vector's size follows the
    // nesting.
    std::vector<uint64_t> pending{1};
    size_t i = 0;
    auto fail = [&](const char* why) {
        error = why;
        return false;
    };
    while (!pending.empty()) {
        if (pending.back() == 0) {
            pending.pop_back();
            continue;
        }
        --pending.back();
        if (i >= n) return fail("truncated message");
        uint8_t c = p[i++];
        uint64_t skip = 0, children = 0;
        bool container = false;
        auto read_be = [&](size_t k, uint64_t& v) {
            if (n - i < k) return false;
            v = 0;
            for (size_t j = 0; j < k; ++j) v = (v << 8) | p[i++];
            return true;
        };
        if (c <= 0x7f || c >= 0xe0 || c == 0xc0 || c == 0xc2 || c == 0xc3) continue;
        if (c <= 0x8f) {
            children = 2u * (c & 0x0f);
            container = true;
        } else if (c <= 0x9f) {
            children = c & 0x0f;
            container = true;
        } else if (c <= 0xbf) {
            skip = c & 0x1f;
        } else {
            switch (c) {
                case 0xca: skip = 4; break;
                case 0xcb: skip = 8; break;
                case 0xcc: case 0xd0: skip = 1; break;
                case 0xcd: case 0xd1: skip = 2; break;
                case 0xce: case 0xd2: skip = 4; break;
                case 0xcf: case 0xd3: skip = 8; break;
                case 0xd9: if (!read_be(1, skip)) return fail("truncated message"); break;
                case 0xda: if (!read_be(2, skip)) return fail("truncated message"); break;
                case 0xdb: if (!read_be(4, skip)) return fail("truncated message"); break;
                case 0xdc: container = read_be(2, children); if (!container) return fail("truncated message"); break;
                case 0xdd: container = read_be(4, children); if (!container) return fail("truncated message"); break;
                // A map entry is a key and a value, hence the doubling; held in 64 bits, even a
                // 32-bit count cannot overflow.
                case 0xde: container = read_be(2, children); if (!container) return fail("truncated message"); children *= 2; break;
                case 0xdf: container = read_be(4, children); if (!container) return fail("truncated message"); children *= 2; break;
                default: return fail("unsupported value type");
            }
        }
        if (container) {
            // pending already holds the top-level entry, so 32 nested containers fit and the 33rd
            // is refused.
            if (pending.size() > size_t(MAX_DEPTH)) return fail("nested too deep");
            // A child takes at least one byte, so a header announcing 1000 items with 10 bytes
            // left fails at once.
            if (children > n - i) return fail("truncated message");
            pending.push_back(children);
        } else {
            // Comparing with the bytes left keeps i at or below n, which the unsigned n - i used
            // throughout depends on.
            if (skip > n - i) return fail("truncated message");
            i += size_t(skip);
        }
    }
    if (i != n) return fail("trailing bytes");
    return true;
}

}  // namespace

Bytes encode(const Variant& value) { return Variant::to_msgpack(value); }

namespace {

// MessagePack's container headers, smallest form first: fix (up to 15 items), 16-bit, 32-bit.
Bytes container_header(size_t count, uint8_t fix, uint8_t with16, uint8_t with32) {
    // The count is written high byte first: for an array, 3 items give 93, and 300 items give DC
    // 01 2C.
    if (count < 16) return {uint8_t(fix | count)};
    if (count <= 0xFFFF) return {with16, uint8_t(count >> 8), uint8_t(count)};
    return {with32, uint8_t(count >> 24), uint8_t(count >> 16), uint8_t(count >> 8), uint8_t(count)};
}

}  // namespace

Bytes array_header(size_t count) { return container_header(count, 0x90, 0xdc, 0xdd); }
Bytes object_header(size_t count) { return container_header(count, 0x80, 0xde, 0xdf); }

// Stops at the first offence, so error names only that one. The root has depth 0 and each
// container adds one for its contents; null, booleans and integers pass through the default case.
bool is_clean(const Variant& value, std::string& error, int depth) {
    if (depth > MAX_DEPTH) {
        error = "nested too deep";
        return false;
    }
    switch (value.type()) {
        case Variant::value_t::number_float:
            if (!std::isfinite(value.get<double>())) {
                error = "non-finite number";
                return false;
            }
            return true;
        case Variant::value_t::string:
            if (!valid_utf8(value.get_ref<const std::string&>())) {
                error = "invalid UTF-8 text";
                return false;
            }
            return true;
        case Variant::value_t::binary:
            error = "binary data";
            return false;
        case Variant::value_t::array:
            for (const auto& item : value)
                if (!is_clean(item, error, depth + 1)) return false;
            return true;
        case Variant::value_t::object:
            for (auto it = value.begin(); it != value.end(); ++it) {
                if (!valid_utf8(it.key())) {
                    error = "invalid UTF-8 key";
                    return false;
                }
                if (!is_clean(it.value(), error, depth + 1)) return false;
            }
            return true;
        default:
            return true;
    }
}

bool decode(const uint8_t* data, size_t size, Variant& out, std::string& error, size_t max_bytes) {
    if (size == 0) {
        error = "empty message";
        return false;
    }
    if (size > max_bytes) {
        error = "message too large";
        return false;
    }
    if (!scan_structure(data, size, error)) return false;
    // The two flags make the parser demand the end of input and report failure as a discarded
    // value instead of throwing.
    Variant v = Variant::from_msgpack(data, data + size, true, false);
    if (v.is_discarded()) {
        error = "malformed message";
        return false;
    }
    if (!is_clean(v, error)) return false;
    out = std::move(v);
    return true;
}

}  // namespace eng::wire
