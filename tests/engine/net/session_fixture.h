#pragma once
// A session on the loopback address within one test program: a host and clients, all polled
// by `pump` until a condition holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/net/multiplayer.h"
#include "tests/engine/net/local_service.h"

namespace nettest {

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::set_log_sink([this](eng::LogLevel level, std::string_view line) {
            if (level != eng::LogLevel::Info) warnings.emplace_back(line);
        });
        port = free_udp_port();
    }
    void TearDown() override { eng::set_log_sink(nullptr); }

    bool start_host(int max_clients) { return host.peer().create_host(port, max_clients, "127.0.0.1"); }

    // A new client that has joined (or nullptr); `prepare` runs before it connects.
    eng::Multiplayer* join(const std::function<void(eng::Multiplayer&)>& prepare = {}) {
        clients.push_back(std::make_unique<eng::Multiplayer>());
        eng::Multiplayer* c = clients.back().get();
        if (prepare) prepare(*c);
        if (!c->peer().create_client("127.0.0.1", port)) return nullptr;
        bool ok = pump([&] { return c->peer().status() == eng::MultiplayerPeer::Status::Connected; });
        return ok ? c : nullptr;
    }

    // Polls the host and every client until `done` holds or `seconds` pass.
    bool pump(const std::function<bool()>& done, double seconds = 3.0, const std::vector<eng::Multiplayer*>& skip = {}) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            poll_all(skip);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    // Lets packets in flight arrive.
    void settle(double seconds = 0.2) {
        pump([] { return false; }, seconds);
    }
    void poll_all(const std::vector<eng::Multiplayer*>& skip = {}) {
        auto skipped = [&](eng::Multiplayer* m) { return std::find(skip.begin(), skip.end(), m) != skip.end(); };
        if (!skipped(&host)) host.poll();
        for (auto& c : clients)
            if (!skipped(c.get())) c->poll();
    }

    int port = 0;
    eng::Multiplayer host;
    std::vector<std::unique_ptr<eng::Multiplayer>> clients;
    std::vector<std::string> warnings;
};

}  // namespace nettest
