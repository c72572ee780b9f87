// A crew member's following flight: every frame it takes the host ship's place, attitude and
// controls from the shared ship state, eases toward them, and says once that it may land, which
// the host waits for. The host's side of a shared landing lives here too: its landing waits for
// the passengers, and its touchdown on a destination lands the crew first.
#include <algorithm>
#include <cmath>

#include "engine/math/quaternion.h"
#include "game/networking/multiplayer_manager.h"
#include "game/ship/flight.h"
#include "game/ship/shared_ship.h"
#include "game/universe/universe_manager.h"

namespace tv {

namespace {

constexpr double READY_REASK = 3.0;

bool finite(const eng::DVec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool shared_host() {
    const auto* mm = MultiplayerManager::get();
    return mm && mm->shared_ship() && mm->is_host;
}

}  // namespace

bool Flight::_waits_for_crew() const {
    const SharedShip* shared = SharedShip::get();
    return shared_host() && shared && !shared->can_land_together();
}

void Flight::_land_crew() {
    if (SharedShip* shared = SharedShip::get(); shared && shared_host()) shared->host_arrive(to_id);
}

void Flight::_replica_step(double dt) {
    SharedShip* shared = SharedShip::get();
    if (!shared || !ship) return;
    const ShipState& s = shared->ship_state;
    // Subtracted in double: both lie hundreds of kilometres out, their difference within a few.
    const eng::DVec3 place = s.abs_pos - abs_vec();
    const float qlen = std::sqrt(s.quat.x * s.quat.x + s.quat.y * s.quat.y + s.quat.z * s.quat.z + s.quat.w * s.quat.w);
    const bool attitude_ok = std::isfinite(qlen) && qlen > 1e-6f;
    const eng::Quat want = attitude_ok ? s.quat / qlen : eng::quat_from_basis(ship->basis());
    if (finite(place)) {
        const eng::Vec3 at(place);
        if (!_replica_placed) {
            ship->set_position(at);
            ship->set_basis(glm::mat3_cast(want));
            _replica_placed = true;
        } else {
            const float k = std::clamp(8.0f * float(dt), 0.0f, 1.0f);
            ship->set_position(ship->position() + (at - ship->position()) * k);
            _turn_to(glm::mat3_cast(want), k);
        }
    }
    velocity = s.velocity;
    thrust_pct = float(s.thrust);
    lever_brake = s.brake;
    lever_cruise = s.cruise;
    assist = s.assist;
    course_off = float(s.course_off);
    manual = false;
    descent = s.phase == "descent";
    recenter();
    _place_sun();
    _effects(dt);
    _replica_readiness(dt, *shared);
}

void Flight::_replica_readiness(double dt, SharedShip& shared) {
    if (_ready_sent) return;
    UniverseManager* um = UniverseManager::get();
    const bool arrived = !has_destination() || (um && !um->in_transit() && um->planet_id == to_id);
    if (arrived) {
        shared.report_ready(true);
        _ready_sent = true;
        return;
    }
    reask_timer -= dt;
    if (reask_timer > 0.0) return;
    reask_timer = READY_REASK;
    if (um) um->check_journey();
}

}  // namespace tv
