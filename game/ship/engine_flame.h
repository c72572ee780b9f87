#pragma once
// EngineFlame: the exhaust of a ship — two nested cones and a glow sphere drawn additively with one
// flickering flame program. One power value, 0..1.5, sets how long, wide and bright it burns.
// The cones lie along the node's z axis, wide end at the origin, tip towards -z, so a flame placed
// at a ship's tail streams out behind it.
#include <array>
#include <memory>

#include "engine/render/material.h"
#include "engine/scene/mesh_instance_3d.h"
#include "engine/scene/node3d.h"

namespace tv {

class EngineFlame : public eng::Node3D {
public:
    static constexpr float MAX_POWER = 1.5f;

    explicit EngineFlame(float length = 3.0f, float radius = 0.45f, unsigned layer = 1);

    float length;
    float radius;
    float power = 0.3f;
    unsigned layer;

    // The only control; before the pieces exist the value is kept and applied when they are built.
    void set_power(float p);

    void enter_tree() override;

private:
    friend struct AccessKey;
    void _build();
    eng::MeshInstance3D* _piece(size_t slot, std::shared_ptr<eng::Mesh> mesh, const eng::Vec3& tint, float seed);

    eng::MeshInstance3D* _sheath = nullptr;
    eng::MeshInstance3D* _core = nullptr;
    eng::MeshInstance3D* _glow = nullptr;
    std::array<std::shared_ptr<eng::ShaderMaterial>, 3> _mats;  // sheath, core, glow
};

}  // namespace tv
