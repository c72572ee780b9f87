/*
 * Holds the program's one hook table, built on first use.
 */
#include "game/core/upward_hooks.h"

namespace tv {

UpwardHooks& UpwardHooks::get() {
    static UpwardHooks table;
    return table;
}

}  // namespace tv
