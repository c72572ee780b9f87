/*
 * Turns mouse, touch and key events into button signals, and draws buttons, check boxes and
 * switches from the resulting state. A pointer press goes through begin_press and end_press, and
 * activates on release inside the button; a key activates at once. Activation flips the toggle
 * state, if there is one, before pressed is emitted. Drawing derives one mode from the disabled,
 * hover, press and toggle states, and picks the style box and font colour by it. The toggles with
 * an indicator reuse the frame and content drawing of the plain button, giving the content what
 * room the indicator leaves.
 */
#include "engine/ui/button.h"

#include <cmath>

#include <SDL2/SDL_scancode.h>

#include "engine/ui/font.h"

namespace eng {

// --- BaseButton ---

BaseButton::BaseButton(std::string name) : Control(std::move(name)) { focus_mode = FocusMode::All; }

void BaseButton::set_disabled(bool d) {
    if (d == _disabled) return;
    _disabled = d;
    // With the press forgotten, a release that arrives after the button is enabled again does not
    // activate it.
    if (d) _pressing = false;
    queue_redraw();
}

void BaseButton::set_pressed(bool on) {
    // Setting the state it already has emits nothing, so two buttons that mirror each other
    // through toggled do not call back forever.
    if (on == _toggled) return;
    _toggled = on;
    queue_redraw();
    toggled.emit(on);
}

// Handlers of toggled do not run, and the redraw is queued even when the value is the same.
void BaseButton::set_pressed_no_signal(bool on) {
    _toggled = on;
    queue_redraw();
}

BaseButton::DrawMode BaseButton::draw_mode() const {
    if (_disabled) return DrawMode::Disabled;
    bool hover = is_hovered();
    // A mouse press looks down only while the pointer is over the button, a finger press for as
    // long as it is held. With no press under way the toggle state decides. A toggled button held
    // by the mouse and left by the pointer therefore shows Normal.
    bool down = _pressing ? (hover || _touch >= 0) : _toggled;
    if (down) return hover && !_pressing ? DrawMode::HoverPressed : DrawMode::Pressed;
    return hover ? DrawMode::Hover : DrawMode::Normal;
}

std::string BaseButton::state_style_name() const {
    switch (draw_mode()) {
        case DrawMode::Disabled: return "disabled";
        case DrawMode::Pressed: return "pressed";
        // A theme without a style for this mode falls back to the pressed one.
        case DrawMode::HoverPressed: return has_theme_stylebox("hover_pressed") ? "hover_pressed" : "pressed";
        case DrawMode::Hover: return "hover";
        case DrawMode::Normal: return "normal";
    }
    return "normal";
}

Color BaseButton::state_font_color() const {
    switch (draw_mode()) {
        case DrawMode::Disabled: return get_theme_color("font_disabled_color");
        case DrawMode::Pressed: return get_theme_color("font_pressed_color");
        case DrawMode::HoverPressed:
            return get_theme_color(has_theme_color("font_hover_pressed_color") ? "font_hover_pressed_color"
                                                                                : "font_pressed_color");
        case DrawMode::Hover: return get_theme_color("font_hover_color");
        case DrawMode::Normal:
            // The focus colour applies in the normal mode only; hover, pressed and disabled
            // colours go before it.
            return get_theme_color(has_focus() && has_theme_color("font_focus_color") ? "font_focus_color"
                                                                                      : "font_color");
    }
    return get_theme_color("font_color");
}

void BaseButton::activate() {
    // The state flips and toggled is emitted first, so handlers of pressed already read the new
    // state.
    if (toggle_mode) set_pressed(!_toggled);
    pressed.emit();
}

void BaseButton::begin_press() {
    // Set before the signal, so a handler of button_down sees the button as held.
    _pressing = true;
    queue_redraw();
    button_down.emit();
}

void BaseButton::end_press(bool inside) {
    // A handler of button_up may delete the button. The reference is asked again after the signal,
    // before any member is touched.
    Ref<BaseButton> self(this);
    _pressing = false;
    _touch = -1;
    queue_redraw();
    button_up.emit();
    // _disabled is tested here again because a handler of button_up may just have disabled the
    // button.
    if (inside && self.get() && !_disabled) activate();
}

// Both the focus frame and the normal font colour depend on the focus.
void BaseButton::on_focus_exit() { queue_redraw(); }

void BaseButton::gui_input(InputEvent& ev) {
    using T = InputEvent::Type;
    Vec2 p(ev.x, ev.y);
    if (_disabled) {
        // A disabled button still accepts clicks and touches, but does nothing with them; keys are
        // left unaccepted.
        if (ev.type == T::MouseButton || ev.type == T::Touch) accept_event();
        return;
    }
    switch (ev.type) {
        case T::MouseButton:
            // Other buttons return before accept_event, so the event stays open to others.
            if (ev.button != 1) return;
            accept_event();
            if (ev.pressed && !_pressing) {
                _press_at = p;
                begin_press();
            } else if (!ev.pressed && _pressing && _touch < 0) {
                // The test of _touch keeps a mouse release from ending a press that a finger
                // holds.
                end_press(has_point(p));
            }
            return;
        case T::Touch:
            accept_event();
            if (ev.pressed && !_pressing) {
                // The finger that starts the press owns it: while it is held, other fingers
                // neither start a second press nor end this one.
                _touch = ev.index;
                _press_at = p;
                begin_press();
            } else if (!ev.pressed && _pressing && ev.index == _touch) {
                end_press(has_point(p));
            }
            return;
        case T::Drag:
            // A finger that travels is scrolling, not pressing.
            if (_pressing && ev.index == _touch && glm::length(p - _press_at) > 10.0f) {
                // More than 10 units from the press point gives the press up: from (20, 20), a
                // drag to (20, 31) does, one to (20, 30) does not. button_up is emitted here
                // because the later release finds no press, and pressed is not emitted at all.
                _pressing = false;
                _touch = -1;
                queue_redraw();
                button_up.emit();
            }
            return;
        case T::Key:
            // Echoes are ignored, so a held key activates once. Keys act on the way down, without
            // button_down or button_up.
            if (ev.pressed && !ev.echo &&
                (ev.physical == SDL_SCANCODE_RETURN || ev.physical == SDL_SCANCODE_KP_ENTER ||
                 ev.physical == SDL_SCANCODE_SPACE)) {
                accept_event();
                activate();
            }
            return;
        default: return;
    }
}

// --- Button ---

Button::Button(std::string text, std::string name) : BaseButton(std::move(name)), _text(std::move(text)) {}

void Button::set_text(std::string text) {
    if (text == _text) return;
    _text = std::move(text);
    update_minimum_size();
    queue_redraw();
}

void Button::set_icon(std::shared_ptr<Texture> icon) {
    _icon = std::move(icon);
    update_minimum_size();
    queue_redraw();
}

void Button::set_icon_alignment(IconAlign a) {
    icon_alignment = a;
    // The alignment decides whether icon and text add up in width or in height, so the minimum
    // changes with it.
    update_minimum_size();
    queue_redraw();
}

void Button::set_clip_text(bool clip) {
    _clip = clip;
    update_minimum_size();
    queue_redraw();
}

// The room for text and icon without the style's margins. Text of 50 x 20 and an icon of 16 x 16
// with a separation of 4 need 70 x 20 side by side, or 50 x 40 with the icon on top.
Vec2 Button::content_minimum() const {
    auto font = get_theme_font();
    int fsize = get_theme_font_size();
    Vec2 text(0.0f);
    if (!_text.empty()) {
        // Rounded up, so that a fraction of a pixel does not cut the text short. Clipped text
        // claims no width and is shortened when drawn.
        text.x = _clip ? 0 : std::ceil(font->string_width(_text, fsize));
        text.y = font->height(fsize);
    }
    Vec2 icon(0.0f);
    // An expanding icon adapts to the room it gets, so it claims no size of its own.
    if (_icon && !expand_icon) {
        icon = Vec2(float(_icon->width()), float(_icon->height()));
        int max_w = get_theme_constant("icon_max_width");
        // Both sides shrink by the same factor: an icon of 64 x 32 with a limit of 16 becomes 16 x
        // 8.
        if (max_w > 0 && icon.x > float(max_w)) icon = icon * (float(max_w) / icon.x);
    }
    float sep = (!_text.empty() && _icon) ? float(get_theme_constant("h_separation")) : 0;
    if (icon_alignment == IconAlign::Top || icon_alignment == IconAlign::Bottom)
        return {std::max(text.x, icon.x), text.y + icon.y + sep};
    return {text.x + icon.x + sep, std::max(text.y, icon.y)};
}

// The margins of the normal style are used in every state, so the size does not change on hover or
// press.
Vec2 Button::get_minimum_size() const { return content_minimum() + get_theme_stylebox("normal")->minimum_size(); }

void Button::draw() {
    Rect2 r({0, 0}, size());
    std::string style = state_style_name();
    auto box = get_theme_stylebox(style);
    if (!flat) draw_style_box(box, r);
    if (has_focus()) {
        auto focus = get_theme_stylebox("focus");
        // The focus frame goes to the overlay list, apart from the button's own drawing.
        focus->draw(overlay_list(), r);
    }
    // The content follows the margins of the current state's box, so a pressed style with other
    // margins moves it.
    draw_content(box->content_rect(r));
}

// Places the icon first, then gives the text what is left of inner. The size limit and separation
// must match content_minimum, or the claimed room would not fit what is drawn.
void Button::draw_content(const Rect2& inner) {
    auto font = get_theme_font();
    int fsize = get_theme_font_size();
    Color color = state_font_color();
    float sep = (!_text.empty() && _icon) ? float(get_theme_constant("h_separation")) : 0;
    bool vertical = icon_alignment == IconAlign::Top || icon_alignment == IconAlign::Bottom;
    float text_h = _text.empty() ? 0 : font->height(fsize);
    // Icon rectangle.
    Rect2 icon_rect;
    // An icon with an empty side is skipped, which also keeps the divisions below from dividing by
    // zero.
    if (_icon && _icon->width() > 0 && _icon->height() > 0) {
        Vec2 isz(float(_icon->width()), float(_icon->height()));
        int max_w = get_theme_constant("icon_max_width");
        if (max_w > 0 && isz.x > float(max_w)) isz *= float(max_w) / isz.x;
        if (expand_icon) {
            // Beside the text, the icon may fill a square as high as the content. The smaller
            // ratio keeps its proportions: 32 x 16 in a height of 24 gives k = 0.75 and a size of
            // 24 x 12.
            Vec2 room = vertical ? Vec2(inner.size.x, inner.size.y - text_h - sep) : Vec2(inner.size.y, inner.size.y);
            float k = std::min(room.x / isz.x, room.y / isz.y);
            // When the text alone is higher than the room, k is negative and the icon shrinks to
            // nothing.
            isz = glm::max(isz * k, Vec2(0.0f));
        }
        Vec2 ip;
        switch (icon_alignment) {
            case IconAlign::Left: ip = {inner.position.x, inner.center().y - isz.y * 0.5f}; break;
            case IconAlign::Right: ip = {inner.end().x - isz.x, inner.center().y - isz.y * 0.5f}; break;
            case IconAlign::Center: ip = inner.center() - isz * 0.5f; break;
            case IconAlign::Top: {
                // Icon and text are centred as one block. In a height of 60, with an icon of 24, a
                // separation of 4 and text of 16, the block is 44 high: the icon starts at 8 and
                // the text at 36.
                float total = isz.y + sep + text_h;
                ip = {inner.center().x - isz.x * 0.5f, inner.center().y - total * 0.5f};
                break;
            }
            case IconAlign::Bottom: {
                float total = isz.y + sep + text_h;
                // The same block upside down: with those numbers the icon starts at 28 and the
                // text at 8.
                ip = {inner.center().x - isz.x * 0.5f, inner.center().y + total * 0.5f - isz.y};
                break;
            }
        }
        // Whole pixels keep the icon from being blurred by a fractional position.
        icon_rect = Rect2(glm::floor(ip), isz);
        // The icon keeps its own colours, except when disabled: then it takes the font colour at
        // half opacity.
        draw_texture_rect(_icon, icon_rect, false, draw_mode() == DrawMode::Disabled ? color.with_alpha(0.5f)
                                                                                      : Color{1, 1, 1, 1});
    }
    if (_text.empty()) return;
    Rect2 text_area = inner;
    // A centred icon leaves the area whole, so the text is drawn over it.
    if (_icon && icon_rect.size.x > 0) {
        if (icon_alignment == IconAlign::Left) {
            text_area.position.x = icon_rect.end().x + sep;
            text_area.size.x = inner.end().x - text_area.position.x;
        } else if (icon_alignment == IconAlign::Right) {
            text_area.size.x = icon_rect.position.x - sep - inner.position.x;
        } else if (icon_alignment == IconAlign::Top) {
            text_area.position.y = icon_rect.end().y + sep;
            text_area.size.y = text_h;
        } else if (icon_alignment == IconAlign::Bottom) {
            text_area.position.y = icon_rect.position.y - sep - text_h;
            text_area.size.y = text_h;
        }
    }
    TextLayoutOptions opt;
    opt.width = text_area.size.x;
    opt.ellipsis = true;
    auto lines = layout_text(*font, _text, fsize, opt);
    if (lines.empty()) return;
    // Only the first line is drawn; text too wide for the area ends in an ellipsis.
    const ShapedText& shaped = lines[0].shaped;
    float x = text_area.position.x;
    if (alignment == HAlign::Center) x += std::floor((text_area.size.x - shaped.width) * 0.5f);
    if (alignment == HAlign::Right) x += text_area.size.x - shaped.width;
    // Text is placed by its baseline, hence the ascent: an area 30 high with text of 16 and an
    // ascent of 12 puts it 19 below the top.
    float y = text_area.position.y + std::floor((text_area.size.y - text_h) * 0.5f) + font->ascent(fsize);
    font->draw(draw_list(), {x, y}, shaped, fsize, color, get_theme_constant("outline_size"),
               get_theme_color("font_outline_color"));
}

// --- toggles with an indicator ---

float Button::indicator_size() const { return std::round(get_theme_font()->height(get_theme_font_size()) * 0.8f); }

Vec2 Button::minimum_with_indicator(float width) const {
    // Named by its class on purpose: a virtual call would reach the override in CheckBox or
    // CheckButton, which calls this method again without end.
    Vec2 m = Button::get_minimum_size();
    return {m.x + width + float(get_theme_constant("h_separation")), std::max(m.y, indicator_size())};
}

// Draws the background for the current state and returns the room inside its margins, which the
// caller splits between indicator and label.
Rect2 Button::draw_frame() {
    Rect2 r({0, 0}, size());
    auto style = get_theme_stylebox(state_style_name());
    if (!flat) draw_style_box(style, r);
    return style->content_rect(r);
}

// --- CheckBox ---

CheckBox::CheckBox(std::string text, std::string name) : Button(std::move(text), std::move(name)) {
    toggle_mode = true;
    alignment = HAlign::Left;
}

Vec2 CheckBox::get_minimum_size() const { return minimum_with_indicator(indicator_size()); }

void CheckBox::draw() {
    Rect2 inner = draw_frame();
    float box = indicator_size();
    // The box stands at the left, centred in height and floored to a whole pixel.
    Rect2 b(inner.position.x, std::floor(inner.center().y - box * 0.5f), box, box);
    Color accent = get_theme_color("check_color");
    Color font = state_font_color();
    if (is_pressed()) {
        draw_style_box(make_flat_box(accent, Color{0, 0, 0, 0}, 3), b);
        // The tick's points are fractions of the box, so it grows with the font. A box of 20 puts
        // the corner at (8.4, 14.4) and makes the stroke 2.4 wide.
        std::vector<Vec2> tick = {b.position + Vec2(0.22f, 0.52f) * box, b.position + Vec2(0.42f, 0.72f) * box,
                                  b.position + Vec2(0.78f, 0.30f) * box};
        draw_polyline(tick, Color{1, 1, 1, 1}, std::max(2.0f, box * 0.12f));
    } else {
        draw_style_box(make_flat_box(Color{0, 0, 0, 0.25f}, font.with_alpha(font.a * 0.7f), 3, 0, 1), b);
    }
    float sep = float(get_theme_constant("h_separation"));
    // The label gets the rest of the width, never less than 0 when the button is narrower than its
    // box.
    draw_content(Rect2(b.end().x + sep, inner.position.y, std::max(inner.end().x - b.end().x - sep, 0.0f), inner.size.y));
}

// --- CheckButton ---

CheckButton::CheckButton(std::string text, std::string name) : Button(std::move(text), std::move(name)) {
    toggle_mode = true;
    alignment = HAlign::Left;
}

// The width must be worked out as in draw: an indicator height of 16 gives round(30.4) = 30.
Vec2 CheckButton::get_minimum_size() const { return minimum_with_indicator(std::round(indicator_size() * 1.9f)); }

void CheckButton::draw() {
    Rect2 inner = draw_frame();
    float h = indicator_size(), w = std::round(h * 1.9f);
    // The track stands at the right end, and the label takes the room to its left.
    Rect2 track(inner.end().x - w, std::floor(inner.center().y - h * 0.5f), w, h);
    Color accent = get_theme_color("check_color");
    Color font = state_font_color();
    bool on = is_pressed();
    // A corner radius of half the height makes the ends round.
    draw_style_box(make_flat_box(on ? accent : font.with_alpha(0.25f), Color{0, 0, 0, 0}, int(h / 2)), track);
    float knob = h * 0.5f - 2;
    // The knob's centre lies half the height from the end it rests at. With h = 16 that is 8, and
    // its radius of 6 leaves 2 pixels of track around it.
    Vec2 c(on ? track.end().x - h * 0.5f : track.position.x + h * 0.5f, track.center().y);
    draw_circle(c, knob, Color{1, 1, 1, disabled() ? 0.5f : 1.0f});
    float sep = float(get_theme_constant("h_separation"));
    draw_content(Rect2(inner.position, {std::max(track.position.x - sep - inner.position.x, 0.0f), inner.size.y}));
}

}  // namespace eng
