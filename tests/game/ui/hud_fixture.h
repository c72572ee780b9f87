#pragma once
// A planet scene with its HUD, as the game builds it: the exploration services and the web service
// client (offline, no start-up calls), the planet built with the HUD on its interface layer, and
// helpers to press keys through the tree's input path and to stand in for the areas the HUD calls
// upward (interiors, ship, session), which every test starts without.
#include <SDL2/SDL_scancode.h>
#include <cstdlib>

#include "engine/core/input_event.h"
#include "engine/input/input.h"
#include "game/core/input_actions.h"
#include "game/networking/network_manager.h"
#include "game/player/first_person_body.h"
#include "game/ui/hud/hud.h"
#include "game/ui/waypoint_markers.h"
#include "game/core/upward_hooks.h"
#include "tests/game/planet_scene_fixture.h"

namespace tvtest {

struct HudSceneSetup {
    explicit HudSceneSetup(bool touch) {
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        tv::register_hud_scene();
        tv::register_waypoint_markers_scene();
        tv::define_input_actions();
        touch_device = touch;
    }
    bool touch_device;
};

class HudScene : public HudSceneSetup, public PlanetScene {
public:
    // before_build runs once the services exist, right before the planet scene is built.
    explicit HudScene(bool touch = false, std::vector<std::string> args = {"--tv-fresh", "--tv-no-net"},
                      std::function<void(PlanetScene&)> before_build = {})
        : HudSceneSetup(touch), PlanetScene(args, [touch, before_build](PlanetScene& scene) {
              prepare(scene, touch);  // static: this HudScene is not constructed yet
              if (before_build) before_build(scene);
          }) {}

    tv::Hud& hud() { return *static_cast<tv::Hud*>(world->hud.get()); }

    // A key press (and its release) through the tree's whole input path.
    bool press(int scancode, int keycode = 0) {
        eng::InputEvent down;
        down.type = eng::InputEvent::Type::Key;
        down.physical = scancode;
        down.keycode = keycode;
        down.pressed = true;
        tree.dispatch_input(down);
        eng::InputEvent up = down;
        up.pressed = false;
        up.handled = false;
        tree.dispatch_input(up);
        tree.advance(1.0 / 60.0);
        return down.handled;
    }

    tv::NetworkManager& net() { return *tv::NetworkManager::get(); }

    // The mouse, as the window delivers it: the input state first, then the tree's input path.
    bool send(eng::InputEvent ev) {
        eng::Input::get().feed(ev);
        tree.dispatch_input(ev);
        return ev.handled;
    }
    void move_mouse(eng::Vec2 at) {
        eng::InputEvent ev;
        ev.type = eng::InputEvent::Type::MouseMotion;
        ev.x = at.x;
        ev.y = at.y;
        send(ev);
    }
    // A left click there; whether someone took the press.
    bool click(eng::Vec2 at) {
        move_mouse(at);
        eng::InputEvent ev;
        ev.type = eng::InputEvent::Type::MouseButton;
        ev.button = 1;
        ev.x = at.x;
        ev.y = at.y;
        ev.pressed = true;
        const bool taken = send(ev);
        ev.pressed = false;
        send(ev);
        return taken;
    }

private:
    static void prepare(PlanetScene& scene, bool touch) {
        scene.gm->is_touch = touch;
        auto net = std::make_unique<tv::NetworkManager>();
        net->base_url = "http://127.0.0.1:9/api/v1";
        scene.tree.root()->add_child(std::move(net));
    }
};

// A first-person body that shows a prompt and counts its interactions.
class StubBody : public eng::Node, public tv::FirstPersonBody {
public:
    StubBody() : eng::Node("StubBody") {}
    std::string prompt = "Ouvrir la porte";
    int interactions = 0;
    std::string prompt_fps() const override { return prompt; }
    void interact_fps() override { ++interactions; }
    tv::PlayerInput* fps_input() override { return nullptr; }
    void turn_by(float) override {}
    void zoom_by(float) override {}
};

}  // namespace tvtest
