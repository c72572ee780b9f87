/*
 * Keeps meshes on the CPU and makes their GPU copies and bounds on demand. mark_changed raises a
 * version number, and bounds() and gpu() each compare it with the version they last worked from,
 * redoing their work only when it differs.
 */
#include "engine/render/mesh.h"

#include <epoxy/gl.h>

#include "engine/render/gl_context.h"
#include "engine/render/gpu_layout.h"

namespace eng {

void GpuMeshBuffers::release() {
    // GL calls need a living context; without one the handles are left as they are.
    if (!gl_context_alive()) return;
    if (vao) glDeleteVertexArrays(1, &vao);
    if (vbo) glDeleteBuffers(1, &vbo);
    if (ibo) glDeleteBuffers(1, &ibo);
    if (instance_vbo) glDeleteBuffers(1, &instance_vbo);
    *this = {};
}

void Surface::generate_normals() {
    normals.assign(positions.size(), Vec3(0));
    auto tri = [&](uint32_t a, uint32_t b, uint32_t c) {
        // Clockwise front faces: the normal of (a, b, c) is (c - a) x (b - a).
        Vec3 n = glm::cross(positions[c] - positions[a], positions[b] - positions[a]);
        // The cross product is not normalised, so larger triangles weigh more in the average at a
        // shared vertex.
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    };
    if (indices.empty()) {
        for (size_t i = 0; i + 2 < positions.size(); i += 3) tri(i, i + 1, i + 2);
    } else {
        for (size_t i = 0; i + 2 < indices.size(); i += 3) tri(indices[i], indices[i + 1], indices[i + 2]);
    }
    for (auto& n : normals) n = safe_normalize(n);
}

void Surface::flip_winding() {
    // An unindexed surface first gets the indices 0, 1, 2 and so on, so the swap below can leave
    // the vertex arrays untouched.
    if (indices.empty()) {
        indices.resize(positions.size());
        for (size_t i = 0; i < indices.size(); ++i) indices[i] = uint32_t(i);
    }
    for (size_t i = 0; i + 2 < indices.size(); i += 3) std::swap(indices[i + 1], indices[i + 2]);
}

Mesh::~Mesh() {
    for (auto& g : _gpu) g.release();
}

Surface& Mesh::add_surface(Surface s) {
    _surfaces.push_back(std::move(s));
    mark_changed();
    return _surfaces.back();
}

void Mesh::mark_changed() { ++_version; }

void Mesh::bounds(Vec3& min, Vec3& max) const {
    if (_bounds_version != _version) {
        bool any = false;
        _bounds_min = _bounds_max = Vec3(0);
        for (auto& s : _surfaces)
            for (auto& p : s.positions) grow_bounds(_bounds_min, _bounds_max, p, any);
        _bounds_version = _version;
    }
    min = _bounds_min;
    max = _bounds_max;
}

const GpuMeshBuffers* Mesh::gpu(int surface) {
    if (!gl_context_alive() || surface < 0 || surface >= surface_count()) return nullptr;
    if (_gpu_version != _version) {
        // The old buffers are freed before their handles are overwritten, and all surfaces are
        // uploaded again together.
        for (auto& g : _gpu) g.release();
        _gpu.assign(_surfaces.size(), {});
        for (size_t i = 0; i < _surfaces.size(); ++i) _gpu[i] = upload_surface(_surfaces[i]);
        _gpu_version = _version;
    }
    // The pointer leads into _gpu, so it holds only until a later call uploads again.
    return &_gpu[surface];
}

}  // namespace eng
