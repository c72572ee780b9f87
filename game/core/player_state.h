#pragma once
// PlayerState: the motion record of one player (the local one in GameManager, or the private
// record of a remote avatar, a crew member or the customisation preview).
#include "engine/core/object.h"
#include "engine/core/signal.h"
#include "engine/math/math.h"

namespace tv {

class PlayerState : public eng::Object {
public:
    // Stores the three values, then emits moved(position, yaw).
    void update_motion(const eng::Vec3& pos, float new_yaw, const eng::Vec3& vel);
    float horizontal_speed() const;

    bool is_scanning() const { return _is_scanning; }
    // Emits scanning_changed only when the value actually changes.
    void set_is_scanning(bool active);

    eng::Vec3 position{0.0f};
    float yaw = 0.0f;  // 0 faces +z; forward is (sin yaw, 0, cos yaw)
    eng::Vec3 velocity{0.0f};
    bool is_running = false;
    bool restored = false;

    eng::Signal<eng::Vec3, float> moved;
    eng::Signal<bool> scanning_changed;

private:
    friend struct AccessKey;

    bool _is_scanning = false;
};

}  // namespace tv
