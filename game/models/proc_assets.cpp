/*
 * Builds decor and scannable objects from small primitives at run time. Most shapes follow one
 * path: a function draws sizes and angles from the caller's generator, adds painted pieces to a
 * MeshBuilder and commits them with one of two shared vertex-colour materials. build_scannable
 * picks a shape by asset reference and wraps it in a node with metadata. The generator's state
 * passes from function to function, so adding, removing or reordering a draw changes what the same
 * seed gives from there on.
 */
#include "game/models/proc_assets.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "engine/core/fs.h"
#include "engine/core/log.h"
#include "engine/core/noise.h"
#include "engine/math/variant_math.h"
#include "engine/render/primitives.h"
#include "engine/scene/mesh_instance_3d.h"
#include "game/discovery/scannable_data.h"
#include "game/models/mesh_builder.h"

namespace tv {

using eng::Mat3;
using eng::Mesh;
using eng::Rng;
using eng::Transform3D;
using eng::Vec3;

namespace {

constexpr float TAU = eng::TAU;
const Vec3 UP(0, 1, 0);
const Vec3 X_AXIS(1, 0, 0);

Vec3 lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * t; }
// Moves each channel toward white by the share t: 0.2 lightened by 0.3 gives 0.2 + 0.8 * 0.3 =
// 0.44.
Vec3 lightened(const Vec3& c, float t) { return c + (Vec3(1) - c) * t; }
Vec3 darkened(const Vec3& c, float t) { return c * (1.0f - t); }
float u(Rng& rng) { return rng.randf(); }
float uniform(Rng& rng, float a, float b) { return rng.randf_range(a, b); }
int int_range(Rng& rng, int a, int b) { return int(rng.randi_range(a, b)); }

Transform3D at(const Vec3& p) { return Transform3D(p); }

std::shared_ptr<Mesh> box() { return eng::box_mesh(Vec3(1)); }

}  // namespace

// The file is read again on each call and a new material returned; callers that want a single one
// keep it in a static, as vcol_material does. A failed read is logged and a material is still
// returned.
std::shared_ptr<eng::ShaderMaterial> ProcAssets::packaged_shader(const std::string& name) {
    std::string code;
    std::string path = eng::fs::res_path("shaders/" + name + ".glsl");
    if (!eng::fs::read_text(path, code)) eng::log_warning("Shader introuvable : " + path);
    return std::make_shared<eng::ShaderMaterial>(std::move(code));
}

// Each variant is made at its first use and then kept for the whole run. All the meshes using it
// hold the same pointer, so a parameter changed on it later changes for all of them.
std::shared_ptr<eng::ShaderMaterial> ProcAssets::vcol_material(bool wind) {
    static std::shared_ptr<eng::ShaderMaterial> plain, swaying;
    auto& slot = wind ? swaying : plain;
    if (!slot) {
        slot = packaged_shader("vertex_color");
        slot->set_shader_parameter("wind", wind ? 1.0f : 0.0f);
        slot->still_vertices = !wind;
        // A sway of a few centimetres does not show in a shadow: the swaying ones keep theirs too.
        slot->still_shadow = wind;
    }
    return slot;
}

// Because the scale acts after the rotation, a piece that is both turned and unevenly scaled comes
// out skewed, not stretched along its own axes.
Transform3D ProcAssets::xf(const Vec3& position, const Vec3& rotation, const Vec3& scale) {
    return Transform3D(eng::basis_scaled(scale) * eng::basis_from_euler(rotation), position);
}

std::shared_ptr<Mesh> ProcAssets::cyl(float top_radius, float bottom_radius, float height, int segments) {
    return eng::cylinder_mesh(top_radius, bottom_radius, height, segments);
}

std::shared_ptr<Mesh> ProcAssets::sphere(float radius, int segments, int rings, bool hemisphere) {
    return eng::sphere_mesh(radius, 2.0f * radius, segments, rings, hemisphere);
}

