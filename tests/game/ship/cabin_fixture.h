#pragma once
// The parked ship and its cabin on a real planet scene with its HUD, linked as at start-up: the
// rooms' and the ship's hooks, the ship's scene. The cabin switch is off, so boarding walks in.
#include "game/interior/fps_body.h"
#include "game/player/appearance_manager.h"
#include "game/ship/ship.h"
#include "game/ship/ship_interior.h"
#include "game/ship/ship_scenes.h"
#include "game/ui/hud/room_hooks.h"
#include "game/world/day_night.h"
#include "tests/game/ui/hud_fixture.h"

namespace tvtest {

class CabinScene : public HudScene {
public:
    // more_services runs with the start-up, before the planet scene is built.
    explicit CabinScene(std::function<void()> more_services = {})
        : HudScene(false, {"--tv-fresh", "--tv-no-net"}, [more_services](PlanetScene& scene) {
              tv::link_room_hooks();
              tv::register_ship_scenes();
              tv::link_ship_hooks();
              auto* am = scene.tree.root()->add_new_child<tv::AppearanceManager>();
              am->start({"--tv-fresh"});
              am->ship = tv::AppearanceManager::DEFAULT_SHIP;
              if (more_services) more_services();
          }) {
        tv::ShipInterior::third_default = false;
    }
    ~CabinScene() { tv::ShipInterior::third_default = true; }

    tv::Ship& ship() { return *tv::Ship::parked(world); }
    // The planet's day time (0.25 is noon), applied at once.
    void set_day_time(double time) {
        if (auto* dn = world->day_night.get()) {
            dn->time = time;
            dn->apply(true);
        }
    }
    // Boards through the HUD and waits out the entry's fades.
    tv::ShipInterior* board() {
        auto* cabin = dynamic_cast<tv::ShipInterior*>(hud().board_ship());
        advance(1.0);
        return cabin;
    }
    // Boards, starts the engines and takes off from the console; the flight runs 60 m up.
    tv::ShipInterior* take_off() {
        tv::ShipInterior* boarded = board();
        if (!boarded) return nullptr;
        boarded->engine_time = 0.05;
        boarded->aim_at("console");
        walker().interact_fps();
        advance(0.2);
        walker().interact_fps();
        advance(tv::ShipInterior::TAKEOFF_TIME + 0.2);
        return boarded;
    }
    tv::ShipInterior* cabin() { return dynamic_cast<tv::ShipInterior*>(tv::Interior::current); }
    tv::FpsBody& walker() { return *cabin()->body.get(); }
    void stand(const eng::Vec3& local, const eng::Vec3& look) {
        walker().velocity = eng::Vec3(0.0f);
        walker().set_position(local);
        walker().look_at_point(cabin()->global_position() + look);
    }
    std::string prompt() { return cabin() ? walker().prompt_fps() : ""; }
};

}  // namespace tvtest
