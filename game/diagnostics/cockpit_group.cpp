// The cockpit group, on the cabin that the universe group boarded through the pause menu: standing
// at the console, aiming at controls and at nothing, the reach of 2.5 m, the console's rules,
// the refused take-off, the engine start and the lift-off; then, on the flight it starts, the
// stages of cockpit_stages.h. It leaves through the airlock, so the groups after it find the
// player outside.
#include <algorithm>
#include <string>

#include "engine/core/format.h"
#include "engine/core/scene_tree.h"
#include "engine/core/text.h"
#include "game/diagnostics/check_groups.h"
#include "game/diagnostics/cockpit_stages.h"
#include "game/diagnostics/self_test.h"
#include "game/interior/fps_body.h"
#include "game/player/player_controller.h"
#include "game/ship/flight.h"
#include "game/ship/live_window.h"
#include "game/ship/ship_interior.h"
#include "game/ui/hud/hud.h"
#include "game/universe/universe_manager.h"
#include "game/world/world.h"

namespace tv {

namespace {

void stand(ShipInterior& cabin, const eng::Vec3& local, const eng::Vec3& look) {
    FpsBody* walker = cabin.body.get();
    walker->velocity = eng::Vec3(0.0f);
    walker->set_global_position(cabin.global_position() + local);
    walker->look_at_point(cabin.global_position() + look);
}

std::string prompt(ShipInterior& cabin) { return cabin.body.get() ? cabin.body.get()->prompt_fps() : ""; }

}  // namespace

eng::Task<void> entered(eng::Ref<ShipInterior> cabin) {
    for (int i = 0; i < 60 && cabin.get() && cabin.get()->busy; ++i) co_await eng::wait(0.1, true);
}

eng::Task<void> left_interior() {
    for (int i = 0; i < 60 && Interior::current; ++i) co_await eng::wait(0.1, true);
}

namespace {

// What the front window's last picture shows, read from the picture itself: the share of its
// pixels lit like a sky, the ground or a planet, and the stars (bright points on a dark sky).
struct WindowPicture {
    float lit = 0.0f;
    int stars = 0;
    uint64_t fingerprint = 0;  // tells a picture drawn again apart from a frozen one
    // The larger of the lit share and the star field (50 stars count as a full one).
    float measure() const { return std::max(lit, std::min(1.0f, float(stars) / 50.0f)); }
};

float luminance(const uint8_t* px) { return (0.2126f * px[0] + 0.7152f * px[1] + 0.0722f * px[2]) / 255.0f; }

WindowPicture look_at_window(const eng::Image& image) {
    WindowPicture seen;
    const int w = image.width(), h = image.height();
    if (image.empty()) return seen;
    const uint8_t* px = image.data().data();
    auto lum = [&](int x, int y) { return luminance(px + 4 * (size_t(y) * w + x)); };
    size_t lit = 0;
    seen.fingerprint = 1469598103934665603ull;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float l = lum(x, y);
            if (l > 0.2f) ++lit;
            seen.fingerprint = (seen.fingerprint ^ px[4 * (size_t(y) * w + x) + 1]) * 1099511628211ull;
            // A star: a bright point well above the sky three pixels away on every side.
            if (l > 0.45f && x >= 3 && y >= 3 && x < w - 3 && y < h - 3) {
                const float around = std::max(std::max(lum(x - 3, y), lum(x + 3, y)), std::max(lum(x, y - 3), lum(x, y + 3)));
                if (around < l - 0.2f && l >= lum(x - 1, y) && l >= lum(x, y - 1) && l > lum(x + 1, y) && l > lum(x, y + 1))
                    ++seen.stars;
            }
        }
    }
    seen.lit = float(double(lit) / (double(w) * h));
    return seen;
}

// The picture of the phase before, so that a window that stopped drawing fails the next phase.
uint64_t g_last_window_picture = 0;

}  // namespace

eng::Task<void> _window_check(SelfTest& t, eng::Ref<ShipInterior> cabin, std::string phase_name) {
    LiveWindow* w = cabin.get() ? cabin.get()->window.get() : nullptr;
    t.check(w && w->cam && w->cam->environment && w->cam->environment->sky_material,
            eng::format("verrière (%s) : caméra et environnement", phase_name));
    // Each phase shows another view: the window's picture must change from the last phase's
    // within a few frames, or the window has stopped drawing.
    eng::Ref<LiveWindow> window = w;
    WindowPicture seen;
    for (int frame = 0; frame <= 10 && window.get() && window.get()->viewport; ++frame) {
        seen = look_at_window(window.get()->picture());
        if (seen.fingerprint != g_last_window_picture) break;
        co_await eng::next_frame();
    }
    const bool drawn_again = seen.fingerprint != g_last_window_picture;
    g_last_window_picture = seen.fingerprint;
    t.check(seen.measure() > 0.05f && drawn_again,
            eng::format("verrière (%s) : ciel / étoiles visibles (%.2f%s)", phase_name, seen.measure(),
                        drawn_again ? "" : ", image figée"));
}