// Turns about the cross product of UP and d by the angle between them: d = (1, 0, 0) gives a dot
// of 0, the axis (0, 0, -1) and a quarter turn. The cross product vanishes when d is vertical, so
// both ends are handled apart: no turn for up, half a turn about X for down. A zero d gives the
// identity.
Mat3 ProcAssets::arc(const Vec3& d) {
    Vec3 to = eng::safe_normalize(d);
    if (to == Vec3(0)) return Mat3(1.0f);
    // Rounding can push the dot product slightly past 1, where acos has no result; the clamp
    // prevents that.
    float c = std::clamp(glm::dot(UP, to), -1.0f, 1.0f);
    if (c < -0.99999f) return eng::basis_from_axis_angle(X_AXIS, eng::PI);
    if (c > 0.99999f) return Mat3(1.0f);
    return eng::basis_from_axis_angle(glm::cross(UP, to), std::acos(c));
}

Mat3 ProcAssets::turn(const Vec3& axis, float angle) { return eng::basis_from_axis_angle(axis, angle); }

// Each crystal is a six-sided shaft with a pointed cap, and the first one is the tall, nearly
// upright centre of the cluster. With count 0 the mesh has no vertices.
std::shared_ptr<Mesh> ProcAssets::crystal_mesh(Rng& rng, const Vec3& colour, int count, float emissive, float size) {
    MeshBuilder b;
    for (int i = 0; i < count; ++i) {
        float h = uniform(rng, 0.6f, 1.8f) * size;
        if (i == 0) h *= 1.4f;
        float r = 0.16f * h;
        // Draws are made one statement at a time, here and in the other shapes, because C++ does
        // not fix the order in which call arguments are evaluated. Putting two draws inside one
        // Vec3(...) could give another shape with another compiler.
        Vec3 tilt(0);
        tilt.x = uniform(rng, -0.5f, 0.5f);
        tilt.y = u(rng) * TAU;
        tilt.z = uniform(rng, -0.5f, 0.5f);
        // The first crystal makes the same draws as the others and is only scaled afterwards, so
        // its special treatment does not shift the random sequence.
        if (i == 0) tilt *= 0.2f;
        Mat3 basis = eng::basis_from_euler(tilt);
        Vec3 base(0);
        base.x = uniform(rng, -0.3f, 0.3f);
        base.z = uniform(rng, -0.3f, 0.3f);
        base *= size;
        // The pieces are centred on their own middle, hence the offsets along the tilted axis: the
        // shaft spans 0 to 0.8 h, and the cap, centred at 0.95 h and 0.3 h long, spans 0.8 h to
        // 1.1 h. Both are 0.6 r wide where they meet.
        b.add(*cyl(0.6f * r, r, 0.8f * h, 6), Transform3D(basis, base + basis * Vec3(0, 0.4f * h, 0)), colour,
              emissive);
        b.add(*cyl(0.0f, 0.6f * r, 0.3f * h, 6), Transform3D(basis, base + basis * Vec3(0, 0.95f * h, 0)),
              lightened(colour, 0.3f), emissive);
    }
    return b.commit(vcol_material());
}

