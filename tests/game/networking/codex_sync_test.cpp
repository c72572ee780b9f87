// Codex synchronisation (single entries, pages, the cache file) and the item and recipe content.
#include <gtest/gtest.h>

#include "engine/core/format.h"
#include "game/diagnostics/access_key.h"
#include "game/discovery/codex_content.h"
#include "game/discovery/codex_images.h"
#include "game/networking/content_sync.h"
#include "tests/game/networking/net_world.h"

using namespace nettest;
using tv::ContentSync;
using tv::NetworkManager;

namespace {

// Brings a client's codex up to date against a test service and checks what was requested, kept in
// memory, written to file and announced. A manifest of code versions decides which entries are
// fetched, singly or as pages, and codex_synced then reports the updated count and the total held.
// Most tests prepare the client's manifest, codex_cache or last_sync, call sync_codex, and settle
// the world before reading results or the request log. Recorders must be connected before the sync
// they observe. The last tests cover the pictures, which need synced entries first, and the item
// and recipe cache of ContentSync.
class CodexSyncTest : public NetTest {};

// The slot captures this, so an instance must stay where it was built for as long as the client
// can emit.
struct Synced {
    explicit Synced(NetworkManager* nm) {
        nm->codex_synced.connect([this](int updated, int total) { calls.emplace_back(updated, total); });
    }
    // One (updated, total) pair per emission, in order, so the size also tells whether a sync
    // reported exactly once.
    std::vector<std::pair<int, int>> calls;
};

// Holds every served entry at version 1 except the first `stale` codes, at version 0.
void hold_all_but(NetWorld& w, int stale) {
    eng::Variant m = call_service("GET", "content/manifest");
    int i = 0;
    for (const auto& [code, version] : eng::get_dict(m, "codex").items()) {
        w.nm->manifest[code] = i++ < stale ? 0 : 1;
        // A matching version is not enough: a code without an entry is fetched too, so each code
        // gets one here. The name "ancien" marks an entry that no download has replaced.
        w.nm->codex_cache[code] = {{"code", code}, {"name", "ancien"}};
    }
}

// The character after "codex" in the prefix separates the two kinds of request: "GET codex/" finds
// single entries, "GET codex?" finds pages. Searching backwards from position 0 can only match at
// the start of the line.
std::vector<std::string> requests_matching(const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& r : service_requests())
        if (r.rfind(prefix, 0) == 0) out.push_back(r);
    return out;
}

TEST_F(CodexSyncTest, FiveChangesFetchSingleEntriesSixFetchPages) {
    // The two values sit on either side of the switch: five stale codes cost five single requests,
    // six cost one page request that covers all 20 entries.
    for (int stale : {5, 6}) {
        SCOPED_TRACE(stale);
        // The request log must start empty in each round, or the single requests of the first
        // would be counted in the second.
        reset_service();
        NetWorld w;
        Synced synced(w.nm);
        hold_all_but(w, stale);
        w.nm->sync_codex();
        ASSERT_TRUE(w.settle());
        auto singles = requests_matching("GET codex/");
        auto pages = requests_matching("GET codex?");
        EXPECT_EQ(singles.size(), stale == 5 ? 5u : 0u);
        EXPECT_EQ(pages.size(), stale == 5 ? 0u : 1u);
        ASSERT_EQ(synced.calls.size(), 1u);
        EXPECT_EQ(synced.calls[0], std::make_pair(stale, 20));
        EXPECT_EQ(eng::get_string(w.nm->get_entry("FLO-0001"), "name"), "Fougère lumineuse");
    }
}

TEST_F(CodexSyncTest, PagesFollowOneAnotherUntilTheLast) {
    // 230 extra entries on top of the usual 20 make 250, which at 100 per page needs three pages,
    // the last one holding 50.
    call_service("POST", "_test/codex", {{"extra", 230}});
    NetWorld w;
    Synced synced(w.nm);
    hold_all_but(w, 6);
    ASSERT_EQ(w.nm->codex_cache.size(), 250u);
    w.nm->sync_codex();
    ASSERT_TRUE(w.settle());
    EXPECT_EQ(requests_matching("GET codex?"),
              (std::vector<std::string>{"GET codex?per_page=100", "GET codex?page=2&per_page=100",
                                        "GET codex?page=3&per_page=100"}));
    ASSERT_EQ(synced.calls.size(), 1u);
    // The pages carry all 250 entries, yet only the six whose version differed count as updated.
    EXPECT_EQ(synced.calls[0], std::make_pair(6, 250));
    for (const auto& [code, version] : w.nm->manifest.items()) EXPECT_EQ(version, 1) << code;
    EXPECT_NE(eng::get_string(w.nm->get_entry("ANO-1229"), "name"), "ancien");
}

