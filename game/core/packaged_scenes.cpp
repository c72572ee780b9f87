/*
 * Keeps one map from scene path to factory for the whole program.
 */
#include "game/core/packaged_scenes.h"

#include <map>

namespace tv {

namespace {

std::map<std::string, SceneFactory>& registry() {
    // Created on first use, so registration works however early it is called.
    static std::map<std::string, SceneFactory> scenes;
    return scenes;
}

}  // namespace

// Registering a path again replaces its earlier factory.
void register_packaged_scene(const std::string& path, SceneFactory factory) { registry()[path] = std::move(factory); }

bool packaged_scene_exists(const std::string& path) { return registry().count(path) != 0; }

std::unique_ptr<eng::Node> instantiate_packaged_scene(const std::string& path) {
    auto it = registry().find(path);
    // An empty factory also gives null, although packaged_scene_exists answers true for its path.
    return it == registry().end() || !it->second ? nullptr : it->second();
}

}  // namespace tv