// Starts from a coarse unit ball, joins its coinciding vertices, pushes each outward or inward by
// noise and then flattens the whole by a random factor on each axis.
std::shared_ptr<Mesh> ProcAssets::rock_mesh(Rng& rng, const Vec3& colour) {
    const std::shared_ptr<Mesh> unit = sphere(1.0f, 9, 5);
    const eng::Surface& ball = unit->surfaces().front();
    eng::Noise noise;
    noise.seed = int(rng.randi());
    noise.frequency = 1.3f;
    Vec3 squash(0);
    squash.x = uniform(rng, 0.8f, 1.4f);
    squash.y = uniform(rng, 0.5f, 0.9f);
    squash.z = uniform(rng, 0.8f, 1.3f);

    eng::Surface s;
    std::map<std::array<int, 3>, uint32_t> by_key;
    for (uint32_t corner : ball.indices) {
        const Vec3& p = ball.positions[corner];
        // Positions are compared in whole thousandths, cut toward zero, so 0.5004 and 0.5007 both
        // give 500. Points the ball repeats thus become one shared vertex.
        std::array<int, 3> key{int(p.x * 1000), int(p.y * 1000), int(p.z * 1000)};
        // The value offered is the index the next vertex would get. It is stored only for a new
        // key, and then exactly one position and one colour are pushed, which keeps index and
        // arrays in step.
        auto [it, fresh] = by_key.try_emplace(key, uint32_t(s.positions.size()));
        if (fresh) {
            s.positions.push_back(p * (1.0f + noise.get3(p.x, p.y, p.z) * 0.45f) * squash);
            // Brightness follows the height on the undistorted ball: 0.85 on the lower half,
            // rising to 1.15 at the top.
            float shade = 0.85f + 0.3f * std::clamp(p.y, 0.0f, 1.0f);
            s.colors.push_back(eng::Vec4(colour * shade, 1.0f));
        }
        s.indices.push_back(it->second);
    }
    // Has to follow the loop, since it works from the finished positions and indices.
    s.generate_normals();
    s.material = vcol_material();
    auto mesh = std::make_shared<Mesh>();
    mesh->add_surface(std::move(s));
    return mesh;
}

std::shared_ptr<Mesh> ProcAssets::tree_mesh(Rng& rng, int variant, bool shadow_stand_in) {
    const Vec3 bark(0.12f, 0.1f, 0.2f);
    const Vec3 glow = variant == 0 ? Vec3(0.2f, 0.85f, 0.9f) : Vec3(0.6f, 0.45f, 1.0f);
    // Round parts with this many sides (the stand-in's are coarser); thin details only on the tree.
    auto sides = [shadow_stand_in](int n) { return shadow_stand_in ? std::max(3, (n + 1) / 2) : n; };
    MeshBuilder b;
    Vec3 p(0), d = UP;
    float r = 0.35f;
    // Six segments climb along a direction that bends a little each time. They are placed every
    // 1.1 but are 1.155 long, so neighbours overlap and no gap opens at a bend. The radius shrinks
    // from 0.35 to about 0.14, and p ends at the top of the trunk, where the crown is attached.
    for (int i = 0; i < 6; ++i) {
        Vec3 bend(0);
        bend.x = uniform(rng, -0.25f, 0.25f);
        bend.z = uniform(rng, -0.25f, 0.25f);
        d = eng::safe_normalize(d + bend);
        b.add(*cyl(0.82f * r, r, 1.155f, sides(7)), Transform3D(arc(d), p + d * 0.55f),
              lerp(bark, Vec3(0.2f, 0.16f, 0.3f), float(i) / 6.0f));
        p += d * 1.1f;
        r *= 0.86f;
    }
    // Variant 0 carries seven arms with hanging lamps around a flattened ball; any other value
    // gives the wide cap.
    if (variant == 0) {
        for (int k = 0; k < 7; ++k) {
            float a = TAU * float(k) / 7.0f;
            Vec3 arm = eng::safe_normalize(Vec3(std::cos(a), 0.35f, std::sin(a)));
            b.add(*cyl(0.04f, 0.09f, 1.6f, sides(5)), Transform3D(arc(arm), p + arm * 0.8f), bark);
            Vec3 tip = p + arm * 1.6f;
            // The thread reaches from the tip to 0.6 below it. The lamp is centred 0.7 below and
            // is 0.28 high on each side of its centre, so its top, at 0.42, hides the thread's
            // end.
            if (!shadow_stand_in) b.add(*cyl(0.015f, 0.015f, 0.6f, 4), at(tip - Vec3(0, 0.3f, 0)), bark);
            b.add(*sphere(0.2f, sides(8), sides(5)), xf(tip - Vec3(0, 0.7f, 0), Vec3(0), Vec3(1, 1.4f, 1)), glow, 1.0f);
        }
        b.add(*sphere(0.9f, sides(10), sides(6)), xf(p, Vec3(0), Vec3(1.3f, 0.6f, 1.3f)), Vec3(0.08f, 0.25f, 0.3f),
              0.25f);
    } else {
        const int rim = shadow_stand_in ? 10 : 14;  // the wide cap's outline is most of the shadow
        b.add(*sphere(2.4f, rim, sides(6), true), xf(p - Vec3(0, 0.2f, 0), Vec3(0), Vec3(1, 0.55f, 1)),
              Vec3(0.22f, 0.12f, 0.35f), 0.1f);
        // A shallow cone that opens upward closes the cap from below; it uses the same number of
        // sides as the cap so that the outlines agree.
        b.add(*cyl(2.3f, 0.4f, 0.25f, rim), at(p - Vec3(0, 0.3f, 0)), glow, 0.9f);
        for (int i = 0; i < 5 && !shadow_stand_in; ++i) {  // small lamps on top, inside the cap's shadow
            Vec3 q(0);
            q.x = uniform(rng, -1.5f, 1.5f);
            q.y = 0.9f;
            q.z = uniform(rng, -1.5f, 1.5f);
            // The skip comes after both draws, so each pass takes two numbers whether or not its
            // lamp is kept. A corner such as (1.5, 1.5) lies 2.1 out and is dropped.
            if (glm::length(eng::Vec2(q.x, q.z)) >= 1.6f) continue;
            b.add(*sphere(0.18f, 6, 3), at(p + Vec3(q.x, 0.54f, q.z) - Vec3(0, 0.1f, 0)), lightened(glow, 0.3f),
                  1.0f);
        }
    }
    return b.commit(vcol_material(true));
}