TEST_F(CodexSyncTest, AManifestWithoutACodexMapEmptiesTheCache) {
    const eng::Variant maps[] = {eng::Variant(), eng::Variant::object(), eng::Variant::array(), eng::Variant(3)};
    for (const auto& remote : maps) {
        SCOPED_TRACE(eng::to_json(remote));
        NetWorld w;
        Synced synced(w.nm);
        w.nm->codex_cache["FLO-0001"] = {{"code", "FLO-0001"}};
        // The manifest is handed over directly, without a request, so a pending count of 0 shows
        // that no fetch was started either.
        tv::AccessKey::_on_manifest(*w.nm, remote);
        EXPECT_TRUE(w.nm->codex_cache.empty());
        EXPECT_EQ(w.nm->pending_count(), 0);
        ASSERT_EQ(synced.calls.size(), 1u);
        EXPECT_EQ(synced.calls[0], std::make_pair(0, 0));
    }
}

TEST_F(CodexSyncTest, ChangedAndMissingEntriesAreFetched) {
    NetWorld w({"--tv-no-net"}, false);
    // Nothing listens on this port, so no download can complete and alter the entries under test.
    w.start_client_node("http://127.0.0.1:" + std::to_string(closed_tcp_port()) + "/api/v1");
    // FLO-0002 has a current version but no entry below, which is the missing case; OLD-0001 is
    // the reverse, an entry that the new manifest no longer names.
    w.nm->manifest = {{"FLO-0001", 1}, {"FLO-0002", 1}, {"FLO-0003", 1}};
    w.nm->codex_cache = {{"FLO-0001", {{"code", "FLO-0001"}}}, {"FLO-0003", {{"code", "FLO-0003"}}},
                         {"OLD-0001", {{"code", "OLD-0001"}}}};
    // Versions compare as numbers, so 1.0 equals the held 1. The last code would lead out of
    // codex/ if it were pasted into the path as is. The world is not advanced before the queue is
    // read, so the queue still holds everything that was put in it.
    tv::AccessKey::_on_manifest(*w.nm, eng::Variant{{"FLO-0001", 1.0}, {"FLO-0002", 1}, {"FLO-0003", 2}, {"../me?x=1", 1}});
    std::vector<std::string> paths;
    for (const auto& q : tv::AccessKey::_queue(*w.nm)) paths.push_back(eng::get_string(q.item, "path"));
    // Unchanged with an entry: not fetched; no entry, or a newer version: fetched. A code is
    // escaped so that it can only name a codex entry.
    EXPECT_EQ(paths, (std::vector<std::string>{"codex/FLO-0002", "codex/FLO-0003", "codex/%2E%2E%2Fme%3Fx%3D1"}));
    EXPECT_FALSE(w.nm->codex_cache.contains("OLD-0001"));
    EXPECT_EQ(tv::AccessKey::_sync_updates(*w.nm), 3);
}

TEST_F(CodexSyncTest, AnUnchangedCodexStillRewritesTheCache) {
    NetWorld w;
    int codex_changes = 0;
    w.dm->codex_changed.connect([&] { ++codex_changes; });
    w.nm->sync_codex();
    ASSERT_TRUE(w.settle());
    ASSERT_FALSE(w.nm->last_sync.empty());
    // The codex service hears of it and reads the entries through its hook.
    EXPECT_GE(codex_changes, 1);
    EXPECT_EQ(eng::get_string(tv::CodexContent::service_entry("FLO-0001"), "name"), "Fougère lumineuse");
    Synced synced(w.nm);
    // The stamp has a resolution of one second, so two quick syncs could produce the same one; an
    // old value makes the rewrite visible.
    w.nm->last_sync = "2000-01-01T00:00:00";
    w.nm->sync_codex();
    ASSERT_TRUE(w.settle());
    ASSERT_EQ(synced.calls.size(), 1u);
    // Nothing was updated, but the sync still completes and reports the 20 entries held.
    EXPECT_EQ(synced.calls[0], std::make_pair(0, 20));
    eng::Variant file = eng::parse_json(read_user_file("codex_cache.json"));
    EXPECT_EQ(eng::get_string(file, "synced_at"), w.nm->last_sync);
    EXPECT_NE(w.nm->last_sync, "2000-01-01T00:00:00");
    EXPECT_EQ(eng::get_dict(file, "entries").size(), 20u);
    EXPECT_EQ(eng::get_list(file, "categories").size(), 9u);

    // The next run starts from the file.
    w.restart_client(service().base());
    // No sync has run since the restart, so these entries can only come from the file.
    EXPECT_EQ(w.nm->codex_cache.size(), 20u);
    EXPECT_EQ(w.nm->last_sync, eng::get_string(file, "synced_at"));
    EXPECT_TRUE(w.nm->get_entry("NUL-0000").empty());
}

