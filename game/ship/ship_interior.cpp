/*
 * Runs the cabin around the walking player: boarding, the cockpit stand, the console, the levers
 * and what they display. A lever press is first offered to the shared ship and, if not taken
 * there, acts on the local Flight. The handlers do not repaint the levers; process reads the
 * flight's state back each frame and sets lamps, labels and the thrust handle from it. The flight
 * reference is empty on the ground, so code that uses it tests it first.
 */
#include "game/ship/ship_interior.h"

#include <cmath>

#include "engine/audio/audio_stream_player.h"
#include "engine/core/format.h"
#include "engine/core/tween.h"
#include "game/core/game_manager.h"
#include "game/core/upward_hooks.h"
#include "game/interior/fps_body.h"
#include "game/networking/multiplayer_manager.h"
#include "game/ship/flight.h"
#include "game/ship/held_controls.h"
#include "game/ship/shared_ship.h"
#include "game/ship/live_window.h"
#include "game/ship/ship_third.h"
#include "game/ship/space_view.h"
#include "game/ui/hud/hud.h"

namespace tv {

namespace {

constexpr float COCKPIT_TILT = 0.1f;
constexpr float AIM_BACK = 1.2f;
const char* const GROUNDED = "Décollez d'abord : le vaisseau est au sol.";

void info(const std::string& text) {
    if (auto* gm = GameManager::get()) gm->toast(text, "info");
}

// The hook is optional; when none is set the walker still works and the call does nothing.
void hand_to_hud(eng::Node* body) {
    if (UpwardHooks::get().set_fps) UpwardHooks::get().set_fps(body);
}

}  // namespace

ShipInterior::ShipInterior() : Interior("ShipInterior") {
    held_controls.cabin = this;
    // Passed as a function so that the flight is looked up at the moment of use: it comes and goes
    // while the cabin stays.
    held_controls.flight = [this] { return flight.get(); };
    held_controls.beep = [this](bool high) { _play(high ? "high" : "low"); };
}

ShipInterior::~ShipInterior() = default;

std::function<void()> ShipInterior::door_action() {
    return [this] { start(airlock_exit()); };
}

eng::Task<void> ShipInterior::enter() {
    // The cabin can be freed while the base entry is suspended. The reference is tested after the
    // wait, before a member is touched.
    eng::Ref<ShipInterior> self = this;
    co_await Interior::enter();
    if (!self.get()) co_return;
    if (SharedShip* ss = _shared()) _join_crew(*ss);
    if (stand_on_enter) stand_in_cockpit();
    // The wait may have outlasted the visit, so the green light and the tone are kept for a cabin
    // that is still the current one.
    if (_is_current()) {
        if (auto* light = _airlock_light.get()) light->material_override = glow_mat(LIGHT_GREEN, 3.0f);
        _play("high");
    }
}

// Boarding shows the ship from outside unless the walker was asked to stand at the cockpit.
void ShipInterior::_before_reveal() {
    // The last test keeps a second outside view from being added when one already exists.
    if (!third_default || stand_on_enter || third.get()) return;
    auto view = std::make_unique<ShipThird>();
    // Set before add_child, so the view already knows its cabin when it enters the tree.
    view->si = this;
    third = static_cast<ShipThird*>(add_child(std::move(view)));
}

bool ShipInterior::in_shared_ship() const {
    const auto* mm = MultiplayerManager::get();
    return mm && mm->shared_ship();
}

// True for a crew member who is not the host. Without a multiplayer service it is false, so the
// single player keeps the host's rights.
bool ShipInterior::_crew_guest() const {
    const auto* mm = MultiplayerManager::get();
    return mm && mm->shared_ship() && !mm->is_host;
}

// Spreads the crew so that they do not all stand in one spot. Peer 1, the host, takes the centre;
// peer 2 gives 2 % 3 = 2 and stands behind the others' row at z = -0.9, peer 3 goes to x = -0.7,
// peer 4 to x = 0.7. Ids that differ by a multiple of three share a place.
eng::Vec3 ShipInterior::crew_offset(int peer) {
    if (peer <= 1) return eng::Vec3(0.0f);
    static const eng::Vec3 places[3] = {{-0.7f, 0.0f, 0.0f}, {0.7f, 0.0f, 0.0f}, {0.0f, 0.0f, -0.9f}};
    return places[peer % 3];
}

void ShipInterior::stand_in_cockpit() {
    FpsBody* walker = body.get();
    if (!walker) return;
    // A held control is let go before the walker is moved away from it, and the velocity is
    // cleared so that earlier movement does not carry on from the new place.
    grab_release();
    walker->velocity = eng::Vec3(0.0f);
    // in_shared_ship is true only when the manager exists, so my_id can be called here without
    // another test.
    walker->set_position(STAND + (in_shared_ship() ? crew_offset(MultiplayerManager::get()->my_id()) : eng::Vec3(0.0f)));
    walker->yaw = 0.0f;
    walker->pitch = COCKPIT_TILT;
    if (walker->camera) walker->camera->set_position({0.0f, FpsBody::EYE, 0.0f});
    walker->activate();
    hand_to_hud(walker);
}

void ShipInterior::leave_controls() {
    // The hold ends first, since held controls reach for the flight that the next call releases.
    // The state and lights are reset before the walker is tested, so they return to the grounded
    // state even without one.
    grab_release();
    release_flight();
    engines = false;
    phase = "ground";
    _starting = false;
    _set_engine_lights(LIGHT_RED, LIGHT_RED);
    FpsBody* walker = body.get();
    if (!walker) return;
    if (walker->camera) walker->camera->set_position({0.0f, FpsBody::EYE, 0.0f});
    walker->activate();
    hand_to_hud(walker);
}

// --- the console ---

std::string ShipInterior::console_prompt() const {
    // The first source with something to say wins: the shared ship, then the flight, then the
    // engine start and the ground. An empty text means there is nothing to offer, and
    // _update_levers then shows the console's plain name.
    if (const std::string shared = _mp_console_prompt(); !shared.empty()) return shared;
    if (const Flight* f = flight.get()) return f->prompt_fps();  // anomalies, rocks, the descent
    if (_starting) return "Initialisation des moteurs…";
    if (phase == "ground") return engines ? "Décoller" : "Initialiser les moteurs";
    return "";
}

void ShipInterior::console_interact() {
    if (busy) return;
    // In a shared ship the console is handed over entirely, so the local engine start and take-off
    // below are not reached.
    if (in_shared_ship()) {
        _mp_console();
        return;
    }
    if (Flight* f = flight.get()) return f->interact_fps();  // a rock's harvest, the arrival's word
    if (phase != "ground" || _starting) return;
    // On the ground the first press starts the engines and a later one takes off. The cabin is
    // passed as a parameter, not captured: a coroutine keeps its parameters for its whole life,
    // while the captures of this temporary lambda would be gone at the first suspension.
    if (engines) start([](eng::Ref<ShipInterior> self) -> eng::Task<void> {
        if (ShipInterior* s = self.get()) co_await s->takeoff();
    }(this));
    else start(init_engines());
}

void ShipInterior::open_nav() {
    // A chart that is already open stays as it is.
    if (nav.get() || busy) return;
    if (_crew_guest()) {
        info("Seul l'hôte choisit la destination.");
        return;
    }
    if (Hud* hud = Hud::current()) nav = hud->open_space_view(true);
    auto* view = dynamic_cast<SpaceView*>(nav.get());
    // An empty hint is not written, so the view keeps the one it has.
    const std::string hint = third.get() ? third->course_hint() : "";
    if (view && !hint.empty()) view->course_hint = hint;
}

// --- the levers ---

Flight* ShipInterior::_flight_needed() {
    Flight* f = flight.get();
    // A flight in its descent is refused in the same way as no flight at all.
    if (f && !f->descent) return f;
    info(GROUNDED);
    return nullptr;
}

// The pattern of the levers below: the shared ship is asked first, and a true answer ends the
// press here, so the same press does not act twice. The tone sounds only if there was a flight to
// act on.
void ShipInterior::_lever_brake() {
    if (_shared_lever("brake")) return;
    if (Flight* f = _flight_needed()) {
        f->toggle_brake_lever();
        _play("low");
    }
}
void ShipInterior::_lever_cruise() {
    if (_shared_lever("cruise")) return;
    if (Flight* f = _flight_needed()) {
        f->toggle_cruise_lever();
        _play("high");
    }
}
void ShipInterior::_lever_assist() {
    if (_shared_lever("assist")) return;
    if (Flight* f = _flight_needed()) {
        f->toggle_assist();
        _play("low");
    }
}
void ShipInterior::_lever_course(float deg) {
    if (_shared_lever("course", deg)) return;
    if (Flight* f = _flight_needed()) {
        // The step is relative: with an offset of 10, a press of +5 asks for 15. A shared ship is
        // given the step, not the sum.
        f->set_course_off(f->course_off + deg);
        _play("high");
    }
}
void ShipInterior::_lever_dest() {
    if (_shared_lever("dest")) return;
    if (Flight* f = _flight_needed()) {
        // The manual offset is cleared before locking, so an old correction does not remain on top
        // of the new course.
        f->set_course_off(0.0f);
        f->lock_course_on_destination();
        _play("high");
    }
}
void ShipInterior::_lever_manual() {
    if (_shared_lever("manual")) return;
    if (Flight* f = _flight_needed()) f->toggle_manual();
}
void ShipInterior::_lever_thrust() {
    if (_shared_lever("thrust")) return;
    if (Flight* f = _flight_needed()) {
        // Presses step through 0, 0.25, 0.5, 0.75 and 1, then back to 0. Comparing with 0.99
        // instead of 1 lets a value just short of full through rounding still count as full.
        f->set_thrust(f->thrust_pct >= 0.99f ? 0.0f : f->thrust_pct + 0.25f);
        _play("high");
    }
}

void ShipInterior::lever_land() {
    Flight* f = flight.get();
    if (!f) {
        info("Atterrir : vous êtes au sol.");
        return;
    }
    if (_crew_guest()) {
        info("Seul l'hôte pose le vaisseau.");
        return;
    }
    // When landing is not possible yet, the reason shown is the same text that the lever's label
    // carries.
    if (f->can_land())
        f->land();
    else
        info(f->land_label());
}

void ShipInterior::_press(const std::string& id, std::function<void()> action) {
    // An unknown id gives an empty reference: the animation is skipped, but the click and the
    // action still follow.
    if (eng::MeshInstance3D* button = _buttons[id].get()) {
        if (eng::Tween* t = button->create_tween()) {
            const float y = button->position().y;
            auto get = [button] { return button->position().y; };
            auto set = [button](float v) {
                eng::Vec3 p = button->position();
                p.y = v;
                button->set_position(p);
            };
            // The two steps run one after the other: 3 cm down in 0.06 s, then back up in 0.12 s.
            t->tween_property(get, set, y - 0.03f, 0.06);
            t->tween_property(get, set, y, 0.12);
        }
    }
    _play("low");
    action();
}

void ShipInterior::aim_at(const std::string& id) {
    Usable* u = _usable(id);
    FpsBody* walker = body.get();
    if (!u || !walker || !u->aimable()) return;
    const eng::Vec3 room = global_position();
    walker->velocity = eng::Vec3(0.0f);
    // Places the walker 1.2 m from the control on its +z side, then turns the view to it. The aim
    // point is added to the cabin's position without rotation, so this relies on the cabin not
    // being turned.
    walker->set_global_position({room.x + u->aim.x, room.y + 0.1f, room.z + u->aim.z + AIM_BACK});
    walker->look_at_point(room + u->aim);
    // Refreshed at once, so labels and lamps are current without waiting for the next frame.
    _update_levers();
}

// The pointer leads into usables and must not be kept across a change to that container. Null for
// an unknown id.
Usable* ShipInterior::_usable(const std::string& id) {
    for (Usable& u : usables)
        if (u.id == id) return &u;
    return nullptr;
}

// --- every frame ---

void ShipInterior::process(double dt) {
    _ramp_update();
    _wall_start();
    _wall_tick();
    // Drawn before grab_tick, so what the held control changes in this frame appears in the next
    // one.
    _update_levers();
    held_controls.grab_tick(dt);
    _update_highlight();
    _mp_reflect(dt);
    if (_lifting) _shake();
}

void ShipInterior::_update_levers() {
    // Made once and shared by the lamps; switching a lamp swaps the pointer instead of building a
    // material per frame.
    if (!_led_on) {
        _led_on = glow_mat(LIGHT_GREEN, 3.0f);
        _led_off = glow_mat(LIGHT_OFF, 3.0f);
    }
    const Flight* f = flight.get();
    auto lit = [this](const std::string& id, bool on) {
        if (auto* led = _leds[id].get()) led->material_override = on ? _led_on : _led_off;
    };
    auto label = [this](const std::string& id, const std::string& text) {
        if (Usable* u = _usable(id)) u->label = text;
    };
    auto on_off = [](bool on) { return std::string(on ? "ON" : "OFF"); };
    // While held, the handle shows the player's value: in a shared ship the flight follows it
    // only once the host's state comes back.
    const float thrust = held_controls.thrust_shown(f ? f->thrust_pct : 0.0f);
    const int course = f ? int(f->course_off) : 0;
    lit("thrust", thrust > 0.0f);
    lit("brake", f && f->lever_brake);
    lit("cruise", f && f->lever_cruise);
    lit("assist", f && f->assist);
    lit("manual", f && f->manual);
    lit("console", engines);
    lit("land", f && f->can_land());
    lit("wheel", _wheel_held_by_anyone());
    label("thrust", eng::format("Manette de poussée : %d %%", int(thrust * 100.0f)));
    label("brake", "Frein : " + on_off(f && f->lever_brake));
    label("cruise", "Croisière : " + on_off(f && f->lever_cruise));
    // Without a flight the label reads ON while the lamp set above stays dark.
    label("assist", "Assistance : " + on_off(!f || f->assist));
    label("manual", "Vol manuel : " + on_off(f && f->manual));
    label("cm", eng::format("Cap -5° (réglage %+d°)", course));
    label("cp", eng::format("Cap +5° (réglage %+d°)", course));
    label("land", f ? f->land_label() : "Atterrir (en vol seulement)");
    const std::string prompt = console_prompt();
    label("console", prompt.empty() ? "Console de vol" : prompt);
    label("wheel", _wheel_label(f));
    if (eng::MeshInstance3D* handle = _thrust_handle.get()) {
        eng::Vec3 p = handle->position();
        // The handle rests at z = -4.45 and reaches -4.85 at full thrust. Each call covers 30 % of
        // the remaining way: from rest to full, the first step moves it 0.12, to -4.57.
        p.z += (-4.45f - 0.4f * thrust - p.z) * 0.3f;
        handle->set_position(p);
    }
}

void ShipInterior::_update_highlight() {
    FpsBody* walker = body.get();
    // Nothing is highlighted while the walker is disabled, the cabin is busy or another interior
    // is current, because a press would not be taken then.
    const Usable* chosen = walker && walker->enabled && !busy && _is_current() ? walker->nearest_usable() : nullptr;
    const std::string id = chosen ? chosen->id : "";
    // The materials are touched only when the choice changes.
    if (id == _highlighted) return;
    auto overlay = [this](const std::string& which, std::shared_ptr<eng::Material> pass) {
        Usable* u = which.empty() ? nullptr : _usable(which);
        if (!u) return;
        for (auto& m : u->meshes)
            if (eng::MeshInstance3D* mesh = m.get())
                if (mesh->material_override) mesh->material_override->next_pass = pass;
    };
    // The old highlight is removed before the new one is set; if both controls share a material,
    // the other order would wipe out the new one.
    overlay(_highlighted, nullptr);
    overlay(id, _highlight);
    _highlighted = id;
}

void ShipInterior::_shake() {
    FpsBody* walker = body.get();
    // Maps rand() to the range -1 to 1, then scales by SHAKE. The camera's offset is set afresh
    // instead of added to, so the shaking does not drift.
    if (walker && walker->camera) walker->camera->h_offset = (float(std::rand()) / float(RAND_MAX) * 2.0f - 1.0f) * SHAKE;
}

void ShipInterior::_play(const std::string& tone) {
    eng::AudioStreamPlayer* player = _sound.get();
    auto found = _tones.find(tone);
    // An unknown tone is silently skipped. There is one player, so a tone started right after
    // another, such as a lever's after the button click, takes its place.
    if (!player || found == _tones.end()) return;
    player->set_stream(found->second);
    player->play();
}

void ShipInterior::_set_engine_lights(const eng::Vec3& engine, const eng::Vec3& ready) {
    if (auto* l = _engine_light.get()) l->material_override = glow_mat(engine, 3.0f);
    if (auto* l = _ready_light.get()) l->material_override = glow_mat(ready, 3.0f);
}

}  // namespace tv
