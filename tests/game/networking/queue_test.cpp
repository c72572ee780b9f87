// The request queue: reply classification, merging, front insertion, retry waits, the 429 pause,
// restarts, story mode and the service address.
#include <gtest/gtest.h>

#include "engine/core/config_file.h"
#include "engine/core/log.h"
#include "game/diagnostics/access_key.h"
#include "game/services.h"
#include "tests/game/networking/net_world.h"
#include "game/core/upward_hooks.h"

using namespace nettest;
using tv::NetworkManager;

namespace {

// One captured emission of `universe_response`; its place in `Recorder::replies` gives the order
// of arrival.
struct Reply {
    std::string tag;
    int code = 0;
    eng::Variant data;
};

// Collects what the client emits from the moment it is built, so tests that sign in create it
// afterwards, leaving the sign-in's own signals out of the counts. The connected lambdas capture
// `this`, so the object must stay where it was built.
struct Recorder {
    explicit Recorder(NetworkManager* nm) {
        nm->universe_response.connect([this](std::string tag, int code, eng::Variant data) {
            replies.push_back({tag, code, data});
        });
        nm->status_changed.connect([this](int s) { statuses.push_back(s); });
    }
    std::vector<Reply> replies;
    std::vector<int> statuses;
};

// One row of the reply table: the call to make, the fault the service plays, and the state
// expected of the client once the queue is idle.
struct ClassificationCase {
    const char* name;
    const char* fault;     // "" for none
    const char* path;      // universe call path
    int signal_code;       // -1: no universe_response
    // Not looked at when `signal_code` is -1, since there is then no reply to inspect.
    bool body_empty;       // the reply reached the signal as {}
    int status;
    const char* last_error;  // "" when untouched
    double wait;           // retry wait after the reply, -1 for none
};

// The "rate_limited" row, for example: the caller gets a 429 with an empty body, the status stays
// ONLINE because the service did answer, and the next send waits 30 s. A 500 instead gives the
// caller no signal, turns the status OFFLINE and waits 5 s.
const ClassificationCase CLASSIFICATION[] = {
    {"ok", "", "universe", 200, false, NetworkManager::ONLINE, "", -1},
    {"created_reads_200", "", "chat/general", 200, false, NetworkManager::ONLINE, "", -1},
    {"empty_body", "empty", "universe", 200, true, NetworkManager::ONLINE, "", -1},
    {"array_body", "array", "universe", 200, true, NetworkManager::ONLINE, "", -1},
    {"not_found", "", "nowhere", 404, false, NetworkManager::ONLINE, "Introuvable.", -1},
    {"rate_limited", "429", "universe", 429, true, NetworkManager::ONLINE, "limite de requêtes atteinte (429)", 30},
    {"server_error", "500", "universe", -1, false, NetworkManager::OFFLINE, "serveur indisponible (500)", 5},
};

class QueueTest : public NetTest {};

TEST_F(QueueTest, EachReplyStatusIsClassified) {
    for (const auto& c : CLASSIFICATION) {
        SCOPED_TRACE(c.name);
        // Each row gets a fresh service and client, so a fault or a retry wait left by the row
        // before cannot change its result.
        reset_service();
        NetWorld w;
        ASSERT_TRUE(w.sign_in());
        Recorder rec(w.nm);
        // Cleared after the sign-in, so an empty string at the end means that this reply left it
        // untouched.
        w.nm->last_error = "";
        if (*c.fault) set_fault(c.fault, c.path);
        // The chat path is the one row sent as a POST with a body; the others are GETs with a null
        // body.
        std::string method = std::string(c.path) == "chat/general" ? "POST" : "GET";
        eng::Variant body = method == "POST" ? eng::Variant{{"body", "Bonjour"}} : eng::Variant();
        w.nm->universe_call(method, c.path, body, "uni_case");
        ASSERT_TRUE(w.settle());
        if (c.signal_code < 0) {
            EXPECT_TRUE(rec.replies.empty());
        } else {
            ASSERT_EQ(rec.replies.size(), 1u);
            EXPECT_EQ(rec.replies[0].tag, "uni_case");
            EXPECT_EQ(rec.replies[0].code, c.signal_code);
            // An empty body and a JSON array both arrive as an empty object, so a listener can
            // look up keys without first checking the type.
            EXPECT_TRUE(rec.replies[0].data.is_object());
            EXPECT_EQ(rec.replies[0].data.empty(), c.body_empty);
        }
        EXPECT_EQ(w.nm->status, c.status);
        EXPECT_EQ(w.nm->last_error, c.last_error);
        EXPECT_DOUBLE_EQ(tv::AccessKey::_retry_in(*w.nm), c.wait);
        // Holds for the 429 and 500 rows too: a universe call that fails is dropped, not kept for
        // the retry.
        EXPECT_EQ(w.nm->pending_count(), 0);
    }
}

TEST_F(QueueTest, SameCallsMergeAndTheLaterBodyWins) {
    NetWorld w;
    ASSERT_TRUE(w.sign_in());
    Recorder rec(w.nm);
    // The slow reply keeps the first request in flight, so the PUTs that follow are still waiting
    // in the queue, where they can merge.
    set_fault("slow:1", "me/journey");
    w.nm->universe_call("GET", "me/journey", eng::Variant(), "uni_hold");  // in flight for a second
    w.nm->universe_call("PUT", "me/appearance", {{"appearance", {{"hair", "a"}}}, {"companion", nullptr}},
                        "uni_appearance_put");
    w.nm->universe_call("PUT", "me/appearance", {{"appearance", {{"hair", "b"}}}, {"companion", nullptr}},
                        "uni_appearance_put");
    w.nm->universe_call("PUT", "me/appearance", eng::Variant(), "uni_appearance_put");  // null keeps the body
    // The held GET and a single PUT: three calls with the same method, path and tag became one
    // entry.
    EXPECT_EQ(w.nm->pending_count(), 2);
    ASSERT_TRUE(w.settle());
    EXPECT_EQ(count_requests("PUT me/appearance"), 1);
    // One reply for the GET and one for the merged PUT, so three calls to `universe_call` share a
    // single signal. It carries "b", the last body that was not null.
    ASSERT_EQ(rec.replies.size(), 2u);
    EXPECT_EQ(eng::get_string(eng::get_dict(eng::get_dict(rec.replies[1].data, "data"), "appearance"), "hair"), "b");
}

TEST_F(QueueTest, ABodyMergedIntoTheRequestInFlightIsSentAfterIt) {
    NetWorld w;
    ASSERT_TRUE(w.sign_in());
    set_fault("slow:1", "me/discoveries");
    w.discover("FLO-0001");
    w.nm->push_discoveries();
    // Waits until the batch is really in flight. If it were still waiting, the second push would
    // replace its body and one request would carry both discoveries.
    ASSERT_TRUE(w.run_until([&] { return tv::AccessKey::_busy(*w.nm) && w.nm->queued_tags().front() == "push_discoveries_0"; }));
    w.discover("FLO-0002");
    w.nm->push_discoveries();  // batch 0 is in flight with one discovery: the newer body follows it
    // The same tag appears twice: the first entry is being sent with its old body, the second
    // holds the newer one. Changing the body in flight would lose FLO-0002, as the service would
    // never receive it.
    EXPECT_EQ(w.nm->queued_tags(), (std::vector<std::string>{"push_discoveries_0", "push_discoveries_0"}));
    ASSERT_TRUE(w.run_until([&] { return w.nm->pending_count() == 0 || w.nm->queued_tags().front() == "me_discoveries"; }));
    ASSERT_TRUE(w.settle());
    EXPECT_EQ(count_requests("POST me/discoveries"), 2);
    EXPECT_TRUE(eng::get_bool(w.dm->discoveries["FLO-0001"], "sent"));
    EXPECT_TRUE(eng::get_bool(w.dm->discoveries["FLO-0002"], "sent"));
}

// Method, path and tag are the same in both calls, which would merge a PUT. Each chat message has
// to reach the service, so both stay in the queue and both get a reply.
TEST_F(QueueTest, ChatPostsAreNeverMerged) {
    NetWorld w;
    ASSERT_TRUE(w.sign_in());
    Recorder rec(w.nm);
    w.nm->universe_call("POST", "chat/general", {{"body", "un"}}, "uni_chat_post|general");
    w.nm->universe_call("POST", "chat/general", {{"body", "deux"}}, "uni_chat_post|general");
    ASSERT_TRUE(w.settle());
    EXPECT_EQ(count_requests("POST chat/general"), 2);
    ASSERT_EQ(rec.replies.size(), 2u);
}

TEST_F(QueueTest, AFrontCallGoesRightAfterTheRequestInFlight) {
    NetWorld w;
    ASSERT_TRUE(w.sign_in());
    set_fault("slow:1", "me/journey");
    w.nm->universe_call("GET", "me/journey", eng::Variant(), "uni_me_journey");
    w.nm->universe_call("GET", "universe", eng::Variant(), "uni_universe");
    w.nm->universe_call("GET", "me/characters", eng::Variant(), "uni_char_list", true);
    // The front call takes index 0 of the list even though `uni_me_journey` is already being sent,
    // so the first tag is not necessarily the request in flight. The service log below shows the
    // real order: journey, characters, universe.
    EXPECT_EQ(w.nm->queued_tags(), (std::vector<std::string>{"uni_char_list", "uni_me_journey", "uni_universe"}));
    ASSERT_TRUE(w.settle());
    auto log = service_requests();
    auto at = [&](const std::string& line) { return std::find(log.begin(), log.end(), line) - log.begin(); };
    EXPECT_LT(at("GET me/journey"), at("GET me/characters"));
    EXPECT_LT(at("GET me/characters"), at("GET universe"));
}

TEST_F(QueueTest, SignedOutCallsAreNeverQueued) {
    NetWorld w;
    Recorder rec(w.nm);
    w.nm->universe_call("GET", "universe", eng::Variant(), "uni_universe");
    EXPECT_EQ(w.nm->pending_count(), 0);
    // The condition is never true, so this simply runs the client for 0.2 s, giving a wrongly
    // queued request time to show itself.
    w.run_until([] { return false; }, 0.2);
    EXPECT_TRUE(rec.replies.empty());
    EXPECT_EQ(count_requests("GET universe"), 0);
}

TEST_F(QueueTest, LostConnectionsWaitFiveSecondsDoublingToSixty) {
    NetWorld w({"--tv-no-net"}, false);
    w.start_client_node("http://127.0.0.1:" + std::to_string(closed_tcp_port()) + "/api/v1");
    // Without a token the universe call would be refused as signed out and would not test the
    // dropped request.
    w.nm->token = "jeton-local";
    Recorder rec(w.nm);
    w.nm->universe_call("GET", "universe", eng::Variant(), "uni_universe");  // dropped, never answered
    w.nm->enqueue("GET", "content/manifest", eng::Variant(), "", "manifest", true);
    ASSERT_TRUE(w.settle());
    EXPECT_EQ(w.nm->status, NetworkManager::OFFLINE);
    EXPECT_EQ(w.nm->last_error, "serveur injoignable");
    // Of the two requests, the one enqueued with `true` as its last argument survives the lost
    // connection; the universe call is gone, without a reply.
    EXPECT_EQ(w.nm->queued_tags(), std::vector<std::string>{"manifest"});
    // Each failed try doubles the wait: 5, 10, 20, 40, then 80 cut to 60, where it stays.
    for (double wait : {5.0, 10.0, 20.0, 40.0, 60.0, 60.0}) {
        SCOPED_TRACE(wait);
        EXPECT_DOUBLE_EQ(tv::AccessKey::_retry_in(*w.nm), wait);
        rec.statuses.clear();
        // Stops 0.01 s short of the end, where nothing may have happened yet; the next step of
        // 0.02 s then passes it by 0.01 s.
        w.advance(wait - 0.01);
        EXPECT_TRUE(rec.statuses.empty());
        w.advance(0.02);  // the wait ends: connecting, and the refused connection at once
        ASSERT_TRUE(w.settle());
        EXPECT_EQ(rec.statuses, (std::vector<int>{NetworkManager::CONNECTING, NetworkManager::OFFLINE}));
    }
    EXPECT_TRUE(rec.replies.empty());
    // The service comes back: the kept request goes out and the wait returns to 5 s.
    w.nm->base_url = service().base();
    // The sixth failure in the loop set another wait of 60 s, so the address change takes effect
    // once that has run out.
    w.advance(60.01);
    ASSERT_TRUE(w.settle());
    EXPECT_EQ(w.nm->status, NetworkManager::ONLINE);
    // `_backoff` is the length of the next wait, while `_retry_in` is the time left in the current
    // one. A success must reset it, or the next failure would start at 60 s.
    EXPECT_DOUBLE_EQ(tv::AccessKey::_backoff(*w.nm), 5.0);
}

TEST_F(QueueTest, ARateLimitPausesThirtySecondsAndKeepsAPersistedRequest) {
    NetWorld w;
    set_fault("429", "content/manifest");
    w.nm->enqueue("GET", "content/manifest", eng::Variant(), "", "manifest", true);
    ASSERT_TRUE(w.settle());
    // A 429 is still an answer from the service, so the client does not count as offline during
    // the pause.
    EXPECT_EQ(w.nm->status, NetworkManager::ONLINE);
    EXPECT_EQ(w.nm->queued_tags(), std::vector<std::string>{"manifest"});
    EXPECT_NE(read_user_file("net_queue.json").find("content/manifest"), std::string::npos);
    // A new request during the pause must neither end it early nor go out ahead of the kept one.
    w.nm->enqueue("GET", "categories", eng::Variant(), "", "categories", false);
    Recorder rec(w.nm);
    // 29.5 s plus the short run stays below 30 s, so the log still holds just the first try. The
    // 0.6 s added further down brings the total past 30 s and the sending resumes.
    w.advance(29.5);
    w.run_until([] { return false; }, 0.1);
    EXPECT_EQ(count_requests("GET content/manifest"), 1);
    EXPECT_EQ(count_requests("GET categories"), 0);
    EXPECT_TRUE(rec.statuses.empty());
    w.advance(0.6);
    ASSERT_FALSE(rec.statuses.empty());
    EXPECT_EQ(rec.statuses[0], NetworkManager::CONNECTING);
    ASSERT_TRUE(w.settle());
    auto log = service_requests();
    // The refused manifest request, its second try, then the categories request that waited behind
    // it.
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[1], "GET content/manifest");  // the kept request is the one sent after the pause
}

