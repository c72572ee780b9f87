#pragma once
// The environment of the world it sits in (a camera's own environment takes precedence).
#include <memory>

#include "engine/render/environment.h"
#include "engine/scene/node3d.h"

namespace eng {

class WorldEnvironment : public Node3D {
public:
    static constexpr uint32_t KIND = NODE_KIND_WORLD_ENVIRONMENT;
    uint32_t kinds() const override { return Node3D::kinds() | KIND; }
    WorldEnvironment() : Node3D("WorldEnvironment") {}
    explicit WorldEnvironment(std::shared_ptr<Environment> env)
        : Node3D("WorldEnvironment"), environment(std::move(env)) {}
    std::shared_ptr<Environment> environment;
};

}  // namespace eng
