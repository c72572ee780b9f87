#pragma once
// The cabin's scene with the outside view on, as boarding opens it in play: the planet scene, its
// HUD, the parked ship, and the flight's hooks (the HUD's ship mode). Helpers start the hover
// (waiting out the engine start) and step it directly with a fixed step.
#include "game/diagnostics/access_key.h"
#include "game/ship/flight.h"
#include "game/ship/flight_hooks.h"
#include "game/ship/pilot_lever.h"
#include "game/ship/ship_third.h"
#include "tests/game/ship/cabin_fixture.h"

namespace tvtest {

class ThirdScene : public CabinScene {
public:
    ThirdScene() {
        tv::link_flight_hooks();
        tv::ShipInterior::third_default = true;
    }

    tv::ShipThird& view() { return *cabin()->third.get(); }
    float ground_under(const eng::Vec3& p) { return world->height_at(p.x, p.z); }
    // G's hover, through the engine start.
    void start_hover() {
        view().start(view().toggle_hover());
        advance(1.6);
    }
    void steps(int n, double dt = 0.05, const std::function<void()>& before = {}) {
        for (int i = 0; i < n; ++i) {
            if (before) before();
            tv::AccessKey::_hover_step(view(), ship(), dt);
        }
    }
};

}  // namespace tvtest