// The two "entry" requests share a tag but differ in path, so they do not merge, and they come
// back from the file in the order they were queued.
TEST_F(QueueTest, ARestartSendsTheStoredQueue) {
    std::string down = "http://127.0.0.1:" + std::to_string(closed_tcp_port()) + "/api/v1";
    NetWorld w({"--tv-no-net"}, false);
    w.start_client_node(down);
    w.nm->enqueue("GET", "codex/FLO-0001", eng::Variant(), "", "entry", true);
    w.nm->enqueue("GET", "categories", eng::Variant(), "", "categories", false);  // not kept
    w.nm->enqueue("GET", "codex/FLO-0002", eng::Variant(), "", "entry", true);
    ASSERT_TRUE(w.settle());
    w.restart_client(service().base());
    EXPECT_EQ(w.nm->queued_tags(), (std::vector<std::string>{"entry", "entry"}));
    EXPECT_FALSE(tv::AccessKey::_busy(*w.nm));  // the stored queue waits for the next request
    // This request sets the queue moving but goes last, behind the two stored ones.
    w.nm->enqueue("GET", "events", eng::Variant(), "", "events", false);
    ASSERT_TRUE(w.settle());
    EXPECT_EQ(service_requests(),
              (std::vector<std::string>{"GET codex/FLO-0001", "GET codex/FLO-0002", "GET events"}));
    // Once the kept requests are sent the file holds an empty list, so another restart would not
    // send them again.
    EXPECT_EQ(read_user_file("net_queue.json"), "[]");
}

