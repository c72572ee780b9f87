/*
 * Checks the JSON value type and the helpers around it: reads with a fallback, parsing, writing
 * and deep comparison. Text goes through parse_json, and the result is then read, edited, copied
 * or written back. Failure is reported through a discarded value or a fallback, so callers have to
 * test for it instead of catching an exception. Further down, generated documents push the nesting
 * depth and the number of keys.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/variant.h"

namespace {

using eng::Variant;

TEST(Variant, TypedReadsFallBackOnMissingOrWrongTypes) {
    Variant d = eng::parse_json(R"({"n": 2.5, "i": 7, "f": 7.9, "big": 1e300, "u": 18446744073709551615,
                                    "b": true, "s": "texte", "d": {"k": 1}, "l": [1, 2]})");
    ASSERT_TRUE(d.is_object());
    EXPECT_EQ(eng::get_number(d, "n"), 2.5);
    EXPECT_EQ(eng::get_number(d, "i"), 7.0);
    EXPECT_EQ(eng::get_number(d, "s", -1), -1.0);
    EXPECT_EQ(eng::get_int(d, "i"), 7);
    // The fraction is dropped, not rounded: 7.9 reads as 7.
    EXPECT_EQ(eng::get_int(d, "f"), 7);
    // A number outside the range of the integer gives the fallback instead of a wrapped value.
    // This holds for 1e300 and for the largest unsigned 64-bit value below.
    EXPECT_EQ(eng::get_int(d, "big", -1), -1);
    EXPECT_EQ(eng::get_int(d, "u", -1), -1);
    EXPECT_EQ(eng::get_int(d, "b", -1), -1);
    EXPECT_TRUE(eng::get_bool(d, "b"));
    EXPECT_TRUE(eng::get_bool(d, "i", true));  // a number is no boolean
    EXPECT_EQ(eng::get_string(d, "s"), "texte");
    EXPECT_EQ(eng::get_string(d, "i", "def"), "def");
    EXPECT_EQ(eng::get_dict(d, "d").size(), 1u);
    EXPECT_TRUE(eng::get_dict(d, "l").empty());
    EXPECT_EQ(eng::get_list(d, "l").size(), 2u);
    EXPECT_TRUE(eng::get_list(Variant("not a dict"), "l").empty());
    EXPECT_TRUE(eng::as_dict(Variant::array()).is_object());
}

TEST(Variant, ParseNeverThrowsAndKeepsOrder) {
    EXPECT_TRUE(eng::parse_json("{\"a\": ").is_discarded());
    EXPECT_TRUE(eng::parse_json("").is_discarded());
    Variant v = eng::parse_json(R"({"z": 1, "a": 2, "m": 3})");
    // Keys come out as they were read, not sorted.
    EXPECT_EQ(eng::to_json(v), R"({"z":1,"a":2,"m":3})");
    EXPECT_EQ(eng::to_json(Variant("\xff")), "\"\xEF\xBF\xBD\"");  // invalid UTF-8 is replaced, not thrown
}

TEST(Variant, DeepEqualityIgnoresKeyOrderAndNumberKinds) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    const Case cases[] = {
        {R"({"a": 1, "b": [1, {"x": 2, "y": 3}]})", R"({"b": [1.0, {"y": 3, "x": 2}], "a": 1})", true},
        {"[1, 2]", "[2, 1]", false},
        {R"({"a": 1})", R"({"a": 1, "b": 2})", false},
        {R"({"a": 1, "b": 2})", R"({"a": 1, "c": 2})", false},
        {"1", "true", false},
        {"0", "null", false},
        {R"("1")", "1", false},
        {"-3", "-3.0", true},
        {"2.5", "2", false},
        {"[]", "{}", false},
        {"null", "null", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(eng::deep_equal(eng::parse_json(c.a), eng::parse_json(c.b)), c.equal) << c.a << " vs " << c.b;
        // The swapped call catches a comparison that only looks up the keys of its first argument:
        // {"a": 1} would then equal {"a": 1, "b": 2} one way round.
        EXPECT_EQ(eng::deep_equal(eng::parse_json(c.b), eng::parse_json(c.a)), c.equal) << c.b << " vs " << c.a;
    }
}

}  // namespace

namespace {

// Wraps the number 1 in the given brackets: "[", "]" and depth 2 give [[1]].
std::string nested(const std::string& open, const std::string& close, int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += open;
    s += "1";
    for (int i = 0; i < depth; ++i) s += close;
    return s;
}

// Numbers the keys from 0 and uses the number as the value, so 2 gives {"k0":0,"k1":1}. Tests can
// work out the value expected for a key from its name.
std::string object_of_keys(int keys) {
    std::string s = "{";
    for (int i = 0; i < keys; ++i) s += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
    return s + "}";
}

TEST(Variant, NestingBeyondTheLimitIsRefusedNeverOverflowing) {
    struct Case {
        const char* name;
        std::string text;
        bool parses;
    };
    const int limit = eng::JSON_MAX_DEPTH;
    // Each mixed round opens two levels, so limit / 2 + 1 rounds always pass the limit, even when
    // it is odd. In the sibling row, depth must fall again as a list closes: it peaks at 1 +
    // (limit - 1), though far more brackets are opened in total.
    const Case cases[] = {
        {"lists at the limit", nested("[", "]", limit), true},
        {"objects at the limit", nested("{\"a\":", "}", limit), true},
        {"lists one beyond", nested("[", "]", limit + 1), false},
        {"objects one beyond", nested("{\"a\":", "}", limit + 1), false},
        {"mixed one beyond", nested("[{\"a\":", "}]", limit / 2 + 1), false},
        {"300000 lists, closed", nested("[", "]", 300000), false},
        {"300000 lists, never closed", std::string(300000, '['), false},
        {"deep then shallow siblings", "[" + nested("[", "]", limit - 1) + "," + nested("[", "]", limit - 1) + "]", true},
    };
    for (const auto& c : cases) {
        Variant v = eng::parse_json(c.text);
        EXPECT_EQ(!v.is_discarded(), c.parses) << c.name;
        if (c.parses) {
            Variant copy = v;  // copies and walks of what parsed stay within the stack
            EXPECT_TRUE(eng::deep_equal(copy, v)) << c.name;
            EXPECT_EQ(eng::parse_json(eng::to_json(v)), v) << c.name;
        }
    }
}

TEST(Variant, LargeObjectsKeepOrderAndFindEveryKey) {
    for (int keys : {1, 12, 13, 100, 65000}) {
        SCOPED_TRACE(std::to_string(keys) + " keys");
        Variant v = eng::parse_json(object_of_keys(keys));
        ASSERT_TRUE(v.is_object());
        ASSERT_EQ(v.size(), size_t(keys));
        int expected = 0;
        for (auto it = v.begin(); it != v.end(); ++it, ++expected) ASSERT_EQ(it.key(), "k" + std::to_string(expected));
        // The step keeps the number of lookups near 50 for large objects: 65000 keys are read
        // every 1301st. Up to 49 keys, each one is read.
        for (int i = 0; i < keys; i += 1 + keys / 50) ASSERT_EQ(eng::get_int(v, "k" + std::to_string(i), -1), i);
        // Keys run from k0 to keys - 1, so this is the first name that is absent.
        EXPECT_FALSE(v.contains("k" + std::to_string(keys)));
        EXPECT_EQ(Variant::from_msgpack(Variant::to_msgpack(v)), v);
    }
}

TEST(Variant, EditsKeepTheIndexRight) {
    Variant v = eng::parse_json(object_of_keys(40));
    // Erasing k3 moves the later keys up one place. The lookups of k4, k20 and k38 below would go
    // wrong if their old places were kept.
    v.erase("k3");
    v.erase("k39");
    v["k3"] = "again";  // back at the end
    v["new"] = true;
    // 40 keys, two erased and two added.
    EXPECT_EQ(v.size(), 40u);
    EXPECT_EQ(v.begin().key(), "k0");
    EXPECT_EQ(std::prev(v.end()).key(), "new");
    EXPECT_EQ(eng::get_string(v, "k3"), "again");
    EXPECT_FALSE(v.contains("k39"));
    for (int i : {0, 4, 20, 38}) EXPECT_EQ(eng::get_int(v, "k" + std::to_string(i), -1), i);
    Variant copy = v;
    copy["k4"] = 99;
    EXPECT_EQ(eng::get_int(v, "k4"), 4);  // a copy has its own index
    EXPECT_EQ(eng::get_int(copy, "k4"), 99);
    // After clear() an old key must not be found, and adding it again must work as for a new
    // object.
    v.clear();
    EXPECT_FALSE(v.contains("k0"));
    v["k0"] = 1;
    EXPECT_EQ(eng::get_int(v, "k0"), 1);
    // A repeated key keeps its first place and its last value.
    Variant dup = eng::parse_json(R"({"a": 1, "b": 2, "a": 3})");
    EXPECT_EQ(eng::to_json(dup), R"({"a":3,"b":2})");
}

}  // namespace
