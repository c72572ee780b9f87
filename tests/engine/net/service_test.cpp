// The rules of the local stand-in that the game's tests and self-check rely on.
#include <sys/wait.h>

#include <cstdlib>
#include <set>

#include "tests/engine/net/http_fixture.h"

using namespace eng;

namespace {

// A status of 0 means that no answer came at all. The raw response is kept for checks on headers.
struct Reply {
    int status = 0;
    Variant json;
    HttpResponse raw;
};

class ServiceTest : public nettest::HttpFixture {
protected:
    void SetUp() override {
        HttpFixture::SetUp();
        token = sign_in(http);
        ASSERT_FALSE(token.empty());
    }
    // Sends the request with the token from SetUp; a null body goes out as an empty string, not as
    // the JSON text "null". When no response arrives it records a failure and returns an empty
    // Reply, whose status 0 then fails the caller's status check too.
    Reply call(HttpMethod method, const std::string& path, const Variant& body = nullptr) {
        auto headers = nettest::JSON_HEADERS;
        headers.push_back("Authorization: Bearer " + token);
        auto r = run(http, service.url(path), method, body.is_null() ? "" : to_json(body), headers);
        EXPECT_TRUE(r) << path;
        if (!r) return {};
        return Reply{r->status, parse_json(r->body), *r};
    }
    // Passes on a reference obtained from the reply, so the reply must outlive its use. A
    // temporary lasts until the end of the full expression, which is enough for
    // get_int(data(call(...)), "id") but not for keeping the reference.
    static const Variant& data(const Reply& r) { return get_dict(r.json, "data"); }

