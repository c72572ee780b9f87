/*
 * Thins a mesh by merging nearby vertices and pointing its triangles at the merged ones.
 * coarse_mesh runs coarse_surface on each surface, which first walks the vertices to fill a map
 * from cell to merged vertex, then walks the corners to drop triangles that collapsed or repeat.
 * corner and corner_count hide whether a surface is indexed, both for that second walk and for
 * mesh_triangles. The source mesh is only read.
 */
#include "engine/render/mesh_coarse.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

namespace eng {

namespace {

uint32_t corner(const Surface& s, size_t i) { return s.indices.empty() ? uint32_t(i) : s.indices[i]; }

size_t corner_count(const Surface& s) { return s.indices.empty() ? s.positions.size() : s.indices.size(); }

Surface coarse_surface(const Surface& s, int cells) {
    if (s.primitive != PrimitiveType::Triangles || s.positions.empty()) return s;
    Vec3 lo, hi;
    bool any = false;
    for (const Vec3& p : s.positions) grow_bounds(lo, hi, p, any);
    // The floor of 1e-6 keeps a flat axis from dividing by zero: on a plane without height each
    // vertex gets 0 / 1e-6 and so layer 0.
    const Vec3 cell = glm::max((hi - lo) / float(std::max(cells, 1)), Vec3(1e-6f));
    using Cell = std::tuple<int, int, int>;
    std::map<Cell, uint32_t> merged;
    std::vector<uint32_t> to_merged(s.positions.size());
    std::vector<int> members;
    Surface out;
    out.primitive = s.primitive;
    out.material = s.material;
    for (size_t v = 0; v < s.positions.size(); ++v) {
        // A vertex on the upper bound would land one cell too far, hence the clamp: with 4 cells
        // over 0 to 8, position 8 gives floor(8 / 2) = 4 and is held at 3.
        const Vec3 q = glm::min(glm::floor((s.positions[v] - lo) / cell), Vec3(float(std::max(cells, 1) - 1)));
        // The value stored for a new cell is the next free index in out, so the block below must
        // add its slots before the next vertex is looked up.
        auto [it, fresh] = merged.try_emplace(Cell{int(q.x), int(q.y), int(q.z)}, uint32_t(out.positions.size()));
        if (fresh) {
            out.positions.push_back(Vec3(0.0f));
            members.push_back(0);
            if (!s.normals.empty()) out.normals.push_back(Vec3(0.0f));
            if (!s.colors.empty()) out.colors.push_back(s.colors[v]);
            if (!s.uvs.empty()) out.uvs.push_back(s.uvs[v]);
        }
        out.positions[it->second] += s.positions[v];
        if (!s.normals.empty()) out.normals[it->second] += s.normals[v];
        ++members[it->second];
        to_merged[v] = it->second;
    }
    for (size_t m = 0; m < out.positions.size(); ++m) out.positions[m] /= float(members[m]);
    // Normals are averaged too; where they cancel out (the two faces of a leaf), straight up.
    for (Vec3& n : out.normals) n = glm::length(n) > 1e-3f ? glm::normalize(n) : Vec3(0, 1, 0);
    // A triangle and its twin facing the other way both stay (two-sided leaves); true copies go.
    std::set<std::tuple<uint32_t, uint32_t, uint32_t>> kept;
    for (size_t i = 0; i + 2 < corner_count(s); i += 3) {
        const uint32_t a = to_merged[corner(s, i)], b = to_merged[corner(s, i + 1)], c = to_merged[corner(s, i + 2)];
        if (a == b || b == c || a == c) continue;
        // The same triangle whichever corner it starts from.
        const uint32_t first = std::min({a, b, c});
        // Rotating the smallest index to the front keeps the winding: (5, 2, 7) and (7, 5, 2) both
        // become (2, 7, 5), while the reversed (5, 7, 2) becomes (2, 5, 7) and counts as another
        // triangle.
        const auto key = first == a ? std::tuple(a, b, c) : first == b ? std::tuple(b, c, a) : std::tuple(c, a, b);
        if (!kept.insert(key).second) continue;
        out.indices.insert(out.indices.end(), {a, b, c});
    }
    return out;
}

}  // namespace

std::shared_ptr<Mesh> coarse_mesh(const Mesh& mesh, int cells) {
    auto out = std::make_shared<Mesh>();
    for (const Surface& s : mesh.surfaces()) {
        Surface coarse = coarse_surface(s, cells);
        if (!coarse.positions.empty()) out->add_surface(std::move(coarse));
    }
    return out;
}

long mesh_triangles(const Mesh& mesh) {
    long n = 0;
    for (const Surface& s : mesh.surfaces())
        if (s.primitive == PrimitiveType::Triangles) n += long(corner_count(s) / 3);
    return n;
}

}  // namespace eng
