#pragma once
// Scenes loaded by their packaged path ("scenes/buildings/laboratory", ...): each area registers
// the C++ factory that builds its scene, and callers instantiate by path.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/node.h"

namespace tv {

using SceneFactory = std::function<std::unique_ptr<eng::Node>()>;

void register_packaged_scene(const std::string& path, SceneFactory factory);
bool packaged_scene_exists(const std::string& path);
// Null when no scene is registered under that path.
std::unique_ptr<eng::Node> instantiate_packaged_scene(const std::string& path);

}  // namespace tv
