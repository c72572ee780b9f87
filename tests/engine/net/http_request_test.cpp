#include "engine/net/http_request.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

#include "engine/core/scene_tree.h"
#include "engine/core/variant.h"
#include "tests/engine/net/http_fixture.h"
#include "tests/support/test_support.h"

using namespace eng;
using Clock = std::chrono::steady_clock;

namespace {

std::string file_sha256(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(data.data(), data.size(), digest, &len, EVP_sha256(), nullptr);
    std::string hex;
    char buf[3];
    for (unsigned i = 0; i < len; ++i) {
        std::snprintf(buf, sizeof buf, "%02x", digest[i]);
        hex += buf;
    }
    return hex;
}

using HttpRequestTest = nettest::HttpFixture;

TEST_F(HttpRequestTest, EveryMethodCarriesItsHeadersAndBody) {
    HttpRequest http;
    std::string token = sign_in(http);
    ASSERT_FALSE(token.empty());
    auto auth = nettest::JSON_HEADERS;
    auth.push_back("Authorization: Bearer " + token);

    // Each reply's "data" must hold the given values: the body travelled both ways.
    struct Case {
        HttpMethod method;
        const char* path;
        Variant body;
        int status;
        Variant expect;
    };
    const Case cases[] = {
        {HttpMethod::Get, "me", nullptr, 200, Variant{{"username", "demo"}}},
        {HttpMethod::Put, "me/appearance", Variant{{"appearance", {{"hair", "h2"}}}, {"companion", "FAU-0001"}}, 200,
         Variant{{"appearance", {{"hair", "h2"}}}, {"companion", "FAU-0001"}}},
        {HttpMethod::Patch, "claims/1", Variant{{"tower", {{"x", 1.5}, {"y", 2}, {"z", -3}}}}, 200,
         Variant{{"tower", {{"x", 1.5}, {"y", 2}, {"z", -3}}}}},
        {HttpMethod::Post, "me/characters", Variant{{"name", "Aline"}}, 201, Variant{{"name", "Aline"}}},
        {HttpMethod::Delete, "auth/token", nullptr, 200, Variant::object()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(http_method_name(c.method)) + " " + c.path);
        auto r = run(http, service.url(c.path), c.method, c.body.is_null() ? "" : to_json(c.body), auth);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->result, HttpResult::Success);
        EXPECT_EQ(r->status, c.status);
        EXPECT_EQ(nettest::header_value(*r, "content-type"), "application/json");
        Variant data = get_dict(parse_json(r->body), "data");
        for (auto it = c.expect.begin(); it != c.expect.end(); ++it)
            EXPECT_EQ(data.is_object() ? data.value(it.key(), Variant()) : Variant(), it.value()) << r->body;
    }
    // The DELETE revoked the token its header carried.
    auto after = run(http, service.url("me"), HttpMethod::Get, "", auth);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->status, 401);
}

TEST_F(HttpRequestTest, RefusalsArriveAsStatusesWithTheirBodies) {
    HttpRequest http;
    std::string token = sign_in(http);
    auto auth = nettest::JSON_HEADERS;
    auth.push_back("Authorization: Bearer " + token);
    Variant wrong_start{{"from_planet_id", 100001}, {"to_planet_id", 1}};
    auto r = run(http, service.url("journeys"), HttpMethod::Post, to_json(wrong_start), auth);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->result, HttpResult::Success);
    EXPECT_EQ(r->status, 422);
    EXPECT_FALSE(get_list(get_dict(parse_json(r->body), "errors"), "from_planet_id").empty());

    auto missing = run(http, service.url("codex/XXX-0000"));
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
    auto unsigned_call = run(http, service.url("universe"));
    ASSERT_TRUE(unsigned_call);
    EXPECT_EQ(unsigned_call->status, 401);
}

