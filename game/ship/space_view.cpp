/*
 * Runs the travel screen as a state machine: process moves it from phase to phase, and most other
 * methods read the phase to decide what they may do. A choice is held either as a planet id
 * (selected) or as a galaxy key (selected_key), passes through can_travel and reaches
 * UniverseManager in _travel. The answer comes back through the signals connected in enter_tree,
 * and _requested tells a screen's own request from another's. The ship's lift and descent are
 * followed by one shared clock, so the world must be set before the screen enters the tree.
 * Changes of phase or choice usually end in _refresh, which rebuilds the panel from the current
 * state.
 */
#include "game/ship/space_view.h"

#include <algorithm>
#include <cmath>

#include "engine/core/format.h"
#include "engine/core/rng.h"
#include "engine/core/tween.h"
#include "engine/input/input.h"
#include "engine/math/variant_math.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "game/core/game_manager.h"
#include "game/core/upward_hooks.h"
#include "game/networking/network_manager.h"
#include "game/player/player_controller.h"
#include "game/ship/ship.h"
#include "game/ui/galaxy_map.h"
#include "game/ui/ui_theme.h"
#include "game/universe/universe_manager.h"
#include "game/world/world.h"

namespace tv {

namespace {

int to_planet(const UniverseManager& um) { return int(eng::get_int(um.journey, "to_planet_id")); }

bool signed_in_online() {
    const NetworkManager* nm = NetworkManager::get();
    return nm && nm->is_logged_in() && nm->is_online();
}

// The fallback of 300 has to match the helper of the same name in the panel's source: one decides
// whether a pick needs a hop, the other whether the list says it is out of reach.
double jump_range(const UniverseManager& um) { return eng::get_number(um.galaxy.rules, "jump_max_range", 300.0); }

void success(const std::string& text) {
    if (auto* gm = GameManager::get()) gm->toast(text, "success");
}

// Null means there is no ship motion to wait for, and both callers then go straight to the next
// step.
Ship* parked_ship(eng::Node* world) {
    auto* w = dynamic_cast<World*>(world);
    Ship* ship = Ship::parked(w);
    return ship && ship->is_inside_tree() ? ship : nullptr;
}

}  // namespace

// The hint colour needs a value from the start because _build_panel hands it to the status label
// before the first refresh.
SpaceView::SpaceView() : eng::Control("SpaceView"), _hint_color(UITheme::MUTED) {
    mouse_filter = eng::MouseFilter::Stop;
}

// Defined here because eng::Tween is only forward-declared in the header and is complete in this
// source.
SpaceView::~SpaceView() = default;

// --- creation ---

void SpaceView::enter_tree() {
    eng::Control::enter_tree();
    if (!_stars.empty()) return;  // built once; a move in the tree keeps everything
    set_anchors_and_offsets_preset(eng::LayoutPreset::FullRect);
    set_theme(UITheme::build());
    // The fixed seed gives the same sky each time. Positions are fractions of the screen that
    // draw() multiplies by the current size, so the stars follow a resize.
    eng::Rng rng(99);
    for (int i = 0; i < STARS; ++i) {
        const float x = rng.randf();
        _stars.push_back({x, rng.randf()});
    }
    // The raw pointer is taken before the move hands the map to the tree, which owns it from then
    // on. The map ends 420 pixels short of the right edge, leaving that column to the panel.
    auto map = std::make_unique<GalaxyMap>();
    _gmap = map.get();
    _gmap->set_anchors_and_offsets_preset(eng::LayoutPreset::FullRect);
    _gmap->set_offset(eng::SIDE_RIGHT, -PANEL_SPACE);
    _gmap->hide();
    _gmap->picked.connect(this, [this](std::string key) { _pick_system(key); });
    add_child(std::move(map));
    _build_panel();
    if (auto* um = UniverseManager::get()) {
        um->journey_updated.connect(this, [this](eng::Variant j) { _on_journey(j); });
        um->journey_refused.connect(this, [this](std::string message) { _on_refused(message); });
        um->manifest_ready.connect(this, [this](int id) { _on_manifest(id); });
        um->universe_changed.connect(this, [this] { _refresh(); });
        um->galaxy_changed.connect(this, [this] { _refresh(); });
        // The selection starts on the current planet, which can_travel rejects from orbit, so
        // nothing can be launched until another place is chosen.
        selected = um->planet_id;
    }
    if (auto* nm = NetworkManager::get()) nm->status_changed.connect(this, [this](int) { _refresh(); });
    // The player stays hidden for the whole trip of the journey use; the closing paths are what
    // bring it back.
    if (!nav_mode) _show_player(false);
    UniverseManager* um = UniverseManager::get();
    if (nav_mode) {
        phase = _resting_phase();
        if (um) um->refresh();
        _refresh();
        // The galaxy map opens at once only when a place can be chosen and the ship's galactic
        // position is known; otherwise the system map stays.
        if ((phase == Phase::ORBIT || _can_redirect_phase()) && um && !UniverseManager::is_none(um->galaxy_here()))
            set_galaxy_mode(true);
        return;
    }
    // The wait is the shorter of the lift and TAKEOFF_WAIT, so the orbit appears after 2 seconds
    // at the latest even if the ship is still rising. Meanwhile the phase stays TAKEOFF and
    // process watches the clock.
    if (Ship* ship = parked_ship(world.get())) _follow_ship(ship->take_off(), std::min(Ship::LIFT_TIME, TAKEOFF_WAIT));
    else _end_takeoff();
}

// Goes straight to the countdown instead of the orbit when a journey is already running.
void SpaceView::_end_takeoff() {
    phase = _resting_phase();
    if (auto* um = UniverseManager::get()) um->refresh();
    _refresh();
}

// The longest time is a bound of its own: a motion that never reports its end cannot hold the
// screen beyond it.
void SpaceView::_follow_ship(eng::Tween* motion, double longest) {
    _ship_motion = motion;
    _motion_t = 0.0;
    _motion_len = longest;
}

// Counted in the frame's own time, so that the phase changes in the frame the motion ends.
bool SpaceView::_ship_moving(double dt) {
    // Each call advances the clock, so it may be made once per frame; the two calls in process
    // belong to different phases. With a limit of 2.0 and steps of 0.5, the fourth call is the
    // first to answer false.
    _motion_t += dt;
    return _ship_motion.get() && _ship_motion->is_valid() && _motion_t < _motion_len;
}

void SpaceView::exit_tree() { eng::Control::exit_tree(); }

SpaceView::Phase SpaceView::_resting_phase() const {
    const UniverseManager* um = UniverseManager::get();
    return um && eng::get_bool(um->journey, "in_transit") ? Phase::TRAVEL : Phase::ORBIT;
}

// The player is disabled as well as hidden, so that it does not go on running unseen behind the
// screen.
void SpaceView::_show_player(bool on) {
    auto* w = dynamic_cast<World*>(world.get());
    eng::Node3D* player = w ? w->player.get() : nullptr;
    if (!player) return;
    player->set_visible(on);
    player->set_process_mode(on ? eng::ProcessMode::Inherit : eng::ProcessMode::Disabled);
}

// --- who may travel, estimates ---

bool SpaceView::_shared_ship() const {
    // The hook is optional: when nothing has set it, the ship counts as not shared.
    const UpwardHooks& h = UpwardHooks::get();
    return h.shared_ship && h.shared_ship();
}

// A shared ship keeps its course until the journey is over, even for a screen that could otherwise
// redirect it.
bool SpaceView::_can_redirect_phase() const { return phase == Phase::TRAVEL && nav_mode && !_shared_ship(); }

bool SpaceView::can_travel() const {
    const UniverseManager* um = UniverseManager::get();
    if (read_only || !um || !signed_in_online()) return false;
    // Under way, the choice is compared with the journey's destination, not with the current
    // planet: on the way to planet 7, choosing 7 is refused and 9 is accepted. From orbit, a
    // planet must differ from the current one and have a known record. A galaxy key is enough in
    // both cases.
    if (_can_redirect_phase()) return (selected > 0 && selected != to_planet(*um)) || !selected_key.empty();
    if (phase != Phase::ORBIT || um->planet_id <= 0) return false;
    if (!selected_key.empty()) return true;
    return selected > 0 && selected != um->planet_id && !um->planet_info(selected).empty();
}

// Zero stands for no estimate, when the universe or either planet's record is not there.
int SpaceView::_estimate(int id) const {
    const UniverseManager* um = UniverseManager::get();
    if (!um) return 0;
    // The service times journeys by its own rules: a trip it already decided takes that long again.
    if (double decided = um->decided_seconds(um->planet_id, id); decided >= 0.0) return int(decided);
    const eng::Variant a = um->planet_info(um->planet_id), b = um->planet_info(id);
    if (a.empty() || b.empty()) return 0;
    // The two defaults differ on purpose: two planets without a system id give -1 and -2, and so
    // are not taken for neighbours.
    const int64_t sa = eng::get_int(a, "star_system_id", -1), sb = eng::get_int(b, "star_system_id", -2);
    // Within a system the distance comes from the orbits: orbits 1 and 3 give 0.5 + 0.75 * 2 =
    // 2.0, hence 20 + 3 * 2 = 26 seconds. Between systems it is the distance on the map, and the
    // cap of 900 seconds is reached at about 293 units.
    const double d = sa == sb ? 0.5 + 0.75 * std::abs(eng::get_number(a, "orbit", 1.0) - eng::get_number(b, "orbit", 1.0))
                              : double(glm::length(_gpos(a) - _gpos(b)));
    return int(std::min(900.0, 20.0 + 3.0 * d));
}

int SpaceView::_key_estimate() const {
    const UniverseManager* um = UniverseManager::get();
    if (!um || selected_key.empty()) return 0;
    // A negative answer means no duration was decided for this trip, so the estimate is worked out
    // from the distance below.
    if (double decided = um->decided_seconds(um->planet_id, 0, selected_key); decided >= 0.0) return int(decided);
    // The system is the part before the colon: "A:2" gives "A". A key without a colon is used
    // whole.
    const std::string system = selected_key.substr(0, selected_key.find(':'));
    const eng::Vec3 here = um->current_galaxy_pos();
    const eng::Variant& record = eng::get_dict(um->galaxy.systems, system);
    if (UniverseManager::is_none(here) || record.empty()) return 0;
    return std::max(0, um->galaxy.jump_seconds(glm::length(GalaxyCache::pos_of(record) - here)));
}

std::string SpaceView::_fmt(double seconds) {
    // Non-finite and negative times show as 0:00. The cap on the next line comes before the cast
    // because converting a double too large for the integer type is undefined. Rounding up makes
    // 59.1 read "1:00".
    const double up = std::isfinite(seconds) ? std::ceil(std::max(0.0, seconds)) : 0.0;
    const long long whole = (long long)std::min(up, 1.0e12);
    return eng::format("%lld:%02lld", whole / 60, whole % 60);
}

// --- choosing ---

void SpaceView::_select(int id) {
    // The id and the key exclude each other, so choosing one clears the other. _travel looks at
    // the key first, and a leftover key would win over the new planet.
    selected = id;
    selected_key.clear();
    _hint.clear();
    _refresh();
}

void SpaceView::_select_key(const std::string& key) {
    selected_key = key;
    selected = 0;
    _hint.clear();
    _refresh();
}

// The key is either "u:" followed by the id of one of the universe's systems, or a key of the
// galaxy cache. Everything about the previous pick is cleared first, so that a pick that leads
// nowhere leaves no destination behind.
void SpaceView::_pick_system(const std::string& key) {
    UniverseManager* um = UniverseManager::get();
    _gsys = key;
    _hop_key.clear();
    selected_key.clear();
    selected = 0;
    if (_gmap) _gmap->hop_pos = _gmap->sel_pos = UniverseManager::none_pos();
    if (um && key.rfind("u:", 0) == 0) {
        const int64_t id = std::atoll(key.c_str() + 2);
        for (const eng::Variant& system : eng::get_list(um->universe, "systems")) {
            if (eng::get_int(system, "id") != id) continue;
            eng::Vec3 p = UniverseManager::none_pos();
            // A position that is missing or cannot be read leaves none_pos, and the planet search
            // below still goes on.
            if (system.contains("galaxy_position") && !eng::variant_to_vec3(system["galaxy_position"], p))
                p = UniverseManager::none_pos();
            if (_gmap) _gmap->sel_pos = p;
            for (const eng::Variant& planet : eng::get_list(system, "planets")) {
                const int pid = int(eng::get_int(planet, "id"));
                // Takes the first planet that is not the current one. A system holding just the
                // current planet leaves selected at 0, and nothing can be launched.
                if (pid > 0 && pid != um->planet_id) {
                    selected = pid;
                    break;
                }
            }
            break;
        }
    } else if (um) {
        const eng::Variant& record = eng::get_dict(um->galaxy.systems, key);
        if (!record.empty() && GalaxyMap::usable_record(record)) {
            const eng::Vec3 p = GalaxyCache::pos_of(record);
            if (_gmap) _gmap->sel_pos = p;
            const eng::Vec3 here = um->galaxy_here();
            const double range = jump_range(*um);
            // Beyond one jump no destination is set, only a suggested hop: with a range of 300, a
            // system at 450 gets a hop while one at exactly 300 is chosen directly. With an
            // unknown position the range cannot be tested and the first planet is chosen.
            if (!UniverseManager::is_none(here) && glm::length(p - here) > range) {
                _hop_key = GalaxyMap::next_hop(here, p, um->galaxy.systems, range);
                if (!_hop_key.empty() && _gmap) _gmap->hop_pos = GalaxyCache::pos_of(um->galaxy.systems[_hop_key]);
            } else {
                const eng::Variant& planets = eng::get_list(record, "planets");
                if (!planets.empty()) selected_key = eng::get_string(planets[0], "key");
            }
        }
    }
    _hint.clear();
    _refresh();
    if (_gmap) _gmap->queue_redraw();
}

// --- asking and the answers ---

void SpaceView::_travel() {
    // Asked again here because the connection or the phase may have changed since the button was
    // last refreshed.
    if (!can_travel()) return;
    UniverseManager* um = UniverseManager::get();
    // Set before the request is sent, so that an answer given during the call is already
    // recognised as this screen's own.
    _requested = true;
    // An old refusal still counting down would otherwise run out and wipe the new status line.
    _refusal_t = 0.0;
    _set_status("Demande de trajet envoyée…", UITheme::MUTED);
    if (_travel_btn) _travel_btn->hide();
    // A change of course passes both forms of the choice, of which one is empty or zero.
    if (_can_redirect_phase()) um->redirect_journey(selected, selected_key);
    else if (!selected_key.empty()) um->start_journey_key(selected_key);
    else um->start_journey(selected);
}

void SpaceView::_on_journey(const eng::Variant& journey) {
    UniverseManager* um = UniverseManager::get();
    if (!um) return;
    // News that this navigation screen did not ask for only brings its phase up to date, and a
    // phase such as CLOSING is left alone. The screen stays open.
    if (nav_mode && !_requested) {
        if (phase == Phase::ORBIT || phase == Phase::TRAVEL) phase = um->in_transit() ? Phase::TRAVEL : Phase::ORBIT;
        _refresh();
        return;
    }
    _requested = false;
    if (!eng::get_bool(journey, "in_transit")) return;
    const std::string destination = um->planet_name(int(eng::get_int(journey, "to_planet_id")));
    if (nav_mode && phase == Phase::TRAVEL) {
        success(eng::format("Nouveau cap : %s (arrivée dans %s).", destination, _fmt(um->remaining_seconds())));
        um->refresh();
        _close();
    } else if (nav_mode && phase == Phase::ORBIT) {
        success(eng::format("Cap sur %s : %s.", destination, course_hint));
        _close();
    } else if (!nav_mode && phase == Phase::ORBIT) {
        // Reached without a request of its own too: a journey begun elsewhere also starts this
        // countdown.
        phase = Phase::TRAVEL;
        _hint.clear();
        _refresh();
    }
}

void SpaceView::_on_refused(const std::string& message) {
    if (!_requested) return;  // another screen's request
    _requested = false;
    // The refresh comes before the refusal text because _orbit_hint would overwrite it while
    // _refusal_t is still zero. It also recomputes the travel button that _travel hid.
    _refresh();
    _set_status("Voyage refusé : " + message, UITheme::DANGER);
    _refusal_t = REFUSAL_SHOWN;
}

// Only the destination's own manifest, once the journey is over, lands: the origin's manifest
// can arrive again while the ship is still travelling.
void SpaceView::_on_manifest(int planet) {
    const UniverseManager* um = UniverseManager::get();
    // A manifest that comes before the ARRIVING phase is ignored here; process finds it later
    // through has_manifest.
    if (phase != Phase::ARRIVING || !um || planet != um->planet_id) return;
    if (um->in_transit() || planet != to_planet(*um)) return;
    _begin_landing();
}

void SpaceView::_begin_landing() {
    phase = Phase::LANDING;
    // Leaves the landing message on screen for 1.4 seconds before process calls land().
    _land_t = LAND_DELAY;
    _hint = "Génération du monde depuis le manifeste…";
    _hint_color = UITheme::MUTED;
    _refresh();
}

// --- every frame ---

void SpaceView::process(double dt) {
    _discarded.clear();
    // The backdrop reaches full opacity in two thirds of a second.
    _fade = std::min(1.0, _fade + 1.5 * dt);
    if (phase == Phase::TAKEOFF && !nav_mode && !_ship_moving(dt)) _end_takeoff();
    // While the ship comes down the rest of the frame is skipped. The player reappears only when
    // the motion ends, just before the screen frees itself.
    if (_touching_down) {
        if (!_ship_moving(dt)) {
            _show_player(true);
            queue_free();
        }
        return;
    }
    if (_refusal_t > 0.0) {
        _refusal_t -= dt;
        if (_refusal_t <= 0.0) {
            _hint.clear();
            _hint_color = UITheme::MUTED;
            // With the timer run out, _orbit_hint no longer returns early and writes the usual
            // hint again.
            _refresh();
        }
    }
    const bool refusal_shown = _refusal_t > 0.0;
    UniverseManager* um = UniverseManager::get();
    if (!um) return;
    const std::string left = _fmt(um->remaining_seconds());
    // The navigation use only reports the time left; the arrival steps below belong to the journey
    // use.
    if (nav_mode) {
        if (phase == Phase::TRAVEL && !refusal_shown)
            _set_status(eng::format("Voyage en cours : arrivée validée dans %s. Pilotez vers la cible.", left),
                        _hint_color);
        queue_redraw();
        return;
    }
    if (phase == Phase::TRAVEL) {
        if (!refusal_shown) _set_status(eng::format("Arrivée dans %s", left), _hint_color);
        if (um->remaining_seconds() <= 0.0) {
            phase = Phase::ARRIVING;
            // Zero makes the first check fall in the very next frame; later ones follow every
            // CHECK_INTERVAL. The countdown reaching zero is not yet an arrival, which needs the
            // confirmed planet and its manifest.
            _check_t = 0.0;
            _refresh();
        }
    } else if (phase == Phase::ARRIVING) {
        if (!um->in_transit() && um->planet_id == to_planet(*um) && um->has_manifest()) {
            _begin_landing();
        } else if ((_check_t -= dt) <= 0.0) {
            _check_t = CHECK_INTERVAL;
            um->check_journey();
            const NetworkManager* nm = NetworkManager::get();
            _set_status(nm && nm->is_online() ? "Confirmation de l'arrivée par l'Vevazudevaru…"
                                              : "Liaison perdue : en attente de l'Vevazudevaru.",
                        _hint_color);
        }
    } else if (phase == Phase::LANDING) {
        if ((_land_t -= dt) <= 0.0) {
            // The phase changes before land() so that no later frame can call it again, and the
            // method returns at once without touching the screen afterwards.
            phase = Phase::CLOSING;
            um->land();
            return;
        }
    }
    queue_redraw();
}

// --- closing and keys ---

void SpaceView::_close() { start(_close_view()); }

eng::Task<void> SpaceView::_close_view() {
    // A second press on a closing button, or a key during the touch-down, ends here.
    if (phase == Phase::CLOSING) co_return;
    phase = Phase::CLOSING;
    // An embedded screen is never freed: it goes back to the phase the journey calls for and
    // carries on.
    if (embedded) {
        phase = _resting_phase();
        _refresh();
        co_return;
    }
    if (nav_mode) {
        queue_free();
        co_return;
    }
    // The frames wait for the touch-down (process); without a parked ship there is none.
    if (Ship* ship = parked_ship(world.get())) {
        _follow_ship(ship->touch_down(), Ship::DESCENT_TIME);
        // From here process owns the ending; freeing the screen now would leave the player hidden.
        _touching_down = true;
        co_return;
    }
    _show_player(true);
    queue_free();
}

void SpaceView::input(eng::InputEvent& ev) {
    // Key releases and the keys of an embedded screen pass through. Every other key press is
    // marked as handled, so the game behind does not react to it, and "cancel" does nothing once a
    // journey screen has left orbit.
    if (embedded || ev.type != eng::InputEvent::Type::Key || !ev.pressed) return;
    if (eng::Input::get().event_is_action_pressed(ev, "cancel") && (phase == Phase::ORBIT || nav_mode)) _close();
    ev.handled = true;
}

void SpaceView::gui_input(eng::InputEvent& ev) {
    if (ev.type != eng::InputEvent::Type::MouseButton) return;
    accept_event();
    // The map takes clicks in orbit only; under way, a new course is chosen from the panel's list
    // or the galaxy map.
    if (ev.button != 1 || !ev.pressed || phase != Phase::ORBIT || galaxy_mode) return;
    const int id = _map_pick({ev.x, ev.y});
    if (id > 0) _select(id);
}

void SpaceView::set_galaxy_mode(bool on) {
    galaxy_mode = on;
    if (_gmap) {
        _gmap->set_visible(on);
        if (on) {
            const UniverseManager* um = UniverseManager::get();
            _gmap->here = um ? um->galaxy_here() : UniverseManager::none_pos();
            if (!UniverseManager::is_none(_gmap->here)) {
                _gmap->recenter();
            } else {
                // The map is passed as a parameter, not captured: a coroutine keeps its parameters
                // in its own frame, while captures would die with the temporary lambda. The Ref is
                // tested after the wait because the map may be gone by then.
                eng::Ref<GalaxyMap> map = _gmap;
                _gmap->start([](eng::Ref<GalaxyMap> m) -> eng::Task<void> {
                    co_await eng::next_frame();  // once the map has its size
                    if (GalaxyMap* g = m.get()) g->overview();
                }(map));
            }
        }
    }
    _refresh();
    queue_redraw();
}

}  // namespace tv
