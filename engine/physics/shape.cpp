/*
 * Wraps Bullet collision shapes in shared, immutable objects. Each factory makes an empty wrapper,
 * bounds or filters its input where needed, then stores the Bullet shape in it. Meshes and
 * heightfields also keep their arrays in the wrapper, because Bullet reads them in place for as
 * long as the shape is used.
 */
#include "engine/physics/shape.h"

#include <btBulletCollisionCommon.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <algorithm>

namespace eng {

Shape3D::Shape3D(Kind kind) : _kind(kind) {}
Shape3D::~Shape3D() = default;

std::shared_ptr<Shape3D> Shape3D::box(const Vec3& size) {
    std::shared_ptr<Shape3D> s(new Shape3D(Kind::Box));
    // Bullet takes half extents, and the floor keeps a zero or negative size from giving a flat or
    // inverted box. A slab 0.02 thick has half extent 0.01, so its margin drops to 0.01.
    Vec3 h = glm::max(size * 0.5f, Vec3(0.001f));
    s->_shape = std::make_unique<btBoxShape>(btVector3(h.x, h.y, h.z));
    // Bullet keeps the margin inside the extents; a thin box must not have more margin than half its thickness.
    s->_shape->setMargin(std::min({0.04f, h.x, h.y, h.z}));
    return s;
}

std::shared_ptr<Shape3D> Shape3D::sphere(float radius) {
    std::shared_ptr<Shape3D> s(new Shape3D(Kind::Sphere));
    s->_radius = std::max(radius, 0.001f);
    s->_shape = std::make_unique<btSphereShape>(s->_radius);
    return s;
}

std::shared_ptr<Shape3D> Shape3D::cylinder(float radius, float height) {
    std::shared_ptr<Shape3D> s(new Shape3D(Kind::Cylinder));
    s->_radius = std::max(radius, 0.001f);
    s->_height = std::max(height, 0.001f);
    s->_shape = std::make_unique<btCylinderShape>(btVector3(s->_radius, s->_height * 0.5f, s->_radius));
    s->_shape->setMargin(std::min({0.04f, s->_radius, s->_height * 0.5f}));
    return s;
}

std::shared_ptr<Shape3D> Shape3D::capsule(float radius, float height) {
    std::shared_ptr<Shape3D> s(new Shape3D(Kind::Capsule));
    s->_radius = std::max(radius, 0.001f);
    // Raised so that both caps fit; Bullet wants only the straight part between them. Radius 0.5
    // with height 1.8 passes 0.8, while height 0.6 becomes 1 and passes 0.
    s->_height = std::max(height, 2.0f * s->_radius);
    s->_shape = std::make_unique<btCapsuleShape>(s->_radius, s->_height - 2.0f * s->_radius);
    return s;
}

std::shared_ptr<Shape3D> Shape3D::convex_hull(const std::vector<Vec3>& points) {
    std::shared_ptr<Shape3D> s(new Shape3D(Kind::ConvexHull));
    auto hull = std::make_unique<btConvexHullShape>();
    // false puts off the bounds update, so recalcLocalAabb must follow the last point.
    for (const Vec3& p : points) hull->addPoint(btVector3(p.x, p.y, p.z), false);
    hull->recalcLocalAabb();
    hull->setMargin(0.01f);
    s->_shape = std::move(hull);
    return s;
}

std::shared_ptr<Shape3D> Shape3D::triangle_mesh(std::vector<Vec3> vertices, std::vector<int> indices) {
    std::shared_ptr<Shape3D> s(new Shape3D(Kind::TriangleMesh));
    if (indices.empty())
        for (int i = 0; i + 2 < int(vertices.size()); ++i) indices.push_back(i);
    // Keeps whole triples only, and drops a triangle if one index would read outside the vertices.
    std::vector<int> valid;
    auto in_range = [&](int i) { return i >= 0 && i < int(vertices.size()); };
    for (size_t t = 0; t + 2 < indices.size(); t += 3)
        if (in_range(indices[t]) && in_range(indices[t + 1]) && in_range(indices[t + 2]))
            valid.insert(valid.end(), {indices[t], indices[t + 1], indices[t + 2]});
    indices = std::move(valid);
    if (indices.empty()) {
        // Bullet cannot build a tree over nothing: an empty mesh is a degenerate triangle far away.
        vertices = {Vec3(1e6f), Vec3(1e6f), Vec3(1e6f)};
        indices = {0, 1, 2};
    }
    s->_vertices = std::move(vertices);
    s->_indices = std::move(indices);
    // Built after the moves because it holds raw pointers into both members, which must not be
    // resized afterwards.
    s->_mesh = std::make_unique<btTriangleIndexVertexArray>(
        int(s->_indices.size() / 3), s->_indices.data(), int(3 * sizeof(int)), int(s->_vertices.size()),
        reinterpret_cast<btScalar*>(s->_vertices.data()), int(sizeof(Vec3)));
    s->_shape = std::make_unique<btBvhTriangleMeshShape>(s->_mesh.get(), true);
    return s;
}

std::shared_ptr<Shape3D> Shape3D::heightfield(int columns, int rows, std::vector<float> heights, float cell) {
    std::shared_ptr<Shape3D> s(new Shape3D(Kind::Heightfield));
    columns = std::max(columns, 2);
    rows = std::max(rows, 2);
    // Short input is padded with its last height, or 0 if empty, and long input is cut, so each
    // grid vertex has a sample.
    heights.resize(size_t(columns) * size_t(rows), heights.empty() ? 0.0f : heights.back());
    auto [lo, hi] = std::minmax_element(heights.begin(), heights.end());
    float min_h = *lo, max_h = *hi;
    s->_heights = std::move(heights);
    auto field = std::make_unique<btHeightfieldTerrainShape>(columns, rows, s->_heights.data(), min_h, max_h, 1, false);
    // Bullet's grid has unit spacing, so cell stretches x and z only. With 3 columns, 5 rows, cell
    // 2 and heights 0 to 10, the offset becomes (2, 5, 4).
    field->setLocalScaling(btVector3(cell, 1.0f, cell));
    // Bullet centres the grid on its bounding box; ours starts at its first vertex.
    s->_offset = Vec3(0.5f * float(columns - 1) * cell, 0.5f * (min_h + max_h), 0.5f * float(rows - 1) * cell);
    s->_shape = std::move(field);
    return s;
}

}  // namespace eng