// `retry_now` queues several requests, and the failed connection drops all but the manifest. That
// one is then the first to go out when the 5 s wait ends.
TEST_F(QueueTest, RetryNowWhileUnreachableKeepsOnlyTheManifest) {
    NetWorld w({"--tv-no-net"}, false);
    w.start_client_node("http://127.0.0.1:" + std::to_string(closed_tcp_port()) + "/api/v1");
    w.nm->token = "jeton-local";
    Recorder rec(w.nm);
    w.nm->retry_now();
    ASSERT_TRUE(w.settle());
    EXPECT_EQ(w.nm->queued_tags(), std::vector<std::string>{"manifest"});
    rec.statuses.clear();
    w.nm->base_url = service().base();
    w.advance(5.01);
    ASSERT_FALSE(rec.statuses.empty());
    EXPECT_EQ(rec.statuses[0], NetworkManager::CONNECTING);
    ASSERT_TRUE(w.settle());
    EXPECT_EQ(service_requests().front(), "GET content/manifest");
}

TEST_F(QueueTest, ARequestThatCannotStartCountsAsALostConnection) {
    NetWorld w({"--tv-no-net"}, false);
    w.start_client_node("ftp://127.0.0.1/api/v1");
    w.nm->enqueue("GET", "events", eng::Variant(), "", "events", false);
    // Checked without settling first: the failure to start is handled inside `enqueue` itself,
    // which has already dropped the request and set the 5 s wait when it returns.
    EXPECT_EQ(w.nm->last_error, "requête impossible (-2)");
    EXPECT_EQ(w.nm->status, NetworkManager::OFFLINE);
    EXPECT_EQ(w.nm->pending_count(), 0);
    EXPECT_DOUBLE_EQ(tv::AccessKey::_retry_in(*w.nm), 5.0);
}

