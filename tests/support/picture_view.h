#pragma once
// An off-screen view lit like a clear day, for tests that take pictures of game objects: colour
// background, soft ambient light, a shadowed sun from above and behind, ACES and glow. The
// caller adds the camera. Header-only, so only test programs that link the scene module use it.
#include "engine/render/environment.h"
#include "engine/scene/light_3d.h"
#include "engine/scene/sub_viewport.h"
#include "engine/scene/world_environment.h"

namespace tvtest {

inline eng::SubViewport* add_picture_view(eng::Node* parent, int width, int height, const eng::Vec4& background,
                                          const eng::Vec4& ambient) {
    auto* view = parent->add_new_child<eng::SubViewport>("View");
    view->size = {width, height};
    view->msaa = 4;
    auto env = std::make_shared<eng::Environment>();
    env->background = eng::Background::Color;
    env->background_color = background;
    env->ambient_light_color = ambient;
    env->ambient_light_energy = 0.6f;
    env->tonemap_mode = eng::ToneMapper::Aces;
    env->glow_enabled = true;
    view->add_new_child<eng::WorldEnvironment>(env);
    auto* sun = view->add_new_child<eng::DirectionalLight3D>();
    sun->light_energy = 2.2f;
    sun->shadow_enabled = true;
    sun->look_at({-0.5f, -1.0f, -0.35f});
    return view;
}

}  // namespace tvtest
