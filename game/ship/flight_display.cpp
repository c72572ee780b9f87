// The flight display: a full-size overlay redrawn every frame with the reticle, the velocity
// marker, the planet, destination and anomaly markers, the turn hint, the jump banner, the flight
// message and the panel of text lines. Drawn on the cabin's front window while the flight is
// watched from the cockpit (the display is then at scale K = width / 900), over the screen
// otherwise; six touch buttons stand for the keys in touch mode.
#include <algorithm>
#include <cmath>

#include "engine/core/format.h"
#include "engine/core/scene_tree.h"
#include "engine/render/camera_math.h"
#include "engine/scene/camera_3d.h"
#include "engine/scene/label_3d.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_item.h"
#include "engine/ui/control.h"
#include "engine/ui/font.h"
#include "game/core/game_manager.h"
#include "game/discovery/discovery_manager.h"
#include "game/interior/interior.h"
#include "game/networking/network_manager.h"
#include "game/ship/flight.h"
#include "game/ship/pilot_lever.h"
#include "game/universe/universe_manager.h"

namespace tv {

namespace {

const eng::Color MAIN{0.3f, 0.9f, 1.0f, 0.9f};
const eng::Color TURQUOISE{0.2f, 0.83f, 0.65f, 0.95f};
constexpr float TAU = 6.28318530718f;
// The pilot lever stands 24 px from the right edge; the panel, 16 px from it, moves left by the
// lever's width and the difference, with a few pixels between them.
constexpr float LEVER_ROOM = PilotLever::WIDTH + 24.0f - 16.0f + 6.0f;
// The outside view's help line takes the bottom 64 px of the screen in the third-person mode.
constexpr float HELP_LINE_ROOM = 64.0f;
constexpr int MIN_LINE_SIZE = 11;

eng::Color alpha(const eng::Color& c, float a) { return {c.r, c.g, c.b, a}; }
eng::Color rgb(const eng::Vec3& v, float a) { return {v.x, v.y, v.z, a}; }
float frac(float x) { return x - std::floor(x); }

bool touch_mode() {
    auto* gm = GameManager::get();
    return gm && gm->is_touch;
}

// A panel line too long for the panel is written smaller, as large as still fits.
int fitting_size(const eng::Font& font, const std::string& text, int size, float width) {
    while (size > MIN_LINE_SIZE && font.string_width(text, size) > width) --size;
    return size;
}

void ring(eng::CanvasItem& c, eng::Vec2 centre, float r, int segments, const eng::Color& colour, float width) {
    c.draw_arc(centre, r, 0.0f, TAU, segments + 1, colour, width);
}

// The display control: its drawing is the flight's, redrawn every frame.
class FlightDisplay : public eng::Control {
public:
    explicit FlightDisplay(Flight& f) : eng::Control("FlightDisplay"), _flight(f) {
        set_anchors_preset(eng::LayoutPreset::FullRect);
        mouse_filter = eng::MouseFilter::Ignore;
    }
    void process(double) override { queue_redraw(); }
    void draw() override { _flight.draw_hud(*this); }

private:
    Flight& _flight;
};

struct TouchButton {
    int slot;
    const char* label;
};

}  // namespace

// --- class-wide helpers ---

TurnHint Flight::turn_hint(const eng::Vec3& v) {
    TurnHint h;
    const float len = glm::length(v);
    h.angle = len < 0.001f ? 0.0f
                           : eng::rad_to_deg(std::acos(std::clamp(glm::dot(eng::Vec3(0, 0, -1), v / len), -1.0f, 1.0f)));
    if (h.angle < 3.0f) h.side = "ahead";
    else if (std::abs(v.x) >= std::abs(v.y)) h.side = v.x > 0.0f ? "right" : "left";
    else h.side = v.y > 0.0f ? "up" : "down";
    h.aligned = h.angle < 3.0f;
    if (h.side == "ahead") {
        h.text = "Cap bon, poussée";
    } else {
        const char* verb = h.side == "right" ? "Tourner à droite" : h.side == "left" ? "Tourner à gauche"
                           : h.side == "up"  ? "Monter"
                                             : "Descendre";
        h.text = eng::format("%s  %d°", verb, int(h.angle));
    }
    return h;
}

Flight::HeadingInfo Flight::heading_info(const eng::Vec3& position, const eng::Vec3& forward, const eng::Vec3& target) {
    const eng::Vec3 to = target - position;
    HeadingInfo info;
    info.distance = glm::length(to);
    if (info.distance < 0.01f) return info;
    info.angle = eng::rad_to_deg(
        std::acos(std::clamp(glm::dot(eng::safe_normalize(forward), to / info.distance), -1.0f, 1.0f)));
    return info;
}

eng::Rect2 Flight::panel_rect(const eng::Vec2& size, bool touch, int n, bool lever) {
    const float room = (touch ? 150.0f : 0.0f) + (lever ? LEVER_ROOM : 0.0f);
    if (size.x >= 1100.0f) return {size.x - 536.0f - room, 64.0f, 520.0f, 18.0f + 22.0f * n + 16.0f};
    return {16.0f, touch ? 170.0f : 310.0f, std::min(size.x - 32.0f - room, 520.0f), 18.0f + 20.0f * n + 16.0f};
}

// --- building and placing ---

void Flight::_build_hud() {
    _hosted = cockpit && glass_view.get();
    auto display = std::make_unique<FlightDisplay>(*this);
    hud = display.get();
    if (_hosted) {
        glass_view->add_child(std::move(display));
        _build_radar();
    } else {
        _screen_layer()->add_child(std::move(display));
    }
    if (touch_mode()) _build_touch_buttons();
}

void Flight::_build_touch_buttons() {
    auto pad = std::make_unique<eng::Control>("FlightTouch");
    pad->set_anchors_preset(eng::LayoutPreset::FullRect);
    pad->mouse_filter = eng::MouseFilter::Ignore;
    touch_pad = pad.get();
    _screen_layer()->add_child(std::move(pad));
    static const TouchButton buttons[] = {{0, "Poussée"}, {1, "Frein"},  {2, "Croisière"},
                                          {3, "Assist. ON"}, {4, "Vue"}, {6, "Manuel"}};
    for (const TouchButton& b : buttons) {
        auto* btn = touch_pad->add_new_child<eng::Button>(b.label);
        btn->set_anchor(eng::SIDE_LEFT, 1.0f, false);
        btn->set_anchor(eng::SIDE_RIGHT, 1.0f, false);
        btn->set_anchor(eng::SIDE_TOP, 0.5f, false);
        btn->set_anchor(eng::SIDE_BOTTOM, 0.5f, false);
        btn->set_offset(eng::SIDE_LEFT, -TOUCH_COLUMN);
        btn->set_offset(eng::SIDE_RIGHT, -16.0f);
        btn->set_offset(eng::SIDE_TOP, -190.0f + 76.0f * float(b.slot));
        btn->set_offset(eng::SIDE_BOTTOM, -190.0f + 76.0f * float(b.slot) + 64.0f);
        btn->add_theme_font_size_override("font_size", 20);
        btn->set_modulate({1.0f, 1.0f, 1.0f, 0.85f});
        btn->set_focus_mode(eng::FocusMode::None);
        const auto hold = [this, btn](bool Flight::* flag) {
            btn->button_down.connect(this, [this, flag] { this->*flag = true; });
            btn->button_up.connect(this, [this, flag] { this->*flag = false; });
        };
        switch (b.slot) {
            case 0: hold(&Flight::btn_thrust); break;
            case 1: hold(&Flight::btn_brake); break;
            case 2: hold(&Flight::btn_cruise); break;
            case 3: btn->button_down.connect(this, [this] { assist = !assist; }); break;
            case 4: btn->button_down.connect(this, [this] { _set_view(!chase); }); break;
            default: btn->button_down.connect(this, [this] { manual = !manual; }); break;
        }
        touch_buttons.push_back(btn);
    }
}

void Flight::set_screen_hud(bool on) {
    eng::Control* display = hud.get();
    if (!display) return;
    eng::Node* want = (on || !_hosted || !glass_view.get()) ? static_cast<eng::Node*>(_screen_layer()) : glass_view.get();
    if (want && display->parent() != want) display->reparent(want);
}

void Flight::set_screen_covered(bool covered) {
    if (hud_layer) hud_layer->visible = !covered;
}

eng::Camera3D* Flight::_pcam() const { return _hosted && !third && glass_cam.get() ? glass_cam.get() : cam; }

// --- drawing ---

void Flight::_marker(eng::CanvasItem& c, const std::shared_ptr<eng::Font>& font, const eng::Vec3& p,
                     const std::string& label, const eng::Color& colour, bool arrow, float k) {
    eng::Camera3D* pc = _pcam();
    auto* ctl = dynamic_cast<eng::Control*>(&c);
    if (!pc || !ctl) return;
    const eng::Vec2 size = ctl->size();
    const eng::Vec3 world = global_transform().xform(p);
    const eng::Vec3 v = pc->global_transform().xform_inv(world);
    if (v.z < 0.0f) {
        eng::CameraParams params = pc->params();
        const eng::Vec2 at = eng::camera_unproject_position(params, size, world);
        if (eng::Rect2(eng::Vec2(40.0f * k), size - eng::Vec2(80.0f * k)).has_point(at)) {
            ring(c, at, 16.0f * k, 24, colour, 2.0f * k);
            c.draw_string(font, at + eng::Vec2(20.0f, 4.0f) * k, label, eng::HAlign::Left, -1.0f, int(15.0f * k), colour);
            return;
        }
    }
    if (!arrow) return;
    eng::Vec2 d(v.x, -v.y);
    d = glm::length(d) < 0.001f ? eng::Vec2(0.0f, -1.0f) : glm::normalize(d);
    const eng::Vec2 centre = size * 0.5f;
    const eng::Vec2 base = centre + eng::Vec2(d.x * (size.x / 2.0f - 60.0f * k), d.y * (size.y / 2.0f - 60.0f * k));
    const eng::Vec2 n(-d.y, d.x);
    c.draw_colored_polygon({base + 16.0f * k * d, base - 8.0f * k * d + 11.0f * k * n, base - 8.0f * k * d - 11.0f * k * n},
                           colour);
    const float y = d.y < 0.0f ? base.y + 28.0f * k : base.y - 14.0f * k;
    c.draw_string(font, {base.x - 80.0f * k, y}, label, eng::HAlign::Center, 160.0f * k, int(14.0f * k), colour);
}

std::vector<std::string> Flight::hud_lines() const {
    std::vector<std::string> lines;
    auto* um = UniverseManager::get();
    const eng::Vec3 p = ship->position();
    const eng::Vec3 centre = has_destination() ? target_pos : origin_pos;
    const float radius = has_destination() ? R_TARGET : R_ORIGIN;
    const HeadingInfo info = heading_info(p, nose(), centre);
    const float closing = glm::dot(velocity, eng::safe_normalize(centre - p));
    const std::string eta =
        closing < 20.0f ? "--:--" : fmt_time(std::max(0.0f, info.distance - ORBIT_K * radius) / closing);
    if (has_destination()) {
        lines.push_back(eng::format("CIBLE  %s", to_name));
        lines.push_back(eng::format("Écart %d°   Distance %s   ETA %s", int(info.angle), fmt_dist(info.distance), eta));
        if (um && um->in_transit()) lines.push_back(eng::format("Arrivée validée dans %s", fmt_time(_journey_remaining())));
        const std::string state = arrival();
        lines.push_back(state == "approach" ? "Approche : ralentir près de la planète"
                        : state == "wait"   ? "Orbite : attente du temps minimal"
                        : state == "confirm" ? "Confirmation de l'Vevazudevaru…"
                                             : "Arrivée validée : atterrissage possible");
        if (approach) lines.push_back("APPROCHE AUTOMATIQUE : le vaisseau descendra seul dès l'arrivée validée");
    } else {
        lines.push_back(eng::format("ORBITE  %s", from_name));
        lines.push_back(eng::format("Distance planète %s   ETA %s", fmt_dist(info.distance), eta));
        lines.push_back(is_orbiting(p, origin_pos, R_ORIGIN, speed()) ? "Orbite stable : atterrissage possible"
                                                                      : "Approchez de la planète et ralentissez");
    }
    if (third) {
        lines.push_back(eng::format("Vitesse %s/s   Manette %d %% (molette / Z-S)", fmt_dist(speed()), int(throttle * 100.0f)));
    } else {
        lines.push_back(
            eng::format("Vitesse %s/s   Coque %d %%   Vue %s", fmt_dist(speed()), int(hull), chase ? "poursuite" : "cockpit"));
    }
    if (has_destination())
        lines.push_back(eng::format("Cap : %s", course_lock ? "VERROUILLÉ sur la destination"
                                                            : "libre (bouton « Cap sur la destination » ou viser la planète)"));
    if (!third)
        lines.push_back(eng::format("Assistance %s   Croisière %s   Énergie %d %%%s", assist ? "ON" : "OFF",
                                    cruise ? "ACTIVE" : "prête (maintenir C)", int(energy), stalled ? "  SURCHAUFFE" : ""));
    if (heat > 0.0f) lines.push_back("RENTRÉE ATMOSPHÉRIQUE  vitesse limitée");
    auto* net = NetworkManager::get();
    if (!net || !net->is_online()) lines.push_back("Hors ligne : orbite de la planète actuelle uniquement");
    const eng::Vec3 f = nose();
    int heading = int(std::lround(eng::rad_to_deg(std::atan2(f.x, -f.z))));
    heading = ((heading % 360) + 360) % 360;
    const int incl = int(std::lround(eng::rad_to_deg(std::asin(std::clamp(f.y, -1.0f, 1.0f)))));
    lines.insert(lines.begin() + 1, eng::format("CAP %03d°   INCL. %+d°", heading, incl));
    return lines;
}

// What every layer of one redraw shares: the canvas, its size and scale, the projection camera,
// and the text lines with the panel they go in.
struct Flight::HudFrame {
    eng::CanvasItem& c;
    std::shared_ptr<eng::Font> font;
    eng::Vec2 size, centre;
    bool glass;  // drawn on the front window's glass, at the scale k
    float k;
    float bottom;  // above the outside view's help line when it is there
    eng::Camera3D* pc;
    eng::CameraParams params;
    eng::Transform3D flight_xf;
    std::vector<std::string> lines;
    eng::Rect2 panel;

