#pragma once
// Collision shapes shared by bodies. A shape is immutable once made and may be used by any
// number of bodies (chunks share their tree cylinders' sizes, not their objects).
// Sizes are full extents; heights of cylinders and capsules run along the local y axis.
#include <memory>
#include <vector>

#include "engine/math/math.h"

class btCollisionShape;
class btTriangleIndexVertexArray;

namespace eng {

class Shape3D {
public:
    enum class Kind { Box, Sphere, Cylinder, Capsule, ConvexHull, TriangleMesh, Heightfield };

    static std::shared_ptr<Shape3D> box(const Vec3& size);
    static std::shared_ptr<Shape3D> sphere(float radius);
    static std::shared_ptr<Shape3D> cylinder(float radius, float height);
    // height is the whole length, caps included (at least 2 x radius).
    static std::shared_ptr<Shape3D> capsule(float radius, float height);
    static std::shared_ptr<Shape3D> convex_hull(const std::vector<Vec3>& points);
    // Three indices per triangle; an empty index list takes the vertices three by three.
    static std::shared_ptr<Shape3D> triangle_mesh(std::vector<Vec3> vertices, std::vector<int> indices = {});
    // A grid of columns x rows heights (row-major: heights[row * columns + column]) with vertex
    // (c, r) at local (c * cell, height, r * cell). Each cell is split along the diagonal from
    // vertex (c + 1, r) to vertex (c, r + 1), as the terrain mesh is.
    static std::shared_ptr<Shape3D> heightfield(int columns, int rows, std::vector<float> heights, float cell);

    ~Shape3D();
    Shape3D(const Shape3D&) = delete;
    Shape3D& operator=(const Shape3D&) = delete;

    Kind kind() const { return _kind; }
    // Bullet's shape and where its local origin sits in our shape's frame.
    btCollisionShape* bullet() const { return _shape.get(); }
    const Vec3& bullet_offset() const { return _offset; }

    // Capsule only: radius and whole height.
    float radius() const { return _radius; }
    float height() const { return _height; }

private:
    explicit Shape3D(Kind kind);

    Kind _kind;
    std::unique_ptr<btCollisionShape> _shape;
    Vec3 _offset{0.0f};
    float _radius = 0, _height = 0;
    // Data Bullet reads in place for meshes and heightfields.
    std::vector<Vec3> _vertices;
    std::vector<int> _indices;
    std::vector<float> _heights;
    std::unique_ptr<btTriangleIndexVertexArray> _mesh;
};

}  // namespace eng
