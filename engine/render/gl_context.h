#pragma once
// Whether a GL context is current on this thread. The app sets it when it makes its context and
// clears it before destroying it; GPU objects are made lazily only while it is set, so the same
// scene objects live with no GL device at all (dedicated server, unit tests).
namespace eng {

bool gl_context_alive();
void set_gl_context_alive(bool alive);

}  // namespace eng
