#pragma once
// SharedShip: the host's ship shared with its crew over a session. On the host it holds the
// authoritative ShipState, judges every boarding, lever press, cancellation, crew position and
// readiness to land, couples the state with the host's flight each frame, runs the departure
// countdown, and sends the whole state to the clients ten times a second and after every change.
// On a client it forwards the local player's requests to the host and keeps a replica that it
// overwrites with what it receives (ShipState's typed reads drop anything malformed).
//
// It registers its messages and itself (as the session's ShipSide) with the MultiplayerManager
// when it starts. While the host flies (Flight::current), the host step copies the flight into
// the state and the crew's controls into the flight. The cabin and the flight call it; they
// follow its signals and read its state.
// Peer messages are checked as every session message is: a verified sender, exact argument
// kinds, finite numbers, cabin positions within CABIN_REACH of the cabin's origin.
#include <chrono>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/signal.h"
#include "engine/math/math.h"
#include "game/networking/multiplayer_manager.h"
#include "game/ship/ship_state.h"

namespace tv {

class SharedShip : public eng::Node, public ShipSide {
public:
    static constexpr double CABIN_REACH = 50.0;  // metres from the cabin's origin a crew position may be

    SharedShip();
    ~SharedShip() override;
    static SharedShip* get();
    // Registers the ship's messages and this ship with the multiplayer service.
    void start();

    // --- the local player (the host acts, a client forwards) ---
    void board(bool on);
    void press_lever(const std::string& id, double value);
    void cancel_last_call();
    void send_ship_local(const eng::Vec3& pos, float yaw);
    void report_ready(bool ok);
    bool can_land_together() const;
    // The host's flight touched down on its destination (above 0).
    void host_arrive(int planet);

    // --- host side ---
    LeverPress handle_lever(int pid, const std::string& id, double value);
    bool handle_cancel(int pid);

    // --- ShipSide ---
    bool is_aboard(int pid) const override;
    void reset() override;
    void peer_left(int pid) override;
    void host_step(double dt) override;

    ShipState ship_state;
    // Host: whether the local player is in the ship's cabin; unset: asked of the interiors.
    std::function<bool()> host_in_cabin;

    eng::Signal<> ship_changed;
    eng::Signal<std::string, std::string> lever_flash;
    eng::Signal<double> last_call_changed;
    // The departure: on the host when the countdown ended with the host aboard (the cabin takes
    // off), on a crew member aboard once its journey was asked for.
    eng::Signal<int, std::string> departed;
    // A crew member must leave the cabin (it stayed on the ground).
    eng::Signal<> left_behind;

private:
    friend struct AccessKey;
    void _do_board(int pid, bool on);
    void _register_calls(MultiplayerManager& mm);
    void _push();
    std::string _name_of(int pid) const;
    bool _in_cabin() const;
    void _depart();
    void _cli_depart(int dest, const std::string& key);
    void _cli_arrive(const eng::Variant& who);
    double _now() const;

    double _ship_t = MultiplayerManager::SEND_INTERVAL;
    std::chrono::steady_clock::time_point _started = std::chrono::steady_clock::now();
};

}  // namespace tv
