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
    // The hovering ship, at rest on the stick, put just above the height where the hover hands
    // over to space flight; the next hover step climbs into space.
    void lift_past_space_alt() {
        tv::ShipThird& v = view();
        v.test_input = {0.0f, 0.0f};
        eng::Vec3 p = ship().global_position();
        p.y = ground_under(p) + tv::ShipThird::SPACE_ALT + 10.0f;
        ship().set_global_position(p);
        v.on_ground = false;
    }
    void steps(int n, double dt = 0.05, const std::function<void()>& before = {}) {
        for (int i = 0; i < n; ++i) {
            if (before) before();
            tv::AccessKey::_hover_step(view(), ship(), dt);
        }
    }
};

}  // namespace tvtest