    // Where a floating-frame position lies on the display, when it is in front of the camera.
    bool project(const eng::Vec3& p, eng::Vec2& out) const {
        const eng::Vec3 world = flight_xf.xform(p);
        if (pc->global_transform().xform_inv(world).z >= 0.0f) return false;
        out = eng::camera_unproject_position(params, size, world);
        return true;
    }
};

void Flight::draw_hud(eng::CanvasItem& c) {
    auto* ctl = dynamic_cast<eng::Control*>(&c);
    eng::Camera3D* pc = _pcam();
    if (!ctl || !ship || !pc) return;
    const bool glass = _hosted && !third;
    const eng::Vec2 size = ctl->size();
    std::vector<std::string> lines = hud_lines();
    const eng::Rect2 panel = panel_rect(size, touch_mode(), int(lines.size()), third);
    const HudFrame f{c,  ctl->get_theme_font(), size, size * 0.5f, glass, glass ? size.x / 900.0f : 1.0f,
                     size.y - (third ? HELP_LINE_ROOM : 0.0f), pc, pc->params(), global_transform(), std::move(lines),
                     panel};
    _draw_speed_lines(f);
    _draw_reentry(f);
    _draw_reticle(f);
    _draw_velocity_marker(f);
    _draw_target(f);
    _draw_destinations(f);
    _draw_jump_banner(f);
    _draw_aimed(f);
    _draw_lines(f);
    _draw_anomalies(f);
    _draw_scan_bar(f);
    _draw_message(f);
    _draw_hit_flash(f);
    _update_touch_buttons();
}

// Streaks running outward from the centre: the feel of speed, stronger as the speed effect grows.
void Flight::_draw_speed_lines(const HudFrame& f) const {
    if (speed_fx <= 0.02f) return;
    const float diag = glm::length(f.size);
    for (int i = 0; i < 90; ++i) {
        const float h = std::abs(frac(std::sin(12.9898f * float(i)) * 43758.5453f));
        const eng::Vec2 dir(std::cos(TAU * h), std::sin(TAU * h));
        const float inner = 60.0f * f.k + frac(977.0f * h + float(effect_clock) * (0.6f + speed_fx)) * diag * 0.45f;
        const float len = 160.0f * f.k * speed_fx * (0.4f + h);
        f.c.draw_line(f.centre + dir * inner, f.centre + dir * (inner + len), {0.8f, 0.95f, 1.0f, 0.55f * speed_fx},
                      1.5f * f.k);
    }
}

// Entering an atmosphere: the view takes the air's colour, and a fast entry glows from below.
void Flight::_draw_reentry(const HudFrame& f) const {
    if (heat <= 0.0f) return;
    f.c.draw_rect({{0, 0}, f.size}, rgb(atm_color, 0.22f * heat));
    const float glow = heat * std::clamp(speed() / 200.0f, 0.0f, 1.0f);
    if (glow <= 0.02f) return;
    for (int i = 0; i < 8; ++i) {
        const float e = float(i) / 8.0f;
        f.c.draw_rect({0.0f, f.size.y * (1.0f - e / 2.0f), f.size.x, 0.07f * f.size.y},
                      {1.0f, 0.45f + 0.3f * e, 0.1f, glow * 0.12f * (1.0f - e)});
    }
}

// Where the nose points: the screen's centre, or far ahead of the nose in the chase view.
void Flight::_draw_reticle(const HudFrame& f) const {
    eng::Vec2 reticle = f.centre;
    if (third) {
        eng::Vec2 ahead;
        if (f.project(ship->position() + nose() * 4000.0f, ahead)) reticle = ahead;
    }
    ring(f.c, reticle, 14.0f * f.k, 24, alpha(MAIN, 0.8f), 2.0f * f.k);
    for (float side : {-1.0f, 1.0f})
        f.c.draw_line(reticle + eng::Vec2(side * 18.0f * f.k, 0), reticle + eng::Vec2(side * 26.0f * f.k, 0),
                      alpha(MAIN, 0.8f), 2.0f * f.k);
}

// Where the ship is actually going, which drifts from where it points.
void Flight::_draw_velocity_marker(const HudFrame& f) const {
    const float spd = speed();
    if (spd <= 2.0f) return;
    eng::Vec2 at;
    const eng::Vec3 cam_in_flight = f.flight_xf.xform_inv(f.pc->global_transform().origin);
    if (!f.project(cam_in_flight + velocity / spd * 5000.0f, at)) return;
    ring(f.c, at, 9.0f * f.k, 20, TURQUOISE, 2.0f * f.k);
    for (eng::Vec2 d : {eng::Vec2(0, -1), eng::Vec2(-1, 0), eng::Vec2(1, 0)})
        f.c.draw_line(at + d * 9.0f * f.k, at + d * 16.2f * f.k, TURQUOISE, 2.0f * f.k);
}

// The planets of the trip, and while approaching, how to turn toward the destination.
void Flight::_draw_target(const HudFrame& f) {
    const auto distance_to = [&](const eng::Vec3& p) { return fmt_dist(glm::length(p - ship->position())); };
    if (!has_destination()) {
        _marker(f.c, f.font, origin_pos, eng::format("%s · %s", from_name, distance_to(origin_pos)), MAIN, true, f.k);
        return;
    }
    _marker(f.c, f.font, target_pos, eng::format("%s · %s", to_name, distance_to(target_pos)), MAIN, true, f.k);
    _marker(f.c, f.font, origin_pos, eng::format("%s · %s", from_name, distance_to(origin_pos)), alpha(MAIN, 0.7f),
            false, f.k);
    if (arrival() != "approach") return;
    const eng::Vec3 in_ship = glm::transpose(ship->basis()) * (target_pos - ship->position());
    const TurnHint hint = turn_hint(in_ship);
    const eng::Color colour = hint.aligned ? eng::Color{0.3f, 1.0f, 0.5f, 0.95f} : eng::Color{1.0f, 0.8f, 0.3f, 0.9f};
    ring(f.c, f.centre, (22.0f + 3.0f * std::min(hint.angle, 60.0f)) * f.k, 48, colour, 3.0f * f.k);
    f.c.draw_string(f.font, f.centre + eng::Vec2(-300.0f * f.k, 70.0f * f.k), hint.text, eng::HAlign::Center,
                    600.0f * f.k, int(22.0f * f.k), colour);
    f.c.draw_string(f.font, {0.0f, f.bottom - 26.0f * f.k},
                    "1. Choisir la destination au terminal   2. Pousser la manette (le cap suit la planète)   3. Le "
                    "vaisseau se pose seul",
                    eng::HAlign::Center, f.size.x, int(13.0f * f.k), {1.0f, 1.0f, 1.0f, 0.8f});
}

// The places one may travel to, as markers the player can aim at.
void Flight::_draw_destinations(const HudFrame& f) {
    for (const Destination& d : dests)
        if (auto* node = d.node.get())
            _marker(f.c, f.font, node->position(), d.name, {0.85f, 0.9f, 1.0f, 0.55f}, false, f.k);
}

// While a jump covers the journey: where to and how long still; centred in the width the panel
// leaves free when the panel stands beside it.
void Flight::_draw_jump_banner(const HudFrame& f) const {
    if (!warp) return;
    const float y = f.size.y * 0.22f;
    const bool beside_panel = !f.glass && f.panel.position.y < y && f.panel.end().y > y - 30.0f * f.k;
    f.c.draw_string(f.font, {0.0f, y}, eng::format("SAUT  ·  %s  ·  %s", to_name, fmt_time(_journey_remaining())),
                    eng::HAlign::Center, beside_panel ? f.panel.position.x : f.size.x, int(30.0f * f.k),
                    {0.6f, 0.95f, 1.0f, 0.95f});
}

// The destination under the nose, which T would set the course on.
void Flight::_draw_aimed(const HudFrame& f) const {
    const Destination* aimed = aimed_dest();
    if (!aimed || warp) return;
    f.c.draw_string(f.font, {0.0f, f.centre.y + 60.0f * f.k},
                    eng::format("T : cap sur %s (durée fixée par l'Vevazudevaru)", aimed->name), eng::HAlign::Center,
                    f.size.x, int(18.0f * f.k), {0.3f, 1.0f, 0.6f, 0.95f});
}

// The read-outs of target, arrival, speed and energy: on the glass at the top and on the
// dashboard in the cockpit, else in the panel with the energy bar.
void Flight::_draw_lines(const HudFrame& f) {
    const std::vector<std::string>& lines = f.lines;
    if (f.glass) {
        f.c.draw_string(f.font, {0.0f, 34.0f * f.k}, lines[1], eng::HAlign::Center, f.size.x, int(18.0f * f.k), MAIN);
        f.c.draw_string(f.font, {0.0f, 58.0f * f.k},
                        eng::format("Vitesse %s/s   Coque %d %%   Énergie %d %%", fmt_dist(speed()), int(hull), int(energy)),
                        eng::HAlign::Center, f.size.x, int(14.0f * f.k), alpha(MAIN, 0.8f));
        _update_radar();
        if (dash_text) {
            std::string joined;
            for (const std::string& l : lines) joined += (joined.empty() ? "" : "\n") + l;
            dash_text->text = joined;
        }
        return;
    }
    const int n = int(lines.size());
    const bool narrow = f.size.x < 1100.0f;
    const float step = narrow ? 20.0f : 22.0f;
    f.c.draw_rect(f.panel, {0.02f, 0.05f, 0.09f, 0.62f});
    f.c.draw_rect(f.panel, alpha(MAIN, 0.35f), false, 1.0f);
    const float room = f.panel.size.x - 24.0f;
    for (int i = 0; i < n; ++i)
        f.c.draw_string(f.font, f.panel.position + eng::Vec2(12.0f, 26.0f + float(i) * step), lines[i],
                        eng::HAlign::Left, room, fitting_size(*f.font, lines[i], i == 0 ? 20 : (narrow ? 14 : 16), room),
                        i == 0 ? eng::Color{1, 1, 1, 1} : MAIN);
    const eng::Vec2 bar = f.panel.position + eng::Vec2(12.0f, 22.0f + float(n) * step);
    f.c.draw_rect({bar, {160.0f, 6.0f}}, alpha(MAIN, 0.2f));
    f.c.draw_rect({bar, {1.6f * energy, 6.0f}}, stalled ? eng::Color{1.0f, 0.5f, 0.2f, 1.0f} : TURQUOISE);
}

// Anomalies close enough to scan, named once the codex knows them.
void Flight::_draw_anomalies(const HudFrame& f) {
    auto* dm = DiscoveryManager::get();
    for (const AnomalyNode& a : anomaly_nodes) {
        const float dist = glm::length(a.pos - ship->position());
        if (dist >= 150000.0f) continue;
        const std::string code = eng::get_string(a.data, "codex_code");
        const std::string name =
            dm && dm->is_discovered(code) ? eng::get_string(dm->get_entry(code), "name", code) : "Signal inconnu";
        _marker(f.c, f.font, a.pos, eng::format("%s · %s", name, fmt_dist(dist)), {0.8f, 0.5f, 1.0f, 0.9f}, false, f.k);
    }
}

// How far the scan of the nearest anomaly has come.
void Flight::_draw_scan_bar(const HudFrame& f) const {
    if (scan_value <= 0.0f || nearest_anomaly() < 0) return;
    f.c.draw_rect({f.centre + eng::Vec2(-80.0f, 60.0f) * f.k, eng::Vec2(160.0f * scan_value, 6.0f) * f.k},
                  {0.5f, 1.0f, 0.8f, 1.0f});
}

// What the flight has to tell the player, fading out in its last second.
void Flight::_draw_message(const HudFrame& f) const {
    if (message_time <= 0.0) return;
    f.c.draw_string(f.font, {0.0f, f.bottom - 90.0f * f.k}, message, eng::HAlign::Center, f.size.x, int(20.0f * f.k),
                    {1.0f, 1.0f, 1.0f, std::min(1.0f, float(message_time))});
}

// A red flash over everything just after a hit.
void Flight::_draw_hit_flash(const HudFrame& f) const {
    if (hull < 100.0f && damage_cooldown > 0.4) f.c.draw_rect({{0, 0}, f.size}, {1.0f, 0.2f, 0.1f, 0.18f});
}

void Flight::_update_touch_buttons() {
    if (!touch_pad) return;
    const bool paused = tree() && tree()->paused();
    const bool wheel_held = cockpit && cockpit->grab_id == "wheel";
    touch_pad->set_visible(!paused && (third || wheel_held));
    if (touch_buttons.size() > 3) touch_buttons[3]->set_text(eng::format("Assist. %s", assist ? "ON" : "OFF"));
}

}  // namespace tv
