#pragma once
// The vertex layout every shader shares: 0 position, 1 normal, 2 colour, 3 uv; per instance
// 4..6 the rows of an affine transform and 7 a colour.
#include <vector>

#include "engine/render/mesh.h"

namespace eng {

enum VertexAttrib { ATTR_POSITION = 0, ATTR_NORMAL = 1, ATTR_COLOR = 2, ATTR_UV = 3, ATTR_INSTANCE_ROW0 = 4,
                    ATTR_INSTANCE_COLOR = 7 };

// Floats per instance: three rows of the transform, then the colour.
constexpr int INSTANCE_FLOATS = 16;

GpuMeshBuffers upload_surface(const Surface& s);
// Fills (and sizes) the instance buffer of a surface's vertex array.
void upload_instances(GpuMeshBuffers& g, const std::vector<float>& data);
unsigned gl_primitive(PrimitiveType p);

}  // namespace eng
