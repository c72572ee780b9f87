/*
 * Checks the MessagePack encoding of Variant values in both directions. What encode writes must
 * decode to the same value with the same number type, and containers put together from separate
 * headers and values must match encode byte for byte. Malformed, oversized or too deeply nested
 * input must be refused with an error and leave the output as it was.
 */
#include "engine/net/wire.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace eng;

namespace {

// A failed decode is recorded as a test failure with the decoder's message, and the caller goes on
// with a null value.
Variant roundtrip(const Variant& v) {
    wire::Bytes bytes = wire::encode(v);
    Variant out;
    std::string error;
    EXPECT_TRUE(wire::decode(bytes.data(), bytes.size(), out, error)) << error;
    return out;
}

TEST(Wire, ValuesKeepTheirTypes) {
    const Variant cases[] = {
        Variant(42),
        Variant(-7),
        Variant(int64_t(1) << 53),
        Variant(0.1),
        Variant(2.5),
        Variant(123456789.123456789),  // "abs" needs every digit of a double
        Variant(true),
        Variant("Étoile naine — ☄"),
        Variant::array({Variant::array({1.5, 2, -3.25}), 0.0, false, "x"}),
        Variant{{"phase", 2}, {"abs", {1e9 + 0.125, -2.0, 3.5}}, {"loc", {{"3", {Variant::array({1, 2, 3}), 0.5}}}}},
    };
    for (const auto& v : cases) {
        SCOPED_TRACE(v.dump());
        Variant back = roundtrip(v);
        EXPECT_EQ(back, v);
        // Checked apart from equality, since an integer and a real can compare equal, as 2 and 2.0
        // do.
        EXPECT_EQ(back.is_number_float(), v.is_number_float());
        EXPECT_EQ(back.is_number_integer(), v.is_number_integer());
    }
    EXPECT_TRUE(roundtrip(Variant(2.0)).is_number_float()) << "a real that looks whole stays real";
    EXPECT_TRUE(roundtrip(Variant(2)).is_number_integer());
}

// Containers written from a header and values encoded apart give encode()'s very bytes, on both
// sides of each header size (15/16 items, 65535/65536 items).
TEST(Wire, HeadersAndPiecesEncodedApartMakeTheWholeContainer) {
    for (size_t count : {size_t(0), size_t(1), size_t(15), size_t(16), size_t(65535), size_t(65536)}) {
        SCOPED_TRACE(count);
        Variant list = Variant::array(), object = Variant::object();
        // The header states the count before any value is written, so exactly that many values, or
        // key and value pairs, must follow.
        wire::Bytes list_bytes = wire::array_header(count), object_bytes = wire::object_header(count);
        for (size_t i = 0; i < count; ++i) {
            const Variant key(std::to_string(i)), value = Variant::array({double(i) + 0.5, "v"});
            list.push_back(value);
            object[key.get<std::string>()] = value;
            const wire::Bytes k = wire::encode(key), v = wire::encode(value);
            list_bytes.insert(list_bytes.end(), v.begin(), v.end());
            object_bytes.insert(object_bytes.end(), k.begin(), k.end());
            object_bytes.insert(object_bytes.end(), v.begin(), v.end());
        }
        EXPECT_EQ(list_bytes, wire::encode(list));
        // Also needs Variant to keep keys in the order of insertion: the pieces are appended as
        // "0", "1", "2"..., while sorted keys would put "10" before "2" from 11 items on.
        EXPECT_EQ(object_bytes, wire::encode(object));
    }
}

// Each 0x91 opens a list of one item and 0xc0 is the nil in the innermost: depth 2 gives 91 91 c0,
// or [[nil]]. The result is depth + 1 bytes long.
wire::Bytes nested_arrays(size_t depth) {
    wire::Bytes b(depth, 0x91);
    b.push_back(0xc0);
    return b;
}

TEST(Wire, MalformedOrHostileBytesAreRefused) {
    wire::Bytes valid = wire::encode(Variant{{"pos", {1.0, 2.0, 3.0}}, {"name", "Aline"}});
    wire::Bytes trailing = valid;
    trailing.push_back(0x00);
    struct Case {
        const char* what;
        wire::Bytes bytes;
    };
    // Claimed sizes have to be checked against the bytes that are left: a decoder that reserved
    // room for 4 billion items first would exhaust memory over a packet of six bytes.
    const Case cases[] = {
        {"empty", {}},
        {"cut short", wire::Bytes(valid.begin(), valid.end() - 3)},
        {"cut after a header", wire::Bytes(valid.begin(), valid.begin() + 1)},
        {"trailing bytes", trailing},
        {"NaN", {0xcb, 0x7f, 0xf8, 0, 0, 0, 0, 0, 0}},
        {"infinity", {0xca, 0x7f, 0x80, 0x00, 0x00}},
        {"NaN inside a list", {0x92, 0x01, 0xcb, 0x7f, 0xf8, 0, 0, 0, 0, 0, 0}},
        {"invalid UTF-8", {0xa2, 0xff, 0xfe}},
        {"overlong UTF-8", {0xa2, 0xc0, 0xaf}},
        {"binary blob", {0xc4, 0x01, 0x00}},
        {"extension", {0xd4, 0x01, 0x00}},
        {"never-used byte", {0xc1}},
        {"too deep", nested_arrays(wire::MAX_DEPTH + 1)},
        {"depth bomb", nested_arrays(200000)},
        {"list claiming 4 billion items", {0xdd, 0xff, 0xff, 0xff, 0xff, 0x01}},
        {"string longer than the packet", {0xdb, 0x00, 0x10, 0x00, 0x00, 'a'}},
        {"integer key", {0x81, 0x01, 0x02}},
        {"too large", wire::Bytes(wire::MAX_MESSAGE_BYTES + 1, 0x00)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A marker value: a refused message must leave `out` alone, not half filled.
        Variant out = "untouched";
        std::string error;
        EXPECT_FALSE(wire::decode(c.bytes.data(), c.bytes.size(), out, error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(out, "untouched");
    }
    Variant ok;
    std::string error;
    // Exactly MAX_DEPTH levels are still accepted, so the limit is inclusive. The length is one
    // more because of the closing nil, and the temporary holding the bytes lives until the call is
    // over.
    EXPECT_TRUE(wire::decode(nested_arrays(wire::MAX_DEPTH).data(), wire::MAX_DEPTH + 1, ok, error)) << error;
}

}  // namespace
