// The travel screen's checks: the journey screen that the HUD opens on the ground (its orbit
// after the lift-off, its buttons, its closing), the cabin's navigation terminal, and in flight
// the galaxy map's operations and a navigation screen during a journey.
#include <cmath>

#include "engine/core/format.h"
#include "engine/core/scene_tree.h"
#include "engine/ui/button.h"
#include "game/core/upward_hooks.h"
#include "game/diagnostics/access_key.h"
#include "game/diagnostics/check_groups.h"
#include "game/diagnostics/self_test.h"
#include "game/interior/fps_body.h"
#include "game/player/player_controller.h"
#include "game/ship/ship_interior.h"
#include "game/ship/space_view.h"
#include "game/ui/galaxy_map.h"
#include "game/ui/hud/hud.h"
#include "game/universe/universe_manager.h"
#include "game/world/world.h"

namespace tv {

namespace {

using Phase = SpaceView::Phase;

// A null button counts as hidden, so callers can pass whatever the screen holds.
bool visible(const eng::Button* b) { return b && b->visible(); }

// The hook may be unset; that reads as no session, not as an error.
bool session_active() {
    const UpwardHooks& h = UpwardHooks::get();
    return h.session_active && h.session_active();
}

// Null both when no screen is open and when the node held there is of another type.
SpaceView* nav_view(ShipInterior& cabin) { return dynamic_cast<SpaceView*>(cabin.nav.get()); }

// Builds the table that GalaxyMap::next_hop reads, each system lying on the x axis at the given
// distance.
eng::Variant galaxy_systems(std::initializer_list<std::pair<const char*, double>> at) {
    eng::Variant systems = eng::Variant::object();
    for (const auto& [key, x] : at) systems[key] = {{"x", x}, {"y", 0}, {"z", 0}};
    return systems;
}

// The cabin can go away during any awaited frame, so it is held through a Ref and tested again
// before its next use. The reference parameter alone would not show that it is gone.
eng::Task<void> wall_screen_checks(SelfTest& t, ShipInterior& cabin) {
    eng::Ref<ShipInterior> alive = &cabin;
    AccessKey::_wall_start(cabin);
    co_await eng::next_frame();
    if (!alive.get()) co_return;
    auto* wall = dynamic_cast<SpaceView*>(cabin.wall_view.get());
    t.check(wall && wall->embedded && !visible(AccessKey::_close_btn(*wall)),
            "écran mural : l'écran de navigation intégré, sans « Fermer »");
    FpsBody* walker = cabin.body.get();
    if (!walker) co_return;
    // Position, yaw and pitch are put back at the end, so the walker is left where this check
    // found it.
    const eng::Vec3 kept = walker->position();
    const float yaw = walker->yaw, pitch = walker->pitch;
    walker->set_position({-1.2f, 0.1f, 0.0f});
    // The target has the same z as the walker and lies at eye height above the same 0.1 floor
    // offset, so the gaze runs level along -x, from x = -1.2 to the wall at x = -2.95. The cabin's
    // global position turns that offset into a world point.
    walker->look_at_point(cabin.global_position() + eng::Vec3(-2.95f, 0.1f + FpsBody::EYE, 0.0f));
    co_await eng::next_frame();
    if (!alive.get()) co_return;
    const eng::Vec2 p = cabin.wall_point();
    // The aim must fall within 200 pixels of the screen's middle column; the test on p.x > 0 also
    // rejects a point at or left of the edge. The height is printed but not tested.
    t.check(p.x > 0.0f && std::abs(p.x - ShipInterior::WALL_PX.x * 0.5f) < 200.0f,
            eng::format("écran mural : le réticule vise l'écran (%.0f, %.0f)", p.x, p.y));
    // Calls the close handler directly, since the embedded screen shows no button for it; the next
    // check wants the screen still in the tree.
    if (wall) co_await AccessKey::_close_view(*wall);
    t.check(cabin.wall_view.get() && cabin.wall_view->is_inside_tree(), "écran mural : il ne se ferme jamais");
    walker->set_position(kept);
    walker->yaw = yaw;
    walker->pitch = pitch;
    walker->activate();
}

}  // namespace

// Opens the screen through the HUD, waits out the lift-off, checks the orbit, then closes it and
// waits for the player to reappear. The waits are bounded, so a stuck screen ends in a failed
// check and not in an endless loop.
eng::Task<void> run_journey_screen_checks(SelfTest& t, World& world, Hud& hud) {
    eng::Ref<eng::Node> opened = hud.open_space_view(false);
    co_await eng::wait(1.9, true);
    // Slow frames: a frame that ends the lift-off may come after the 1.9 s.
    auto lifting = [&] {
        // The cast gives null once the screen is gone, which also ends the waiting loop.
        auto* v = dynamic_cast<SpaceView*>(opened.get());
        return v && v->phase == Phase::TAKEOFF;
    };
    // Adds at most 30 × 0.1 = 3 s to the first 1.9 s, and nothing when the lift-off is already
    // over.
    for (int i = 0; i < 30 && lifting(); ++i) co_await eng::wait(0.1, true);
    auto* view = dynamic_cast<SpaceView*>(opened.get());
    PlayerController* player = world.player.get();
    // TRAVEL passes as well as ORBIT, so a journey under way does not fail the check.
    t.check(view && (view->phase == Phase::ORBIT || view->phase == Phase::TRAVEL) && player && !player->visible(),
            eng::format("écran de voyage : en orbite après le décollage, le joueur caché (phase %d, joueur %s)",
                        view ? int(view->phase) : -1, player && player->visible() ? "visible" : "caché"));
    if (!view) co_return;
    // The travel button is compared with can_travel() and not with a fixed answer, so the check
    // holds whether or not a journey may start from here.
    t.check((visible(AccessKey::_land_btn(*view)) || view->phase == Phase::TRAVEL) &&
                visible(AccessKey::_travel_btn(*view)) == view->can_travel(),
            eng::format("écran de voyage : « Atterrir » offert, « Lancer le voyage » selon la règle (%s, %s)",
                        visible(AccessKey::_land_btn(*view)) ? "atterrir" : "-",
                        visible(AccessKey::_travel_btn(*view)) ? "voyage" : "-"));
    // The closing is started on the screen itself and not awaited here. From now on only the Ref
    // is read, because the raw pointer dies with the screen.
    view->start(AccessKey::_close_view(*view));
    co_await eng::wait(1.5, true);
    for (int i = 0; i < 30 && opened.get(); ++i) co_await eng::wait(0.1, true);  // slow frames
    t.check(!opened.get() && player && player->visible(), "écran de voyage : fermé, le joueur de retour");
}

// Opens the terminal twice: first by aiming and interacting as a player would, then through
// open_nav() with no journey. Between the two, an interaction aimed at nothing must change
// nothing.
eng::Task<void> run_nav_terminal_checks(SelfTest& t, ShipInterior& cabin) {
    eng::Ref<ShipInterior> alive = &cabin;
    FpsBody* walker = cabin.body.get();
    cabin.aim_at("nav");
    walker->interact_fps();
    co_await eng::next_frame();
    if (!alive.get()) co_return;
    SpaceView* view = nav_view(cabin);
    t.check(view && view->nav_mode, "terminal : l'écran de navigation s'ouvre en plein écran");
    if (view) co_await AccessKey::_close_view(*view);
    co_await eng::next_frame();
    if (!alive.get()) co_return;
    walker->look_at_point(cabin.global_position() + eng::Vec3(0.0f, 1.5f, 3.0f));
    // The state is compared before and after the interaction, so the check does not depend on
    // whether the closed terminal has already left cabin.nav.
    const bool had_terminal = cabin.nav.get() != nullptr;
    walker->interact_fps();
    t.check((cabin.nav.get() != nullptr) == had_terminal && cabin.phase == "ground" &&
                !AccessKey::_starting(cabin),
            "terminal : interagir en visant le vide ne fait rien");
    cabin.aim_at("nav");
    // With an empty journey the terminal is expected to open in ORBIT; a running one could put it
    // in another phase and change its buttons.
    if (auto* um = UniverseManager::get()) um->journey = eng::Variant::object();
    cabin.open_nav();
    co_await eng::next_frame();
    if (!alive.get()) co_return;
    view = nav_view(cabin);
    t.check(view && view->nav_mode && view->phase == Phase::ORBIT && !visible(AccessKey::_land_btn(*view)) &&
                visible(AccessKey::_close_btn(*view)),
            "terminal : en orbite, sans « Atterrir », avec « Fermer la carte »");
    if (view) co_await AccessKey::_close_view(*view);
    co_await eng::next_frame();
}

// Checks the galaxy map's static functions first, then a navigation screen built by hand under the
// HUD's parent, and the cabin's wall screen last, once the hand-made one has been queued for
// deletion.
eng::Task<void> run_travel_screen_checks(SelfTest& t, World& world, ShipInterior& cabin) {
    t.check(GalaxyMap::density(0, 0) > 0.8 && GalaxyMap::density(4000, 0) == 0.0,
            eng::format("galaxie : densité %.2f au centre, nulle hors du disque", GalaxyMap::density(0, 0)));
    const eng::Vec3 origin(0.0f);
    // With a reach of 300, "a" at 250 leaves 650 to go, "b" at -200 is reachable but leaves 1100,
    // and "c" is the goal itself but lies 900 away, so "a" is the advised hop.
    t.check(GalaxyMap::next_hop(origin, {900, 0, 0}, galaxy_systems({{"a", 250}, {"b", -200}, {"c", 900}}), 300) == "a",
            "galaxie : étape conseillée vers un système lointain");
    // The only system lies 900 away, beyond the reach of 300, and on the wrong side; an empty key
    // means no hop.
    t.check(GalaxyMap::next_hop(origin, {-900, 0, 0}, galaxy_systems({{"c", 900}}), 300).empty(),
            "galaxie : aucune étape hors de portée");

    Hud* hud = Hud::current();
    UniverseManager* um = UniverseManager::get();
    if (!hud || !hud->parent() || !um) {
        t.check(false, "écran de voyage : HUD et univers présents");
        co_return;
    }
    auto made = std::make_unique<SpaceView>();
    // Mode and world are set before add_child, so they are in place when the screen enters the
    // tree.
    made->nav_mode = true;
    made->world = &world;
    eng::Ref<eng::Node> screen = hud->parent()->add_child(std::move(made));
    co_await eng::next_frame();
    auto* view = dynamic_cast<SpaceView*>(screen.get());
    if (!view) co_return;
    view->set_galaxy_mode(true);
    GalaxyMap* map = AccessKey::_gmap(*view);
    // The button names the map it leads to, not the one on display: with the galaxy shown it reads
    // "système".
    t.check(map && map->visible() && AccessKey::_mode_btn(*view)->text() == "Carte : système",
            "écran de voyage : la carte galactique s'affiche");
    view->set_galaxy_mode(false);
    t.check(map && !map->visible(), "écran de voyage : la carte galactique se masque");

    const eng::Variant kept = um->journey;
    // Arrival in 60 s on a journey of 120 s puts the ship halfway, which is the 0.5 that the
    // progress check below expects. The real journey is kept aside and put back before the screen
    // goes.
    um->journey = {{"in_transit", true}, {"local_arrival", AccessKey::_now(*um) + 60.0}, {"duration_seconds", 120},
                   {"from_planet_id", 0}, {"to_planet_id", 0}};
    view->phase = Phase::TRAVEL;
    view->selected_key = "0.0.0.1:1";
    AccessKey::_refresh(*view);
    const bool redirect = AccessKey::_can_redirect_phase(*view);
    // Changing course in flight is offered only without an active session, so the expected answer
    // follows session_active(), and the map button must agree with it.
    t.check(redirect == !session_active() && AccessKey::_travel_btn(*view)->text() == "Changer de cap" &&
                AccessKey::_mode_btn(*view)->visible() == redirect,
            "écran de voyage : changement de cap offert en vol");
    t.check(std::abs(um->progress() - 0.5) < 0.01, eng::format("voyage : progression %.2f à mi-trajet", um->progress()));
    // Sends an update that this screen did not ask for. The screen must stay open and in TRAVEL;
    // it is looked up again after the frame because a handler could have removed it.
    um->journey_updated.emit(um->journey);
    co_await eng::next_frame();
    view = dynamic_cast<SpaceView*>(screen.get());
    t.check(view && view->is_inside_tree() && view->phase == Phase::TRAVEL,
            "écran de voyage : une mise à jour non demandée ne change pas de cap");
    um->journey = kept;
    if (screen.get()) screen->queue_free();
    co_await eng::next_frame();
    co_await wall_screen_checks(t, cabin);
}

}  // namespace tv
