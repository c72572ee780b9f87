#pragma once
// The game started as a dedicated server in a child process, in a fresh user folder of its own,
// with its standard output and error read line by line.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace nettest {

class ServerProcess {
public:
    ServerProcess(std::vector<std::string> args, std::vector<std::string> env = {}) {
        char dir[] = "/tmp/tv-dedicated-XXXXXX";
        user_dir = mkdtemp(dir) ? dir : "/tmp";
        int out[2], err[2];
        if (pipe(out) != 0 || pipe(err) != 0) return;
        pid = fork();
        if (pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            dup2(out[1], STDOUT_FILENO);
            dup2(err[1], STDERR_FILENO);
            for (int fd : {out[0], out[1], err[0], err[1]}) close(fd);
            setenv("TV_USER_DIR", user_dir.c_str(), 1);
            setenv("TV_RES_DIR", TV_GAME_RES_DIR, 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            unsetenv("TV_SERVER_TOKEN");
            for (const std::string& e : env) putenv(strdup(e.c_str()));
            std::vector<char*> argv = {const_cast<char*>(TV_GAME_EXE), const_cast<char*>("--dedicated"),
                                       const_cast<char*>("--tv-fresh")};
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(TV_GAME_EXE, argv.data());
            _exit(127);
        }
        close(out[1]);
        close(err[1]);
        _out = out[0];
        _err = err[0];
        fcntl(_out, F_SETFL, O_NONBLOCK);
        fcntl(_err, F_SETFL, O_NONBLOCK);
    }
    ~ServerProcess() {
        if (pid > 0 && !_reaped) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (_out >= 0) close(_out);
        if (_err >= 0) close(_err);
        std::system(("rm -rf '" + user_dir + "'").c_str());
    }

    // Reads what arrived; true once a line of standard output contains `part`. `pump` runs
    // between reads (a test's own peers).
    bool wait_line(const std::string& part, double seconds, const std::function<void()>& pump = {}) {
        return until([&] { return has_line(part); }, seconds, pump);
    }
    // Reads what arrives and runs `pump` until `done`, for at most `seconds`.
    bool until(const std::function<bool()>& done, double seconds, const std::function<void()>& pump = {}) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        do {
            read_pipes();
            if (done()) return true;
            if (pump) pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } while (std::chrono::steady_clock::now() < end);
        return false;
    }
    bool has_line(const std::string& part) const {
        for (const std::string& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    // Waits for the end of the process; its exit code, -1 when it did not end or died by a signal.
    int wait_exit(double seconds) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                _reaped = true;
                read_pipes();
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            read_pipes();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return -1;
    }
    void read_pipes() {
        drain(_out, _out_rest, lines);
        drain(_err, _err_rest, errors);
    }

    pid_t pid = -1;
    std::string user_dir;
    std::vector<std::string> lines, errors;

private:
    static void drain(int fd, std::string& rest, std::vector<std::string>& into) {
        char buf[4096];
        ssize_t n;
        while (fd >= 0 && (n = read(fd, buf, sizeof buf)) > 0) rest.append(buf, size_t(n));
        size_t nl;
        while ((nl = rest.find('\n')) != std::string::npos) {
            into.push_back(rest.substr(0, nl));
            rest.erase(0, nl + 1);
        }
    }
    int _out = -1, _err = -1;
    std::string _out_rest, _err_rest;
    bool _reaped = false;
};

}  // namespace nettest