TEST_F(HttpRequestTest, FaultSwitchesAreSeenAsSuch) {
    struct Case {
        const char* fault;
        int status;
        const char* retry_after_header;  // "" when absent
        const char* body;                // nullptr: not checked
    };
    const Case cases[] = {
        {"429", 429, "", nullptr},
        {"429-retry-after", 429, "120", nullptr},
        {"500", 500, "", nullptr},
        {"401", 401, "", nullptr},
        {"empty", 200, "", ""},
        {"array", 200, "", "[1,2,3]"},
    };
    HttpRequest http;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        auto headers = nettest::JSON_HEADERS;
        headers.push_back(std::string("X-Tv-Fault: ") + c.fault);
        auto r = run(http, service.url("categories"), HttpMethod::Get, "", headers);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->result, HttpResult::Success);
        EXPECT_EQ(r->status, c.status);
        EXPECT_EQ(nettest::header_value(*r, "Retry-After"), c.retry_after_header);
        if (c.body) {
            EXPECT_EQ(r->body, c.body);
        }
    }
    // Without the header "retry_after" travels in the body.
    auto headers = nettest::JSON_HEADERS;
    headers.push_back("X-Tv-Fault: 429");
    auto r = run(http, service.url("events"), HttpMethod::Get, "", headers);
    ASSERT_TRUE(r);
    EXPECT_EQ(get_int(parse_json(r->body), "retry_after"), 45);
}

TEST_F(HttpRequestTest, SlowReplyTimesOutAfterEightSeconds) {
    HttpRequest http;
    http.set_timeout(8.0);
    auto headers = nettest::JSON_HEADERS;
    headers.push_back("X-Tv-Fault: slow");
    auto start = Clock::now();
    auto r = run(http, service.url("events"), HttpMethod::Get, "", headers, 20);
    double took = std::chrono::duration<double>(Clock::now() - start).count();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->result, HttpResult::Timeout);
    EXPECT_EQ(r->status, 0);
    EXPECT_NE(r->error_code, 0);
    EXPECT_GE(took, 7.9);
    EXPECT_LT(took, 8.9);
}

