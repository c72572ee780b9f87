/*
 * Checks both sources of a chunk's items: lists worked out locally from the chunk's coordinates
 * and the world seed, and server records kept in a cache per planet. The fixture puts a
 * ChunkContent into a scene tree beside a fake universe, which notes outgoing calls and whose
 * reply signal the tests emit by hand. Server records follow one path through the tests: request,
 * reply, store, then a delayed save to a JSON file that a later node reads back. The cache tests
 * first call universe.online(5), because records are filed and served under the displayed planet.
 */
#include "game/diagnostics/access_key.h"
#include "game/world/chunk_content.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/core/fs.h"
#include "tests/game/world/world_fixture.h"

namespace {

using tv::ChunkContent;

struct ContentTest : ::testing::Test {
    tvtest::ExplorationWorld services;
    tvtest::FakeUniverse universe;
    tv::Terrain terrain;
    ChunkContent* content = nullptr;

    void SetUp() override {
        // Must run before add_content: a new node picks up whatever cache file exists, so records
        // left by an earlier test would show up in this one.
        eng::fs::remove_file(eng::fs::user_path("chunk_cache.json"));
        content = add_content();
    }
    // The tree owns the node and the returned pointer only borrows it. A second call adds another
    // node that reads the same cache file, which is how the tests imitate a restart.
    ChunkContent* add_content() {
        auto c = std::make_unique<ChunkContent>();
        c->terrain = &terrain;
        return static_cast<ChunkContent*>(services.tree.root()->add_child(std::move(c)));
    }
    // n goes into cx, so records made with different n compare unequal. The cz inside stays 0
    // whatever position the record is stored under.
    eng::Variant record(int n) { return {{"cx", n}, {"cz", 0}, {"items", eng::Variant::array()}, {"source", "server"}}; }
    void reply(const std::string& tag, int status, eng::Variant data) { universe.universe_response.emit(tag, status, data); }
};

TEST_F(ContentTest, LocalContentIsTheSameForTheSameChunk) {
    eng::Variant a = content->local(2, 3);
    EXPECT_EQ(a, content->local(2, 3));
    // Items are compared alone, since the whole records would differ by their cz anyway.
    EXPECT_NE(a["items"], content->local(2, 4)["items"]);
    EXPECT_EQ(a["source"], "local");
    EXPECT_EQ(a["cx"], 2);
    ASSERT_FALSE(a["items"].empty());
    const auto& first = a["items"][0];
    EXPECT_EQ(first["id"], "r01");
    EXPECT_EQ(first["kind"], "resource");
    // The same chunk was already computed for the old seed, so a result remembered by coordinates
    // alone would fail here.
    terrain.world_seed = 8;
    EXPECT_NE(a["items"], content->local(2, 3)["items"]);
}

TEST_F(ContentTest, LocalItemsStayInTheirChunkWithRecordRaritiesAndRespawns) {
    std::set<std::string> rarities, codes;
    // The chunks run along a diagonal, (0, 0) to (29, -29), so negative coordinates are covered
    // too.
    for (int i = 0; i < 30; ++i) {
        eng::Variant c = content->local(i, -i);
        for (const auto& item : c["items"]) {
            double x = item["x"].get<double>(), z = item["z"].get<double>();
            // Chunks are 64 wide, and floor matters below zero: z = -70 gives -1.09 and chunk -2,
            // where a plain cast would give -1.
            EXPECT_EQ(int(std::floor(x / 64)), i);
            EXPECT_EQ(int(std::floor(z / 64)), -i);
            std::string code = item["codex_code"];
            auto data = tv::DiscoveryManager::get()->local_data.at(code);
            EXPECT_EQ(item["rarity"], data->rarity) << code;
            EXPECT_EQ(item["name"], data->display_name) << code;
            EXPECT_EQ(item["respawn_seconds"].get<double>(), ChunkContent::respawn_seconds(data->rarity));
            std::string id = item["id"];
            // An id begins with the first letter of its kind, as in "r01" for a resource.
            EXPECT_EQ(id[0], std::string(item["kind"])[0]);
            EXPECT_GE(id.size(), 3u);
            rarities.insert(item["rarity"]);
            codes.insert(code);
        }
    }
    EXPECT_TRUE(rarities.count("common"));
    EXPECT_GT(rarities.size(), 1u);
    // Over forty scattered chunks the rare and the epic resource both turn up.
    for (int i = 0; i < 40; ++i) {
        // Runs from (-100, 60) to (173, -57). The chunk is held in a named variable because a
        // range-for over a part of a temporary would outlive it. Codes from the first loop still
        // count towards the two checks below.
        const eng::Variant chunk = content->local(i * 7 - 100, 60 - i * 3);
        for (const auto& item : chunk["items"]) codes.insert(item["codex_code"]);
    }
    EXPECT_TRUE(codes.count("FLO-0003"));
    EXPECT_TRUE(codes.count("MIN-0003"));
}

TEST_F(ContentTest, StartersStandOnlyInTheLocalWorld) {
    // Counts the items of a chunk that match a starter in position and code. The coordinates are
    // compared exactly, so a starter has to be placed unrounded.
    auto starters = [&](int cx, int cz) {
        int n = 0;
        const eng::Variant chunk = content->local(cx, cz);
        for (const auto& item : chunk["items"]) {
            for (const auto& s : ChunkContent::STARTERS)
                if (item["x"] == s.x && item["z"] == s.z && item["codex_code"] == std::string(s.code)) {
                    ++n;
                    // Codes beginning with STR or ANO are points of interest; the other starters
                    // are resources.
                    bool poi = s.code.starts_with("STR") || s.code.starts_with("ANO");
                    EXPECT_EQ(item["kind"], poi ? "poi" : "resource");
                }
        }
        return n;
    };
    EXPECT_EQ(starters(0, 0), 1);    // (5, 6)
    // Both have a negative x above -64 and a z between 0 and 64, so floor puts them in chunk (-1,
    // 0).
    EXPECT_EQ(starters(-1, 0), 2);   // (-6, 8), (-24, 46)
    EXPECT_EQ(starters(0, -1), 2);   // (7, -5), (12, -58)
    universe.online(5);
    EXPECT_EQ(starters(0, 0), 0);
}

TEST_F(ContentTest, WeightedChoiceWalksTheWeights) {
    // A generator whose first draw is known picks the row that the roll lands in.
    struct Row { double weight; int id; };
    // The weights add up to 4, so the rows should be drawn in shares of 1/4, 2/4 and 1/4.
    std::array<Row, 3> table{{{1.0, 0}, {2.0, 1}, {1.0, 2}}};
    int counts[3] = {0, 0, 0};
    eng::Rng rng(99);
    // With 4000 draws the standard error of a share is below 0.008, so the 0.04 margin is about
    // five times that. The fixed seed makes the outcome repeatable.
    for (int i = 0; i < 4000; ++i) ++counts[tv::AccessKey::_weighted(rng, table).id];
    EXPECT_NEAR(counts[1] / 4000.0, 0.5, 0.04);
    EXPECT_NEAR(counts[0] / 4000.0, 0.25, 0.04);
    // With a total weight of zero there is nothing to roll for, and the first row is returned.
    std::array<Row, 2> zero{{{0.0, 7}, {0.0, 8}}};
    EXPECT_EQ(tv::AccessKey::_weighted(rng, zero).id, 7);
}

TEST_F(ContentTest, CacheRoundTripsThroughItsOwnFile) {
    universe.online(5);
    content->store(7, 8, record(7));
    EXPECT_TRUE(tv::AccessKey::_dirty(*content));
    EXPECT_EQ(content->cache_path, "chunk_cache.json");
    ASSERT_TRUE(tv::AccessKey::_save(*content));
    EXPECT_FALSE(tv::AccessKey::_dirty(*content));
    ChunkContent* again = add_content();
    // The second node never stored anything, so this record can only come from the file. The cache
    // is keyed by planet id, then by "cx:cz".
    EXPECT_EQ(tv::AccessKey::_cache(*again)["5"]["7:8"], record(7));
    EXPECT_EQ(again->cached(7, 8), record(7));
    std::string text;
    ASSERT_TRUE(eng::fs::read_text(eng::fs::user_path("chunk_cache.json"), text));
    eng::Variant file = eng::parse_json(text);
    EXPECT_EQ(file["version"], 2);
    EXPECT_TRUE(file.contains("planets") && file.contains("content_versions"));
}

TEST_F(ContentTest, BrokenCacheFilesLeaveAnEmptyCache) {
    // Three ways to be broken: text that does not parse, valid JSON that is no object, and an
    // object whose fields have the wrong types.
    for (const char* text : {"{not json", "[1, 2]", R"({"planets": 4, "content_versions": "x"})"}) {
        ASSERT_TRUE(eng::fs::write_text(eng::fs::user_path("chunk_cache.json"), text));
        ChunkContent* c = add_content();
        EXPECT_TRUE(tv::AccessKey::_cache(*c).is_object() && tv::AccessKey::_cache(*c).empty()) << text;
        EXPECT_TRUE(tv::AccessKey::_versions(*c).is_object() && tv::AccessKey::_versions(*c).empty()) << text;
        EXPECT_TRUE(c->cached(0, 0).empty());
    }
}

TEST_F(ContentTest, CachedContentIsOnlyServedForTheDisplayedPlanet) {
    universe.online(5);
    content->store(1, 1, record(1));
    EXPECT_FALSE(content->cached(1, 1).empty());
    universe.displayed = 0;  // the local world shown while the universe names planet 5
    EXPECT_TRUE(content->cached(1, 1).empty());
    EXPECT_FALSE(content->can_fetch());
}

TEST_F(ContentTest, VersionChangesDropThePlanetsCache) {
    universe.online(5);
    struct Step { const char* version; bool kept; };
    // Each step stores a record, then reports a version. An empty version keeps the cache, a
    // repeated one too; the first known version and a changed one drop it.
    const Step steps[] = {{"", true}, {"v1", false}, {"v1", true}, {"", true}, {"v2", false}};
    for (const Step& s : steps) {
        content->store(3, 3, record(3));
        content->check_version(s.version);
        EXPECT_EQ(!content->cached(3, 3).empty(), s.kept) << s.version;
    }
    EXPECT_EQ(tv::AccessKey::_versions(*content)["5"], "v2");
}

TEST_F(ContentTest, TheLeastRecentlyStoredChunkIsEvicted) {
    universe.online(5);
    // Fills the planet's cache to its limit, with chunk 0 the oldest.
    for (int i = 0; i < ChunkContent::MAX_CACHED; ++i) content->store(i, 0, record(i));
    content->store(0, 0, record(0));  // storing again makes it the most recent
    // Chunk 0 was just renewed, so chunk 1 is now the oldest and makes room. 9999 has to lie
    // outside the range filled above, or nothing would be evicted.
    content->store(9999, 0, record(9999));
    EXPECT_EQ(tv::AccessKey::_cache(*content)["5"].size(), size_t(ChunkContent::MAX_CACHED));
    EXPECT_FALSE(content->cached(0, 0).empty());
    EXPECT_TRUE(content->cached(1, 0).empty());
    EXPECT_FALSE(content->cached(2, 0).empty());
    EXPECT_FALSE(content->cached(9999, 0).empty());
}

TEST_F(ContentTest, RequestsAreLimitedAndExpire) {
    EXPECT_FALSE(content->request(0, 0));  // signed out
    universe.online(5);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(content->request(i, 0));
    // Three requests are already waiting, which is the limit.
    EXPECT_FALSE(content->request(3, 0));
    // A chunk that is already waiting reports true without a second call, so the count below stays
    // at three.
    EXPECT_TRUE(content->request(1, 0));
    ASSERT_EQ(universe.calls().size(), 3u);
    EXPECT_EQ(universe.calls()[1], "GET planets/5/chunks/1/0 uni_chunk_5:1:0");
    EXPECT_TRUE(content->is_waiting(1, 0));
    // 61 steps of 0.1 make 6.1 seconds, enough for the waiting requests to expire and free their
    // places.
    for (int i = 0; i < 61; ++i) content->process(0.1);
    EXPECT_FALSE(content->is_waiting(1, 0));
    EXPECT_TRUE(content->request(3, 0));
}

TEST_F(ContentTest, RepliesAreCheckedBeforeTheyAreStored) {
    universe.online(5);
    std::vector<std::pair<int, int>> ready;
    content->content_ready.connect([&](int cx, int cz) { ready.push_back({cx, cz}); });
    eng::Variant good = {{"data", {{"items", {{{"id", "a"}}}}, {"content_version", "v3"}}}};
    struct Case { std::string tag; int status; eng::Variant data; bool stored; bool announced; };
    // The good reply has to come last: every case looks at chunk (2, -1), and a record stored
    // earlier would spoil the checks for an empty cache. A failed or unusable reply with a
    // readable tag is still announced; a tag that yields no chunk is not, such as 99999999999,
    // which overflows a 32-bit int.
    const Case cases[] = {
        {"uni_chunk_5:2:-1", 404, good, false, true},
        {"uni_chunk_5:2:-1", 200, {{"data", {{"items", "nope"}}}}, false, true},
        {"uni_chunk_6:2:-1", 200, good, false, true},
        {"uni_chunk_5:2", 200, good, false, false},
        {"uni_chunk_5:x:-1", 200, good, false, false},
        {"uni_chunk_5:99999999999:-1", 200, good, false, false},
        {"uni_other", 200, good, false, false},
        {"uni_chunk_5:2:-1", 200, good, true, true},
    };
    for (const Case& c : cases) {
        ready.clear();
        reply(c.tag, c.status, c.data);
        EXPECT_EQ(!content->cached(2, -1).empty(), c.stored) << c.tag << " " << c.status;
        EXPECT_EQ(!ready.empty(), c.announced) << c.tag;
    }
    eng::Variant rec = content->cached(2, -1);
    EXPECT_EQ(rec["source"], "server");
    EXPECT_EQ(rec["items"][0]["id"], "a");
    // A first version drops the planet's cache, so it must be taken in before the record is
    // stored; otherwise the new record would go with it.
    EXPECT_EQ(tv::AccessKey::_versions(*content)["5"], "v3");
}

TEST_F(ContentTest, ChangesAreSavedFifteenSecondsAfterTheLastOne) {
    universe.online(5);
    content->store(1, 2, record(1));
    content->process(14.0);
    EXPECT_FALSE(eng::fs::exists(eng::fs::user_path("chunk_cache.json")));
    // 14.0 + 1.5 = 15.5 seconds since the store, just past the delay.
    content->process(1.5);
    EXPECT_TRUE(eng::fs::exists(eng::fs::user_path("chunk_cache.json")));
    EXPECT_FALSE(tv::AccessKey::_dirty(*content));
}

TEST_F(ContentTest, StoryModeNeverFetchesAndKeepsItsOwnFile) {
    universe.online(5);
    // Set before the node is added, because the cache path is settled by the time add_content
    // returns.
    services.gm->story_mode = true;
    ChunkContent* story = add_content();
    EXPECT_FALSE(story->can_fetch());
    EXPECT_NE(story->cache_path.find("story"), std::string::npos);
    EXPECT_FALSE(story->request(0, 0));
    services.gm->story_mode = false;
}

}  // namespace
