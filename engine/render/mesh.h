#pragma once
// CPU-side meshes: surfaces of vertex arrays with their material. They live without any GL device;
// the GPU copy is made on first draw while a context exists and remade after a change.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/math.h"

namespace eng {

class Material;

enum class PrimitiveType { Triangles, Lines, LineStrip };

struct GpuMeshBuffers {
    unsigned vao = 0, vbo = 0, ibo = 0, instance_vbo = 0;
    int index_count = 0, vertex_count = 0;
    void release();
};

struct Surface {
    PrimitiveType primitive = PrimitiveType::Triangles;
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;   // empty: flat up
    std::vector<Vec4> colors;    // sRGB-encoded RGBA; empty: white
    std::vector<Vec2> uvs;       // empty: zero
    std::vector<uint32_t> indices;  // empty: vertices in order
    std::shared_ptr<Material> material;

    // Face normals averaged per vertex (triangles only).
    void generate_normals();
    // Swaps the winding of every triangle.
    void flip_winding();
};

// Grows the box [lo, hi] to hold p; the first point (any still false) starts it.
inline void grow_bounds(Vec3& lo, Vec3& hi, const Vec3& p, bool& any) {
    lo = any ? glm::min(lo, p) : p;
    hi = any ? glm::max(hi, p) : p;
    any = true;
}

class Mesh : public Object {
public:
    ~Mesh() override;
    std::vector<Surface>& surfaces() { return _surfaces; }
    const std::vector<Surface>& surfaces() const { return _surfaces; }
    int surface_count() const { return int(_surfaces.size()); }
    Surface& add_surface(Surface s);
    // Call after editing surfaces in place so the GPU copy is remade.
    void mark_changed();
    uint64_t version() const { return _version; }
    // Bounds of every position (zero box when empty), kept until the next mark_changed.
    void bounds(Vec3& min, Vec3& max) const;

    // The GPU buffers of one surface, uploading when missing or stale; null without GL.
    const GpuMeshBuffers* gpu(int surface);

private:
    std::vector<Surface> _surfaces;
    std::vector<GpuMeshBuffers> _gpu;
    uint64_t _version = 1, _gpu_version = 0;
    mutable uint64_t _bounds_version = 0;
    mutable Vec3 _bounds_min{0}, _bounds_max{0};
};

}  // namespace eng
