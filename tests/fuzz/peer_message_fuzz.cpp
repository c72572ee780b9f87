// Fuzz target: one packet as a peer sends it (a kind byte, then MessagePack) through the decoder
// and, when it decodes, through the host's handling of named calls and replication messages.
#include <cstddef>
#include <cstdint>

#include "engine/core/log.h"
#include "engine/net/multiplayer.h"
#include "engine/net/wire.h"

namespace {

eng::Multiplayer& host() {
    static eng::Multiplayer* m = [] {
        eng::set_log_sink([](eng::LogLevel, std::string_view) {});
        auto* mp = new eng::Multiplayer();
        mp->peer().create_host(0, 4, "127.0.0.1");
        for (const char* name : {"ping", "chat", "move"})
            mp->register_call(name, eng::CallAccess::AnyPeer, [](const eng::Variant& args) { (void)args.dump(); });
        mp->register_call("kick", eng::CallAccess::HostOnly, [](const eng::Variant&) {});
        return mp;
    }();
    return *m;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    eng::Variant payload;
    std::string error;
    if (!eng::wire::decode(data + 1, size - 1, payload, error)) return 0;
    auto kind = eng::MessageKind(data[0] % 5);
    if (host().peer().on_message) host().peer().on_message(2, kind, payload);
    return 0;
}
