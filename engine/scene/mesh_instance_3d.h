/*
 * Two drawable nodes, one for a single mesh and one for many instances through a multimesh. Both
 * may be built empty and given their resource later, since it is read afresh on each
 * add_to_scene() call.
 */
#pragma once
#include "engine/render/mesh.h"
#include "engine/render/multimesh.h"
#include "engine/scene/visual_instance_3d.h"

namespace eng {

class MeshInstance3D : public GeometryInstance3D {
public:
    MeshInstance3D() : GeometryInstance3D("MeshInstance3D") {}
    explicit MeshInstance3D(std::string name, std::shared_ptr<Mesh> m = nullptr)
        : GeometryInstance3D(std::move(name)), mesh(std::move(m)) {}
    // May be shared between nodes; null draws nothing.
    std::shared_ptr<Mesh> mesh;
    void add_to_scene(RenderScene& scene) override;
};

class MultiMeshInstance3D : public GeometryInstance3D {
public:
    MultiMeshInstance3D() : GeometryInstance3D("MultiMeshInstance3D") {}
    explicit MultiMeshInstance3D(std::string name, std::shared_ptr<MultiMesh> m = nullptr)
        : GeometryInstance3D(std::move(name)), multimesh(std::move(m)) {}
    std::shared_ptr<MultiMesh> multimesh;
    void add_to_scene(RenderScene& scene) override;
};

}  // namespace eng
