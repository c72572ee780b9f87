/*
 * Keeps one process-wide flag, false until set_gl_context_alive raises it.
 */
#include "engine/render/gl_context.h"

namespace eng {

namespace {
bool g_alive = false;
}

bool gl_context_alive() { return g_alive; }
void set_gl_context_alive(bool alive) { g_alive = alive; }

}  // namespace eng
