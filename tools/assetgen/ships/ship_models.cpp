// Seeded ship hulls: a fuselage tube with a glass canopy, swept wings, a tail fin and one to three
// engine nacelles with glowing nozzles, in one of six liveries. A few numbers are flying wings,
// wider than long. The thumbnails are flat-shaded three-quarter views rasterised here.
#include "tools/assetgen/ships/ship_models.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>

#include "engine/core/rng.h"
#include "engine/render/image.h"
#include "tools/assetgen/nature/mesh_kit.h"

namespace assetgen {

namespace {

// Ships are numbered from 1 to COUNT inclusive, and the number is both the seed and part of the
// file names.
constexpr int COUNT = 35;
constexpr int THUMB_W = 192, THUMB_H = 120;

struct Livery {
    Vec4 hull, trim, glass;
};

const Livery LIVERIES[] = {
    {{0.78f, 0.82f, 0.88f, 1}, {0.2f, 0.45f, 0.8f, 1}, {0.35f, 0.85f, 0.95f, 1}},
    {{0.9f, 0.88f, 0.82f, 1}, {0.85f, 0.35f, 0.15f, 1}, {0.3f, 0.7f, 0.95f, 1}},
    {{0.3f, 0.34f, 0.4f, 1}, {0.95f, 0.75f, 0.2f, 1}, {0.9f, 0.6f, 0.2f, 1}},
    {{0.55f, 0.7f, 0.6f, 1}, {0.2f, 0.3f, 0.25f, 1}, {0.5f, 0.95f, 0.7f, 1}},
    {{0.85f, 0.85f, 0.9f, 1}, {0.6f, 0.2f, 0.6f, 1}, {0.75f, 0.5f, 0.95f, 1}},
    {{0.6f, 0.25f, 0.22f, 1}, {0.92f, 0.9f, 0.86f, 1}, {0.95f, 0.45f, 0.3f, 1}},
};
const Vec4 DARK{0.14f, 0.16f, 0.2f, 1};
const Vec4 NOZZLE{0.4f, 0.8f, 1.0f, 1};
const UvRect FULL;

// These numbers take the wide-wing branches in hull_of.
bool flying_wing(int n) { return n == 7 || n == 26 || n == 27; }

// Builds one ship as a single mesh by appending parts, coloured per vertex. Each random draw
// advances the same generator, so adding, removing or reordering a draw changes every later
// dimension of the ship.
GenMesh hull_of(int n) {
    eng::Rng rng(uint64_t(n) * 7919u + 13u);
    const Livery& c = LIVERIES[rng.randi() % 6];
    GenMesh m("Hull");
    const float len = rng.randf_range(6.0f, 9.0f);
    const float r = rng.randf_range(0.55f, 1.05f);
    const float h = 1.2f;
    // Fuselage from the tail (-z) to the nose (+z).
    const float nose = len * 0.5f, tail = -len * 0.5f;
    // The six radii pair with the six points in order, and the last radius of 0 closes the nose to
    // a point. The middle radius holds a random draw, which falls after len and r and before the
    // wing draws.
    tube(m, {{0, h, tail}, {0, h, tail + len * 0.15f}, {0, h + 0.05f, 0}, {0, h, nose * 0.55f}, {0, h - 0.05f, nose * 0.9f},
             {0, h - 0.1f, nose}},
         {0.7f * r, r, r * rng.randf_range(0.9f, 1.15f), 0.8f * r, 0.35f * r, 0.0f}, 12, FULL, c.hull);
    // The canopy centre lies 0.8 r above the axis, so its lower part is sunk into the fuselage and
    // only the top shows.
    blob(m, {0, h + 0.8f * r, nose * 0.35f}, {0.5f * r, 0.45f * r, 1.0f * r}, 12, 6, 0.0f, n, FULL, c.glass, c.glass);
    // Wings, swept back, a little below the axis.
    const float span = flying_wing(n) ? len * rng.randf_range(0.8f, 0.95f) : rng.randf_range(1.4f, 3.6f);
    // A flying wing derives its chord from the length without a draw, so its sweep, fin and engine
    // values come one draw earlier in the sequence than on other ships.
    const float chord = flying_wing(n) ? len * 0.45f : rng.randf_range(1.0f, 2.0f);
    const float sweep = rng.randf_range(0.0f, 0.9f);
    // Both sides reuse the span, chord and sweep drawn above, which keeps the ship symmetric; a
    // draw inside this loop would make the wings differ.
    for (float s : {-1.0f, 1.0f}) {
        blob(m, {s * (0.6f * r + span * 0.5f), h - 0.15f, -len * 0.08f - sweep * 0.5f}, {span * 0.5f, 0.09f, chord * 0.5f}, 10,
             4, 0.0f, n, FULL, c.trim, c.hull);
        box(m, {s * (0.6f * r + span * 0.95f), h - 0.1f, -len * 0.08f - sweep}, {0.12f, 0.3f, chord * 0.6f}, c.trim);
    }
    // Tail fin.
    const float fin = rng.randf_range(0.8f, 1.6f);
    blob(m, {0, h + r + fin * 0.4f, tail * 0.75f}, {0.07f, fin * 0.5f, 0.7f}, 8, 5, 0.0f, n, FULL, c.hull, c.trim);
    // Engines at the tail, each with a glowing nozzle.
    const int engines = 1 + int(rng.randi() % 3);
    for (int e = 0; e < engines; ++e) {
        // A single engine sits on the axis and also avoids dividing by engines - 1, which would be
        // 0. Otherwise the engines spread evenly over plus or minus (r + 0.25): with r = 0.75, two
        // sit at -1 and 1, and three at -1, 0 and 1.
        const float x = engines == 1 ? 0.0f : (float(e) / float(engines - 1) - 0.5f) * 2.0f * (r + 0.25f);
        const float y = engines == 1 ? h : h - 0.2f;
        const float er = 0.28f * r + 0.1f;
        tube(m, {{x, y, tail - 0.3f}, {x, y, tail + 1.2f}}, {er, er}, 10, FULL, DARK);
        // The radius falls to 0 over a length of 0.01, giving a nearly flat disc. It starts 0.02
        // behind the engine's end, so the two do not share a plane.
        tube(m, {{x, y, tail - 0.32f}, {x, y, tail - 0.33f}}, {er * 0.8f, 0.0f}, 10, FULL, NOZZLE);
    }
    // Stand the hull on the ground: its lowest point at y 0.
    float lowest = std::numeric_limits<float>::infinity();
    // This has to follow the last part added, because an engine, wing tip or the fuselage may be
    // the lowest point.
    for (const Vec3& p : m.pos) lowest = std::min(lowest, p.y);
    for (Vec3& p : m.pos) p.y -= lowest;
    return m;
}

// A three-quarter view from the front left and above, flat-shaded with a z-buffer.
eng::Image thumbnail(const GenMesh& m) {
    const float yaw = 2.4f, pitch = 0.5f;
    // Turns the point about the y axis by yaw, then tilts it about the x axis by pitch. There is
    // no perspective divide, so the view is orthographic, and a larger z means nearer to the
    // viewer.
    auto view = [&](const Vec3& p) {
        const float x = p.x * std::cos(yaw) + p.z * std::sin(yaw);
        const float z0 = -p.x * std::sin(yaw) + p.z * std::cos(yaw);
        return Vec3(x, p.y * std::cos(pitch) - z0 * std::sin(pitch), p.y * std::sin(pitch) + z0 * std::cos(pitch));
    };
    std::vector<Vec3> v;
    Vec3 lo(std::numeric_limits<float>::infinity()), hi(-std::numeric_limits<float>::infinity());
    for (const Vec3& p : m.pos) {
        v.push_back(view(p));
        lo = glm::min(lo, v.back());
        hi = glm::max(hi, v.back());
    }
    // The smaller ratio fits the whole ship without stretching it, and 0.9 leaves a margin. A view
    // 8 wide and 4 high gives min(24, 30) * 0.9 = 21.6 pixels per unit, so it covers 172.8 of the
    // 192 columns.
    const float scale = 0.9f * std::min(THUMB_W / (hi.x - lo.x), THUMB_H / (hi.y - lo.y));
    const Vec3 mid = (lo + hi) * 0.5f;
    // Image rows count downwards, so y is flipped. The depth stays unscaled because it is only
    // compared with other depths.
    for (Vec3& p : v) p = {THUMB_W * 0.5f + (p.x - mid.x) * scale, THUMB_H * 0.5f - (p.y - mid.y) * scale, p.z};
    eng::Image img(THUMB_W, THUMB_H);
    // Starting at minus infinity lets the first triangle to reach a pixel win the depth test.
    std::vector<float> depth(size_t(THUMB_W * THUMB_H), -std::numeric_limits<float>::infinity());
    const Vec3 light = glm::normalize(Vec3(0.4f, 0.8f, 0.45f));
    for (size_t i = 0; i + 2 < m.idx.size(); i += 3) {
        const uint32_t a = m.idx[i], b = m.idx[i + 1], c = m.idx[i + 2];
        // The normal uses the unrotated positions, so the light is fixed relative to the ship and
        // not to the view. Its direction depends on the vertex order of the triangle.
        const Vec3 n = eng::safe_normalize(glm::cross(m.pos[b] - m.pos[a], m.pos[c] - m.pos[a]));
        // Faces turned away from the light keep 0.35 of their colour and those facing it reach
        // 1.0; a dot product of 0.5 gives 0.675.
        const float shade = 0.35f + 0.65f * std::max(glm::dot(n, light), 0.0f);
        const Vec4 col = (m.col[a] + m.col[b] + m.col[c]) / 3.0f;
        const Vec3 &p0 = v[a], &p1 = v[b], &p2 = v[c];
        // Twice the signed area on screen. Near zero the triangle is seen edge-on, and the
        // divisions below would blow up.
        const float area = (p1.x - p0.x) * (p2.y - p0.y) - (p2.x - p0.x) * (p1.y - p0.y);
        if (std::fabs(area) < 1e-6f) continue;
        // The triangle's bounding box is cut to the image, which also keeps the depth index in
        // range.
        const int x0 = std::max(0, int(std::min({p0.x, p1.x, p2.x}))), x1 = std::min(THUMB_W - 1, int(std::max({p0.x, p1.x, p2.x})) + 1);
        const int y0 = std::max(0, int(std::min({p0.y, p1.y, p2.y}))), y1 = std::min(THUMB_H - 1, int(std::max({p0.y, p1.y, p2.y})) + 1);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const float px = x + 0.5f, py = y + 0.5f;
                // Weights of the three corners at the pixel centre. For corners (0,0), (4,0) and
                // (0,4), area is 16 and the centre (0.5, 0.5) gives 0.75, 0.125 and 0.125.
                // Dividing by the signed area makes inside points positive for either winding, so
                // back faces are drawn too and the depth test sorts them out.
                const float w0 = ((p1.x - px) * (p2.y - py) - (p2.x - px) * (p1.y - py)) / area;
                const float w1 = ((p2.x - px) * (p0.y - py) - (p0.x - px) * (p2.y - py)) / area;
                const float w2 = 1.0f - w0 - w1;
                // A weight of exactly 0 still counts as inside, so pixel centres on an edge shared
                // by two triangles are not left as gaps.
                if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                const float z = w0 * p0.z + w1 * p1.z + w2 * p2.z;
                float& d = depth[size_t(y * THUMB_W + x)];
                // On equal depth the triangle drawn first keeps the pixel.
                if (z <= d) continue;
                d = z;
                // The clamp keeps the product within a byte, and the conversion truncates: 0.8 *
                // 0.675 * 255 = 137.7 becomes 137.
                auto ch = [&](float k) { return uint8_t(std::clamp(k * shade, 0.0f, 1.0f) * 255.0f); };
                img.set_pixel(x, y, {ch(col.r), ch(col.g), ch(col.b), 255});
            }
    }
    return img;
}

}  // namespace

// Stops at the first model or thumbnail that fails and returns false, leaving the files already
// written in place. Only a model failure prints a message here.
bool generate_ship_models(const std::string& root) {
    const std::filesystem::path dir = std::filesystem::path(root) / "assets" / "ships";
    std::error_code ec;
    // Creating the nested thumbs folder also creates the ships folder above it, and passing ec
    // makes a file system error not throw.
    std::filesystem::create_directories(dir / "thumbs", ec);
    for (int n = 1; n <= COUNT; ++n) {
        GenModel model;
        model.meshes.push_back(hull_of(n));
        model.materials.push_back({"Hull", "", {}, Vec4(1), false});
        std::string error;
        const std::string name = "ship_" + std::to_string(n) + ".glb";
        if (!write_model(model, (dir / name).string(), "glb2", error)) {
            std::fprintf(stderr, "assetgen: %s: %s\n", name.c_str(), error.c_str());
            return false;
        }
        // The thumbnail is drawn from the same mesh that was just written, so picture and model
        // cannot drift apart.
        if (!thumbnail(model.meshes.front()).save_png((dir / "thumbs" / (std::to_string(n) + ".png")).string()))
            return false;
    }
    return true;
}

}  // namespace assetgen
