#pragma once
// Primitive meshes, centred on the origin, clockwise front faces, with normals and UVs.
#include <memory>

#include "engine/render/mesh.h"

namespace eng {

std::shared_ptr<Mesh> box_mesh(const Vec3& size = Vec3(1));
// A sphere of the given height (2 * radius for a round one); hemisphere keeps the top half only.
std::shared_ptr<Mesh> sphere_mesh(float radius = 0.5f, float height = 1.0f, int radial_segments = 32, int rings = 16,
                                  bool hemisphere = false);
// A cone has a top radius of 0.
std::shared_ptr<Mesh> cylinder_mesh(float top_radius = 0.5f, float bottom_radius = 0.5f, float height = 2.0f,
                                    int radial_segments = 32, bool cap_top = true, bool cap_bottom = true);
// Total height includes the two half-sphere ends.
std::shared_ptr<Mesh> capsule_mesh(float radius = 0.5f, float height = 2.0f, int radial_segments = 32, int rings = 8);
// Horizontal, facing +y, with extra subdivision lines across each side.
std::shared_ptr<Mesh> plane_mesh(const Vec2& size = Vec2(2), int subdivide_width = 0, int subdivide_depth = 0);
// Vertical, facing +z.
std::shared_ptr<Mesh> quad_mesh(const Vec2& size = Vec2(1));
std::shared_ptr<Mesh> torus_mesh(float inner_radius = 0.5f, float outer_radius = 1.0f, int rings = 32,
                                 int ring_segments = 16);

}  // namespace eng
