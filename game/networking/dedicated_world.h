#pragma once
// DedicatedWorld: the first and only scene of a program started with --dedicated. It reads the
// server options of the command line, opens the dedicated session (MultiplayerManager's
// host_dedicated) with itself as the session's world, and prints one line on standard output
// for each event of interest: the start, every roster change, the chat lines the session shows,
// every heartbeat. There is no player, no planet scene and no save. The process runs until it is
// ended from outside (SIGINT/SIGTERM end it cleanly: the links are closed, exit code 0).
#include <string>

#include "engine/scene/node3d.h"

namespace tv {

class DedicatedWorld : public eng::Node3D {
public:
    static constexpr int DEFAULT_MAX = 16;
    static constexpr double TEST_BUILD_DELAY = 3.0;
    static inline const std::string DEFAULT_NAME = "Monde partagé";
    static inline const std::string GUEST = "Invité";

    DedicatedWorld();
    // The value of the user option "--<name_>=", cut before a second "="; `default_` without it.
    // A cut value is reported on the error output (without the value itself).
    static std::string arg(const std::string& name_, const std::string& default_);
    // One line on standard output, control characters replaced by blanks, flushed at once.
    static void say(const std::string& line);

    void ready() override;
    void process(double dt) override;

private:
    void _connect_console();
    void _place_test_building();

    bool _test_build = false;
    double _test_build_in = -1.0;  // seconds until the test building, < 0 when none is due
};

}  // namespace tv
