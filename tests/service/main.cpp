// tv_service: the local stand-in of the game's web service, for tests and the self-check.
//
//   tv_service [--host 127.0.0.1] [--port 8000] [--settings FILE]
//
// The demo account comes from TV_DEMO_EMAIL and TV_DEMO_PASSWORD, else from the settings file
// (lines "email=...", "password=...", "server_token=...", "latest_version=..."); without
// them no sign-in succeeds. TV_SERVER_TOKEN sets the token dedicated servers must present.
// With --port 0 a free port is taken; a port already in use is refused (exit code 1). The first
// line printed is "listening on <base address>".
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>

#include "tests/service/service.h"

namespace {

std::map<std::string, std::string> read_settings(const std::string& path) {
    std::map<std::string, std::string> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#' || line[0] == '[') continue;
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string value = line.substr(eq + 1);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        out[line.substr(0, eq)] = value;
    }
    return out;
}

std::string setting(const std::map<std::string, std::string>& file, const char* env, const char* key) {
    if (const char* v = std::getenv(env); v && *v) return v;
    auto it = file.find(key);
    return it == file.end() ? "" : it->second;
}

}  // namespace

int main(int argc, char** argv) {
    std::string host = "127.0.0.1", settings_path;
    int port = 8000;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string flag = argv[i];
        if (flag == "--host") host = argv[i + 1];
        else if (flag == "--port") port = std::atoi(argv[i + 1]);
        else if (flag == "--settings") settings_path = argv[i + 1];
        else {
            std::cerr << "unknown flag " << flag << "\n";
            return 2;
        }
    }
    auto file = settings_path.empty() ? std::map<std::string, std::string>{} : read_settings(settings_path);

    tvs::State state;
    state.demo.email = setting(file, "TV_DEMO_EMAIL", "email");
    state.demo.password = setting(file, "TV_DEMO_PASSWORD", "password");
    state.demo_configured = !state.demo.email.empty() && !state.demo.password.empty();
    state.server_token = setting(file, "TV_SERVER_TOKEN", "server_token");
    if (std::string latest = setting(file, "TV_LATEST_VERSION", "latest_version"); !latest.empty())
        state.latest_version = latest;
    tvs::seed_world(state);
    if (!state.demo_configured) std::cerr << "tv_service: no demo account configured, sign-in will fail\n";

    httplib::Server server;
    // httplib's default also sets SO_REUSEPORT, with which a second stand-in binds beside a running
    // one and the two share its requests: only the address is reused, so a taken port is refused.
    server.set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    tvs::add_all_routes(server, state);
    if (port == 0) {
        port = server.bind_to_any_port(host);
    } else if (!server.bind_to_port(host, port)) {
        port = -1;
    }
    if (port <= 0) {
        std::cerr << "tv_service: cannot listen on " << host << (port < 0 ? " (port in use)" : "") << "\n";
        return 1;
    }
    state.public_base = "http://" + host + ":" + std::to_string(port);
    std::cout << "listening on " << state.public_base << tvs::API << std::endl;
    return server.listen_after_bind() ? 0 : 1;
}
