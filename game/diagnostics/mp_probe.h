#pragma once
// SessionProbe: the session probe run mode (--tv-mp-probe), the planet scene's last child. Two
// games on one machine, one hosting (--tv-mp-host) and one joining, each check that it sees the
// other's avatar outside, then that it sees the other aboard the shared ship, and with --tv-mp-fly
// that this still holds once the ship has left for space. Each process only waits for the other by
// time; it prints its report lines ("MP-PROBE ...") and ends with code 0 whatever the verdicts,
// except for a host that could not host: it prints its failure line and ends with code 1.
// The host admits anyone as "Invité" and listens on this machine only, on the port of --port=
// (the default game port without it), which the client joins.
#include <string>

#include "engine/core/node.h"
#include "engine/core/object.h"
#include "engine/core/task.h"

namespace tv {

class MultiplayerManager;
class ShipInterior;

class SessionProbe : public eng::Node {
public:
    static inline const std::string GUEST = "Invité";

    SessionProbe();
    void enter_tree() override;

private:
    eng::Task<void> _run();
    eng::Task<void> _wait(double seconds);
    // Hosts, or joins and prints the welcome line; either way the session's nodes are built.
    // False when hosting was refused.
    eng::Task<bool> _open_session(MultiplayerManager& mm, bool host);
    void _report_outside(const std::string& role, MultiplayerManager& mm);
    void _report_aboard(const std::string& role);
    void _report_flight(const std::string& role);
    void _start_departure(bool host);

    eng::Ref<ShipInterior> _cabin;  // the cabin boarding gave
};

// Waits for a join to end: polls every 0.2 s while it is in progress, at most 15 s; true when it
// ended (welcomed or failed) in that time. The two probes share it.
eng::Task<bool> wait_for_join(MultiplayerManager& mm);
// The port the probes host or join: --port=N, else the default game port. Probe runs side by
// side on one machine each pass a free one.
int probe_port();

void register_session_probe();

}  // namespace tv