TEST_F(QueueTest, ATimeOutCountsAsUnreachable) {
    NetWorld w;
    set_fault("slow:10", "events");
    w.nm->enqueue("GET", "events", eng::Variant(), "", "events", false);
    // The service holds its reply for 10 s and the client gives up before it comes, ending with
    // the same error text as a refused connection.
    ASSERT_TRUE(w.run_until([&] { return !tv::AccessKey::_busy(*w.nm); }, 12));
    EXPECT_EQ(w.nm->last_error, "serveur injoignable");
    EXPECT_EQ(w.nm->status, NetworkManager::OFFLINE);
}

TEST_F(QueueTest, StoryModeRefusesEverythingAndKeepsTheQueue) {
    NetWorld w({"--tv-no-net"}, false);
    w.start_client_node("http://127.0.0.1:" + std::to_string(closed_tcp_port()) + "/api/v1");
    w.nm->token = "jeton-local";
    // Queued as a kept request before story mode starts, to show that story mode neither sends nor
    // discards what is already waiting.
    w.nm->enqueue("GET", "codex/FLO-0001", eng::Variant(), "", "entry", true);
    ASSERT_TRUE(w.settle());
    std::vector<int> synced;
    w.nm->codex_synced.connect([&](int updated, int) { synced.push_back(updated); });
    w.gm->set_story_mode(true);
    EXPECT_TRUE(w.nm->story_mode);
    EXPECT_FALSE(w.nm->is_logged_in());
    EXPECT_EQ(w.nm->status, NetworkManager::OFFLINE);
    w.nm->enqueue("GET", "events", eng::Variant(), "", "events", false);
    w.nm->universe_call("GET", "universe", eng::Variant(), "uni_universe");
    w.nm->sync_codex();
    w.nm->retry_now();
    w.nm->login("a@b.c", "x");
    w.nm->logout();
    // Eleven refusals from six calls: `blocked_calls` counts the single requests a call would have
    // made, so one call can add several.
    EXPECT_EQ(w.nm->blocked_calls, 1 + 1 + 3 + 5 + 1);
    EXPECT_EQ(w.nm->queued_tags(), std::vector<std::string>{"entry"});
    EXPECT_FALSE(tv::AccessKey::_busy(*w.nm));
    // `logout` is refused like the rest, so the player is still signed in when story mode ends.
    EXPECT_EQ(w.nm->token, "jeton-local");
    // Twice the longest retry wait of 60 s: a retry timer still running would have fired by now
    // and changed the status.
    w.advance(120);
    EXPECT_EQ(w.nm->status, NetworkManager::OFFLINE);
    w.nm->set_story_mode(false);
    // A refused sync still emits `codex_synced`, with 0 updated entries, so a listener waiting for
    // the end of a sync is not left hanging.
    EXPECT_EQ(synced, (std::vector<int>{0, 0}));
}

