#pragma once
// A loopback HTTP server of its own origin (its own port) running on a thread of the test
// program, with the routes a test gives; it counts the requests that reach it.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace nettest {

class OriginServer {
public:
    explicit OriginServer(const std::function<void(httplib::Server&)>& routes) {
        _server.set_pre_routing_handler([this](const httplib::Request&, httplib::Response&) {
            ++requests;
            return httplib::Server::HandlerResponse::Unhandled;
        });
        routes(_server);
        port = _server.bind_to_any_port("127.0.0.1");
        _thread = std::thread([this] { _server.listen_after_bind(); });
        for (int i = 0; i < 2000 && !_server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~OriginServer() {
        _server.stop();
        _thread.join();
    }
    OriginServer(const OriginServer&) = delete;
    OriginServer& operator=(const OriginServer&) = delete;

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }

    int port = 0;
    std::atomic<int> requests{0};

private:
    httplib::Server _server;
    std::thread _thread;
};

}  // namespace nettest
