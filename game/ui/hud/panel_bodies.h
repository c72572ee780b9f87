#pragma once
// The bodies of the HUD's panels by panel name: the title each panel shows and the builder that
// fills its body. One table, so that a panel gains its body in one line.
#include <memory>
#include <string>

#include "engine/ui/control.h"

namespace tv {

class Hud;

struct PanelBody {
    bool known = false;  // a panel name of the table
    std::string title;
    // The body to show, or null when the builder filled the host's body itself.
    std::unique_ptr<eng::Control> body;
};

PanelBody build_panel_body(const std::string& name, Hud& hud);

}  // namespace tv
