// Fuzz target: one reply of the web service (which call it answers, its status, its body) through
// the client's classification of replies and the handler of that call.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/fs.h"
#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "game/core/game_manager.h"
#include "game/core/save_manager.h"
#include "game/diagnostics/access_key.h"
#include "game/discovery/discovery_manager.h"
#include "game/inventory/inventory_manager.h"
#include "game/networking/network_manager.h"

namespace {

struct Call {
    const char* method;
    const char* path;
    const char* tag;
    bool signed_in;
};
// The first input byte picks an entry modulo the twelve here: 14 gives index 2, the discoveries
// request. Reordering or adding entries changes what stored inputs exercise.
const Call CALLS[] = {
    {"POST", "auth/token", "login", false},     {"GET", "me", "me", true},
    {"GET", "me/discoveries", "me_discoveries", true},
    {"POST", "me/discoveries", "push_discoveries", true},
    {"GET", "events", "events", false},         {"GET", "categories", "categories", false},
    {"GET", "content/manifest", "manifest", false}, {"GET", "codex?per_page=100", "codex_page", false},
    {"GET", "codex/FLO-0001", "entry", false},  {"GET", "items", "content_items", false},
    {"GET", "recipes", "content_recipes", false}, {"GET", "universe/state", "uni_state", true},
};
// The 0 at the end stands for a reply without a status and is turned into a failed result below.
const int STATUSES[] = {200, 201, 204, 301, 400, 401, 403, 404, 409, 422, 429, 500, 503, 0};

struct Client {
    eng::SceneTree tree;
    tv::NetworkManager* nm = nullptr;
    Client() {
        // A writable array, because mkdtemp replaces the X's in place. The variable is set before
        // any manager is created.
        char dir[] = "/tmp/tv-fuzz-XXXXXX";
        setenv("TV_USER_DIR", mkdtemp(dir), 1);
        unsetenv("DBUS_SESSION_BUS_ADDRESS");  // tokens stay out of the desktop's keyring
        eng::set_log_sink([](eng::LogLevel, std::string_view) {});
        tree.root()->add_new_child<tv::GameManager>()->start({"--tv-no-net"});
        tree.root()->add_new_child<tv::SaveManager>();
        tree.root()->add_new_child<tv::DiscoveryManager>();
        tree.root()->add_new_child<tv::InventoryManager>();
        auto node = std::make_unique<tv::NetworkManager>();
        node->base_url = "http://127.0.0.1:9/api/v1";  // nothing listens: every reply is the fuzzer's
        nm = static_cast<tv::NetworkManager*>(tree.root()->add_child(std::move(node)));
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Built on the first input and kept for the whole run, so what the managers learn from one
    // reply is still there for the next. Only the request state is reset below.
    static Client client;
    if (size < 2) return 0;
    tv::NetworkManager* nm = client.nm;
    const Call& call = CALLS[data[0] % (sizeof CALLS / sizeof CALLS[0])];
    // Drops whatever the previous input left waiting, so that the call enqueued below can start at
    // once.
    nm->http()->cancel();
    tv::AccessKey::_queue(*nm).clear();
    tv::AccessKey::_busy(*nm) = false;
    tv::AccessKey::_retry_in(*nm) = -1;
    nm->token = call.signed_in ? "jeton-de-fuzz" : "";
    nm->enqueue(call.method, call.path, eng::Variant(), nm->token, call.tag, false);
    // If the call did not start, no request is waiting for an answer, and the input is skipped.
    if (!tv::AccessKey::_busy(*nm)) return 0;
    // Stops the real request, so that the reply made up below is the one that answers the call.
    nm->http()->cancel();
    eng::HttpResponse reply;
    int status = STATUSES[data[1] % (sizeof STATUSES / sizeof STATUSES[0])];
    reply.result = status ? eng::HttpResult::Success : eng::HttpResult::TooLarge;
    reply.status = status;
    // The length is given explicitly, so zero bytes stay in the body. An input of exactly two
    // bytes gives an empty body.
    reply.body.assign(reinterpret_cast<const char*>(data + 2), size - 2);
    nm->http()->completed.emit(reply);
    return 0;
}
