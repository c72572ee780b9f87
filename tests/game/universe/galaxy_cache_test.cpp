// The galaxy cache: sector replies, nearby systems, jump times, sector arithmetic and its file.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/fs.h"
#include "engine/core/log.h"
#include "game/diagnostics/access_key.h"
#include "game/universe/galaxy_cache.h"
#include "tests/support/test_support.h"

using eng::Variant;
using tv::GalaxyCache;

namespace {

// One well-formed system record whose name equals its key and whose single planet takes the key
// plus ":1". Tests vary the position, and y and z stay 0 unless given.
Variant system_at(const std::string& key, double x, double y = 0, double z = 0) {
    return {{"key", key}, {"x", x}, {"y", y}, {"z", z}, {"name", key}, {"star_class", "G"},
            {"planets", Variant::array({{{"key", key + ":1"}, {"name", key + " 1"}, {"orbit", 1}}})}};
}

// `systems` is any Variant, so a test can mix records that must be taken with entries that must be
// skipped.
Variant sector(int sx, int sy, int sz, Variant systems) {
    return {{"sx", sx}, {"sy", sy}, {"sz", sz}, {"systems", std::move(systems)}};
}

// Each test gets an empty cache of its own, which touches the disk only when the test saves or
// loads.
class GalaxyCacheTest : public ::testing::Test {
protected:
    // The running test's name goes into the file name, so no test loads a file another one wrote.
    // The path is relative to the user folder; `file()` gives the full one.
    void SetUp() override { cache.path = "galaxy_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".json"; }
    std::string file() const { return eng::fs::user_path(cache.path); }
    GalaxyCache cache;
};

TEST_F(GalaxyCacheTest, IngestTakesSystemsWithKeyAndX) {
    Variant no_x = {{"key", "nox"}, {"y", 1}};
    Variant no_key = {{"x", 3}};
    Variant data = {{"sectors", Variant::array({sector(0, 0, 0, Variant::array({system_at("a", 10), system_at("b", 20),
                                                                                no_x, no_key, 7})),
                                                "not a sector"})}};
    // The return value counts the systems taken: "a" and "b". The record without x, the one
    // without a key, the bare 7 and the text in place of a sector are passed over without spooling
    // their neighbours.
    EXPECT_EQ(cache.ingest(data), 2);
    EXPECT_TRUE(cache.has_sector(0, 0, 0));
    EXPECT_TRUE(tv::AccessKey::_sectors(cache).contains("0.0.0"));
    EXPECT_FALSE(cache.has_sector(1, 0, 0));
    EXPECT_EQ(cache.systems.size(), 2u);
    EXPECT_EQ(cache.systems["b"]["x"], 20);

    // A newer record of a key replaces the older one; a sector without coordinates is 0.0.0.
    EXPECT_EQ(cache.ingest({{"sectors", Variant::array({{{"systems", Variant::array({system_at("a", 99)})}}})}}), 1);
    // The replaced record still counts as one taken, but the store is indexed by key, so its size
    // stays at two.
    EXPECT_EQ(cache.systems["a"]["x"], 99);
    EXPECT_EQ(cache.systems.size(), 2u);
}

TEST_F(GalaxyCacheTest, IngestOfMalformedRepliesTakesNothing) {
    struct Case {
        const char* name;
        Variant data;
    };
    const Case cases[] = {
        {"sectors_text", {{"sectors", "0.0.0"}}},
        {"no_sectors", Variant::object()},
        {"not_an_object", Variant::array({1, 2})},
        {"systems_not_a_list", {{"sectors", Variant::array({{{"sx", 1}, {"systems", "x"}}})}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new cache per case, so that nothing taken from one reply can be blamed on the next.
        GalaxyCache fresh;
        fresh.ingest(c.data);
        EXPECT_TRUE(fresh.systems.empty());
    }
    EXPECT_EQ(cache.ingest({{"sectors", "0.0.0"}}), 0);
}

TEST_F(GalaxyCacheTest, RulesOfAReplyReplaceTheRulesWhole) {
    // Taken even when the sectors are unusable; a key they lack falls back to its default.
    EXPECT_EQ(cache.ingest({{"rules", {{"jump_max_range", 100}}}, {"sectors", 5}}), 0);
    EXPECT_EQ(cache.rules, (Variant{{"jump_max_range", 100}}));
    // Base and rate come from the defaults: 60 + 50 * 3 = 210 seconds.
    EXPECT_EQ(cache.jump_seconds(50), 210);
    // The default range of 300 would allow this jump; the reply's 100 refuses it, and -1 means out
    // of range.
    EXPECT_EQ(cache.jump_seconds(100.5), -1);
    cache.ingest({{"rules", "fast"}});
    // Rules that are not an object are ignored, and the set already held stays in force.
    EXPECT_EQ(cache.rules, (Variant{{"jump_max_range", 100}}));
}

TEST_F(GalaxyCacheTest, SectorCoordinatesThatAreNoIntegersMarkNoSector) {
    // One coordinate too large for an int, one given as text, one fractional. Missing coordinates
    // count as 0, but these must not be rounded or zeroed, or a sector nobody sent would pass for
    // known.
    Variant data = {{"sectors", Variant::array({{{"sx", 1e300}, {"sy", 0}, {"sz", 0}, {"systems", Variant::array({system_at("far", 5)})}},
                                                {{"sx", "1"}, {"sy", 0}, {"sz", 0}},
                                                {{"sx", 1.5}, {"sy", 0}, {"sz", 0}}})}};
    EXPECT_EQ(cache.ingest(data), 1);  // the systems carry their own positions
    EXPECT_TRUE(tv::AccessKey::_sectors(cache).empty());
}

TEST_F(GalaxyCacheTest, NearbyKeepsSystemsWithinRangeNearestFirst) {
    cache.ingest({{"sectors", Variant::array({sector(0, 0, 0, Variant::array({system_at("far", 900), system_at("here", 0.3),
                                                                                system_at("mid", 0, 120), system_at("near", 50),
                                                                                system_at("edge", 0, 0, -300)}))})}});
    // "far" at 900 is beyond the range, and "here" at 0.3 is left out as being the place asked
    // from. The rest arrive as 120, 50, 300 and must come back sorted.
    Variant found = cache.nearby(eng::Vec3(0), 300);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0]["system"]["key"], "near");
    EXPECT_DOUBLE_EQ(found[0]["distance"].get<double>(), 50.0);
    EXPECT_EQ(found[1]["system"]["key"], "mid");
    EXPECT_EQ(found[2]["system"]["key"], "edge");  // exactly at max_ly is kept

    // The third argument names a system to leave out, which leaves "mid" and "edge".
    EXPECT_EQ(cache.nearby(eng::Vec3(0), 300, "near").size(), 2u);
    // The limit applies after sorting: "near" is fourth in the reply, yet it is the one kept.
    Variant one = cache.nearby(eng::Vec3(0), 300, "", 1);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0]["system"]["key"], "near");
    // Only "here" lies within 10, and it is never listed.
    EXPECT_TRUE(cache.nearby(eng::Vec3(0), 10).empty());
}