TEST_F(QueueTest, TheServiceAddressIsTrimmedAndStored) {
    NetWorld w;
    eng::ConfigFile before;
    // An unrelated section that must survive: storing the address has to keep the rest of the
    // file.
    before.set_value("other", "key", "gardé");
    ASSERT_TRUE(before.save(user_file("settings.cfg")));
    // The slash comes before a space and a line break, so the blanks have to go first for the
    // slash to be the last character and be trimmed too.
    w.nm->set_base_url("  " + service().base() + "/ \n");
    EXPECT_EQ(w.nm->base_url, service().base());
    eng::ConfigFile after;
    ASSERT_TRUE(after.load(user_file("settings.cfg")));
    EXPECT_EQ(after.get_value("network", "base_url"), service().base());
    EXPECT_EQ(after.get_value("other", "key"), "gardé");
    EXPECT_EQ(w.nm->queued_tags().front(), "categories");  // retry_now followed

    // A new run starts on the stored address.
    w.restart_client("http://ailleurs.invalid/api/v1");
    // The stored address wins over the one handed to `restart_client`.
    EXPECT_EQ(w.nm->base_url, service().base());
}

TEST_F(QueueTest, SelfCheckRunsUseTheirOwnFilesAndNeverTheSettings) {
    // Written before the client exists, so an address read from the settings at start would show
    // up in `base_url` below.
    eng::ConfigFile settings;
    settings.set_value("network", "base_url", "http://stocke.invalid/api/v1");
    ASSERT_TRUE(settings.save(user_file("settings.cfg")));
    for (const char* mode : {"--tv-test", "--tv-fresh"}) {
        SCOPED_TRACE(mode);
        NetWorld w({mode, "--tv-no-net"});
        EXPECT_EQ(w.nm->base_url, service().base());
        bool test = std::string(mode) == "--tv-test";
        // "--tv-test" gets file names of its own, while "--tv-fresh" keeps the usual ones. Both
        // leave the stored address unread and unwritten.
        EXPECT_EQ(w.nm->queue_path, test ? "net_queue_test.json" : "net_queue.json");
        EXPECT_EQ(w.nm->session_path, test ? "session_test.cfg" : "session.cfg");
        EXPECT_EQ(w.nm->cache_path, test ? "codex_cache_test.json" : "codex_cache.json");
        w.nm->set_base_url("http://autre.invalid/api/v1");
        eng::ConfigFile after;
        ASSERT_TRUE(after.load(user_file("settings.cfg")));
        EXPECT_EQ(after.get_value("network", "base_url"), "http://stocke.invalid/api/v1");
    }
}

