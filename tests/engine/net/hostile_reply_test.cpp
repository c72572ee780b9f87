// Replies a client must not trust: redirects that would carry a request's body or credentials to
// another origin, bodies larger than the caller's limit (or the default one), and transfers that
// stall.
#include <gtest/gtest.h>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/net/http_request.h"
#include "tests/engine/net/origin_server.h"
#include "tests/support/test_support.h"

using namespace eng;
using Clock = std::chrono::steady_clock;

namespace {

// The routes of a test origin: redirects as asked, a landing page that keeps the body it was
// sent, and bodies of any size, announced or chunked.
struct TestOrigin {
    // Each route takes its settings from the query string, so one server covers the whole table of
    // a test.
    TestOrigin()
        : server([this](httplib::Server& s) {
              auto redirect = [](const httplib::Request& req, httplib::Response& res) {
                  res.status = std::stoi(req.get_param_value("code"));
                  res.set_header("Location", req.get_param_value("to"));
              };
              s.Get("/redirect", redirect);
              s.Post("/redirect", redirect);
              auto landing = [this](const httplib::Request& req, httplib::Response& res) {
                  // Handlers run on the server's threads while the test reads the body from its
                  // own, so both sides take this lock.
                  std::lock_guard lock(mutex);
                  landed_body = req.body;
                  res.set_content("arrivé", "text/plain");
              };
              s.Get("/landing", landing);
              s.Post("/landing", landing);
              // The whole body is set at once, so its length is announced in the headers and the
              // client can refuse it early.
              s.Get("/bytes", [](const httplib::Request& req, httplib::Response& res) {
                  res.set_content(std::string(std::stoul(req.get_param_value("n")), 'x'), "text/plain");
              });
              s.Get("/chunked", [](const httplib::Request& req, httplib::Response& res) {
                  size_t total = std::stoul(req.get_param_value("n"));
                  // Called repeatedly with the number of bytes sent so far. For 300000 that makes
                  // four chunks of 65536 and a last one of 37856, then done() ends the body. No
                  // total length is announced. The total is captured by value because the provider
                  // runs after the handler has returned.
                  res.set_chunked_content_provider("text/plain", [total](size_t offset, httplib::DataSink& sink) {
                      if (offset >= total) {
                          sink.done();
                          return true;
                      }
                      std::string chunk(std::min<size_t>(65536, total - offset), 'y');
                      return sink.write(chunk.data(), chunk.size());
                  });
              });
              // Announces 1000 bytes, sends one, then nothing for 3 s.
              s.Get("/stall", [](const httplib::Request&, httplib::Response& res) {
                  // The first call sends the single byte; the next one, at offset 1, waits 30 *
                  // 100 ms but leaves early once the connection is no longer writable. Returning
                  // false aborts the reply short of its announced length.
                  res.set_content_provider(1000, "text/plain", [](size_t offset, size_t, httplib::DataSink& sink) {
                      if (offset == 0) return sink.write("0", 1);
                      for (int i = 0; i < 30 && sink.is_writable(); ++i)
                          std::this_thread::sleep_for(std::chrono::milliseconds(100));
                      return false;
                  });
              });
          }) {}
    std::string url(const std::string& path) const { return server.url(path); }
    int requests() const { return server.requests.load(); }
    std::string last_body() {
        std::lock_guard lock(mutex);
        return landed_body;
    }