TEST_F(GalaxyCacheTest, JumpSecondsRoundsHalvesAwayFromZeroAndCaps) {
    struct Case {
        double distance;
        int seconds;
    };
    // 60.4999998 needs double precision: as a float it becomes 60.5 and would round up to 61. NaN
    // fails every ordered comparison, so a plain "distance > range" test would let it through.
    const Case cases[] = {
        {0, 60},     {50, 210},   {300, 960},  {300.5, -1}, {1e9, -1},
        {0.5, 62},   // 61.5 rounds up
        {0.1666666, 60},  // 60.4999998
        {std::numeric_limits<double>::quiet_NaN(), -1},
        {std::numeric_limits<double>::infinity(), -1},
    };
    for (const Case& c : cases) EXPECT_EQ(cache.jump_seconds(c.distance), c.seconds) << c.distance;

    cache.rules = {{"jump_max_range", 1000}, {"jump_base_seconds", 60}, {"jump_seconds_per_ly", 3}, {"jump_max_seconds", 1200}};
    // 60 + 500 * 3 = 1560, above the 1200 limit.
    EXPECT_EQ(cache.jump_seconds(500), 1200);  // capped
    cache.rules = {{"jump_max_range", 1e300}, {"jump_seconds_per_ly", 1e300}, {"jump_max_seconds", 1e300}};
    // The product 1e310 exceeds even a double and becomes infinity; the 1e300 cap is still far
    // above an int, so a last clamp must come before the conversion.
    EXPECT_EQ(cache.jump_seconds(1e10), std::numeric_limits<int>::max());  // never overflows the integer
}

