#pragma once
// Tests that talk HTTP to a private stand-in of the web service.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/variant.h"
#include "engine/net/http_request.h"
#include "tests/engine/net/local_service.h"

namespace nettest {

using eng::HttpMethod;
using eng::HttpRequest;
using eng::HttpResponse;
using eng::Variant;
using Clock = std::chrono::steady_clock;

inline const std::vector<std::string> JSON_HEADERS = {"Accept: application/json", "Content-Type: application/json"};

inline std::string header_value(const HttpResponse& r, const std::string& name) {
    for (const auto& h : r.headers) {
        size_t colon = h.find(':');
        if (colon == std::string::npos) continue;
        std::string key = h.substr(0, colon);
        bool same = key.size() == name.size();
        for (size_t i = 0; same && i < key.size(); ++i) same = std::tolower(key[i]) == std::tolower(name[i]);
        if (same) return h.substr(h.find_first_not_of(' ', colon + 1));
    }
    return "";
}

class HttpFixture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(service.running()) << "tv_service did not start"; }

    // Runs one request to its end (or until `limit` seconds) and gives its completion.
    std::optional<HttpResponse> run(HttpRequest& http, const std::string& url, HttpMethod method = HttpMethod::Get,
                                    const std::string& body = "", std::vector<std::string> headers = JSON_HEADERS,
                                    double limit = 15) {
        std::optional<HttpResponse> got;
        uint64_t c = http.completed.connect([&](const HttpResponse& r) { got = r; });
        EXPECT_EQ(http.request(url, headers, method, body), 0);
        auto end = Clock::now() + std::chrono::duration<double>(limit);
        while (!got && Clock::now() < end) {
            http.poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        http.completed.disconnect(c);
        return got;
    }

    std::string sign_in(HttpRequest& http) {
        Variant body{{"email", DEMO_EMAIL}, {"password", DEMO_PASSWORD},
                     {"device_name", "tessaroven-vimel"}};
        auto r = run(http, service.url("auth/token"), HttpMethod::Post, eng::to_json(body));
        if (!r || r->status != 200) return "";
        return eng::get_string(eng::parse_json(r->body), "token");
    }

    nettest::LocalService service;
};

}  // namespace nettest
