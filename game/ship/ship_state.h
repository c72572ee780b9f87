#pragma once
// ShipState: everything the crew of a shared ship must agree on — its phase, who is aboard, the
// lever values and the two single-pilot roles, the departure countdown, where each crew member
// stands in the cabin, who is ready to land, and the ship's place, attitude and velocity in space.
//
// Plain data with its rules and no session of its own. The host's copy judges every lever press
// and counts down; the crew's copies are overwritten from the host's through the ship state
// dictionary (to_dict / apply_dict), which keeps every value's type on the wire: vectors and
// the quaternion as lists of reals, peer ids and planet ids as integers, maps keyed by peer id
// (as decimal text) or lever id. apply_dict trusts nothing it receives: a value of the wrong
// type, a non-finite number or a malformed entry is dropped and the rest is applied.
//
// Peer ids are the session's peer numbers: 1 is the host, 0 means nobody.
#include <array>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/variant.h"
#include "engine/math/math.h"

namespace tv {

// The answer to one lever press: accepted, or refused with one of the eight reasons.
struct LeverPress {
    bool ok = true;
    std::string reason;  // "" when accepted
    // {"ok": bool, "reason": text}, as the session hands it on.
    eng::Variant to_variant() const;
};

// Where a crew member stands: its first-person body in the cabin's own frame, and its yaw.
struct CrewPosition {
    eng::Vec3 position{0.0f};
    float yaw = 0.0f;
    bool operator==(const CrewPosition&) const = default;
};

// Who last pressed a lever, with the name and time passed with the press.
struct PressRecord {
    int peer = 0;
    std::string name;
    double t = 0.0;
    bool operator==(const PressRecord&) const = default;
};

class ShipState {
public:
    static constexpr double LAST_CALL_TIME = 10.0;  // length of the departure countdown, s
    static constexpr double DEBOUNCE = 0.08;        // least time between two presses of one lever by one peer, s
    static constexpr std::array<std::string_view, 11> LEVERS = {
        "thrust", "brake", "cruise", "assist", "course", "dest", "manual", "console", "wheel", "wx", "wy"};
    // The most entries a received crew list or map may hold: a session holds 16 players.
    static constexpr size_t MAX_CREW = 16;

    // --- the crew ---
    bool is_aboard(int pid) const;
    // False when the peer is already aboard, is nobody (0 or below), or the ship is off the ground.
    bool board(int pid);
    // Frees the peer's roles; the countdown stops when nobody is left aboard.
    void unboard(int pid);
    // Every crew member is in ready_peers (true with nobody aboard).
    bool all_ready() const;
    // Ends the trip: returns the crew and sets the ship back on the ground with its levers at rest.
    std::vector<int> arrive();

    // --- the levers ---
    // Judges one press and applies it when accepted. A press time of 0 is never debounced.
    LeverPress press_lever(int pid, std::string_view id, double value, const std::string& pname = "",
                           double now = 0.0);
    static bool is_lever(std::string_view id);

    // --- the departure countdown ---
    bool start_last_call(int pid);
    // Any crew member may cancel, not only the one who started it.
    bool cancel_last_call(int pid);
    // Counts down; true once, when the countdown ends and the phase becomes "lifting".
    bool tick(double delta);

    // --- replication ---
    eng::Variant to_dict() const;
    // Sets each field whose key is present and well-formed; everything else keeps its value.
    void apply_dict(const eng::Variant& d);

    // --- the fields, with their values in a new state ---
    std::string phase = "ground";  // "ground", "lifting", "flight" or "descent"
    eng::DVec3 abs_pos{0.0};       // the host ship's absolute position in space
    eng::Quat quat{1.0f, 0.0f, 0.0f, 0.0f};
    eng::Vec3 velocity{0.0f};  // m/s
    double thrust = 0.0;       // 0..1
    bool brake = false;
    bool cruise = false;
    bool assist = true;
    double course_off = 0.0;   // degrees, -180..180
    bool course_lock = false;  // one-shot request to lock the course on the destination; host only
    int manual_pilot = 0;
    int wheel_pilot = 0;
    double wheel_x = 0.0;  // -1..1, turns
    double wheel_y = 0.0;  // -1..1, pitches
    bool engines = false;
    int dest_id = 0;
    std::string dest_key;  // the host never fills it: the key travels with the departure
    std::vector<int> aboard;  // in boarding order
    std::map<int, CrewPosition> locals;
    std::map<std::string, PressRecord, std::less<>> last_by;  // by lever id
    double last_call = -1.0;  // seconds left; negative when no countdown runs
    int last_call_by = 0;
    std::set<int> ready_peers;  // host only
    // Each peer's last press of each lever, keyed "<peer>|<lever>", for the debounce; host only.
    std::map<std::string, double> press_times;
};

}  // namespace tv
