// The shared wheel of a crewed ship, on a ship state of its own: one pilot at a time, only the
// pilot turns it, a pilot who leaves frees it, and the pilot travels with the state's dictionary.
#include "game/diagnostics/check_groups.h"
#include "game/diagnostics/self_test.h"
#include "game/ship/ship_state.h"

namespace tv {

void run_shared_wheel_checks(SelfTest& t) {
    ShipState s;
    s.board(2);
    s.board(3);
    s.phase = "flight";
    const bool first = s.press_lever(2, "wheel", 1.0).ok;
    const bool second = s.press_lever(3, "wheel", 1.0).ok;
    t.check(first && !second && s.wheel_pilot == 2, "volant partagé : un seul pilote (2), le second refusé");
    const bool other_turns = s.press_lever(3, "wx", 1.0).ok;
    const bool pilot_turns = s.press_lever(2, "wx", 0.5).ok;
    t.check(!other_turns && pilot_turns && s.wheel_x == 0.5, "volant partagé : seul le pilote le tourne (0.5)");
    s.unboard(2);
    const bool freed = s.wheel_pilot == 0 && s.wheel_x == 0.0;
    t.check(freed && s.press_lever(3, "wheel", 1.0).ok, "volant partagé : le pilote descendu le libère pour 3");
    ShipState copy;
    copy.apply_dict(s.to_dict());
    t.check(copy.wheel_pilot == 3, "volant partagé : le dictionnaire d'état porte le pilote (3)");
}

}  // namespace tv