TEST_F(HttpRequestTest, CancelledRequestNeverCompletes) {
    HttpRequest http;
    int completions = 0;
    http.completed.connect([&](const HttpResponse&) { ++completions; });
    auto headers = nettest::JSON_HEADERS;
    headers.push_back("X-Tv-Fault: slow:1");
    ASSERT_EQ(http.request(service.url("events"), headers), 0);
    for (int i = 0; i < 50; ++i) {
        http.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(http.is_busy());
    http.cancel();
    EXPECT_FALSE(http.is_busy());
    for (int i = 0; i < 150; ++i) {
        http.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(completions, 0);
    // The node is free for the next request.
    auto r = run(http, service.url("events"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
}

TEST_F(HttpRequestTest, RequestsThatCannotStartOrConnect) {
    HttpRequest http;
    int completions = 0;
    http.completed.connect([&](const HttpResponse&) { ++completions; });
    EXPECT_EQ(http.request("ftp://127.0.0.1/x"), HttpRequest::ERR_BAD_URL);
    EXPECT_EQ(http.request("file:///etc/passwd"), HttpRequest::ERR_BAD_URL);
    ASSERT_EQ(http.request(service.url("events")), 0);
    EXPECT_EQ(http.request(service.url("events")), HttpRequest::ERR_BUSY);
    http.cancel();
    EXPECT_EQ(completions, 0);

    auto r = run(http, "http://127.0.0.1:" + std::to_string(nettest::closed_tcp_port()) + "/api/v1/events");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->result, HttpResult::ConnectionFailed);
    EXPECT_EQ(r->status, 0);
}

TEST_F(HttpRequestTest, DownloadGoesToAFileWithProgressAndTheAnnouncedDigest) {
    HttpRequest check;
    auto version = run(check, service.url("game/version?platform=linux&current=0.1.0"));
    ASSERT_TRUE(version);
    Variant info = parse_json(version->body);
    ASSERT_TRUE(get_bool(info, "update_available"));
    int64_t size = get_int(info, "size");
    ASSERT_GT(size, 0);

    std::string path = tvtest::make_temp_dir("dl") + "/tessaroven-latest.part";
    HttpRequest download;
    download.set_download_file(path);
    std::optional<HttpResponse> done;
    download.completed.connect([&](const HttpResponse& r) { done = r; });
    ASSERT_EQ(download.request(get_string(info, "download_url"), {}), 0);
    int64_t last = 0;
    int partial_samples = 0;
    bool never_backwards = true;
    auto end = Clock::now() + std::chrono::seconds(20);
    while (!done && Clock::now() < end) {
        download.poll();
        int64_t now = download.downloaded_bytes();
        never_backwards = never_backwards && now >= last;
        if (now > 0 && now < size) ++partial_samples;
        last = now;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(done);
    EXPECT_EQ(done->result, HttpResult::Success) << "error " << done->error_code;
    EXPECT_EQ(done->status, 200);
    EXPECT_TRUE(done->body.empty());
    EXPECT_GT(partial_samples, 0);
    EXPECT_TRUE(never_backwards);
    EXPECT_EQ(download.downloaded_bytes(), size);
    EXPECT_EQ(download.body_size(), size);
    EXPECT_EQ(file_sha256(path), get_string(info, "sha256"));
}

TEST_F(HttpRequestTest, SeveralRequestsRunAtOnceInATree) {
    SceneTree tree;
    std::vector<HttpRequest*> nodes;
    int completions = 0;
    for (int i = 0; i < 3; ++i) {
        auto* http = tree.root()->add_new_child<HttpRequest>("Http" + std::to_string(i));
        http->completed.connect([&](const HttpResponse& r) { completions += r.status == 200 ? 1 : 0; });
        nodes.push_back(http);
    }
    auto headers = nettest::JSON_HEADERS;
    headers.push_back("X-Tv-Fault: slow:1");
    auto start = Clock::now();
    for (auto* http : nodes) ASSERT_EQ(http->request(service.url("events"), headers), 0);
    while (completions < 3 && Clock::now() - start < std::chrono::seconds(10)) {
        tree.advance(1.0 / 60.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    double took = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_EQ(completions, 3);
    EXPECT_LT(took, 2.5) << "the three one-second replies ran one after the other";
}

}  // namespace

TEST_F(HttpRequestTest, ABodyPastTheLimitStopsTheTransfer) {
    HttpRequest check;
    auto version = run(check, service.url("game/version?platform=linux&current=0.1.0"));
    ASSERT_TRUE(version);
    Variant info = parse_json(version->body);
    const int64_t size = get_int(info, "size");
    const std::string url = get_string(info, "download_url");
    struct Case {
        const char* what;
        int64_t limit;
        bool to_file;
        HttpResult result;
    };
    const Case cases[] = {
        {"download within the limit", size, true, HttpResult::Success},
        {"download one byte over", size - 1, true, HttpResult::TooLarge},
        {"memory body over", 100, false, HttpResult::TooLarge},
        {"no limit", 0, false, HttpResult::Success},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HttpRequest http;
        if (c.to_file) http.set_download_file(tvtest::make_temp_dir("dl") + "/f.part");
        http.set_max_bytes(c.limit);
        auto r = run(http, url, HttpMethod::Get, "", {});
        ASSERT_TRUE(r);
        EXPECT_EQ(r->result, c.result);
        EXPECT_LE(http.downloaded_bytes(), size);
    }
}

TEST_F(HttpRequestTest, RedirectsStayOnHttpAndCanBeRefused) {
    struct Case {
        const char* what;
        std::string to;
        bool follow;
        int status;  // -1: the transfer fails
    };
    const Case cases[] = {
        {"followed to http", service.url("events"), true, 200},
        {"not followed", service.url("events"), false, 302},
        {"never to a local file", "file:///etc/hostname", true, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HttpRequest http;
        http.set_follow_redirects(c.follow);
        auto r = run(http, service.url("_test/redirect?to=" + c.to));
        ASSERT_TRUE(r);
        if (c.status < 0) {
            EXPECT_NE(r->result, HttpResult::Success);
            EXPECT_TRUE(r->body.empty());
        } else {
            EXPECT_EQ(r->result, HttpResult::Success);
            EXPECT_EQ(r->status, c.status);
        }
    }
}