    HttpRequest http;
    std::string token;
};

TEST_F(ServiceTest, CodexPagesCoverThePackagedScannables) {
    // A set, so an entry served on two pages counts once and the total would then fall short of
    // the manifest's.
    std::set<std::string> codes;
    int64_t page = 1, last = 1;
    // The number of pages is known only from an answer, hence the test at the end. `page` is
    // raised before it is compared: after page 3 of 3, 4 <= 3 ends the loop.
    do {
        Reply r = call(HttpMethod::Get, "codex?per_page=7&page=" + std::to_string(page));
        ASSERT_EQ(r.status, 200);
        const Variant& meta = get_dict(r.json, "meta");
        EXPECT_EQ(get_int(meta, "current_page"), page);
        last = get_int(meta, "last_page");
        for (const auto& e : get_list(r.json, "data")) codes.insert(get_string(e, "code"));
    } while (++page <= last);
    // Three pages of 7 hold 15 to 21 entries, which agrees with the minimum of 15 codes below.
    EXPECT_EQ(last, 3);
    EXPECT_GE(codes.size(), 15u);
    for (const char* code : {"FLO-0001", "FLO-0002", "FLO-0003", "MIN-0001", "MIN-0002", "MIN-0003", "MAT-0001",
                             "REC-0901", "TEC-0001", "FAU-0001", "FAU-0002", "FAU-0003", "STR-0001", "ANO-0001"})
        EXPECT_TRUE(codes.count(code)) << code;
    Reply manifest = call(HttpMethod::Get, "content/manifest");
    EXPECT_EQ(get_dict(manifest.json, "codex").size(), codes.size());
}

TEST_F(ServiceTest, JourneysAreTimedAndRefusedFromAnotherPlanet) {
    Reply universe = call(HttpMethod::Get, "universe");
    int64_t here = get_int(data(universe), "current_planet_id");
    ASSERT_GT(here, 0);
    Reply manifest = call(HttpMethod::Get, "planets/" + std::to_string(here) + "/manifest");
    EXPECT_FALSE(get_list(data(manifest), "regions").empty());

    // A planet other than the one the player is on, so the journey is refused before any has
    // started.
    Reply refused = call(HttpMethod::Post, "journeys", Variant{{"from_planet_id", here + 100000}, {"to_planet_id", here}});
    EXPECT_EQ(refused.status, 422);
    Reply started = call(HttpMethod::Post, "journeys", Variant{{"from_planet_id", here}, {"to_planet_id", 3}});
    ASSERT_EQ(started.status, 201);
    EXPECT_TRUE(get_bool(data(started), "in_transit"));
    EXPECT_GT(get_number(data(started), "remaining_seconds"), 0);
    EXPECT_EQ(call(HttpMethod::Post, "journeys", Variant{{"from_planet_id", here}, {"to_planet_id", 2}}).status, 422)
        << "one journey at a time";
    // Changes the destination of the journey under way. The target is given as a galaxy key and
    // comes back as a planet id: 5 in place of 3.
    Reply redirected = call(HttpMethod::Post, "journeys/redirect", Variant{{"to_galaxy_key", "kelmar:1"}});
    ASSERT_EQ(redirected.status, 200);
    EXPECT_EQ(get_int(data(redirected), "to_planet_id"), 5);

    // Ends the journey at once, so the test need not wait out remaining_seconds. The arrival must
    // be at 5, the redirected destination.
    ASSERT_EQ(call(HttpMethod::Post, "_test/finish-journey").status, 200);
    Reply arrived = call(HttpMethod::Get, "me/journey");
    EXPECT_FALSE(get_bool(data(arrived), "in_transit"));
    EXPECT_EQ(get_int(data(arrived), "current_planet_id"), 5);
}

TEST_F(ServiceTest, PresenceReportsANewRegionOnce) {
    // The same position is posted twice: the first report finds the region new, the second does
    // not, and the player's count of explored regions stays at 1.
    Variant at_centre{{"planet_id", 1}, {"x", 1.0}, {"z", -2.0}, {"heading", 90}};
    Reply first = call(HttpMethod::Post, "me/presence", at_centre);
    ASSERT_EQ(first.status, 200);
    EXPECT_TRUE(get_bool(data(first), "region_new"));
    EXPECT_FALSE(get_bool(data(call(HttpMethod::Post, "me/presence", at_centre)), "region_new"));
    EXPECT_EQ(get_int(get_dict(data(call(HttpMethod::Get, "me")), "stats"), "regions_explored"), 1);
}

TEST_F(ServiceTest, ChatTakesTenMessagesAMinute) {
    // Uses up the whole allowance; the next message must be answered with 429 and a Retry-After
    // header.
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(call(HttpMethod::Post, "chat/planet:1", Variant{{"body", "message " + std::to_string(i)}}).status, 201);
    Reply limited = call(HttpMethod::Post, "chat/planet:1", Variant{{"body", "one too many"}});
    EXPECT_EQ(limited.status, 429);
    EXPECT_FALSE(nettest::header_value(limited.raw, "Retry-After").empty());
    // A body of blanks is refused as invalid. The limit just reached on planet:1 does not turn
    // this answer into a 429.
    EXPECT_EQ(call(HttpMethod::Post, "chat/general", Variant{{"body", "  "}}).status, 422);
    EXPECT_EQ(call(HttpMethod::Get, "chat/planet:424242").status, 404);

    // Starting after id 0 lists the whole channel: ten messages, so the one over the limit was not
    // stored.
    Reply newest = call(HttpMethod::Get, "chat/planet:1?after_id=0");
    const Variant& list = get_list(newest.json, "data");
    ASSERT_EQ(list.size(), 10u);
    // The list runs from oldest to newest and after_id is exclusive: after the eighth of ten
    // messages, the ninth and tenth remain.
    int64_t eighth = get_int(list[7], "id");
    EXPECT_EQ(get_list(call(HttpMethod::Get, "chat/planet:1?after_id=" + std::to_string(eighth)).json, "data").size(), 2u);
}

TEST_F(ServiceTest, VersionCheckOffersAnUpdateOnlyToOlderVersions) {
    struct Case {
        const char* query;
        bool offered;
    };
    // A leading "v" is accepted. 10.0.0 must count as a newer version although, as plain text, it
    // sorts before 9.9.9. With an empty platform nothing is offered, however old the version.
    const Case cases[] = {
        {"platform=linux&current=0.1.0", true},
        {"platform=windows&current=v1.2.3", true},
        {"platform=linux&current=9.9.9", false},
        {"platform=linux&current=10.0.0", false},
        {"platform=&current=0.1.0", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        Reply r = call(HttpMethod::Get, std::string("game/version?") + c.query);
        ASSERT_EQ(r.status, 200);
        EXPECT_EQ(get_bool(r.json, "update_available"), c.offered);
        // The checksum is sent even when no update is offered; a SHA-256 is 32 bytes, so 64
        // hexadecimal digits.
        EXPECT_EQ(get_string(r.json, "sha256").size(), 64u);
    }
}

TEST_F(ServiceTest, SessionsArePublishedJoinedAndVerified) {
    Variant session{{"name", "Chez Aline"}, {"port", 7777}, {"max_players", 4}, {"visibility", "public"},
                    {"lan_ip", "192.168.1.20"}, {"game_version", "0.1.0"}, {"planet_id", 1}};
    Reply created = call(HttpMethod::Post, "sessions", session);
    ASSERT_EQ(created.status, 201);
    std::string code = get_string(data(created), "join_code");
    int64_t id = get_int(data(created), "id");
    ASSERT_EQ(code.size(), 6u);

    // The session was published with planet_id 1; the listing gives the planet by name.
    Reply listed = call(HttpMethod::Get, "sessions?free_slots=1&planet_id=1");
    ASSERT_EQ(get_list(listed.json, "data").size(), 1u);
    EXPECT_EQ(get_string(get_list(listed.json, "data")[0], "planet"), "Vuded");
    // Players type the code by hand, so lower case and blanks around it must still find the
    // session.
    std::string lower = code;
    // std::tolower is undefined for negative values other than EOF, and plain char may be signed,
    // hence the cast.
    for (auto& ch : lower) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    Reply joined = call(HttpMethod::Post, "sessions/join", Variant{{"join_code", "  " + lower + " "}});
    EXPECT_EQ(joined.status, 200);
    EXPECT_EQ(get_int(data(joined), "port"), 7777);
    EXPECT_EQ(call(HttpMethod::Post, "sessions/join", Variant{{"join_code", "ZZZZZZ"}}).status, 404);

    // Lets the holder of a session learn who a joining player is: the player's token gives back
    // the username, and a token the service does not know gives 404.
    std::string path = "sessions/" + std::to_string(id) + "/verify-player";
    Reply verified = call(HttpMethod::Post, path, Variant{{"token", token}});
    EXPECT_EQ(verified.status, 200);
    EXPECT_EQ(get_string(data(verified), "username"), "demo");
    EXPECT_EQ(call(HttpMethod::Post, path, Variant{{"token", "forged"}}).status, 404);
    EXPECT_EQ(call(HttpMethod::Delete, "sessions/" + std::to_string(id)).status, 200);
    EXPECT_TRUE(get_list(call(HttpMethod::Get, "sessions?free_slots=0").json, "data").empty());
}

}  // namespace

// Two test runs on one machine must never share a stand-in: a second one started on the port of
// a running one refuses to start instead of taking part of its requests.
TEST(ServiceStart, APortAlreadyInUseIsRefused) {
    nettest::LocalService running;
    ASSERT_TRUE(running.running());
    const std::string base = running.base();  // http://127.0.0.1:<port>/api/v1
    const size_t colon = base.rfind(':'), slash = base.find('/', colon);
    const std::string port = base.substr(colon + 1, slash - colon - 1);
    // Should the second service start after all, `timeout` ends it after 10 s and exits with 124,
    // so the test fails instead of hanging.
    const std::string command =
        std::string("timeout 10 ") + TV_SERVICE_EXE + " --host 127.0.0.1 --port " + port + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    // std::system returns a wait status, not an exit code, so it has to be unpacked with these
    // macros. Expecting exactly 1 tells a refusal from 124 (timed out) and 127 (command not
    // found).
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << "a second stand-in on port " << port;
}
