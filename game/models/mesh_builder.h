#pragma once
// Merges small meshes, each placed by its own transform and painted one flat colour, into a single
// vertex-coloured mesh of one surface: a composite shape then costs one draw call. The emissive
// strength of a piece travels in the alpha of its vertex colours (alpha = 1 - emissive).
#include <memory>
#include <vector>

#include "engine/math/math.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace tv {

class MeshBuilder {
public:
    // Appends the first surface of the mesh, transformed and painted with the colour (rgb).
    void add(const eng::Mesh& mesh, const eng::Transform3D& transform, const eng::Vec3& colour,
             float emissive = 0.0f);
    // One triangle mesh of everything added so far, with the material on its only surface.
    std::shared_ptr<eng::Mesh> commit(std::shared_ptr<eng::Material> material) const;

    std::vector<eng::Vec3> positions;
    std::vector<eng::Vec3> normals;
    std::vector<eng::Vec4> colours;
    std::vector<eng::Vec2> uvs;
    std::vector<uint32_t> indices;
};

}  // namespace tv
