#pragma once
// The clipboard that copy and paste use: the system's, through SDL, while SDL's video is up (under
// the offscreen driver SDL keeps it inside the program), and a copy held here when SDL has none to
// offer (no video: the dedicated server, tests), so that what was copied still pastes back.
#include <string>

namespace eng::clipboard {

void set_text(const std::string& text);
std::string text();

}  // namespace eng::clipboard
