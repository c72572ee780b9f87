// What must hold whatever happens: the token stays in the session and queue files (owner-only),
// a password is never written, and a client killed with discoveries queued sends each of them
// exactly once after a restart.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "engine/core/config_file.h"
#include "engine/core/format.h"
#include "engine/core/log.h"
#include "game/diagnostics/access_key.h"
#include "tests/game/networking/net_world.h"

using namespace nettest;
using tv::NetworkManager;

namespace {

class SafetyTest : public NetTest {};

// Every file under the user data directory, by path relative to it.
std::vector<std::pair<std::string, std::string>> user_files() {
    namespace sfs = std::filesystem;
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& e : sfs::recursive_directory_iterator(eng::fs::user_dir())) {
        if (!e.is_regular_file()) continue;
        std::string text;
        eng::fs::read_text(e.path().string(), text);
        out.emplace_back(sfs::relative(e.path(), eng::fs::user_dir()).string(), text);
    }
    return out;
}

int file_mode(const std::string& name) {
    struct stat st {};
    return ::stat(user_file(name).c_str(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

TEST_F(SafetyTest, TheTokenStaysInTheSessionAndQueueFiles) {
    std::vector<std::string> log_lines;
    eng::set_log_sink([&](eng::LogLevel, std::string_view line) { log_lines.emplace_back(line); });
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    std::string token;
    {
        NetWorld w(std::vector<std::string>{});
        ASSERT_TRUE(w.sign_in());
        ASSERT_TRUE(w.settle());
        token = w.nm->token;
        w.discover("FLO-0001");
        set_fault("500", "me/discoveries");
        w.nm->push_discoveries();  // the batch stays queued, with its token
        ASSERT_TRUE(w.settle());
        set_fault("array", "me");  // a malformed reply on the way
        tv::AccessKey::_retry_in(*w.nm) = -1;
        w.nm->refresh_profile();
        ASSERT_TRUE(w.settle());
        w.nm->logout();  // a kept revocation
        w.sm->save_game();
        EXPECT_GE(w.nm->pending_count(), 1);
    }
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    eng::set_log_sink(nullptr);
    ASSERT_FALSE(token.empty());
    EXPECT_EQ(out.find(token), std::string::npos);
    EXPECT_EQ(err.find(token), std::string::npos);
    for (const auto& line : log_lines) EXPECT_EQ(line.find(token), std::string::npos) << line;
    bool queue_holds_it = false;
    for (const auto& [name, text] : user_files()) {
        if (name == "net_queue.json") {
            queue_holds_it = text.find(token) != std::string::npos;
            continue;
        }
        if (name == "session.cfg") continue;
        EXPECT_EQ(text.find(token), std::string::npos) << name;
    }
    EXPECT_TRUE(queue_holds_it || tv::TokenVault().uses_keyring());
    EXPECT_EQ(file_mode("net_queue.json"), 0600);
    EXPECT_EQ(file_mode("session.cfg"), 0600);
}

// Runs only with TV_TEST_KEYRING set where a Secret Service answers, e.g.
//   dbus-run-session -- sh -c 'printf pw | gnome-keyring-daemon --daemonize --unlock --components=secrets;
//                              TV_TEST_KEYRING=1 tests/test_game_networking'
TEST_F(SafetyTest, WithASecretServiceNoFileHoldsTheToken) {
    if (!tv::TokenVault().uses_keyring()) GTEST_SKIP() << "no Secret Service in this session";
    NetWorld w({"--tv-no-net"}, false);
    w.start_client_node("http://127.0.0.1:" + std::to_string(closed_tcp_port()) + "/api/v1");
    w.nm->token = "jeton-du-trousseau";
    tv::AccessKey::_write_session(*w.nm);
    w.nm->enqueue("POST", "me/discoveries", {{"discoveries", eng::Variant::array()}}, w.nm->token,
                  "push_discoveries_0", true);
    ASSERT_TRUE(w.settle());
    for (const auto& [name, text] : user_files()) EXPECT_EQ(text.find("jeton-du-trousseau"), std::string::npos) << name;
    w.restart_client(service().base());
    EXPECT_EQ(w.nm->token, "jeton-du-trousseau");
    ASSERT_EQ(w.nm->pending_count(), 1);
    EXPECT_EQ(eng::get_string(tv::AccessKey::_queue(*w.nm)[0].item, "auth_token"), "jeton-du-trousseau");

    // Once nothing needs it any more, the keyring forgets it too.
    std::string ref = tv::TokenVault::reference_of("jeton-du-trousseau");
    w.nm->token.clear();
    tv::AccessKey::_write_session(*w.nm);
    tv::AccessKey::_queue(*w.nm).clear();
    tv::AccessKey::_write_queue(*w.nm);
    w.restart_client(service().base());
    eng::Variant record = {{"token", ""}, {"token_ref", ref}};
    EXPECT_EQ(tv::TokenVault().open(record, "token"), "");
}

TEST_F(SafetyTest, APasswordIsNeverWritten) {
    NetWorld w;
    set_fault("slow:1", "events");
    w.nm->enqueue("GET", "events", eng::Variant(), "", "events", false);
    w.nm->enqueue("GET", "codex/FLO-0001", eng::Variant(), "", "entry", true);
    w.nm->login(DEMO_EMAIL, DEMO_PASSWORD);  // waits behind the request in flight
    EXPECT_EQ(w.nm->queued_tags(), (std::vector<std::string>{"login", "events", "entry"}));
    for (const auto& [name, text] : user_files()) EXPECT_EQ(text.find(DEMO_PASSWORD), std::string::npos) << name;
    ASSERT_TRUE(w.run_until([&] { return w.nm->is_logged_in(); }));
    ASSERT_TRUE(w.settle());
    for (const auto& [name, text] : user_files()) EXPECT_EQ(text.find(DEMO_PASSWORD), std::string::npos) << name;
}

constexpr int CRASH_COUNT = 120;

void discover_many(NetWorld& w) {
    for (int i = 0; i < CRASH_COUNT; ++i) w.discover(eng::format("ANO-%04d", 1000 + i), eng::format("pt-%d", i));
}

// The child of the crash test, started again from this program (a forked copy could not use the
// desktop keyring's connection): it queues the uploads, sees them fail, and waits to be killed.
TEST(SafetyChild, QueuesDiscoveriesUntilKilled) {
    const char* base = std::getenv("TV_CRASH_BASE");
    if (!base) GTEST_SKIP() << "only run by the crash test";
    setenv("TV_USER_DIR", std::getenv("TV_CRASH_DIR"), 1);
    NetWorld w({"--tv-no-net"}, false);
    discover_many(w);
    w.start_client_node(base);
    w.nm->token = std::getenv("TV_CRASH_TOKEN");
    w.nm->push_discoveries();
    ASSERT_TRUE(w.run_until([&] { return w.nm->status == NetworkManager::OFFLINE && !tv::AccessKey::_busy(*w.nm); }));
    eng::fs::write_text(user_file("child-ready"), "1");
    for (;;) w.run_until([] { return false; }, 1);
}

TEST_F(SafetyTest, KeptRequestsWrittenBeforeAKillAreSentOnceAfterTheRestart) {
    call_service("POST", "_test/codex", {{"extra", CRASH_COUNT}});
    eng::Variant signed_in = call_service("POST", "auth/token", {{"email", DEMO_EMAIL}, {"password", DEMO_PASSWORD}});
    std::string token = eng::get_string(signed_in, "token");
    ASSERT_FALSE(token.empty());
    eng::ConfigFile session;
    session.set_value("session", "token", token);
    ASSERT_TRUE(session.save(user_file("session.cfg")));
    set_fault("500", "me/discoveries");  // the first upload fails: every batch stays queued

    setenv("TV_CRASH_BASE", service().base().c_str(), 1);
    setenv("TV_CRASH_DIR", eng::fs::user_dir().c_str(), 1);
    setenv("TV_CRASH_TOKEN", token.c_str(), 1);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        execl("/proc/self/exe", "/proc/self/exe", "--gtest_filter=SafetyChild.QueuesDiscoveriesUntilKilled",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    unsetenv("TV_CRASH_BASE");
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!eng::fs::exists(user_file("child-ready")) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(eng::fs::exists(user_file("child-ready"))) << "the child did not get its uploads queued";

    // The restarted game holds the same discoveries, unsent, as its save had them.
    NetWorld w(std::vector<std::string>{}, false);
    discover_many(w);
    w.start_client_node(service().base());
    auto tags = w.nm->queued_tags();
    ASSERT_GE(tags.size(), 3u);
    tags.resize(3);
    EXPECT_EQ(tags, (std::vector<std::string>{"push_discoveries_0", "push_discoveries_1", "push_discoveries_2"}));
    ASSERT_TRUE(w.nm->is_logged_in());
    int before = w.nm->pending_count();
    w.nm->push_discoveries();  // a new upload merges into the stored batches
    EXPECT_EQ(w.nm->pending_count(), before);
    ASSERT_TRUE(w.settle(20));
    eng::Variant received = call_service("GET", "_test/received");
    const eng::Variant& counts = eng::get_dict(received, "counts");
    EXPECT_EQ(counts.size(), size_t(CRASH_COUNT));
    for (const auto& [code, n] : counts.items()) EXPECT_EQ(n, 1) << code;
    EXPECT_EQ(eng::get_int(received, "held"), CRASH_COUNT);
    for (const auto& [code, record] : w.dm->discoveries.items()) EXPECT_TRUE(eng::get_bool(record, "sent")) << code;
}

}  // namespace