TEST_F(QueueTest, StartUpCreatesTheClientAfterTheInventory) {
    eng::SceneTree tree;
    // The hooks are global, so they are emptied first: one left by an earlier test would make the
    // checks below pass by itself. They are emptied again at the end for the tests that follow.
    tv::UpwardHooks::get() = {};
    tv::start_services(tree, {"--tv-no-net"});
    ASSERT_TRUE(NetworkManager::get());
    EXPECT_EQ(tree.root()->get_node("NetworkManager"), NetworkManager::get());
    EXPECT_TRUE(bool(tv::UpwardHooks::get().content_cache));  // set before the inventory starts
    EXPECT_TRUE(bool(tv::UpwardHooks::get().network_story_mode));
    tv::UpwardHooks::get() = {};
}

TEST_F(QueueTest, AMalformedStoredQueueLeavesItEmpty) {
    // Each text is paired with the number of requests that should be loaded from it. Bad entries
    // are skipped one by one: in the third text the 7 is ignored and the valid request beside it
    // is kept.
    const std::pair<const char*, int> files[] = {
        {"{\"not\": \"a list\"}", 0},
        {"[1, {\"method\": \"EXPLODE\", \"path\": \"x\", \"tag\": \"t\"}, {\"path\": \"x\"}]", 0},
        {"[{\"method\": \"GET\", \"path\": \"events\", \"tag\": \"events\", \"persist\": true}, 7]", 1},
        {"pas du json", 0},
    };
    for (const auto& [text, kept] : files) {
        SCOPED_TRACE(text);
        // The file must be there before `NetWorld` is built, since the client reads its queue when
        // it starts.
        ASSERT_TRUE(eng::fs::write_text(user_file("net_queue.json"), text));
        NetWorld w;
        EXPECT_EQ(w.nm->pending_count(), kept);
    }
}

