// The ship exit checks that close the interface group: boarding through the HUD, the pause menu's
// way out of the ship, leaving the controls, the door's airlock cycle, the ramp lowered for a
// walker in the airlock and the walk down it, the outside view (ship_third_checks.cpp), and the
// airlock's fail-safe.
#include <cmath>
#include <string>

#include "engine/core/format.h"
#include "engine/core/scene_tree.h"
#include "engine/input/input.h"
#include "game/diagnostics/access_key.h"
#include "game/diagnostics/check_groups.h"
#include "game/diagnostics/self_test.h"
#include "game/interior/fps_body.h"
#include "game/player/player_controller.h"
#include "game/ship/flight.h"
#include "game/ship/ship_interior.h"
#include "game/ui/hud/hud.h"
#include "game/universe/universe_manager.h"
#include "game/world/world.h"

namespace tv {

// The entry's two fades take 1 s, or longer on a machine whose frames are slow enough that the
// fades span more frames than that.
eng::Task<ShipInterior*> board_and_settle(Hud& hud) {
    // The cast gives null when boarding returns nothing or another kind of object.
    auto* cabin = dynamic_cast<ShipInterior*>(hud.board_ship());
    // The cabin may go away during the waits below, so the result is read back through this
    // reference and not from the raw pointer. Callers must expect null.
    eng::Ref<ShipInterior> alive = cabin;
    co_await eng::wait(1.0, true);
    co_await entered(alive);
    co_return alive.get();
}

namespace {

// The position is in the cabin's own space. The velocity is cleared so that movement from before
// does not carry the walker off the new spot. Without a walker nothing happens.
void put_walker(ShipInterior& cabin, const eng::Vec3& local) {
    if (FpsBody* walker = cabin.body.get()) {
        walker->velocity = eng::Vec3(0.0f);
        walker->set_position(local);
    }
}

// Given to the cabin's `start`, so the takeoff runs beside the checks while they poll for the
// flight.
eng::Task<void> take_off(ShipInterior* cabin) { co_await cabin->takeoff(); }

// Being outside takes both halves: no interior is current, and the player exists and is visible
// again.
bool outside(World& world) {
    PlayerController* p = world.player.get();
    return !Interior::current && p && p->visible();
}

}  // namespace

eng::Task<void> run_ship_exit_checks(SelfTest& t) {
    SelfTest::print_line("--- sortie du vaisseau ---");
    auto* world = dynamic_cast<World*>(t.world.get());
    Hud* hud = Hud::current();
    PlayerController* player = world ? world->player.get() : nullptr;
    if (!world || !hud || !player) {
        t.check(false, "sortie : monde, HUD et joueur présents");
        co_return;
    }
    // The exits below leave the player elsewhere; this position is put back at the end, so later
    // checks start from where they would have.
    const eng::Vec3 kept = player->global_position();

    ShipInterior* cabin = co_await board_and_settle(*hud);
    t.check(cabin && Interior::current == cabin && cabin->body.get() && !cabin->busy,
            "sortie : embarquement par le HUD");
    UniverseManager* um = UniverseManager::get();
    const eng::Variant journey = um ? um->journey : eng::Variant::object();
    // The journey is emptied for the length of these checks and restored on the last lines. A
    // return added in between would have to restore it too.
    if (um) um->journey = eng::Variant::object();
    if (cabin) {
        cabin->engines = true;
        cabin->start(take_off(cabin));
        co_await t._wait_flight();
        t.check(Flight::current && cabin->flight.get() == Flight::current, "sortie : le vaisseau a décollé");
        hud->open_pause_menu();
        // The menu entry is only looked at here, then the game resumes; leaving through it is
        // tried on the second boarding.
        t.check(AccessKey::_pause_exit(*hud) && AccessKey::_pause_exit(*hud)->visible(), "sortie : « Sortir du vaisseau » au menu de pause");
        hud->resume_game();
        cabin->leave_controls();
        co_await eng::next_frame();
        FpsBody* walker = cabin->body.get();
        // The HUD must hold the very walker of this cabin, enabled again, and no flight may
        // remain.
        t.check(!Flight::current && walker && hud->fps.get() == walker && walker->enabled,
                "sortie : quitter les commandes rend le marcheur");
        // The door is used through the HUD's interaction, as a player would, whereas the fail-safe
        // check further down starts the airlock exit directly.
        cabin->aim_at("door");
        hud->interact();
        co_await eng::wait(3.8, true);
        // The fixed wait is followed by one for the actual exit, so a slow machine does not fail
        // the check below.
        co_await left_interior();
        t.check(outside(*world) && !hud->fps.get() && eng::Input::get().mouse_mode() == eng::Input::MouseMode::Visible,
                "sortie : par le sas, dehors, la souris libre");
    }
    cabin = co_await board_and_settle(*hud);
    if (cabin) {
        put_walker(*cabin, eng::Vec3(0.0f, 0.1f, -3.2f));
        cabin->engines = true;
        cabin->start(take_off(cabin));
        co_await t._wait_flight();
        hud->open_pause_menu();
        AccessKey::_pause_exit_interior(*hud);
        co_await eng::wait(1.0, true);
        co_await left_interior();
    }
    // The pause is tested as well: the menu was opened in flight and nothing here calls
    // `resume_game`, so the exit itself has to lift it.
    t.check(outside(*world) && !Flight::current && !t.tree()->paused(),
            "sortie : le menu de pause fait sortir du vaisseau en vol");

    cabin = co_await board_and_settle(*hud);
    if (cabin) {
        // The walker may leave and the cabin vanish during a wait, so this reference is tested
        // before `cabin` is used again.
        eng::Ref<ShipInterior> alive = cabin;
        put_walker(*cabin, {0.0f, 0.1f, 5.5f});
        co_await eng::wait(1.2, true);
        eng::Node3D* hinge = alive.get() ? AccessKey::_hinge(*alive.get()).get() : nullptr;
        // The turn about x read from the hinge's up axis, which says past 90 degrees too.
        const float angle = hinge ? std::atan2(hinge->basis()[1].z, hinge->basis()[1].y) : 0.0f;
        t.check(alive.get() && cabin->ramp_open && angle > 1.5f,
                eng::format("sortie : rampe abaissée pour un marcheur dans le sas (%.2f rad)", angle));
        // Moves the walker further along z and lower, onto the ramp, where the exit on foot should
        // follow.
        if (alive.get()) put_walker(*cabin, {0.0f, -0.3f, 7.9f});
        co_await eng::wait(1.2, true);
        co_await left_interior();
        eng::Node3D* parked = world->ship.get();
        // Without a parked ship the foot is at infinity, so the distance test below cannot pass.
        const eng::Vec3 foot = parked ? parked->global_transform().xform(World::BOARDING_POINT) : eng::Vec3(INFINITY);
        t.check(outside(*world) && glm::length(player->global_position() - foot) < 3.0f,
                "sortie : à pied, au pied de la rampe");
    } else {
        // A failed boarding is reported under the name of the first skipped check, so the skipped
        // block does not go unnoticed.
        t.check(false, "sortie : rampe abaissée pour un marcheur dans le sas");
    }
    co_await run_ship_third_checks(t, *world, *hud);

    cabin = co_await board_and_settle(*hud);
    if (cabin) {
        // A 99 s cycle cannot finish within the 1.8 s wait, while the fail-safe is due after 0.6
        // s, so an exit seen in that time comes from the fail-safe.
        cabin->cycle_time = 99.0;
        cabin->failsafe_time = 0.6;
        // Half a metre from the door along z, so that the walker stands close to it when the exit
        // starts.
        put_walker(*cabin, cabin->door_pos + eng::Vec3(0.0f, 0.1f, -0.5f));
        cabin->start(cabin->airlock_exit());
        co_await eng::wait(1.8, true);
        co_await left_interior();
    }
    t.check(outside(*world) && !t.tree()->paused(), "sortie : le sas de secours fait sortir le joueur");
    if (um) um->journey = journey;
    player->set_global_position(kept);
}

}  // namespace tv
