#pragma once
// TouchControls: the full-screen touch overlay the HUD adds on touch devices, in place of keyboard
// and mouse. A floating movement stick on the left half, camera turning by dragging and zooming by
// pinching on the right half, the action buttons "Scan" (held), "Agir" and "Bâtir" at the bottom
// right and the corner buttons "II" (pause) and "Chat" at the top right. It drives the HUD's
// first-person body when one is set, else the on-foot player and its camera rig. It reads every
// touch before the interface and consumes none; a touch on a button never starts a gesture, and
// while a panel, the pause menu or a text field is up, new touches start nothing (the buttons still
// act). Its safe-area insets keep the buttons clear of notches; the HUD shrinks itself by them.
#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/math.h"
#include "engine/ui/button.h"
#include "engine/ui/control.h"
#include "game/ui/touch_joystick.h"

namespace tv {

class CameraRig;
class FirstPersonBody;
class Hud;
class PlayerController;
class PlayerInput;

class TouchControls : public eng::Control {
public:
    static constexpr float BTN = 80.0f;
    static constexpr float SCAN_BTN = 88.0f;
    static constexpr float TURN_PER_PIXEL = 0.005f;  // radians of camera turn per interface pixel dragged
    static constexpr int VIBRATE_MS = 20;
    static constexpr float CORNER_STEP = 96.0f;  // from one corner button's right edge to the next

    TouchControls();

    // Set by the HUD before the overlay enters the tree.
    eng::Ref<Hud> hud;
    eng::Ref<PlayerController> player;
    eng::Ref<CameraRig> rig;
    // The display's safe area as interface insets, computed on entering the tree.
    TouchJoystick::Insets insets;

    // Shows or hides "Bâtir"; a hidden button no longer blocks touches.
    void set_build_visible(bool v);
    // The stick is held, its deflection (length at most 1, in stick radii).
    bool stick_held() const { return _joy_id >= 0; }
    eng::Vec2 stick() const { return _joy_raw; }
    // The buttons whose area takes touches away from the stick and the camera.
    const std::vector<eng::Button*>& buttons() const { return _buttons; }
    eng::Button* build_button() const { return _build_btn; }
    // Lets go of the stick (a lost focus does it too).
    void release_stick();

    void enter_tree() override;
    void input(eng::InputEvent& ev) override;
    void draw() override;

private:
    friend struct AccessKey;
    void _build();
    eng::Button* _add_button(const std::string& text, eng::Vec2 size, bool top_right);
    bool _blocked() const;
    bool _on_button(eng::Vec2 at) const;
    PlayerInput* _move_input() const;
    FirstPersonBody* _body() const;
    void _finger_down(int id, eng::Vec2 at);
    void _finger_up(int id);
    void _drag(int id, eng::Vec2 at, eng::Vec2 rel);
    float _first_two_distance() const;
    void _vibrate() const;

    int _joy_id = -1;
    eng::Vec2 _joy_origin{0.0f};
    eng::Vec2 _joy_raw{0.0f};
    std::vector<std::pair<int, eng::Vec2>> _cam;  // camera fingers in the order they went down
    float _pinch_dist = 0.0f;
    std::vector<eng::Button*> _buttons;
    eng::Button* _build_btn = nullptr;
    bool _built = false;
};

}  // namespace tv