eng::Task<void> run_cockpit_group(SelfTest& t, World& world) {
    SelfTest::print_line("--- intérieur / pilotage ---");
    auto* cabin = dynamic_cast<ShipInterior*>(Interior::current);
    if (!cabin) {
        co_await eng::wait(0.8, true);
        cabin = dynamic_cast<ShipInterior*>(Interior::current);
    }
    // The walker is made once the fade to black is over, which slow frames stretch.
    eng::Ref<ShipInterior> alive = cabin;
    if (cabin) co_await entered(alive);
    cabin = alive.get();
    FpsBody* walker = cabin ? cabin->body.get() : nullptr;
    if (!cabin || !walker) {
        t.check(false, "cabine : le joueur est à bord");
        co_return;
    }
    CockpitRun run{t, world, alive};
    run.boarding = cabin->exterior_pos;
    Hud* hud = Hud::current();
    const eng::Vec3 local = walker->position();
    t.check(walker->enabled && flown_standing<FpsBody, ShipInterior> && local.z < -1.0f,
            eng::format("cabine : debout au poste de pilotage (z %.1f)", local.z));
    cabin->leave_controls();
    PlayerController* player = world.player.get();
    t.check(walker->camera && walker->camera->current() && player && !player->visible(),
            "cabine : la caméra du marcheur est active, le joueur du monde caché");
    t.check(hud && hud->fps.get() == walker, "cabine : le HUD suit le marcheur");
    cabin->aim_at("door");
    t.check(prompt(*cabin) == "Sortir du vaisseau", "cabine : la porte propose « Sortir du vaisseau »");
    cabin->aim_at("nav");
    const Usable* aimed = walker->aimed_usable();
    t.check(aimed && aimed->id == "nav" && eng::text::starts_with(prompt(*cabin), "Terminal de navigation"),
            "cabine : le terminal visé est désigné");
    stand(*cabin, {0, 0.1f, 0}, {0, 1.5f, 3.0f});
    t.check(prompt(*cabin).empty() && !walker->nearest_usable(), "cabine : viser le vide ne désigne rien");
    stand(*cabin, {1.7f, 0.1f, 0}, {-2.3f, 1.2f, 0});
    t.check(prompt(*cabin).empty(), "cabine : une commande à 4 m est hors de portée (2,5 m)");
    co_await run_nav_terminal_checks(t, *cabin);
    if (!alive.get()) co_return;

    cabin->aim_at("console");
    t.check(prompt(*cabin) == "Initialiser les moteurs", "console : « Initialiser les moteurs » au sol");
    UniverseManager* um = UniverseManager::get();
    if (um) {
        run.journey = um->journey;
        run.planet_id = um->planet_id;
        run.manifest = um->manifest;
        um->journey = eng::Variant::object();
    }
    t.check(walker->camera->current() && hud && hud->fps.get() == walker && walker->enabled && !cabin->flight.get(),
            "console : au sol, sans vol");
    const bool took_off = co_await cabin->takeoff();
    t.check(!took_off && cabin->phase == "ground" && !cabin->flight.get(),
            "console : décollage refusé moteurs éteints");
    co_await _window_check(t, alive, "au sol");
    if (!alive.get()) co_return;
    cabin->engine_time = 0.05;
    walker->interact_fps();
    co_await eng::wait(0.3, true);
    for (int i = 0; i < 20 && alive.get() && !cabin->engines; ++i) co_await eng::wait(0.1, true);  // slow frames
    co_await eng::next_frame();  // the labels are rewritten every frame
    t.check(alive.get() && cabin->engines && prompt(*cabin) == "Décoller",
            eng::format("console : moteurs prêts, « %s »", alive.get() ? prompt(*cabin) : std::string()));
    walker->interact_fps();
    // Looked at every frame: on slow frames the lift can end between two timed looks, and the
    // window is back at 0 m once the flight takes over.
    float rose = 0.0f;
    bool lifted = false;
    for (int i = 0; i < 600 && alive.get() && rose <= 0.0f; ++i) {
        co_await eng::next_frame();
        if (!alive.get()) break;
        const bool lifting = cabin->phase == "lifting";
        lifted = lifted || lifting;
        if (lifting && cabin->window.get()) rose = std::max(rose, cabin->window->lift);
        if (lifted && !lifting) break;
    }
    t.check(alive.get() && lifted && rose > 0.0f, eng::format("décollage : le vaisseau s'élève (%.2f m)", rose));
    if (!alive.get()) co_return;
    co_await _window_check(t, alive, "décollage");
    if (!alive.get()) co_return;
    if (co_await run_cockpit_takeoff_checks(run)) {
        co_await run_cockpit_console_checks(run);
        if (run.alive()) co_await run_travel_screen_checks(t, world, *cabin);
        if (run.alive()) co_await run_cockpit_cabin_checks(run);
        if (run.alive()) co_await run_cosmos_checks(t, *alive.get(), *run.flight.get());
        if (run.alive()) co_await run_cockpit_held_checks(run);
        run_shared_wheel_checks(t);
        if (run.alive()) co_await run_cockpit_hull_checks(run);
        if (run.alive()) co_await run_cockpit_arrival_checks(run);
    }
    if (um) {
        um->journey = run.journey;
        um->planet_id = run.planet_id;
        um->manifest = run.manifest;
    }
    // Whatever stopped the stages, the player leaves through the airlock.
    if (!alive.get() || !Interior::current) co_return;
    cabin->leave_controls();
    cabin->aim_at("door");
    walker->interact_fps();
    co_await eng::wait(1.6, true);
    co_await left_interior();
}

}  // namespace tv