// One fixed blade of three triangles: two form the lower quad and one the tip. Vertices are
// repeated instead of indexed, so each three positions in a row are a triangle. The second texture
// coordinate runs from 0 at the root to 1 at the tip.
std::shared_ptr<Mesh> ProcAssets::grass_blade_mesh() {
    const Vec3 points[5] = {{-0.06f, 0, 0}, {0.06f, 0, 0}, {-0.035f, 0.45f, 0.02f}, {0.035f, 0.45f, 0.02f},
                            {0, 0.9f, 0.08f}};
    const float along[5] = {0, 0, 0.5f, 0.5f, 1};
    const int triangles[9] = {0, 1, 2, 1, 3, 2, 2, 3, 4};
    eng::Surface s;
    const Vec3 normal = eng::safe_normalize(Vec3(0, 0.3f, 1));
    for (int k : triangles) {
        s.positions.push_back(points[k]);
        s.normals.push_back(normal);
        s.uvs.push_back({0, along[k]});
    }
    static std::shared_ptr<eng::ShaderMaterial> grass;
    if (!grass) {
        grass = packaged_shader("grass");
        // The blade is a flat sheet without thickness, so it has to be drawn from behind as well.
        grass->cull_mode = eng::CullMode::Disabled;
    }
    s.material = grass;
    auto mesh = std::make_shared<Mesh>();
    mesh->add_surface(std::move(s));
    return mesh;
}

std::shared_ptr<Mesh> ProcAssets::fern_mesh(Rng& rng) {
    const Vec3 leaf(0.08f, 0.38f, 0.36f), glow(0.25f, 0.95f, 0.85f);
    MeshBuilder b;
    int n = int_range(rng, 6, 9);
    for (int i = 0; i < n; ++i) {
        // Fronds are spread evenly, then shifted by up to 0.4 radians. Even with nine of them the
        // spacing is about 0.7, so they keep their order around the stem.
        float a = TAU * float(i) / float(n) + u(rng) * 0.4f;
        float tilt = uniform(rng, 0.5f, 0.95f);
        // The right-hand turn acts first: the frond leans over, then swings around the vertical.
        Mat3 basis = turn(UP, a) * turn(X_AXIS, tilt);
        float len = uniform(rng, 0.7f, 1.1f);
        b.add(*sphere(0.1f, 6, 4),
              Transform3D(eng::basis_scaled(Vec3(1.6f, 5.0f * len, 0.35f)) * basis, basis * Vec3(0, 0.5f * len, 0)),
              lerp(leaf, glow, 0.15f), 0.15f);
        b.add(*sphere(0.07f, 6, 3), at(basis * Vec3(0, len, 0)), glow, 1.0f);
    }
    b.add(*cyl(0.04f, 0.07f, 0.5f, 6), at(Vec3(0, 0.25f, 0)), darkened(leaf, 0.3f));
    b.add(*sphere(0.14f, 8, 4), at(Vec3(0, 0.55f, 0)), glow, 1.0f);
    return b.commit(vcol_material(true));
}

