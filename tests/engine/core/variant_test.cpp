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
    EXPECT_EQ(eng::get_int(d, "f"), 7);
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
        EXPECT_EQ(eng::deep_equal(eng::parse_json(c.b), eng::parse_json(c.a)), c.equal) << c.b << " vs " << c.a;
    }
}

}  // namespace
