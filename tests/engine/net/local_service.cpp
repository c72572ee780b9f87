#include "tests/engine/net/local_service.h"

#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "engine/net/free_port.h"

namespace nettest {

LocalService::LocalService() {
    int out[2];
    if (pipe(out) != 0) return;
    _pid = fork();
    if (_pid == 0) {
        // The stand-in ends with the test program even when that one dies without cleaning up.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        setenv("TV_DEMO_EMAIL", DEMO_EMAIL, 1);
        setenv("TV_DEMO_PASSWORD", DEMO_PASSWORD, 1);
        setenv("TV_SERVER_TOKEN", SERVER_TOKEN, 1);
        execl(TV_SERVICE_EXE, TV_SERVICE_EXE, "--host", "127.0.0.1", "--port", "0", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    if (_pid < 0) {
        close(out[0]);
        return;
    }
    // The first line is "listening on <base>".
    FILE* in = fdopen(out[0], "r");
    char line[256] = {};
    if (in && std::fgets(line, sizeof line, in)) {
        std::string text = line;
        const std::string prefix = "listening on ";
        if (text.rfind(prefix, 0) == 0) {
            _base = text.substr(prefix.size());
            while (!_base.empty() && (_base.back() == '\n' || _base.back() == '\r')) _base.pop_back();
        }
    }
    if (in) std::fclose(in);
}

LocalService::~LocalService() {
    if (_pid <= 0) return;
    kill(_pid, SIGTERM);
    int status = 0;
    waitpid(_pid, &status, 0);
}

int free_udp_port() { return eng::free_udp_port(); }

// The socket stays bound without listening for the life of the test program: connections are
// refused, and no stand-in started by a test running alongside can take the port meanwhile.
int closed_tcp_port() {
    static const int port = [] {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            return -1;
        return int(ntohs(addr.sin_port));
    }();
    return port;
}

}  // namespace nettest
