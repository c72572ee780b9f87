#pragma once
// A test world for the web service client: the game, save, codex and inventory services and a
// NetworkManager on a tree of their own, talking to a private stand-in of the service (one per
// test program, started on first use). Frames are stepped by hand: `run_until` steps short frames
// in real time while replies arrive; `advance` moves the client's clock by any amount at once.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/fs.h"
#include "engine/core/scene_tree.h"
#include "engine/core/variant.h"
#include "engine/net/http_request.h"
#include "game/diagnostics/access_key.h"
#include "game/core/game_manager.h"
#include "game/core/save_manager.h"
#include "game/core/upward_hooks.h"
#include "game/discovery/discovery_manager.h"
#include "game/inventory/inventory_manager.h"
#include "game/networking/network_manager.h"
#include "tests/engine/net/local_service.h"

namespace nettest {

// Tests keep their tokens out of the desktop's real keyring unless TV_TEST_KEYRING is set (for a
// run under dbus-run-session with a keyring daemon of its own).
inline const bool KEYRING_CUT_OFF = [] {
    if (!std::getenv("TV_TEST_KEYRING")) unsetenv("DBUS_SESSION_BUS_ADDRESS");
    return true;
}();

inline LocalService& service() {
    static LocalService s;
    return s;
}

// One blocking call to the stand-in (its controls under _test/ among them).
inline eng::Variant call_service(const std::string& method, const std::string& path,
                                 const eng::Variant& body = eng::Variant()) {
    eng::HttpRequest http;
    bool done = false;
    eng::Variant out;
    http.completed.connect([&](const eng::HttpResponse& r) {
        done = true;
        out = eng::parse_json(r.body);
    });
    eng::HttpMethod m = method == "POST" ? eng::HttpMethod::Post : eng::HttpMethod::Get;
    if (http.request(service().url(path), {"Content-Type: application/json"}, m,
                     body.is_null() ? "" : eng::to_json(body)) != 0)
        return eng::Variant();
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done && std::chrono::steady_clock::now() < end) {
        http.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return out;
}

// The next `count` calls whose path begins with `path` get `fault`.
inline void set_fault(const std::string& fault, const std::string& path, int count = 1) {
    call_service("POST", "_test/fault", {{"fault", fault}, {"count", count}, {"path", path}});
}

inline void reset_service() { call_service("POST", "_test/reset", eng::Variant::object()); }

// The API calls the stand-in received, as "GET codex?page=2&per_page=100" lines.
inline std::vector<std::string> service_requests() {
    std::vector<std::string> out;
    eng::Variant reply = call_service("GET", "_test/requests");
    for (const auto& r : eng::get_list(reply, "requests"))
        if (r.is_string()) out.push_back(r.get<std::string>());
    return out;
}

inline int count_requests(const std::string& line) {
    int n = 0;
    for (const auto& r : service_requests()) n += r == line ? 1 : 0;
    return n;
}

struct Toast {
    std::string text, kind;
};

class NetWorld {
public:
    explicit NetWorld(std::vector<std::string> args = {"--tv-no-net"}, bool start_client = true) {
        tv::UpwardHooks::get() = {};
        gm = tree.root()->add_new_child<tv::GameManager>();
        gm->start(std::move(args));
        gm->notify.connect([this](std::string text, std::string kind) { toasts.push_back({text, kind}); });
        sm = tree.root()->add_new_child<tv::SaveManager>();
        dm = tree.root()->add_new_child<tv::DiscoveryManager>();
        inv = tree.root()->add_new_child<tv::InventoryManager>();
        if (start_client) start_client_node(service().base());
    }
    ~NetWorld() { tv::UpwardHooks::get() = {}; }

    tv::NetworkManager* start_client_node(const std::string& base) {
        auto node = std::make_unique<tv::NetworkManager>();
        node->base_url = base;
        nm = static_cast<tv::NetworkManager*>(tree.root()->add_child(std::move(node)));
        return nm;
    }
    // A restart of the client: the old one goes, a new one reads the stored files.
    tv::NetworkManager* restart_client(const std::string& base) {
        tree.root()->remove_child(nm);
        return start_client_node(base);
    }

    bool run_until(const std::function<bool()>& done, double seconds = 10) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            tree.advance(0.001);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Until nothing is in flight and the queue is empty, or a wait runs.
    bool settle(double seconds = 10) {
        return run_until([this] { return !tv::AccessKey::_busy(*nm) && (tv::AccessKey::_queue(*nm).empty() || tv::AccessKey::_retry_in(*nm) >= 0); }, seconds);
    }
    void advance(double seconds) { tree.advance(seconds); }

    bool sign_in() {
        nm->login(DEMO_EMAIL, DEMO_PASSWORD);
        return run_until([this] { return nm->is_logged_in() && !tv::AccessKey::_busy(*nm); });
    }

    // A discovery of a service-placed object, not yet sent.
    void discover(const std::string& code, const std::string& point = "pt-1") {
        dm->discoveries[code] = {{"at", "2026-12-31T00:00:00"}, {"region", "vuded-zuruzid-demo"},
                                 {"source", "scan"}, {"point", point}, {"planet", 1}};
    }

    eng::SceneTree tree;
    tv::GameManager* gm = nullptr;
    tv::SaveManager* sm = nullptr;
    tv::DiscoveryManager* dm = nullptr;
    tv::InventoryManager* inv = nullptr;
    tv::NetworkManager* nm = nullptr;
    std::vector<Toast> toasts;
};

inline std::string user_file(const std::string& name) { return eng::fs::user_path(name); }

inline std::string read_user_file(const std::string& name) {
    std::string text;
    eng::fs::read_text(user_file(name), text);
    return text;
}

// Test fixture: a clean stand-in and no files left from an earlier test of the same program.
class NetTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service().running()) << "tv_service did not start";
        reset_service();
        for (const std::string& name : eng::fs::list_dir(eng::fs::user_dir()))
            eng::fs::remove_file(eng::fs::user_path(name));
    }
};

}  // namespace nettest