TEST_F(QueueTest, AFailingQueueFileIsReportedOncePerFailure) {
    NetWorld w;
    std::vector<std::string> warnings;
    eng::set_log_sink([&](eng::LogLevel level, std::string_view line) {
        if (level == eng::LogLevel::Warning && line.find("File de requêtes") != std::string_view::npos)
            warnings.emplace_back(line);
    });
    tv::AccessKey::_retry_in(*w.nm) = 1000;  // nothing is sent: every request stays queued
    struct Round {
        bool writable;
        size_t warnings_after;
    };
    // A run of failures warns once, and a successful write arms the warning again. Rounds two to
    // four fail and give one warning in all, round five succeeds, and round six fails and brings
    // the count to 2.
    const Round rounds[] = {{true, 0}, {false, 1}, {false, 1}, {false, 1}, {true, 1}, {false, 2}};
    const std::string queue_file = user_file(NetworkManager::QUEUE_FILE);
    int n = 0;
    for (const Round& r : rounds) {
        // Clears the file or folder of the round before, so that `writable` alone decides whether
        // this write can succeed.
        eng::fs::remove_file(queue_file);
        if (!r.writable) eng::fs::make_dirs(queue_file);  // the file cannot replace a folder
        // The number in the tag keeps the requests from merging, so each round really changes the
        // queue and has to write the file.
        w.nm->enqueue("DELETE", "auth/token", eng::Variant(), "jeton", "logout_" + std::to_string(n++), true);
        EXPECT_EQ(warnings.size(), r.warnings_after) << "after change " << n;
    }
    // The sink refers to the local `warnings`, so it has to be removed before the function
    // returns.
    eng::set_log_sink(nullptr);
    eng::fs::remove_file(queue_file);
}

}  // namespace
