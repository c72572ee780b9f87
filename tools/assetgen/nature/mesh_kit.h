#pragma once
// A small kit of low-poly shapes for the nature packs, and the writer that turns a model into a
// scene file with assimp. Triangles are counter-clockwise seen from outside, as model files expect.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/rng.h"
#include "engine/math/math.h"

namespace assetgen {

using eng::Vec2;
using eng::Vec3;
using eng::Vec4;

// A rectangle of the skin texture (u0, v0) - (u1, v1); v grows upward.
struct UvRect {
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    Vec2 at(float s, float t) const { return {u0 + (u1 - u0) * s, v0 + (v1 - v0) * t}; }
};

struct GenMesh {
    GenMesh() = default;
    explicit GenMesh(std::string mesh_name) : name(std::move(mesh_name)) {}
    std::string name;
    int material = 0;
    Vec3 origin{0.0f};  // where the mesh's node sits under the root (a door's hinge)
    std::vector<Vec3> pos, nrm;
    std::vector<Vec2> uv;
    std::vector<Vec4> col;
    std::vector<uint32_t> idx;

    uint32_t vert(const Vec3& p, const Vec3& n, const Vec2& t, const Vec4& c = Vec4(1));
    // A triangle turned so that it faces along the mean normal of its corners.
    void tri(uint32_t a, uint32_t b, uint32_t c);
    // Every triangle gets its own corners with the face normal: the faceted low-poly look.
    void facet();
};

struct GenMaterial {
    std::string name;
    std::string texture;           // file name beside the model (FBX)
    std::vector<uint8_t> png;      // embedded picture (glTF)
    Vec4 colour{1, 1, 1, 1};
    bool two_sided = false;
};

// A key of a node animation: the node's offset from its origin and its turn about y (radians).
struct GenKey {
    double time = 0;
    Vec3 offset{0.0f};
    float yaw = 0;
};

// A named clip moving one mesh node through its keys.
struct GenAnimation {
    std::string name;
    std::string node;
    std::vector<GenKey> keys;
};

struct GenModel {
    std::vector<GenMesh> meshes;       // one node per mesh under the root
    std::vector<GenMaterial> materials;
    std::vector<GenAnimation> animations;
};

// An axis-aligned box from its centre and full size, faceted.
void box(GenMesh& m, const Vec3& centre, const Vec3& size, const Vec4& colour = Vec4(1));
// A tube along a path with a radius at each point; a zero last radius closes it in a point.
void tube(GenMesh& m, const std::vector<Vec3>& path, const std::vector<float>& radii, int segments,
          const UvRect& uv, const Vec4& colour = Vec4(1));
// A lumpy ellipsoid; lumps = relative displacement by noise; uv.v follows the height.
void blob(GenMesh& m, const Vec3& centre, const Vec3& radii, int segments, int rings, float lumps, int seed,
          const UvRect& uv, const Vec4& bottom = Vec4(1), const Vec4& top = Vec4(1));
// A drooping cone with a jagged rim (pine layers, caps): apex above the base centre.
void cone(GenMesh& m, const Vec3& base, float radius, float height, int segments, float jag, float droop,
          const UvRect& uv, const Vec4& colour = Vec4(1), bool underside = true);
// A two-sided leaf from base along dir, bending down by bend, widest at 40 % of its length.
void leaf(GenMesh& m, const Vec3& base, const Vec3& dir, const Vec3& side, float length, float width, float bend,
          const UvRect& uv, const Vec4& colour = Vec4(1), int sections = 3);
// A tapering branch that splits depth times; the tips are written to tips.
void branch(GenMesh& m, eng::Rng& rng, const Vec3& start, const Vec3& dir, float length, float radius, int depth,
            float spread, const UvRect& uv, std::vector<Vec3>* tips, const Vec4& colour = Vec4(1));

// Writes the model with assimp: format "fbxa" or "gltf2". False when the export fails.
bool write_model(const GenModel& model, const std::string& path, const std::string& format, std::string& error);

}  // namespace assetgen
