#pragma once
// What the planet world needs of the web service client, reached through hooks that start-up
// fills and tests set until that client exists in this tree. Unset hooks mean "signed out, no
// service". The universe's planet numbers come from GameManager's neighbours.
#include <functional>
#include <string>

#include "engine/core/signal.h"
#include "engine/core/variant.h"

namespace tv {

struct WorldLinks {
    std::function<bool()> is_logged_in;  // NetworkManager.is_logged_in()
    // NetworkManager.universe_call(method, path, body, tag)
    std::function<void(const std::string&, const std::string&, const eng::Variant&, const std::string&)> universe_call;
    // NetworkManager.universe_response(tag, status, data)
    eng::Signal<std::string, int, eng::Variant>* universe_response = nullptr;
};

WorldLinks& world_links();

// UniverseManager facts as GameManager's neighbours give them (0, 0 and false without a universe).
int displayed_planet();
int current_planet();
bool universe_has_manifest();
bool story_mode_on();

}  // namespace tv