TEST_F(GalaxyCacheTest, SectorOfFloorsTowardMinusInfinity) {
    struct Case {
        eng::Vec3 pos;
        eng::IVec3 sector;
    };
    // Sectors are 100 wide and own their lower edge: 100 is in sector 1, -100 in -1. Truncation
    // would put -5 in sector 0 and -250 in -2 instead of -3.
    const Case cases[] = {
        {{-5, 150, 0}, {-1, 1, 0}},     {{0, 0, 0}, {0, 0, 0}},       {{99.9f, -0.01f, 100}, {0, -1, 1}},
        {{-100, -100.5f, -250}, {-1, -2, -3}}, {{12, 4, -30}, {0, 0, -1}},
    };
    for (const Case& c : cases) EXPECT_EQ(GalaxyCache::sector_of(c.pos), c.sector) << c.pos.x << " " << c.pos.y << " " << c.pos.z;
    EXPECT_EQ(GalaxyCache::sector_key(-1, 2, 0), "-1.2.0");
    EXPECT_EQ(GalaxyCache::sector_key(0, 0, 0), "0.0.0");
    // Far beyond any galaxy: clamped, never undefined.
    EXPECT_EQ(GalaxyCache::sector_of({1e38f, -1e38f, 0}).x, std::numeric_limits<int>::max());
}

TEST_F(GalaxyCacheTest, PosOfReadsMissingOrBrokenCoordinatesAsZero) {
    EXPECT_EQ(GalaxyCache::pos_of({{"x", 1.5}, {"y", -2}, {"z", 3}}), eng::Vec3(1.5f, -2, 3));
    // Text is not parsed as a number, and each coordinate is read on its own: z survives a bad x
    // and a missing y.
    EXPECT_EQ(GalaxyCache::pos_of({{"x", "1"}, {"z", 4}}), eng::Vec3(0, 0, 4));
    EXPECT_EQ(GalaxyCache::pos_of("not a record"), eng::Vec3(0));
}

TEST_F(GalaxyCacheTest, SavedCacheLoadsTheSameInANewObject) {
    cache.ingest({{"rules", {{"jump_max_range", 250}, {"jump_base_seconds", 30}}},
                  {"sectors", Variant::array({sector(-1, 2, 0, Variant::array({system_at("a", -50, 210)})),
                                              sector(0, 0, 0, Variant::array({system_at("b", 5)}))})}});
    cache.save_file();
    GalaxyCache again;
    again.path = cache.path;
    again.load_file();
    EXPECT_EQ(again.systems, cache.systems);
    EXPECT_EQ(tv::AccessKey::_sectors(again), tv::AccessKey::_sectors(cache));
    // Only two rules were set, so equality also shows that loading does not write the defaults
    // into the stored set.
    EXPECT_EQ(again.rules, cache.rules);
    EXPECT_TRUE(again.has_sector(-1, 2, 0));
}

TEST_F(GalaxyCacheTest, MissingFileLeavesTheCacheEmpty) {
    cache.load_file();
    EXPECT_TRUE(cache.systems.empty());
    EXPECT_EQ(cache.rules, GalaxyCache::default_rules());
    // Loading a missing file does not create one, unlike a damaged file, which is rewritten.
    EXPECT_FALSE(eng::fs::exists(file()));
}

TEST_F(GalaxyCacheTest, DamagedFileIsReportedAndRebuilt) {
    // The third text is valid JSON but a list at the top level, which counts as damage too.
    const char* damaged[] = {"{\"systems\": {\"a\": {\"key\": \"a\", \"x\"", "garbage\x01\x02", "[1, 2, 3]", ""};
    for (const char* text : damaged) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(eng::fs::write_text(file(), text));
        int warnings = 0;
        // The sink is global and holds a reference to the local `warnings`. It is removed before
        // the checks because a failing ASSERT returns at once and would leave it dangling.
        eng::set_log_sink([&](eng::LogLevel level, std::string_view) { warnings += level == eng::LogLevel::Warning; });
        GalaxyCache loaded;
        loaded.path = cache.path;
        loaded.load_file();
        eng::set_log_sink(nullptr);
        EXPECT_EQ(warnings, 1);
        EXPECT_TRUE(loaded.systems.empty());
        EXPECT_EQ(loaded.rules, GalaxyCache::default_rules());
        std::string text_now;
        ASSERT_TRUE(eng::fs::read_text(file(), text_now));
        // The load itself has already written an empty, well-formed cache over the damaged text,
        // with no call to `save_file()`.
        EXPECT_EQ(eng::parse_json(text_now), (Variant{{"systems", Variant::object()}, {"sectors", Variant::object()},
                                                      {"rules", GalaxyCache::default_rules()}}));
    }
}

TEST_F(GalaxyCacheTest, FileWithWrongTypesKeepsOnlyWhatFits) {
    // Each part is judged separately: the list and the number are dropped, while the valid sectors
    // object beside them is kept.
    ASSERT_TRUE(eng::fs::write_text(file(), R"({"systems": [1], "sectors": {"0.0.0": true}, "rules": 3})"));
    cache.load_file();
    EXPECT_TRUE(cache.systems.empty());
    EXPECT_TRUE(cache.has_sector(0, 0, 0));
    EXPECT_EQ(cache.rules, GalaxyCache::default_rules());
}

}  // namespace
