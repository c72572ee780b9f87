// "Menu principal" from the pause menu in every place the pause menu opens over: on foot, in the
// laboratory, in the ship's cabin, in flight and in the outside view. The main menu that
// follows takes the mouse and the keys: no pause, no room, no flight and no captured mouse is
// left behind by the planet scene.
#include <gtest/gtest.h>

#include <SDL2/SDL_scancode.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/gui.h"
#include "game/diagnostics/access_key.h"
#include "game/interior/interior.h"
#include "game/ship/flight.h"
#include "game/ship/flight_hooks.h"
#include "game/ui/customize_screen.h"
#include "game/ui/main_menu.h"
#include "tests/game/ship/cabin_fixture.h"

namespace {

// A display of its own for the mouse: without the offscreen driver the rooms capture the mouse
// as they do in a window (no window is opened, the mode is only recorded).
struct WindowedMouse {
    WindowedMouse() {
        const char* d = std::getenv("SDL_VIDEODRIVER");
        saved = d ? d : "";
        unsetenv("SDL_VIDEODRIVER");
    }
    ~WindowedMouse() {
        if (!saved.empty()) setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
        eng::Input::get().set_mouse_mode(eng::Input::MouseMode::Visible);
    }
    std::string saved;
};

class MenuFromPlay : public tvtest::CabinScene {
public:
    MenuFromPlay()
        : tvtest::CabinScene([] {
              tv::link_flight_hooks();
              tv::UpwardHooks::get().make_main_menu = [] { return std::make_unique<tv::MainMenu>(); };
          }) {
        eng::Gui::for_tree(tree).set_size({1280, 720});
        // Signed in, so that the main menu opens on its cards rather than on the sign-in sheet.
        net().token = "jeton-de-test";
        net().user = eng::Variant::object({{"username", "orlene"}, {"name", "Orlène"}});
        net().status = tv::NetworkManager::ONLINE;
    }
    eng::Button* pause_entry(const std::string& text) {
        for (eng::Node* n : tv::AccessKey::_pause_box(hud())->children())
            if (auto* b = dynamic_cast<eng::Button*>(n); b && b->text() == text && b->visible()) return b;
        return nullptr;
    }
    static eng::Vec2 centre_of(const eng::Control& c) {
        const eng::Rect2 r = c.global_rect();
        return r.position + r.size * 0.5f;
    }
};

struct Case {
    std::string name;
    std::function<void(MenuFromPlay&)> go;  // brings the player there
    bool captures;                           // the place holds the mouse
};

TEST(PauseToMainMenu, TheMainMenuAnswersAfterEveryPlace) {
    const Case cases[] = {
        {"on foot", [](MenuFromPlay&) {}, false},
        {"laboratory",
         [](MenuFromPlay& s) {
             s.hud().enter_lab("lab_1");
             s.advance(1.0);
         },
         true},
        {"cabin", [](MenuFromPlay& s) { s.board(); }, true},
        {"flight",
         [](MenuFromPlay& s) {
             s.take_off();
             EXPECT_NE(tv::Flight::current, nullptr);
         },
         true},
        {"outside view",
         [](MenuFromPlay& s) {
             tv::ShipInterior::third_default = true;
             s.board();
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowedMouse mouse;
        MenuFromPlay s;
        c.go(s);
        s.advance(0.2);
        if (c.captures) {
            EXPECT_EQ(eng::Input::get().mouse_mode(), eng::Input::MouseMode::Captured);
        }
        s.press(SDL_SCANCODE_ESCAPE);
        ASSERT_TRUE(s.hud().pause_active);
        eng::Gui::for_tree(s.tree).layout(true);
        eng::Button* to_menu = s.pause_entry("Menu principal");
        ASSERT_NE(to_menu, nullptr);
        EXPECT_TRUE(s.click(MenuFromPlay::centre_of(*to_menu)));
        s.advance(0.2);
        eng::Gui::for_tree(s.tree).layout(true);

        auto* menu = dynamic_cast<tv::MainMenu*>(s.tree.current_scene());
        ASSERT_NE(menu, nullptr);
        s.world = nullptr;
        EXPECT_FALSE(s.tree.paused());
        EXPECT_EQ(tv::Interior::current, nullptr);
        EXPECT_EQ(tv::Flight::current, nullptr);
        EXPECT_EQ(eng::Input::get().mouse_mode(), eng::Input::MouseMode::Visible);

        // A click on "Personnaliser" opens the customisation screen; a key reaches the focus.
        EXPECT_TRUE(s.click(MenuFromPlay::centre_of(*menu->btn_custom)));
        s.advance(0.1);
        EXPECT_TRUE(menu->find_child_of_type<tv::CustomizeScreen>());
        eng::InputEvent key;
        key.type = eng::InputEvent::Type::Key;
        key.physical = SDL_SCANCODE_RETURN;
        key.pressed = true;
        EXPECT_TRUE(s.send(key));
        s.tree.set_current_scene(nullptr);
    }
}

}  // namespace
