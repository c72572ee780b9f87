#pragma once
// The planet's environment scene: sky, ambient light, fog, glow, tone mapping, the sun and a cool
// fill light, built in code when the scene enters the tree, and the DayNight that drives them.
#include <memory>

#include "engine/core/object.h"
#include "engine/scene/node3d.h"

namespace eng {
class DirectionalLight3D;
class Environment;
class ShaderMaterial;
}  // namespace eng

namespace tv {

class DayNight;

class EnvironmentSetup : public eng::Node3D {
public:
    static constexpr const char* SKY_SHADER = "shaders/sky.glsl";

    EnvironmentSetup() : eng::Node3D("Environment") {}

    eng::Ref<eng::DirectionalLight3D> sun;
    eng::Ref<eng::DirectionalLight3D> fill;
    eng::Ref<DayNight> daynight;
    std::shared_ptr<eng::Environment> environment;
    std::shared_ptr<eng::ShaderMaterial> sky_material;

    void enter_tree() override;

private:
    void _build();
    bool _built = false;
};

// The packaged environment scene.
std::unique_ptr<EnvironmentSetup> make_environment_scene();

}  // namespace tv
