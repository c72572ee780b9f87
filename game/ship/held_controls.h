#pragma once
// HeldControls: the cabin's thrust handle and steering wheel while one of them is held. The
// cabin owns one and forwards its held-control operations to it: taking hold (refused with a
// toast where the control is inert), the prompt, mouse motion and wheel notches, letting go, and
// the per-frame update that eases the wheel back, lets go when the flight stops being ready or
// leaves space, and turns the drawn wheel. In a shared ship the held values go to the host as
// lever presses, at most every 0.1 s, the wheel must be granted by the host within 0.8 s, and
// the drawn wheel shows whoever holds it.
//
// The held control's name is the cabin's grab_id ("" none, "thrust", "wheel").
#include <functional>
#include <string>

#include "engine/core/object.h"
#include "engine/math/math.h"
#include "engine/scene/node3d.h"

namespace tv {

class Flight;
class Interior;
class SharedShip;

class HeldControls {
public:
    Interior* cabin = nullptr;
    // The cabin's flight, or null.
    std::function<Flight*()> flight;
    // The high beep on taking hold, the low one on letting go; unset: silent.
    std::function<void(bool high)> beep;
    // The cockpit wheel, turned about its axis and pushed by the drawn deflection; may be none.
    eng::Ref<eng::Node3D> wheel_node;
    // While true the per-frame update does nothing (the self-check keeps a control held).
    bool hold_for_test = false;

    void grab_start(const std::string& id);
    std::string grab_prompt() const;
    void grab_motion(const eng::Vec2& rel);
    void grab_wheel(int dir);
    void grab_release();
    void grab_tick(double delta);
    // The thrust handle's value while it is held, else `otherwise`.
    float thrust_shown(float otherwise) const { return held() == "thrust" ? _grab_val : otherwise; }
    // A flight runs and is neither in its guided descent nor touching down.
    bool flight_ready() const;
    // The shared ship when this player is in one, else null.
    static SharedShip* shared();
    // In a shared ship another player holds the wheel: says who and returns true.
    static bool wheel_taken_by_other();

private:
    friend struct AccessKey;

    float _grab_val = 0.0f;
    bool _grab_dirty = false;
    double _grab_t = 0.0;
    double _send_t = 0.0;
    eng::Vec2 _wheel_cmd{0.0f};
    eng::Vec2 _wheel_sent{9.0f};
    eng::Vec2 _wheel_vis{0.0f};
    void _set_thrust(float v);
    std::string held() const;
};

}  // namespace tv
