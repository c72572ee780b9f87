/*
 * Gathers pieces in parallel vertex arrays: add bakes each piece's placement and colour into its
 * vertices, and commit copies the arrays into a new mesh, leaving the builder as it was.
 */
#include "game/models/mesh_builder.h"

namespace tv {

void MeshBuilder::add(const eng::Mesh& mesh, const eng::Transform3D& transform, const eng::Vec3& colour,
                      float emissive) {
    if (mesh.surfaces().empty()) return;
    const eng::Surface& s = mesh.surfaces().front();
    if (s.primitive != eng::PrimitiveType::Triangles) return;
    // A piece's indices count from its own first vertex, so they are shifted by the vertices
    // already held: after 24 vertices, index 2 becomes 26.
    const uint32_t base = uint32_t(positions.size());
    // The inverse transpose keeps normals perpendicular to the surface under uneven scale; it
    // needs an invertible basis, so no axis may be scaled to zero.
    const eng::Mat3 normal_xf = glm::transpose(glm::inverse(transform.basis));
    const eng::Vec4 paint(colour, 1.0f - emissive);
    for (size_t i = 0; i < s.positions.size(); ++i) {
        positions.push_back(transform.xform(s.positions[i]));
        eng::Vec3 n = i < s.normals.size() ? s.normals[i] : eng::Vec3(0, 1, 0);
        normals.push_back(eng::safe_normalize(normal_xf * n));
        colours.push_back(paint);
        uvs.push_back(i < s.uvs.size() ? s.uvs[i] : eng::Vec2(0));
    }
    if (s.indices.empty()) {
        for (size_t i = 0; i < s.positions.size(); ++i) indices.push_back(base + uint32_t(i));
    } else {
        for (uint32_t ix : s.indices) indices.push_back(base + ix);
    }
}

std::shared_ptr<eng::Mesh> MeshBuilder::commit(std::shared_ptr<eng::Material> material) const {
    eng::Surface s;
    s.positions = positions;
    s.normals = normals;
    s.colors = colours;
    s.uvs = uvs;
    s.indices = indices;
    s.material = std::move(material);
    auto mesh = std::make_shared<eng::Mesh>();
    mesh->add_surface(std::move(s));
    return mesh;
}

}  // namespace tv