TEST_F(CodexSyncTest, StoryModeSetsTheCodexAsideAndBringsItBack) {
    NetWorld w;
    w.nm->sync_codex();
    ASSERT_TRUE(w.settle());
    std::string written = read_user_file("codex_cache.json");
    Synced synced(w.nm);
    w.nm->set_story_mode(true);
    EXPECT_TRUE(w.nm->codex_cache.empty());
    EXPECT_TRUE(w.nm->get_entry("FLO-0001").empty());
    w.nm->set_story_mode(false);
    EXPECT_EQ(w.nm->codex_cache.size(), 20u);
    // The world is not advanced between the two switches, so each report is emitted within
    // set_story_mode itself: (0, 0) on entering, (0, 20) on leaving.
    EXPECT_EQ(synced.calls, (std::vector<std::pair<int, int>>{{0, 0}, {0, 20}}));
    // Setting the codex aside must not write the emptied cache over the file.
    EXPECT_EQ(read_user_file("codex_cache.json"), written);
}

TEST_F(CodexSyncTest, ItemsAndRecipesAreFetchedWhenTheirVersionsDiffer) {
    NetWorld w;
    w.nm->sync_codex();
    ASSERT_TRUE(w.settle());
    EXPECT_EQ(count_requests("GET items"), 1);
    EXPECT_EQ(count_requests("GET recipes"), 1);
    eng::Variant cache = ContentSync::read_cache();
    EXPECT_EQ(eng::get_list(cache, "items").size(), 8u);
    EXPECT_TRUE(w.inv->item_data.has("bottes_legeres"));
    // The same versions again: nothing more is fetched.
    w.nm->sync_codex();
    ASSERT_TRUE(w.settle());
    // The log was not reset, so a count of 1 is still the request of the first sync.
    EXPECT_EQ(count_requests("GET items"), 1);
}

// The codex pictures come through the web service client, as in the game: the client hands the
// image cache its downloader when it starts.
TEST_F(CodexSyncTest, CodexPicturesDownloadThroughTheClient) {
    NetWorld w({"--tv-no-net"}, false);
    // The image node has to be in the tree before the client starts, because the downloader is
    // handed over at that moment.
    auto* images = w.tree.root()->add_new_child<tv::CodexImages>();
    w.start_client_node(service().base());
    ASSERT_TRUE(images->downloader);
    w.nm->sync_codex();
    ASSERT_TRUE(w.settle());
    ASSERT_FALSE(images->url_of("FLO-0001").empty());
    std::vector<std::string> ready;
    images->image_ready.connect([&](std::string code) { ready.push_back(code); });
    EXPECT_EQ(images->get_texture("FLO-0001"), nullptr);  // not here yet: asked for
    ASSERT_TRUE(w.run_until([&] { return !ready.empty(); }));
    EXPECT_EQ(ready, std::vector<std::string>{"FLO-0001"});
    EXPECT_TRUE(images->has_cached("FLO-0001"));
    auto texture = images->get_texture("FLO-0001");
    ASSERT_TRUE(texture);
    EXPECT_GT(texture->width(), 0);
    w.advance(0.1);
    EXPECT_EQ(w.nm->child_count(), 1);  // the download's node is gone, the client's own stays
}

