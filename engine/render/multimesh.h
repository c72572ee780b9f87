#pragma once
// Many copies of one mesh in a single draw, each with its own transform and colour.
#include <memory>
#include <vector>

#include "engine/render/mesh.h"

namespace eng {

class MultiMesh : public Object {
public:
    ~MultiMesh() override;
    std::shared_ptr<Mesh> mesh;

    void set_instance_count(int count);
    int instance_count() const { return int(_transforms.size()); }
    // Fewer than instance_count drawn; -1 draws all.
    int visible_instance_count = -1;
    void set_instance_transform(int i, const Transform3D& t);
    const Transform3D& instance_transform(int i) const { return _transforms[i]; }
    // sRGB-encoded RGBA, multiplied into the albedo when the material uses vertex colours.
    void set_instance_color(int i, const Vec4& c);
    Vec4 instance_color(int i) const { return _colors[i]; }
    void bounds(Vec3& min, Vec3& max) const;

    // Vertex arrays of the mesh with this multimesh's instance buffer; null without GL.
    const GpuMeshBuffers* gpu(int surface);
    int draw_count() const;
    // Instances per draw of gpu(): small meshes in great numbers are merged into one vertex
    // buffer (software GL pays a lot per instance), drawn once.
    int gpu_instances() const { return _baked ? 1 : draw_count(); }
    // Changes whenever the instances' count or transforms do (the renderer keeps shadows until then).
    uint64_t placement_version() const { return _placement_version; }
    static constexpr int BAKE_MAX_MESH_VERTICES = 64;
    static constexpr int BAKE_MIN_INSTANCES = 256;

private:
    std::vector<Transform3D> _transforms;
    std::vector<Vec4> _colors;
    std::vector<GpuMeshBuffers> _gpu;
    uint64_t _mesh_version = 0;
    const Mesh* _mesh_seen = nullptr;
    bool _instances_dirty = true;
    uint64_t _placement_version = 1;
    bool _baked = false;
    int _baked_count = 0;
    mutable bool _bounds_dirty = true;
    mutable const Mesh* _bounds_mesh = nullptr;
    mutable uint64_t _bounds_mesh_version = 0;
    mutable Vec3 _bounds_min{0}, _bounds_max{0};
};

}  // namespace eng
