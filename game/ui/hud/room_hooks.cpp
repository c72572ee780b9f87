/*
 * Fills the shared UpwardHooks table with functions that open, identify and leave rooms, and with
 * others that pass requests on to the HUD. Rooms travel through the table as plain nodes and are
 * cast back here, so a node of another type gets a neutral answer. The HUD is looked up at each
 * call, which lets the table be filled before a HUD exists.
 */
#include "game/ui/hud/room_hooks.h"

#include <memory>

#include "engine/core/task.h"
#include "game/core/upward_hooks.h"
#include "game/interior/analysis_report.h"
#include "game/interior/interior.h"
#include "game/interior/lab_interior.h"
#include "game/ui/hud/hud.h"
#include "game/world/world.h"

namespace tv {

namespace {

constexpr double EXIT_WAIT = 2.0;

eng::Task<void> leave_room(eng::Node* node) {
    auto* room = dynamic_cast<Interior*>(node);
    if (!room) co_return;
    eng::Ref<Interior> alive = room;
    room->leave();
    double waited = 0.0;
    // Leaving may take several frames, so this polls in steps of 0.05 until the room is gone or no
    // longer current. The limit of 2.0 ends the wait after about 40 steps.
    while (alive.get() && Interior::current == room && waited < EXIT_WAIT) {
        co_await eng::wait(0.05, true);
        waited += 0.05;
    }
}

void link_rooms(UpwardHooks& h) {
    h.current_interior = []() -> eng::Node* { return Interior::current; };
    h.interior_kind = [](eng::Node* room) -> std::string {
        // Any node that is not a lab, null included, counts as "room".
        return dynamic_cast<LabInterior*>(room) ? "lab" : "room";
    };
    h.lab_building_id = [](eng::Node* room) -> std::string {
        auto* lab = dynamic_cast<LabInterior*>(room);
        return lab ? lab->building_id : "";
    };
    h.enter_lab = [](World& world, const std::string& building_id) -> eng::Node* {
        auto room = std::make_unique<LabInterior>();
        room->building_id = building_id;
        return Interior::open(std::move(room), world);
    };
    h.exit_interior = leave_room;
    h.analysis_report = [](const std::string& code) { return AnalysisReport::report(code); };
    h.set_fps = [](eng::Node* body) {
        if (Hud* hud = Hud::current()) hud->set_fps(body);
    };
    h.board_ship = [] {
        if (Hud* hud = Hud::current()) hud->board_ship();
    };
    h.open_lab_analysis = [] {
        if (Hud* hud = Hud::current()) hud->open_lab_analysis();
    };
    h.open_lab_bench = [](const std::string& id) {
        if (Hud* hud = Hud::current()) hud->open_lab_bench(id);
    };
    h.open_lab_storage = [](const std::string& id) {
        if (Hud* hud = Hud::current()) hud->open_lab_storage(id);
    };
}

}  // namespace

void link_room_hooks() {
    UpwardHooks& h = UpwardHooks::get();
    link_rooms(h);
}

}  // namespace tv