// Draws one branch from the foot of frame t along its Y axis, then calls itself for two or three
// children at the tip. A start at depth 0 gives four levels, from 1 + 2 + 4 + 8 = 15 to 1 + 3 + 9
// + 27 = 40 branches. The end is tested by equality, so the first call must pass a depth of 3 or
// less.
void ProcAssets::_coral_branch(MeshBuilder& b, Rng& rng, const Transform3D& t, float r, float h, int depth) {
    const Vec3 coral(0.95f, 0.55f, 0.42f);
    b.add(*cyl(0.7f * r, r, h, 6), t * at(Vec3(0, h / 2, 0)), lerp(coral, Vec3(1, 0.85f, 0.7f), 0.2f * float(depth)),
          depth >= 2 ? 0.25f : 0.0f);
    if (depth == 3) {
        b.add(*sphere(1.1f * r, 6, 3), t * at(Vec3(0, h, 0)), Vec3(1.0f, 0.8f, 0.55f), 0.9f);
        return;
    }
    int children = int_range(rng, 2, 3);
    for (int c = 0; c < children; ++c) {
        float yaw = u(rng) * TAU;
        float tilt = uniform(rng, 0.3f, 0.8f);
        // Read from right to left: lean, swing, move up to the tip, then apply the parent's frame.
        // The child's radius of 0.7 r equals the parent's width at the tip.
        Transform3D child = t * at(Vec3(0, h, 0)) * Transform3D(turn(UP, yaw) * turn(X_AXIS, tilt), Vec3(0));
        _coral_branch(b, rng, child, 0.7f * r, 0.8f * h, depth + 1);
    }
}

std::shared_ptr<Mesh> ProcAssets::coral_mesh(Rng& rng) {
    MeshBuilder b;
    _coral_branch(b, rng, Transform3D(), 0.12f, 0.7f, 0);
    return b.commit(vcol_material());
}

std::shared_ptr<Mesh> ProcAssets::amber_mesh(Rng& rng) {
    const Vec3 bark(0.28f, 0.17f, 0.12f), amber(1.0f, 0.62f, 0.18f);
    MeshBuilder b;
    b.add(*cyl(0.12f, 0.2f, 1.1f, 7), at(Vec3(0, 0.55f, 0)), bark);
    int m = int_range(rng, 3, 4);
    for (int i = 0; i < m; ++i) {
        // The step is a quarter turn even when only three branches are drawn, which leaves one
        // side open.
        float a = TAU * float(i) / 4.0f + u(rng) * 0.5f;
        Mat3 basis = turn(UP, a) * turn(X_AXIS, uniform(rng, 0.5f, 0.9f));
        b.add(*cyl(0.04f, 0.08f, 0.6f, 5), Transform3D(basis, Vec3(0, 1, 0) + basis * Vec3(0, 0.3f, 0)),
              lightened(bark, 0.1f));
        b.add(*sphere(0.16f, 8, 4),
              Transform3D(eng::basis_scaled(Vec3(1.4f, 0.8f, 1.4f)), Vec3(0, 1, 0) + basis * Vec3(0, 0.62f, 0)),
              Vec3(0.12f, 0.3f, 0.26f), 0.1f);
    }
    int j = int_range(rng, 4, 6);
    for (int k = 0; k < j; ++k) {
        float a = u(rng) * TAU;
        float y = uniform(rng, 0.25f, 0.95f);
        // The trunk's radius falls from about 0.18 to 0.13 over the heights drawn, so beads of
        // radius 0.06 centred 0.17 from the axis sit partly in the bark and partly outside it.
        b.add(*sphere(0.06f, 6, 3), at(Vec3(0.17f * std::cos(a), y, 0.17f * std::sin(a))), amber, 1.0f);
    }
    return b.commit(vcol_material(true));
}