    // Members are built in this order and destroyed in reverse, so the lock and the body exist for
    // as long as the server whose handlers use them.
    std::mutex mutex;
    std::string landed_body;
    nettest::OriginServer server;
};

// Starts one request and polls until it completes. The slot is connected before the request starts
// so that no completion is missed, and an empty result means nothing completed within 15 s. Since
// every call connects another slot, callers pass a fresh HttpRequest.
std::optional<HttpResponse> run(HttpRequest& http, const std::string& url, HttpMethod method,
                                const std::string& body, const std::vector<std::string>& headers) {
    std::optional<HttpResponse> got;
    http.completed.connect([&](const HttpResponse& r) { got = r; });
    EXPECT_EQ(http.request(url, headers, method, body), 0);
    auto end = Clock::now() + std::chrono::seconds(15);
    while (!got && Clock::now() < end) {
        http.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return got;
}

// The target is itself a query value, so its reserved characters have to be encoded to keep them
// apart from the outer query.
std::string escaped(const std::string& url) { return httplib::detail::encode_query_param(url); }

TEST(HostileReplyTest, RedirectsThatWouldCarryABodyOrCredentialsElsewhereFail) {
    const std::string credentials = R"({"email":"pilote@exemple.test","password":"secret"})";
    struct Case {
        const char* name;
        HttpMethod method;
        bool body;
        bool auth;
        int code;
        bool cross_origin;
        HttpResult result;
    };
    // A redirect to another origin is refused when the request has a body or an Authorization
    // header, whatever the code; even the 302 after a POST counts. On the same origin, or with
    // neither of the two, it is followed. The Content-Type header that every case sends does not
    // count as a credential.
    const Case cases[] = {
        {"sign-in, 307 elsewhere", HttpMethod::Post, true, false, 307, true, HttpResult::RedirectRefused},
        {"sign-in, 308 elsewhere", HttpMethod::Post, true, false, 308, true, HttpResult::RedirectRefused},
        {"post, 302 elsewhere", HttpMethod::Post, true, false, 302, true, HttpResult::RedirectRefused},
        {"get with token, 307 elsewhere", HttpMethod::Get, false, true, 307, true, HttpResult::RedirectRefused},
        {"get with token, 301 elsewhere", HttpMethod::Get, false, true, 301, true, HttpResult::RedirectRefused},
        {"sign-in, 307 on its own origin", HttpMethod::Post, true, false, 307, false, HttpResult::Success},
        {"get with token, 308 on its own origin", HttpMethod::Get, false, true, 308, false, HttpResult::Success},
        {"plain get, 307 elsewhere", HttpMethod::Get, false, false, 307, true, HttpResult::Success},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // New servers for each case, so the request counters start from zero.
        TestOrigin origin, elsewhere;
        std::string target = c.cross_origin ? elsewhere.url("/landing") : origin.url("/landing");
        std::vector<std::string> headers = {"Content-Type: application/json"};
        if (c.auth) headers.push_back("Authorization: Bearer jeton-secret");
        HttpRequest http;
        auto r = run(http, origin.url("/redirect?code=" + std::to_string(c.code) + "&to=" + escaped(target)),
                     c.method, c.body ? credentials : "", headers);
        ASSERT_TRUE(r);
        EXPECT_EQ(int(r->result), int(c.result));
        // The first origin sees the redirect request, plus the landing request when the target is
        // its own.
        EXPECT_EQ(origin.requests(), c.cross_origin ? 1 : 2);
        if (c.result == HttpResult::RedirectRefused) {
            // Refusing after contacting the target would be too late, so not even one request may
            // reach it.
            EXPECT_EQ(elsewhere.requests(), 0) << "the other origin was contacted";
            EXPECT_TRUE(r->body.empty());
        } else {
            EXPECT_EQ(r->status, 200);
            EXPECT_EQ(r->body, "arrivé");
            // 307 and 308 require the method and body to be repeated, so the landing page must
            // have received the same text.
            if (c.body && c.code >= 307) {
                EXPECT_EQ(origin.last_body(), credentials);
            }
        }
    }
}

TEST(HostileReplyTest, BodiesBeyondTheLimitEndAsTooLarge) {
    struct Case {
        const char* path;
        int64_t limit;
        HttpResult result;
    };
    // The limit is inclusive: exactly 1000 bytes pass and 1001 do not. The 20000000-byte case goes
    // far past its limit of 4194304, so the transfer has to be cut while data is still coming in.
    const Case cases[] = {
        {"/bytes?n=1000", 1000, HttpResult::Success},
        {"/bytes?n=1001", 1000, HttpResult::TooLarge},          // announced too large
        {"/chunked?n=300000", 300000, HttpResult::Success},
        {"/chunked?n=300001", 300000, HttpResult::TooLarge},    // never announced, cut while it arrives
        {"/chunked?n=20000000", 4 << 20, HttpResult::TooLarge},
    };
    TestOrigin origin;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        HttpRequest http;
        http.set_max_bytes(c.limit);
        auto r = run(http, origin.url(c.path), HttpMethod::Get, "", {});
        ASSERT_TRUE(r);
        EXPECT_EQ(int(r->result), int(c.result));
        if (c.result == HttpResult::TooLarge) {
            // Part of the body may be kept, but never more than the limit.
            EXPECT_LE(int64_t(r->body.size()), c.limit);
        } else {
            // Holds because the successful rows ask for exactly as many bytes as their limit.
            EXPECT_EQ(int64_t(r->body.size()), c.limit);
        }
    }
}

// No call to set_max_bytes here, so the built-in limit applies; it is inclusive too, as the first
// two rows show.
TEST(HostileReplyTest, ABodyNobodyLimitedStopsAtTheDefaultLimit) {
    const int64_t limit = HttpRequest::DEFAULT_MAX_BYTES;
    const struct {
        // Owns its text, because the paths are assembled at run time and a plain pointer would
        // outlive the temporary string.
        std::string path;
        HttpResult result;
    } cases[] = {
        {"/bytes?n=" + std::to_string(limit), HttpResult::Success},
        {"/bytes?n=" + std::to_string(limit + 1), HttpResult::TooLarge},
        {"/chunked?n=" + std::to_string(limit + 1), HttpResult::TooLarge},
        {"/chunked?n=300000000", HttpResult::TooLarge},
    };
    TestOrigin origin;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        HttpRequest http;
        auto r = run(http, origin.url(c.path), HttpMethod::Get, "", {});
        ASSERT_TRUE(r);
        EXPECT_EQ(int(r->result), int(c.result));
        EXPECT_LE(int64_t(r->body.size()), limit);
    }
}