// Bad pictures from the service, looked at again every frame and after every arrival as the
// open codex does: each is fetched once, again only after its back-off, and given up after the
// third failure; nothing of it is kept.
TEST_F(CodexSyncTest, BadPicturesAreAskedAgainOnlyAfterABackOff) {
    for (const char* fault : {"array", "empty", "500", "picture-huge", "picture-cut"}) {
        SCOPED_TRACE(fault);
        reset_service();
        NetWorld w({"--tv-no-net"}, false);
        auto* images = w.tree.root()->add_new_child<tv::CodexImages>();
        double clock = 1000.0;
        // Back-off is measured on this clock, which moves only between steps, so the test covers
        // long waits without sleeping through them.
        images->now = [&] { return clock; };
        w.start_client_node(service().base());
        w.nm->sync_codex();
        ASSERT_TRUE(w.settle());
        // Asks again from inside the arrival signal, so a failed picture that was announced as
        // ready would show up as extra requests.
        images->image_ready.connect([&](std::string code) { images->get_texture(code); });
        while (images->has_cached("FLO-0001")) eng::fs::remove_file(images->cached_path("FLO-0001"));
        // Set after the sync, so the entries arrive intact and only the pictures fail. The count
        // of 100 is well above the three attempts expected.
        set_fault(fault, "media/", 100);
        const std::string asked = "GET media/codex/FLO-0001.png";
        // Asks on every frame, for at least 52 frames even when no download is active, so that a
        // repeated request would have time to appear. The short real sleep lets the service
        // answer; the final wait covers a download still running.
        auto look_a_while = [&] {
            for (int frame = 0; frame < 200; ++frame) {
                images->get_texture("FLO-0001");
                w.advance(0.001);
                if (images->active_count() == 0 && frame > 50) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            return w.run_until([&] { return images->active_count() == 0; });
        };
        // Seconds are added to the clock before each look, and request counts are cumulative. The
        // first failure is at 0; 60 s later it is too early, at 91 s the second request leaves,
        // 181 s after that the third, and no later wait brings a fourth.
        const struct {
            double after;
            int requests;
        } steps[] = {{0, 1}, {60, 1}, {31, 2}, {181, 3}, {100000, 3}};
        for (const auto& step : steps) {
            clock += step.after;
            ASSERT_TRUE(look_a_while());
            EXPECT_EQ(count_requests(asked), step.requests) << "after " << step.after << " s";
        }
        EXPECT_FALSE(images->has_cached("FLO-0001"));
        EXPECT_FALSE(images->get_texture("FLO-0001"));
        set_fault("", "");
    }
}

TEST(ContentSyncCache, NeedsUpdateComparesBothVersionMaps) {
    const eng::Variant cached = {{"versions", {{"items", {{"ITM-1", 1}, {"ITM-2", 2}}}, {"recipes", {{"REC-1", 1}}}}},
                                 {"items", eng::Variant::array()},
                                 {"recipes", eng::Variant::array()}};
    // Key order and 1 against 1.0 make no difference. code_replaced keeps the number of codes, so
    // comparing sizes would miss it. With no cache, empty remote maps need no update, whether they
    // come as an object or an array.
    struct Case {
        const char* name;
        eng::Variant remote, cache;
        bool expected;
    } cases[] = {
        {"equal", {{"items", {{"ITM-2", 2}, {"ITM-1", 1.0}}}, {"recipes", {{"REC-1", 1}}}}, cached, false},
        {"one_version", {{"items", {{"ITM-1", 1}, {"ITM-2", 3}}}, {"recipes", {{"REC-1", 1}}}}, cached, true},
        {"code_replaced", {{"items", {{"ITM-1", 1}, {"ITM-3", 2}}}, {"recipes", {{"REC-1", 1}}}}, cached, true},
        {"more_codes", {{"items", {{"ITM-1", 1}, {"ITM-2", 2}}}, {"recipes", {{"REC-1", 1}, {"REC-2", 1}}}}, cached,
         true},
        {"no_cache", {{"items", {{"ITM-1", 1}}}, {"recipes", eng::Variant::object()}}, eng::Variant::object(), true},
        {"no_cache_empty_maps", {{"items", eng::Variant::object()}, {"recipes", eng::Variant::array()}},
         eng::Variant::object(), false},
    };
    for (const auto& c : cases) EXPECT_EQ(ContentSync::needs_update(c.remote, c.cache), c.expected) << c.name;
}

TEST(ContentSyncCache, ACacheWithoutBothListsReadsAsEmpty) {
    // The path is static and shared by all users of ContentSync, so the test points it at its own
    // file and clears it at the end.
    ContentSync::cache_path = "content_cache_unit.json";
    // In turn: recipes missing, items of the wrong type, a root that is no object, and text that
    // is not JSON.
    const char* files[] = {"{\"items\": [], \"versions\": {}}", "{\"items\": {}, \"recipes\": []}", "[]", "nope"};
    for (const char* text : files) {
        ASSERT_TRUE(eng::fs::write_text(eng::fs::user_path("content_cache_unit.json"), text));
        EXPECT_TRUE(ContentSync::read_cache().empty()) << text;
    }
    ASSERT_TRUE(ContentSync::write_cache({{"items", eng::Variant::object()}}, eng::Variant::array({1}),
                                         eng::Variant::array()));
    EXPECT_EQ(eng::get_list(ContentSync::read_cache(), "items").size(), 1u);
    ContentSync::cache_path.clear();
}

}  // namespace