namespace {

using ProcMesh = std::shared_ptr<Mesh>;

ProcMesh geode_mesh(Rng& rng) {
    const Vec3 shell(0.22f, 0.2f, 0.28f);
    MeshBuilder b;
    for (int i = 0; i < 3; ++i) {
        ProcMesh rock = ProcAssets::rock_mesh(rng, shell);
        float s = uniform(rng, 0.55f, 0.75f);
        // Three steps of 2.1 radians make 6.3, almost a full turn, so the rocks stand about evenly
        // around the centre.
        Vec3 p(0.45f * std::cos(2.1f * float(i)), 0.25f, 0.45f * std::sin(2.1f * float(i)));
        // add takes only the shape of the rock; its shading and material give way to the flat
        // shell colour.
        b.add(*rock, ProcAssets::xf(p, Vec3(0), Vec3(s)), shell);
    }
    b.add(*ProcAssets::crystal_mesh(rng, Vec3(0.72f, 0.48f, 1.0f), 6, 0.95f, 0.6f), at(Vec3(0, 0.3f, 0)),
          Vec3(0.72f, 0.48f, 1.0f));
    return b.commit(ProcAssets::vcol_material());
}

ProcMesh monolith_mesh(Rng& rng) {
    const Vec3 stone(0.16f, 0.16f, 0.22f), glyph(0.18f, 0.83f, 0.88f);
    MeshBuilder b;
    b.add(*box(), ProcAssets::xf(Vec3(0, 5, 0), Vec3(0.05f, 0.3f, 0.08f), Vec3(2.2f, 10, 1.6f)), stone);
    b.add(*box(), ProcAssets::xf(Vec3(2.4f, 0.8f, 1.2f), Vec3(0.3f, 0.8f, 1.2f), Vec3(1.9f, 3.5f, 1.5f)), stone);
    // Nine bars climb the slab from height 1.2 to 8.8, below its top at 10. Their widths repeat as
    // 0.9, 0.7 and 0.5, and they share the slab's angles.
    for (int i = 0; i < 9; ++i) {
        float fi = float(i);
        b.add(*box(),
              ProcAssets::xf(Vec3(-0.05f + 0.4f * std::sin(fi), 1.2f + 0.95f * fi, 0.82f), Vec3(0.05f, 0.3f, 0.08f),
                             Vec3(0.9f - 0.2f * float(i % 3), 0.07f, 0.05f)),
              glyph, 1.0f);
    }
    for (int i = 0; i < 6; ++i) {
        ProcMesh rock = ProcAssets::rock_mesh(rng, stone);
        Vec3 p(0);
        p.x = uniform(rng, -3, 3);
        p.y = 0.2f;
        p.z = uniform(rng, -3, 3);
        float s = uniform(rng, 0.3f, 0.6f);
        b.add(*rock, ProcAssets::xf(p, Vec3(0), Vec3(s)), stone);
    }
    return b.commit(ProcAssets::vcol_material());
}

ProcMesh glider_mesh() {
    const Vec3 sand(0.75f, 0.6f, 0.45f);
    MeshBuilder b;
    b.add(*ProcAssets::sphere(0.7f, 12, 6), ProcAssets::xf(Vec3(0, 0.18f, 0), Vec3(0), Vec3(0.8f, 0.25f, 1.0f)), sand);
    b.add(*ProcAssets::sphere(0.5f, 10, 5), ProcAssets::xf(Vec3(0, 0.12f, -0.2f), Vec3(0), Vec3(1.8f, 0.12f, 1.0f)),
          darkened(sand, 0.2f));
    for (float s : {-1.0f, 1.0f})
        b.add(*ProcAssets::sphere(0.06f, 6, 3), at(Vec3(0.18f * s, 0.3f, 0.55f)), Vec3(0.2f, 0.83f, 0.65f), 1.0f);
    // The bars run from z = 0.3 back to -0.36 while their width shrinks from 0.5 to 0.26.
    for (int i = 0; i < 4; ++i)
        b.add(*box(),
              ProcAssets::xf(Vec3(0, 0.33f, 0.3f - 0.22f * float(i)), Vec3(0),
                             Vec3(0.5f - 0.08f * float(i), 0.02f, 0.05f)),
              Vec3(0.18f, 0.83f, 0.88f), 0.8f);
    return b.commit(ProcAssets::vcol_material());
}

ProcMesh watcher_mesh() {
    const Vec3 hide(0.08f, 0.1f, 0.2f);
    MeshBuilder b;
    b.add(*ProcAssets::sphere(0.55f, 12, 6), ProcAssets::xf(Vec3(0, 2.3f, 0), Vec3(0), Vec3(1, 0.8f, 1.2f)), hide);
    b.add(*ProcAssets::sphere(0.22f, 10, 5), at(Vec3(0, 2.35f, 0.55f)), Vec3(1.0f, 0.8f, 0.4f), 1.0f);
    // Joins two points with a thin cylinder: arc points it along their difference and the midpoint
    // places it. The thicker end is at the first point, so the order of the arguments matters.
    auto segment = [&](const Vec3& a, const Vec3& e) {
        Vec3 d = e - a;
        b.add(*ProcAssets::cyl(0.04f, 0.06f, glm::length(d), 5), Transform3D(ProcAssets::arc(d), (a + e) * 0.5f),
              lightened(hide, 0.15f));
    };
    for (int k = 0; k < 3; ++k) {
        float a = TAU * float(k) / 3.0f;
        Vec3 foot(std::cos(a), 0, std::sin(a)), top(0, 2.1f, 0);
        // The knee is the middle of the leg pushed outward and up. For k = 0 the foot is (1, 0, 0)
        // and the middle (0.5, 1.05, 0), which puts the knee at (1, 1.35, 0).
        Vec3 knee = (foot + top) * 0.5f + 0.5f * Vec3(std::cos(a), 0.6f, std::sin(a));
        segment(top, knee);
        segment(knee, foot);
    }
    for (int i = 0; i < 6; ++i) {
        float fi = float(i);
        b.add(*ProcAssets::sphere(0.05f, 5, 3),
              at(Vec3(0.5f * std::cos(fi), 2.6f + 0.1f * std::sin(2 * fi), 0.5f * std::sin(fi))),
              Vec3(0.18f, 0.83f, 0.88f), 1.0f);
    }
    return b.commit(ProcAssets::vcol_material());
}

ProcMesh tentacles_mesh(Rng& rng) {
    MeshBuilder b;
    for (int i = 0; i < 10; ++i) {
        float a = TAU * float(i) / 10.0f;
        Vec3 rot(0);
        rot.x = uniform(rng, -0.2f, 0.2f);
        rot.z = uniform(rng, -0.2f, 0.2f);
        // At 2.4 long and centred at -1.2, each one hangs from about the node's own height, thick
        // end up.
        b.add(*ProcAssets::cyl(0.03f, 0.01f, 2.4f, 4),
              ProcAssets::xf(Vec3(0.9f * std::cos(a), -1.2f, 0.9f * std::sin(a)), rot), Vec3(0.3f, 0.9f, 0.8f), 0.9f);
    }
    return b.commit(ProcAssets::vcol_material(true));
}

}  // namespace

