// Replies from a hostile or broken service reach the client whole: nested far too deep, with tens
// of thousands of keys, or larger than the call allows. Each is refused or handled as a reply;
// none crashes or freezes the game, and the client stays usable for the next call.
#include <gtest/gtest.h>

#include <mutex>

#include "game/diagnostics/access_key.h"
#include "tests/engine/net/origin_server.h"
#include "tests/game/networking/net_world.h"

using namespace nettest;

namespace {

std::string nested_lists(int depth) { return std::string(size_t(depth), '[') + std::string(size_t(depth), ']'); }

std::string object_of_keys(int keys, const std::string& first) {
    std::string s = "{" + first;
    for (int i = 0; i < keys; ++i) s += ",\"k" + std::to_string(i) + "\":" + std::to_string(i);
    return s + "}";
}

// A service that answers every call with the same status and body.
class HostileService {
public:
    HostileService()
        : _server([this](httplib::Server& s) {
              auto any = [this](const httplib::Request&, httplib::Response& res) {
                  std::lock_guard lock(_mutex);
                  res.status = 200;
                  res.set_content(_body, "application/json");
              };
              s.Get(".*", any);
              s.Post(".*", any);
          }) {}
    void answer(std::string body) {
        std::lock_guard lock(_mutex);
        _body = std::move(body);
    }
    std::string base() const { return _server.url("/api/v1"); }

private:
    std::mutex _mutex;
    std::string _body;
    OriginServer _server;
};

TEST(HostileReplyTest, SignInRepliesOfAnyDepthKeysOrSizeAreRefusedOrHandled) {
    const std::string token = R"("token": "jeton-de-test", "user": {"name": "Pilote"})";
    struct Case {
        const char* name;
        std::string body;
        bool signed_in;
        const char* error;  // last_error afterwards
    };
    const Case cases[] = {
        {"300000 levels deep", nested_lists(300000), false, "réponse du service invalide"},
        {"300000 levels under a token", "{" + token + ", \"x\": " + nested_lists(300000) + "}", false,
         "réponse du service invalide"},
        {"200 levels under a token", "{" + token + ", \"x\": " + nested_lists(200) + "}", true, ""},
        {"60000 keys beside a token", object_of_keys(60000, token), true, ""},
        {"60000 keys and no token", object_of_keys(60000, "\"a\": 0"), false, "réponse du service invalide"},
        {"beyond the call's limit", "{" + token + ", \"pad\": \"" + std::string(tv::ApiConfig::REPLY_LIMIT, 'p') + "\"}",
         false, "réponse trop volumineuse"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& name : eng::fs::list_dir(eng::fs::user_dir())) eng::fs::remove_file(user_file(name));
        HostileService hostile;
        hostile.answer(c.body);
        NetWorld w({"--tv-no-net"}, false);
        w.start_client_node(hostile.base());
        w.nm->login(DEMO_EMAIL, DEMO_PASSWORD);
        ASSERT_TRUE(w.run_until([&] { return !tv::AccessKey::_busy(*w.nm) && (w.nm->is_logged_in() || !w.nm->last_error.empty()); }));
        EXPECT_EQ(w.nm->is_logged_in(), c.signed_in);
        EXPECT_EQ(w.nm->last_error, c.error);
        // Still usable: a sound reply to the next sign-in is taken.
        hostile.answer("{" + token + "}");
        w.nm->last_error.clear();
        tv::AccessKey::_retry_in(*w.nm) = -1;
        w.nm->login(DEMO_EMAIL, DEMO_PASSWORD);
        EXPECT_TRUE(w.run_until([&] { return w.nm->is_logged_in(); }));
    }
}

}  // namespace
