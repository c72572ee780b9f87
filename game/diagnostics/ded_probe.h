#pragma once
// DedicatedProbe: the dedicated-server probe run mode (--tv-ded-probe, started together with
// --tv-mp-probe), the planet scene's last child. The game joins a dedicated server on this
// machine (on the port of --port=, as the server) and checks that it entered the server's shared world holding the server's
// one test building, with no shared ship and itself alone in the roster. It prints its report
// lines ("DED-PROBE ...") and ends with code 0 whatever the verdict.
#include "engine/core/node.h"
#include "engine/core/task.h"

namespace tv {

class DedicatedProbe : public eng::Node {
public:
    DedicatedProbe();
    void enter_tree() override;

private:
    eng::Task<void> _run();
};

void register_dedicated_probe();

}  // namespace tv
