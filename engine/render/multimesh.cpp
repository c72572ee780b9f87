/*
 * Keeps per-instance transforms and colours on the CPU and turns them into GPU buffers when gpu()
 * is called. The setters only raise flags; gpu() compares those, the mesh pointer and the mesh
 * version with what it last uploaded and rebuilds what is stale. It also picks between an instance
 * buffer and one baked vertex buffer, and gpu_instances() answers for the form picked last, so
 * gpu() has to be called first. bounds() has its own flag and cache.
 */
#include "engine/render/multimesh.h"

#include <algorithm>

#include "engine/render/gl_context.h"
#include "engine/render/gpu_layout.h"

namespace eng {

MultiMesh::~MultiMesh() {
    for (auto& g : _gpu) g.release();
}

// Resets all instances to the default transform and white, even when the count stays the same, so
// it has to come before the setters. A negative count gives an empty set.
void MultiMesh::set_instance_count(int count) {
    _transforms.assign(std::max(count, 0), Transform3D());
    _colors.assign(std::max(count, 0), Vec4(1));
    _instances_dirty = true;
    ++_placement_version;
    _bounds_dirty = true;
}

void MultiMesh::set_instance_transform(int i, const Transform3D& t) {
    if (i < 0 || i >= instance_count()) return;
    _transforms[i] = t;
    _instances_dirty = true;
    ++_placement_version;
    _bounds_dirty = true;
}

// Neither the bounds nor the placement version depends on colour, so only the buffers are marked
// stale here.
void MultiMesh::set_instance_color(int i, const Vec4& c) {
    if (i < 0 || i >= instance_count()) return;
    _colors[i] = c;
    _instances_dirty = true;
}

int MultiMesh::draw_count() const {
    return visible_instance_count < 0 ? instance_count() : std::min(visible_instance_count, instance_count());
}

void MultiMesh::bounds(Vec3& min, Vec3& max) const {
    // The cached box holds only for the same mesh object at the same version; a mesh edited in
    // place is caught by its version, a swapped one by its pointer.
    if (!_bounds_dirty && mesh && mesh.get() == _bounds_mesh && mesh->version() == _bounds_mesh_version) {
        min = _bounds_min;
        max = _bounds_max;
        return;
    }
    min = max = Vec3(0);
    if (!mesh || _transforms.empty()) return;
    Vec3 mmin, mmax;
    mesh->bounds(mmin, mmax);
    bool any = false;
    for (auto& t : _transforms)
        for (int corner = 0; corner < 8; ++corner) {
            // The three bits of corner choose min or max per axis: corner 5 is binary 101, so max
            // x, min y, max z.
            Vec3 p = t.xform({corner & 1 ? mmax.x : mmin.x, corner & 2 ? mmax.y : mmin.y, corner & 4 ? mmax.z : mmin.z});
            grow_bounds(min, max, p, any);
        }
    _bounds_min = min;
    _bounds_max = max;
    _bounds_dirty = false;
    _bounds_mesh = mesh.get();
    _bounds_mesh_version = mesh->version();
}

namespace {

// The surface repeated once per instance, transformed and coloured on the CPU.
Surface bake_instances(const Surface& s, const std::vector<Transform3D>& transforms, const std::vector<Vec4>& colors,
                       int count) {
    Surface out;
    out.primitive = s.primitive;
    size_t n = s.positions.size();
    out.positions.reserve(n * count);
    out.normals.reserve(n * count);
    out.colors.reserve(n * count);
    if (!s.uvs.empty()) out.uvs.reserve(n * count);
    for (int i = 0; i < count; ++i) {
        const Transform3D& t = transforms[i];
        // Indices count from the start of the whole buffer, so each copy shifts its own: with 24
        // vertices per copy, index 3 of the second copy becomes 27.
        uint32_t base = uint32_t(out.positions.size());
        for (size_t v = 0; v < n; ++v) {
            out.positions.push_back(t.xform(s.positions[v]));
            out.normals.push_back(t.basis * (v < s.normals.size() ? s.normals[v] : Vec3(0, 1, 0)));
            out.colors.push_back((v < s.colors.size() ? s.colors[v] : Vec4(1)) * colors[i]);
            if (!s.uvs.empty()) out.uvs.push_back(v < s.uvs.size() ? s.uvs[v] : Vec2(0));
        }
        if (s.indices.empty()) {
            for (size_t v = 0; v < n; ++v) out.indices.push_back(base + uint32_t(v));
        } else {
            for (uint32_t idx : s.indices) out.indices.push_back(base + idx);
        }
    }
    return out;
}

}  // namespace

const GpuMeshBuffers* MultiMesh::gpu(int surface) {
    if (!gl_context_alive() || !mesh || surface < 0 || surface >= mesh->surface_count()) return nullptr;
    int vertices = 0;
    for (auto& s : mesh->surfaces()) vertices = std::max(vertices, int(s.positions.size()));
    // The largest surface decides for the whole mesh, and both limits are inclusive. A 24-vertex
    // box drawn 300 times is baked into 7200 vertices; drawn 200 times it stays instanced.
    bool bake = vertices <= BAKE_MAX_MESH_VERTICES && draw_count() >= BAKE_MIN_INSTANCES;
    if (bake != _baked) {
        _baked = bake;
        _mesh_seen = nullptr;  // remake the buffers in the other form
    }
    if (_baked) {
        // Only the drawn instances are baked, so a change of visible_instance_count also forces a
        // rebuild here. The instanced form below uploads all of them and needs no such test.
        if (_mesh_seen != mesh.get() || _mesh_version != mesh->version() || _instances_dirty ||
            _baked_count != draw_count()) {
            for (auto& g : _gpu) g.release();
            _gpu.clear();
            for (auto& s : mesh->surfaces()) _gpu.push_back(upload_surface(bake_instances(s, _transforms, _colors, draw_count())));
            _mesh_seen = mesh.get();
            _mesh_version = mesh->version();
            _instances_dirty = false;
            _baked_count = draw_count();
        }
        return &_gpu[surface];
    }
    if (_mesh_seen != mesh.get() || _mesh_version != mesh->version()) {
        for (auto& g : _gpu) g.release();
        _gpu.clear();
        for (auto& s : mesh->surfaces()) _gpu.push_back(upload_surface(s));
        _mesh_seen = mesh.get();
        _mesh_version = mesh->version();
        // Fresh mesh buffers carry no instance data yet, so the upload below must run even if no
        // instance changed.
        _instances_dirty = true;
    }
    if (_instances_dirty) {
        std::vector<float> data;
        data.reserve(_transforms.size() * INSTANCE_FLOATS);
        for (size_t i = 0; i < _transforms.size(); ++i) {
            const Mat3& b = _transforms[i].basis;
            const Vec3& o = _transforms[i].origin;
            // The matrices are indexed column first, so this writes row r of the basis followed by
            // that row's translation. Three such rows and the colour make sixteen floats per
            // instance.
            for (int r = 0; r < 3; ++r) data.insert(data.end(), {b[0][r], b[1][r], b[2][r], o[r]});
            data.insert(data.end(), {_colors[i].r, _colors[i].g, _colors[i].b, _colors[i].a});
        }
        for (auto& g : _gpu) upload_instances(g, data);
        _instances_dirty = false;
    }
    // Points into _gpu, so a later call that rebuilds the buffers invalidates it.
    return &_gpu[surface];
}

}  // namespace eng
