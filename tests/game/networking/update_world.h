#pragma once
// A test world for the update manager: the client world of net_world.h plus an UpdateManager on
// the same tree, whose system launcher only records what it is asked to do.
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/fs.h"
#include "game/diagnostics/access_key.h"
#include "game/networking/update_manager.h"
#include "tests/game/networking/net_world.h"

namespace nettest {

struct LaunchCall {
    std::string kind, path;  // kind: "open", "show", "run", "restart"
    bool operator==(const LaunchCall&) const = default;
};

inline void record_launches(tv::UpdateManager& um, std::vector<LaunchCall>& calls) {
    um.launcher.open_file = [&calls](const std::string& p) { return calls.push_back({"open", p}), true; };
    um.launcher.show_in_file_manager = [&calls](const std::string& p) { return calls.push_back({"show", p}), true; };
    um.launcher.run_program = [&calls](const std::string& p) { return calls.push_back({"run", p}), true; };
    um.launcher.restart = [&calls] { calls.push_back({"restart", ""}); };
}

inline int mode_of(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

inline std::string updates_path(const std::string& name = "") {
    std::string dir = eng::fs::user_path(tv::UpdateManager::UPDATES_DIR);
    return name.empty() ? dir : dir + "/" + name;
}

// Files of the updates folder, sorted.
inline std::vector<std::string> update_files() { return eng::fs::list_dir(updates_path()); }

class UpdateWorld : public NetWorld {
public:
    UpdateWorld() {
        um = tree.root()->add_new_child<tv::UpdateManager>();
        record_launches(*um, launches);
        um->download_finished.connect([this](bool ok, std::string message) { finished = {ok, message}; });
        um->download_progress.connect([this](int64_t done, int64_t total) { progress.push_back({done, total}); });
        um->check_finished.connect([this](eng::Variant info) { checks.push_back(info); });
    }
    // A client that counts as signed in and online without a sign-in.
    void pretend_signed_in() {
        nm->token = "jeton-de-test";
        nm->status = tv::NetworkManager::ONLINE;
    }
    bool check_and_wait() {
        size_t before = checks.size();
        um->check();
        return run_until([&] { return checks.size() > before; }, 15);
    }
    bool download_and_wait() {
        finished.reset();
        um->download();
        return run_until([&] { return finished.has_value(); }, 30);
    }

    tv::UpdateManager* um = nullptr;
    std::vector<LaunchCall> launches;
    std::optional<std::pair<bool, std::string>> finished;
    std::vector<std::pair<int64_t, int64_t>> progress;
    std::vector<eng::Variant> checks;
};

// A clean stand-in, no user files and no updates folder from an earlier test; the build's own platform.
class UpdateTest : public NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        std::error_code ec;
        std::filesystem::remove_all(updates_path(), ec);
        tv::AccessKey::_platform_override().clear();
    }
    void TearDown() override { tv::AccessKey::_platform_override().clear(); }
};

}  // namespace nettest
