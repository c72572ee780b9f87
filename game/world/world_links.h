#pragma once
// What the planet world reads of the universe client (through GameManager's neighbours, which
// the universe client fills) and of the web service client. Without those services: planet 0,
// no manifest, signed out, no calls.
#include <string>

#include "engine/core/signal.h"
#include "engine/core/variant.h"

namespace tv {

int displayed_planet();
int current_planet();
bool universe_has_manifest();
bool story_mode_on();

// NetworkManager.is_logged_in(), universe_call and universe_response.
bool service_logged_in();
void service_call(const std::string& method, const std::string& path, const eng::Variant& body,
                  const std::string& tag);
eng::Signal<std::string, int, eng::Variant>* universe_response_signal();

}  // namespace tv
