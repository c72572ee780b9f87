// A process that saves in a loop is killed at random moments, and then at each step of a save in
// turn; whatever the moment, the save and its backup both parse, the save holding the last
// completed state or the one being written, the backup the one before.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <random>
#include <string>

#include "engine/core/fs.h"
#include "engine/core/scene_tree.h"
#include "game/core/game_manager.h"
#include "game/core/save_manager.h"
#include "tests/support/test_support.h"

namespace {

// A save that kills its own process when it reaches one step of one save.
class SaveKilledAtStep : public tv::SaveManager {
public:
    std::optional<SaveStep> kill_at;
    int64_t kill_in_save = 0;
    int64_t* state = nullptr;

protected:
    bool _before_step(SaveStep step) override {
        if (kill_at == step && *state == kill_in_save) raise(SIGKILL);
        return true;
    }
};

// The child: saves states 1, 2, 3, ... and reports each finished save on the pipe; it dies at
// `kill_at` of save `kill_in_save` when one is given.
[[noreturn]] void save_forever(int report_fd, std::optional<tv::SaveManager::SaveStep> kill_at = {},
                               int64_t kill_in_save = 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    eng::SceneTree tree;
    auto* gm = tree.root()->add_new_child<tv::GameManager>();
    auto* save = tree.root()->add_new_child<SaveKilledAtStep>();
    int64_t n = 0;
    save->kill_at = kill_at;
    save->kill_in_save = kill_in_save;
    save->state = &n;
    gm->world = tree.set_current_scene(std::make_unique<eng::Node>("World"));
    for (int i = 0; i < 300; ++i) gm->add_building("wall", {float(i), 0.0f, float(-i)}, 0.1f * float(i));
    for (n = 1; n < 1000000; ++n) {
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

// Forks a saving child, lets `stop` end it (after two finished saves at least), and checks what
// the files hold against the last save the child reported.
void check_files_after_kill(const std::function<void(pid_t)>& stop, std::optional<tv::SaveManager::SaveStep> kill_at,
                            int64_t kill_in_save) {
    std::string dir = tvtest::make_temp_dir("kill");
    setenv("TV_USER_DIR", dir.c_str(), 1);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(fds[0]);
        save_forever(fds[1], kill_at, kill_in_save);
    }
    close(fds[1]);
    int64_t last = 0, n = 0;
    // Two finished saves: from then on a backup exists too.
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(read(fds[0], &n, sizeof n), ssize_t(sizeof n));
        last = n;
    }
    stop(pid);
    int status = 0;
    waitpid(pid, &status, 0);
    while (read(fds[0], &n, sizeof n) == ssize_t(sizeof n)) last = n;
    close(fds[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child stopped by itself: " << WEXITSTATUS(status);

    std::string main_path = dir + "/tessaroven_save.json";
    int64_t main_state = saved_state(main_path);
    int64_t backup_state = saved_state(main_path + ".bak");
    // The save being written may have been renamed into place before it was reported.
    EXPECT_TRUE(main_state == last || main_state == last + 1) << "main " << main_state << ", last " << last;
    EXPECT_TRUE(backup_state == last - 1 || backup_state == last) << "backup " << backup_state << ", last " << last;
    EXPECT_LE(backup_state, main_state);
}

TEST(KillDuringSaveTest, SaveAndBackupStayReadableWhateverTheMomentOfAKill) {
    std::string previous_user_dir = std::getenv("TV_USER_DIR");
    std::mt19937 rng(20261231);
    std::uniform_int_distribution<int> delay_us(0, 4000);
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int delay = delay_us(rng);
        check_files_after_kill(
            [delay](pid_t pid) {
                usleep(useconds_t(delay));
                kill(pid, SIGKILL);
            },
            std::nullopt, 0);
    }
    setenv("TV_USER_DIR", previous_user_dir.c_str(), 1);
}

TEST(KillDuringSaveTest, SaveAndBackupStayReadableWhenKilledAtEachStep) {
    using Step = tv::SaveManager::SaveStep;
    std::string previous_user_dir = std::getenv("TV_USER_DIR");
    for (Step step : {Step::WriteTemp, Step::WriteBackupTemp, Step::RenameBackup, Step::RenameSave, Step::Done}) {
        SCOPED_TRACE("killed before step " + std::to_string(int(step)));
        check_files_after_kill([](pid_t) {}, step, 3);
    }
    setenv("TV_USER_DIR", previous_user_dir.c_str(), 1);
}

// Under a file-size limit the save fails as an error and the game goes on: the start-up's
// preparation of the user folder is what keeps SIGXFSZ from ending it.
TEST(KillDuringSaveTest, SaveBeyondTheFileSizeLimitFailsAndTheGameGoesOn) {
    std::string previous_user_dir = std::getenv("TV_USER_DIR");
    std::string dir = tvtest::make_temp_dir("fsize");
    setenv("TV_USER_DIR", dir.c_str(), 1);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        eng::fs::prepare_for_writes(dir);
        eng::SceneTree tree;
        auto* gm = tree.root()->add_new_child<tv::GameManager>();
        auto* save = tree.root()->add_new_child<tv::SaveManager>();
        gm->world = tree.set_current_scene(std::make_unique<eng::Node>("World"));
        if (!save->save_game()) _exit(2);
        for (int i = 0; i < 300; ++i) gm->add_building("wall", {float(i), 0.0f, float(-i)}, 0.1f * float(i));
        struct rlimit limit {};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 4096;
        setrlimit(RLIMIT_FSIZE, &limit);
        bool saved = save->save_game();
        _exit(saved ? 3 : 0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    setenv("TV_USER_DIR", previous_user_dir.c_str(), 1);
    ASSERT_TRUE(WIFEXITED(status)) << "the game died of signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::string text;
    ASSERT_TRUE(eng::fs::read_text(dir + "/tessaroven_save.json", text));
    EXPECT_TRUE(eng::parse_json(text).is_object());  // the first save, whole
    for (const std::string& name : eng::fs::list_dir(dir))
        EXPECT_EQ(name.find(".tmp"), std::string::npos) << name << " left behind";
}

}  // namespace