TEST(HostileReplyTest, AStalledTransferEndsAsTimeOutOrIsCancelled) {
    const struct {
        const char* what;
        bool to_file;
        bool cancel;
    } cases[] = {
        {"reply in memory", false, false},
        {"download to a file", true, false},
        {"download to a file, cancelled", true, true},
    };
    TestOrigin origin;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HttpRequest http;
        // Shorter than the 3 s the server stays silent, so the client has to give up first.
        http.set_stall_timeout(1.0);
        if (c.to_file) http.set_download_file(tvtest::make_temp_dir("stall") + "/f.part");
        if (c.cancel) {
            int completions = 0;
            http.completed.connect([&](const HttpResponse&) { ++completions; });
            ASSERT_EQ(http.request(origin.url("/stall")), 0);
            // Waits up to 2000 * 5 ms = 10 s for the first byte, so that cancel() hits a transfer
            // that is really under way. The loop does not poll, so the byte count has to advance
            // without it.
            for (int i = 0; i < 2000 && http.downloaded_bytes() < 1; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            ASSERT_EQ(http.downloaded_bytes(), 1);
            http.cancel();
            // Cancelling takes effect at once, and the poll that follows must not deliver a late
            // completion.
            EXPECT_FALSE(http.is_busy());
            http.poll();
            EXPECT_EQ(completions, 0);
            // The cancelled case never completes, so waiting for a result in run() would only
            // reach its deadline.
            continue;
        }
        auto r = run(http, origin.url("/stall"), HttpMethod::Get, "", {});
        ASSERT_TRUE(r);
        EXPECT_EQ(int(r->result), int(HttpResult::Timeout));
        // The byte that arrived before the stall is still counted after the timeout.
        EXPECT_EQ(http.downloaded_bytes(), 1);
    }
}

}  // namespace