std::unique_ptr<eng::Node3D> ProcAssets::build_scannable(const ScannableData& record, Rng& rng) {
    auto root = std::make_unique<eng::Node3D>("Scannable");
    auto* node = root->add_new_child<eng::MeshInstance3D>("Mesh");
    // Written first so that the key exists for each kind; the solid ones overwrite it below.
    // "light" has no such default and is absent on objects that do not glow.
    root->set_meta("solid", 0.0);
    auto light = [&](const Vec3& c) { root->set_meta("light", eng::vec3_to_variant(c)); };
    const std::string& ref = record.asset_ref;
    if (ref == "proc://crystal") {
        node->mesh = crystal_mesh(rng, Vec3(0.25f, 0.85f, 0.95f), 7, 0.85f, 0.9f);
        root->set_meta("solid", 0.6);
        light(Vec3(0.2f, 0.85f, 0.95f));
    } else if (ref == "proc://black_salt") {
        node->mesh = crystal_mesh(rng, Vec3(0.18f, 0.12f, 0.28f), 8, 0.35f, 0.7f);
        root->set_meta("solid", 0.5);
    } else if (ref == "proc://fern") {
        node->mesh = fern_mesh(rng);
    } else if (ref == "proc://coral") {
        node->mesh = coral_mesh(rng);
        root->set_meta("solid", 0.4);
    } else if (ref == "proc://amber") {
        node->mesh = amber_mesh(rng);
        root->set_meta("solid", 0.35);
        light(Vec3(1.0f, 0.65f, 0.2f));
    } else if (ref == "proc://echo_geode") {
        node->mesh = geode_mesh(rng);
        root->set_meta("solid", 0.7);
        light(Vec3(0.72f, 0.48f, 1.0f));
    } else if (ref == "proc://monolith") {
        node->mesh = monolith_mesh(rng);
        root->set_meta("solid", 1.6);
        light(Vec3(0.18f, 0.83f, 0.88f));
    } else if (ref == "proc://anomaly") {
        node->mesh = sphere(2.2f, 24, 12);
        // This material is new for each object, unlike the shared vertex-colour one, so changing
        // it affects this object alone.
        auto rift = packaged_shader("anomaly");
        rift->transparency = eng::Transparency::Alpha;
        node->material_override = rift;
        node->set_position(Vec3(0, 2.0f, 0));
        auto* floating = root->add_new_child<eng::MeshInstance3D>("Float");
        floating->mesh = crystal_mesh(rng, Vec3(0.7f, 0.55f, 1.0f), 5, 1.0f, 0.5f);
        floating->set_position(Vec3(0, 1.6f, 0));
        light(Vec3(0.7f, 0.55f, 1.0f));
    } else if (ref == "proc://glider") {
        node->mesh = glider_mesh();
    } else if (ref == "proc://watcher") {
        node->mesh = watcher_mesh();
        light(Vec3(1.0f, 0.8f, 0.4f));
    } else if (ref == "proc://jellyfish") {
        node->mesh = sphere(1.4f, 18, 8, true);
        auto holo = packaged_shader("hologram");
        holo->set_shader_parameter("color", Vec3(0.2f, 0.83f, 0.65f));
        holo->set_shader_parameter("strength", 2.0f);
        holo->transparency = eng::Transparency::Alpha;
        node->material_override = holo;
        root->add_new_child<eng::MeshInstance3D>("Tentacles", tentacles_mesh(rng));
        light(Vec3(0.2f, 0.83f, 0.65f));
    } else {
        // An unknown reference still gets a small grey cluster, so the object stays visible.
        node->mesh = crystal_mesh(rng, Vec3(0.5f, 0.5f, 0.6f), 3, 0.2f, 0.5f);
    }
    // Runs after the branches so that added children such as "Float" and "Tentacles" get the limit
    // as well.
    for (eng::Node* child : root->children())
        if (auto* mesh = dynamic_cast<eng::MeshInstance3D*>(child)) mesh->min_screen_share = SCANNABLE_MIN_SCREEN_SHARE;
    return root;
}

}  // namespace tv
