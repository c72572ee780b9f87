#pragma once
// Small helpers of the peer benchmarks: a free loopback UDP port, CPU clocks, and a scripted
// client that keeps copies of the avatars it is shown.
#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include <atomic>
#include <ctime>
#include <initializer_list>
#include <memory>

#include "engine/net/multiplayer.h"
#include "engine/net/replication.h"

namespace netbench {

inline int free_udp_port() {
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}

inline double cpu_seconds(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// A client as a scripted peer: it notes the welcome, ignores the calls named, and keeps copies
// of the avatars it is shown, each with a synchroniser that takes the five replicated fields.
struct AvatarClient {
    eng::Multiplayer mp;
    eng::MultiplayerSpawner spawner{"Spawner"};
    std::atomic<bool> welcomed{false};
    explicit AvatarClient(std::initializer_list<const char*> ignored) {
        mp.register_call("_cli_welcome", eng::CallAccess::AnyPeer, [this](const eng::Variant&) { welcomed = true; });
        for (const char* name : ignored) mp.register_call(name, eng::CallAccess::AnyPeer, [](const eng::Variant&) {});
        spawner.set_factory([](const eng::Variant&) {
            auto node = std::make_unique<eng::Node>("Copy");
            auto* sync = node->add_new_child<eng::MultiplayerSynchronizer>();
            for (const char* field : {"sync_pos", "sync_yaw", "sync_speed", "sync_scan", "sync_look"})
                sync->add_property(field, eng::MultiplayerSynchronizer::Kind::Any, {}, [](const eng::Variant&) {});
            return node;
        });
        spawner.set_multiplayer(&mp);
    }
    ~AvatarClient() { spawner.set_multiplayer(nullptr); }
};

}  // namespace netbench
