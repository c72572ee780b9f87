#pragma once
// The meshes the game draws without model files: primitives, the shared vertex-colour material,
// the decor shapes of the chunk dressing (crystal clusters, rocks, glowing trees, grass blades),
// three plants, and the visuals of scannable objects named by a "proc://" asset reference.
// Every random shape takes its generator from the caller, so a seed always gives the same shape.
// Colours are (r, g, b) in 0..1.
#include <memory>
#include <string>

#include "engine/core/rng.h"
#include "engine/math/math.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/scene/node3d.h"

namespace tv {

class MeshBuilder;
class ScannableData;

class ProcAssets {
public:
    ProcAssets() = delete;

    // The material of every vertex-coloured mesh: colour from the vertices, 1 - emissive in alpha;
    // the wind variant sways (shader parameter "wind" = 1.0). Made once, shared.
    static std::shared_ptr<eng::ShaderMaterial> vcol_material(bool wind = false);
    // A new shader material of the packaged shader "shaders/<name>.glsl" (empty code when missing).
    static std::shared_ptr<eng::ShaderMaterial> packaged_shader(const std::string& name);

    // Basis = scale along the parent's axes applied after the rotation (Ry * Rx * Rz): S * R.
    static eng::Transform3D xf(const eng::Vec3& position, const eng::Vec3& rotation = eng::Vec3(0),
                               const eng::Vec3& scale = eng::Vec3(1));
    static std::shared_ptr<eng::Mesh> cyl(float top_radius, float bottom_radius, float height, int segments = 8);
    static std::shared_ptr<eng::Mesh> sphere(float radius, int segments = 12, int rings = 6, bool hemisphere = false);

    static std::shared_ptr<eng::Mesh> crystal_mesh(eng::Rng& rng, const eng::Vec3& colour, int count = 6,
                                                   float emissive = 0.8f, float size = 1.0f);
    static std::shared_ptr<eng::Mesh> rock_mesh(eng::Rng& rng, const eng::Vec3& colour);
    // A swaying glowing tree; as a shadow stand-in, the same shape in far fewer triangles (the
    // sun's shadow of these trees is drawn every frame, since they sway).
    static std::shared_ptr<eng::Mesh> tree_mesh(eng::Rng& rng, int variant, bool shadow_stand_in = false);
    static std::shared_ptr<eng::Mesh> grass_blade_mesh();
    static std::shared_ptr<eng::Mesh> fern_mesh(eng::Rng& rng);
    static std::shared_ptr<eng::Mesh> coral_mesh(eng::Rng& rng);
    static std::shared_ptr<eng::Mesh> amber_mesh(eng::Rng& rng);

    // The visual of a scannable object: a root holding the mesh node "Mesh", with metadata "solid"
    // (collision cylinder radius, 0.0 = none) and, for glowing things, "light" ([r, g, b]).
    // "proc://anomaly" adds the child "Float" that the object animates. Each mesh node is left
    // out while it covers less than SCANNABLE_MIN_SCREEN_SHARE of the view's height (a couple of
    // metres some 130 m away in the outside view, never in the view on foot).
    static std::unique_ptr<eng::Node3D> build_scannable(const ScannableData& record, eng::Rng& rng);
    static constexpr float SCANNABLE_MIN_SCREEN_SHARE = 0.011f;  // about 8 pixels of a 720-pixel view

    // The shortest rotation turning the vertical axis onto d; a rotation about an axis.
    static eng::Mat3 arc(const eng::Vec3& d);
    static eng::Mat3 turn(const eng::Vec3& axis, float angle);

private:
    friend struct AccessKey;

    static void _coral_branch(MeshBuilder& b, eng::Rng& rng, const eng::Transform3D& t, float r, float h, int depth);
};

}  // namespace tv
