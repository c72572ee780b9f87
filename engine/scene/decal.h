#pragma once
// A decal tints what lies inside its box, projected along its -y.
#include "engine/render/texture.h"
#include "engine/scene/visual_instance_3d.h"

namespace eng {

class Decal : public VisualInstance3D {
public:
    Decal() : VisualInstance3D("Decal") {}
    explicit Decal(std::string name) : VisualInstance3D(std::move(name)) {}
    Vec3 size{2, 2, 2};
    std::shared_ptr<Texture> texture_albedo;
    Vec4 modulate{1, 1, 1, 1};
    float albedo_mix = 1.0f;
    float upper_fade = 0.3f;
    float lower_fade = 0.3f;
    bool distance_fade_enabled = false;
    float distance_fade_begin = 40.0f;
    float distance_fade_length = 10.0f;
    void add_to_scene(RenderScene& scene) override;
};

}  // namespace eng
