// The base tower among the things the HUD's F chooses between, in a planet scene with the
// character service and the rooms linked as at start-up: one press does one thing, the prompt
// names it, and inside the laboratory F never calls the ship.
#include <gtest/gtest.h>

#include <SDL2/SDL_scancode.h>

#include <string>

#include "engine/core/fs.h"
#include "engine/input/input.h"
#include "engine/scene/camera_3d.h"
#include "engine/scene/label_3d.h"
#include "engine/ui/label.h"
#include "game/building/laboratory.h"
#include "game/diagnostics/access_key.h"
#include "game/interior/interior.h"
#include "game/player/character_manager.h"
#include "game/ui/hud/room_hooks.h"
#include "game/world/base_tower.h"
#include "game/world/claim_markers.h"
#include "tests/game/ui/hud_fixture.h"

namespace {

using eng::Variant;

class TowerScene : public tvtest::HudScene {
public:
    TowerScene()
        : tvtest::HudScene(false, {"--tv-fresh", "--tv-no-net"}, [](tvtest::PlanetScene& scene) {
              tv::link_room_hooks();
              eng::fs::remove_file(eng::fs::user_path(tv::CharacterManager::TEST_FILE_NAME));
              auto* cm = scene.tree.root()->add_new_child<tv::CharacterManager>();
              cm->start({"--tv-test"});
              const Variant claim = {{"id", -1},  {"planet_id", 0},        {"chunk_x", 0},   {"chunk_z", 0},
                                     {"size", 1}, {"name", "Base test"}, {"tower", nullptr}};
              cm->characters = Variant::array({{{"id", -1}, {"name", "Testeur"}, {"local", true}, {"claim", claim}}});
              cm->active_id = -1;
          }) {
        ship = world->add_new_child<eng::Node3D>("ShipStandIn");
        ship->add_to_group("ship");
        world->ship = ship;
    }
    tv::BaseTower& tower() { return *world->claim_markers->tower.get(); }
    eng::Vec3 at_tower(float dx, float dz) {
        const eng::Vec3 base = tower().global_position();
        return world->ground(base.x + dx, base.z + dz);
    }
    void stand(const eng::Vec3& p) {
        player().set_global_position(p);
        player().velocity = eng::Vec3(0.0f);
        advance(2.0 / 60.0);
        player().set_global_position(p);
    }
    // F as the window delivers it: the input state, then the tree's input path, then a frame.
    void press_f() {
        for (bool down : {true, false}) {
            eng::InputEvent ev;
            ev.type = eng::InputEvent::Type::Key;
            ev.physical = SDL_SCANCODE_F;
            ev.pressed = down;
            eng::Input::get().feed(ev);
            tree.dispatch_input(ev);
            advance(1.0 / 60.0);
        }
    }
    bool ship_called() const {
        const eng::Vec3 p = ship->global_position();
        const eng::Vec3 base = world->claim_markers->tower->global_position();
        return std::abs(p.x - (base.x + tv::BaseTower::SHIP_DISTANCE)) < 1e-3f && std::abs(p.z - base.z) < 1e-3f;
    }
    int toasts_of(const std::string& text) const {
        int n = 0;
        for (const auto& t : toasts) n += t.text == text;
        return n;
    }
    std::string prompt() { return tv::AccessKey::_prompt(hud())->text(); }

    eng::Node3D* ship = nullptr;
};

TEST(HudTower, OnePressDoesOneThing) {
    struct Case {
        std::string name;
        float player_dz;      // the player's distance from the tower
        float lab_dz;         // a laboratory's distance from the tower, 0: none
        std::string prompt;
        bool ship_called;
        int labs_entered;
    };
    const Case cases[] = {
        {"the tower alone", 3.0f, 0.0f, "[F] Appeler mon vaisseau", true, 0},
        {"a laboratory nearer", 4.0f, 5.5f, "[F] Entrer dans le laboratoire", false, 1},
        {"the tower nearer", 2.0f, -4.0f, "[F] Appeler mon vaisseau", true, 0},
        {"out of reach", 6.0f, 0.0f, "", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TowerScene s;
        int labs = 0;
        tv::UpwardHooks::get().enter_lab = [&](tv::World&, const std::string&) -> eng::Node* {
            ++labs;
            return nullptr;
        };
        if (c.lab_dz != 0.0f) {
            auto* lab = s.world->add_new_child<eng::Node3D>("LabStandIn");
            lab->add_to_group("building");
            lab->add_to_group(tv::Laboratory::GROUP);
            lab->set_global_position(s.at_tower(0.0f, c.lab_dz));
        }
        s.ship->set_global_position({-40.0f, 0.0f, -40.0f});
        s.stand(s.at_tower(0.0f, c.player_dz));
        EXPECT_EQ(s.prompt(), c.prompt);
        EXPECT_EQ(s.tower().hint()->visible(), c.ship_called);
        s.toasts.clear();
        s.press_f();
        EXPECT_EQ(s.ship_called(), c.ship_called);
        EXPECT_EQ(s.toasts_of(tv::BaseTower::ARRIVAL_TOAST), c.ship_called ? 1 : 0);
        EXPECT_EQ(labs, c.labs_entered);
        EXPECT_EQ(s.toasts_of("Rien à collecter ici."), c.ship_called || c.labs_entered ? 0 : 1);
    }
}

// The hint stands in the world above the tower; the camera that looks down on the player keeps it
// in its frame from every side of the tower the hint is offered from.
TEST(HudTower, TheHintIsInTheFrameOfTheDefaultCamera) {
    struct Case {
        float dx, dz;  // the player's place from the tower
    } cases[] = {{0.0f, 4.5f}, {0.0f, -4.5f}, {4.5f, 0.0f}, {-4.5f, 0.0f}, {3.2f, 3.2f}, {-3.2f, -3.2f}, {0.0f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + ", " + std::to_string(c.dz));
        TowerScene s;
        s.ship->set_global_position({-40.0f, 0.0f, -40.0f});
        s.stand(s.at_tower(c.dx, c.dz));
        s.rig().snap();
        s.advance(2.0 / 60.0);
        eng::Label3D* hint = s.tower().hint();
        ASSERT_TRUE(hint->visible());
        const eng::Camera3D& camera = *s.rig().camera;
        const eng::Vec3 at = hint->global_position();
        ASSERT_FALSE(camera.is_position_behind(at));
        // The text's height above and below its centre, with a few pixels to spare.
        const eng::Rect2 frame = eng::Rect2({0.0f, 0.0f}, camera.viewport_size()).grown(-20.0f);
        EXPECT_TRUE(frame.has_point(camera.unproject_position(at)))
            << "at " << camera.unproject_position(at).x << ", " << camera.unproject_position(at).y;
    }
}

TEST(HudTower, FInsideTheLaboratoryNeverCallsTheShip) {
    TowerScene s;
    s.ship->set_global_position({-40.0f, 0.0f, -40.0f});
    s.stand(s.at_tower(0.0f, 3.0f));
    ASSERT_NE(s.hud().enter_lab("lab_1"), nullptr);
    s.advance(1.0);
    ASSERT_NE(tv::Interior::current, nullptr);
    EXPECT_FALSE(s.tower().hint()->visible());
    for (int i = 0; i < 3; ++i) s.press_f();
    EXPECT_FALSE(s.ship_called());
    EXPECT_EQ(s.toasts_of(tv::BaseTower::ARRIVAL_TOAST), 0);
}

}  // namespace
