#pragma once
// A coarse copy of a mesh for drawing it far away: the vertices of each surface that fall in one
// cell of a grid over that surface's bounds are merged into one (at their mean position and
// normal, with the colour and texture place of the first), and the triangles left with fewer than
// three corners are dropped. The grid has as many cells along each axis, so a thin part (a trunk)
// keeps its width. Each surface keeps its material; lines are kept as they are.
#include <memory>

#include "engine/render/mesh.h"

namespace eng {

// cells: the grid's cells along each axis of a surface's bounds (at least 1).
std::shared_ptr<Mesh> coarse_mesh(const Mesh& mesh, int cells);

// The triangles a mesh draws (indexed or not), over all its triangle surfaces.
long mesh_triangles(const Mesh& mesh);

}  // namespace eng
