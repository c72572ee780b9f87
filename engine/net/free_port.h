#pragma once
// A loopback UDP port that nothing on this machine holds at the time of the call, chosen by the
// system. Runs that share a machine (tests side by side) use it instead of a fixed port.
namespace eng {

// -1 when the system gives none.
int free_udp_port();

}  // namespace eng
