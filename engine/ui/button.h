#pragma once
// Buttons: a press target with states (normal, hover, pressed, disabled; toggles keep their
// pressed state), signals and the theme look of each state. Button adds text and an icon;
// CheckBox and CheckButton (a switch) are toggles that draw their indicator.
#include "engine/ui/control.h"
#include "engine/ui/text_layout.h"

namespace eng {

class BaseButton : public Control {
public:
    enum class DrawMode { Normal, Hover, Pressed, HoverPressed, Disabled };
    explicit BaseButton(std::string name = "BaseButton");

    bool disabled() const { return _disabled; }
    void set_disabled(bool d);
    bool toggle_mode = false;
    void set_toggle_mode(bool t) { toggle_mode = t; }
    // The toggled state; setting it emits toggled when it changes.
    bool is_pressed() const { return _toggled; }
    void set_pressed(bool on);
    void set_pressed_no_signal(bool on);
    // Held down right now by the mouse or a finger.
    bool is_pressing() const { return _pressing; }
    DrawMode draw_mode() const;

    Signal<> pressed;
    Signal<> button_down;
    Signal<> button_up;
    Signal<bool> toggled;

    void gui_input(InputEvent& ev) override;
    void on_mouse_enter() override { queue_redraw(); }
    void on_focus_exit() override;

protected:
    // Runs the press: flips a toggle, emits pressed.
    virtual void activate();
    std::string state_style_name() const;
    Color state_font_color() const;

private:
    void begin_press();
    void end_press(bool inside);
    bool _disabled = false;
    bool _toggled = false;
    bool _pressing = false;
    int _touch = -1;
    Vec2 _press_at{0.0f};
};

enum class IconAlign { Left, Center, Right, Top, Bottom };

class Button : public BaseButton {
public:
    explicit Button(std::string text = "", std::string name = "Button");
    std::vector<std::string> theme_types() const override { return {"Button"}; }

    const std::string& text() const { return _text; }
    void set_text(std::string text);
    const std::shared_ptr<Texture>& icon() const { return _icon; }
    void set_icon(std::shared_ptr<Texture> icon);
    bool flat = false;
    void set_flat(bool f) { flat = f; queue_redraw(); }
    HAlign alignment = HAlign::Center;
    void set_text_alignment(HAlign a) { alignment = a; queue_redraw(); }
    // Left/Right of the text, or Top/Bottom for an icon above or below it.
    IconAlign icon_alignment = IconAlign::Left;
    void set_icon_alignment(IconAlign a);
    // The icon scales to the room left by the text instead of keeping its size.
    bool expand_icon = false;
    // The text may be cut (with "…") instead of widening the button.
    void set_clip_text(bool clip);

    Vec2 get_minimum_size() const override;
    void draw() override;

protected:
    // The content (text and icon) inside a rectangle.
    void draw_content(const Rect2& inner);
    Vec2 content_minimum() const;
    // For toggles that draw an indicator: the minimum with room for one of that width, and
    // the state's frame drawn, giving the rectangle inside it.
    Vec2 minimum_with_indicator(float width) const;
    Rect2 draw_frame();
    float indicator_size() const;

private:
    std::string _text;
    std::shared_ptr<Texture> _icon;
    bool _clip = false;
};

// A toggle with a box (a tick when on) before its text.
class CheckBox : public Button {
public:
    explicit CheckBox(std::string text = "", std::string name = "CheckBox");
    std::vector<std::string> theme_types() const override { return {"CheckBox", "Button"}; }
    Vec2 get_minimum_size() const override;
    void draw() override;
};

// A toggle drawn as a switch after its text.
class CheckButton : public Button {
public:
    explicit CheckButton(std::string text = "", std::string name = "CheckButton");
    std::vector<std::string> theme_types() const override { return {"CheckButton", "Button"}; }
    Vec2 get_minimum_size() const override;
    void draw() override;
};

}  // namespace eng
