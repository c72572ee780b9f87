#pragma once
// The twelve global services: nodes created under the tree root before the first screen, in
// start-up order, each reached by its class (GameManager::get() and so on) for the whole run.
// Start-up knows every service, so it sits beside main.cpp, above every folder.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/scene_tree.h"

namespace tv {

struct ServiceSlot {
    std::string name;
    // Creates the service under the root and starts it; empty for a service not built yet.
    std::function<void(eng::Node& root, const std::vector<std::string>& user_args)> create;
};

// Every service in start-up order.
const std::vector<ServiceSlot>& service_slots();

// The command-line user options: every argument after the program name.
std::vector<std::string> user_args_from(int argc, char** argv);

// Creates and starts the services that exist, in order. Call once, before the first scene is set.
void start_services(eng::SceneTree& tree, const std::vector<std::string>& user_args);

}  // namespace tv
