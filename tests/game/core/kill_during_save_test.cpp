// A process that saves in a loop is killed at random moments; whatever the moment, the save or
// its backup must parse and hold the last completed state or the one being written.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <string>

#include "engine/core/fs.h"
#include "engine/core/scene_tree.h"
#include "game/core/game_manager.h"
#include "game/core/save_manager.h"
#include "tests/support/test_support.h"

namespace {

// The child: saves states 1, 2, 3, ... and reports each finished save on the pipe.
[[noreturn]] void save_forever(int report_fd) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    eng::SceneTree tree;
    auto* gm = tree.root()->add_new_child<tv::GameManager>();
    auto* save = tree.root()->add_new_child<tv::SaveManager>();
    gm->world = tree.set_current_scene(std::make_unique<eng::Node>("World"));
    for (int i = 0; i < 300; ++i) gm->add_building("wall", {float(i), 0.0f, float(-i)}, 0.1f * float(i));
    for (int64_t n = 1; n < 1000000; ++n) {
        gm->depleted["state"] = n;
        if (!save->save_game()) _exit(3);
        if (write(report_fd, &n, sizeof n) != sizeof n) _exit(4);
    }
    _exit(0);
}

// The state in a save file, or -1 when it does not parse.
int64_t saved_state(const std::string& path) {
    std::string text;
    if (!eng::fs::read_text(path, text)) return -1;
    eng::Variant save = eng::parse_json(text);
    if (!save.is_object()) return -1;
    return eng::get_int(eng::get_dict(eng::get_dict(save, "game"), "depleted"), "state", -1);
}

TEST(KillDuringSaveTest, SaveOrBackupAlwaysHoldsLastOrPreviousState) {
    std::string previous_user_dir = std::getenv("TV_USER_DIR");
    std::mt19937 rng(20261231);
    std::uniform_int_distribution<int> delay_us(0, 4000);
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::string dir = tvtest::make_temp_dir("kill");
        setenv("TV_USER_DIR", dir.c_str(), 1);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            save_forever(fds[1]);
        }
        close(fds[1]);
        int64_t last = 0, n = 0;
        // Wait for the first finished save, then kill at a random moment.
        ASSERT_EQ(read(fds[0], &n, sizeof n), ssize_t(sizeof n));
        last = n;
        usleep(useconds_t(delay_us(rng)));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        while (read(fds[0], &n, sizeof n) == ssize_t(sizeof n)) last = n;
        close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child stopped by itself: " << WEXITSTATUS(status);

        std::string main_path = dir + "/tessaroven_save.json";
        int64_t main_state = saved_state(main_path);
        int64_t backup_state = saved_state(main_path + ".bak");
        // The save being written may have been renamed into place before it was reported.
        ASSERT_TRUE(main_state == last || main_state == last + 1 || backup_state == last)
            << "main " << main_state << ", backup " << backup_state << ", last reported " << last;
        if (main_state != -1) {
            EXPECT_TRUE(main_state == last || main_state == last + 1) << main_state << " " << last;
        }
        if (backup_state != -1) {
            EXPECT_TRUE(backup_state == last - 1 || backup_state == last) << backup_state << " " << last;
        }
    }
    setenv("TV_USER_DIR", previous_user_dir.c_str(), 1);
}

}  // namespace
