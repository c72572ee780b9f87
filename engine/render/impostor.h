#pragma once
// A model seen far away as one camera-facing picture: the model is drawn once, on the CPU, into a
// small atlas from a few directions around its vertical axis (its albedo, shaded a little by how
// much each point faces up), and each placement becomes one quad that turns about the vertical to
// face the camera and shows the picture taken nearest the direction it is seen from. The quad is
// lit like the rest of the scene, as a surface facing up, so it follows the sun's colour.
#include <memory>
#include <vector>

#include "engine/math/math.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/texture.h"

namespace eng {

struct ImpostorPart {
    std::shared_ptr<Mesh> mesh;
    Transform3D xf;  // within the model
    std::shared_ptr<Material> material_override;  // replaces every surface's material when set
};

struct Impostor {
    static constexpr int VIEWS = 8;   // directions around the vertical axis, one atlas column each
    static constexpr int TILE = 64;   // pixels of one view, across and up
    std::shared_ptr<ImageTexture> atlas;  // VIEWS tiles side by side, the model's top on the first row
    // The model's reach from its vertical axis and its lowest and highest points (model units).
    float half_width = 0.0f, bottom = 0.0f, top = 0.0f;
    std::shared_ptr<Mesh> quad;                // unit quad the material places and turns
    // Draws it; reads the instance transforms, so a multi-mesh of it must stay under
    // MultiMesh::BAKE_MIN_INSTANCES (a baked one has none).
    std::shared_ptr<ShaderMaterial> material;

    // The box that holds the quads of every placement whatever the camera (for culling).
    void bounds(const std::vector<Transform3D>& placements, Vec3& lo, Vec3& hi) const;
};

// Null when the parts hold no triangles.
std::shared_ptr<Impostor> make_impostor(const std::vector<ImpostorPart>& parts);

}  // namespace eng
