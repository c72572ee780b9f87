#pragma once
// The root of the packaged laboratory scene: an exterior built from procedural shapes, with a
// floating hologram ring; the on-foot player finds it through the group "building" and enters it.
#include <string>

#include "engine/scene/mesh_instance_3d.h"
#include "game/inventory/building_data.h"

namespace tv {

class Laboratory : public eng::Node3D {
public:
    static inline const eng::Vec3 HULL{0.75f, 0.8f, 0.86f};
    static inline const eng::Vec3 DARK{0.08f, 0.12f, 0.18f};
    static inline const eng::Vec3 CYAN{0.18f, 0.83f, 0.88f};
    static inline const eng::Vec3 TURQUOISE{0.2f, 0.83f, 0.65f};
    static inline const std::string& GROUP = LABORATORY_GROUP;

    Laboratory() : eng::Node3D("Laboratory") {}

    eng::Ref<eng::MeshInstance3D> ring;
    double t = 0.0;  // seconds since the laboratory entered the scene

    void enter_tree() override;
    void process(double dt) override;

private:
    void _build_exterior();
    bool _built = false;
};

}  // namespace tv
