#pragma once
// Starts a private tv_service on a free loopback port for one test program, with a demo account.
#include <string>
#include <sys/types.h>

namespace nettest {

constexpr const char* DEMO_EMAIL = "pilote@example.test";
constexpr const char* DEMO_PASSWORD = "mot-de-passe-de-test";
// The bearer the stand-in asks of dedicated servers.
constexpr const char* SERVER_TOKEN = "jeton-serveur";

class LocalService {
public:
    LocalService();
    ~LocalService();
    LocalService(const LocalService&) = delete;
    LocalService& operator=(const LocalService&) = delete;

    bool running() const { return _pid > 0 && !_base.empty(); }
    // "http://127.0.0.1:<port>/api/v1"
    const std::string& base() const { return _base; }
    std::string url(const std::string& path) const { return _base + "/" + path; }

private:
    pid_t _pid = -1;
    std::string _base;
};

// A loopback UDP port free at the time of the call.
int free_udp_port();
// A loopback TCP port held bound but never listening: connecting to it is always refused.
int closed_tcp_port();

}  // namespace nettest
