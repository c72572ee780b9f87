/*
 * Builds plants and rocks as lists of named meshes out of tubes, cones, leaves and blobs. Each
 * public function seeds its own rng, so its arguments fix the result, and adding, removing or
 * moving a random draw changes what comes after it. The skin:: rectangle given to a part decides
 * which atlas column it shows. Where a mesh is faceted, facet() runs once, after its last part has
 * been added. Trunks and the stems of flowers and mushrooms start a little below y = 0, so they
 * sink into the ground.
 */
#include "tools/assetgen/nature/shapes.h"

#include <cmath>

namespace assetgen {

namespace {

constexpr float TAU = 6.28318530718f;
const Vec4 WHITE(1);

// A gentle per-lump tint for packs that keep their own materials (white otherwise).
Vec4 tint(eng::Rng& rng, bool tinted, float amount = 0.18f) {
    // Returns before any random draw, so the same seed can give different shapes with and without
    // tints.
    if (!tinted) return WHITE;
    // With amount 0.18 this runs from 0.82 to 1.108, and the min below caps each channel at 1.
    // warm then raises red and lowers blue by the same amount, or the reverse when it is negative.
    float k = 1.0f - amount + rng.randf() * amount * 1.6f;
    float warm = rng.randf_range(-0.06f, 0.06f);
    return {std::min(1.0f, k + warm), std::min(1.0f, k), std::min(1.0f, k - warm), 1.0f};
}

// Serves for points and for directions. y is passed through as it is, so a direction with radius 1
// and y 1.5 is longer than 1 and rises at about 56 degrees.
Vec3 on_circle(float angle, float radius, float y = 0) {
    return {std::cos(angle) * radius, y, std::sin(angle) * radius};
}

std::vector<Vec3> wandering_path(eng::Rng& rng, const Vec3& start, const Vec3& end, int points, float wander) {
    std::vector<Vec3> path;
    Vec3 drift(0);
    for (int i = 0; i < points; ++i) {
        // Needs at least two points, since one would divide by zero.
        float t = float(i) / float(points - 1);
        if (i > 0) drift += Vec3(rng.randf_range(-1, 1), 0, rng.randf_range(-1, 1)) * (wander / float(points));
        // Scaling by t keeps the first point exactly on start, while the last carries the whole
        // drift and need not meet end. With 6 points and a wander of 0.3, each step adds up to
        // 0.05 per axis, so the last point may be off by 0.25 in x and in z.
        path.push_back(glm::mix(start, end, t) + drift * t);
    }
    return path;
}

void foliage_lumps(GenMesh& leaves, eng::Rng& rng, const std::vector<Vec3>& centres, float size, float flatten,
                   bool tinted, const std::vector<int>& tones = {0, 1, 2}) {
    // Tones are dealt out in turn, so with three of them the fourth lump takes the first again.
    // The modulo needs a list that is not empty.
    for (size_t i = 0; i < centres.size(); ++i) {
        float r = size * rng.randf_range(0.75f, 1.2f);
        Vec4 t = tint(rng, tinted);
        blob(leaves, centres[i], Vec3(r, r * flatten, r), 7, 5, 0.28f, int(rng.randi() % 1000),
             skin::LEAF[tones[i % tones.size()]], t * Vec4(0.75f, 0.75f, 0.75f, 1), t);
    }
    leaves.facet();
}

}  // namespace

std::vector<GenMesh> broadleaf_tree(const TreeShape& s, bool tinted) {
    eng::Rng rng{uint64_t(s.seed)};
    GenMesh trunk("Trunk"), leaves("Leaves");
    Vec3 top(rng.randf_range(-s.lean, s.lean), s.height, rng.randf_range(-s.lean, s.lean));
    std::vector<Vec3> path = wandering_path(rng, Vec3(0, -0.3f, 0), top, 6, s.lean * 2);
    std::vector<float> radii;
    for (size_t i = 0; i < path.size(); ++i) {
        float t = float(i) / float(path.size() - 1);
        // The foot is flared to 1.45 times the trunk radius; above it the factor falls to 0.45 at
        // the top. The list must keep one radius for each path point.
        radii.push_back(s.trunk * (i == 0 ? 1.45f : 1.0f - 0.55f * t));
    }
    Vec4 bark = tint(rng, tinted, 0.1f);
    tube(trunk, path, radii, 8, skin::BARK, bark);
    for (int k = 0; k < 4; ++k) {  // root flares
        // The flares stand a quarter turn apart, give or take a fifth of that. Each starts within
        // the trunk and tapers to nothing below the ground.
        float a = TAU * (float(k) + rng.randf_range(-0.2f, 0.2f)) / 4.0f;
        Vec3 out = on_circle(a, 1.0f);
        tube(trunk,
             {Vec3(0, 0.7f * s.trunk * 2, 0) + out * (s.trunk * 0.5f), out * (s.trunk * 2.2f) + Vec3(0, -0.15f, 0)},
             {s.trunk * 0.45f, 0.0f}, 5, skin::BARK, bark);
    }
    std::vector<Vec3> tips;
    for (int b = 0; b < s.branches; ++b) {
        float a = TAU * (float(b) + rng.randf_range(-0.25f, 0.25f)) / float(s.branches);
        float h = rng.randf_range(0.55f, 0.8f);
        // Branches start on the straight line between the trunk's two ends, not on its wandering
        // path. For a height of 5.5 that puts them between y = 2.89 and y = 4.34.
        Vec3 start = glm::mix(path.front(), path.back(), h);
        Vec3 dir = on_circle(a, 1.0f, rng.randf_range(0.6f, 1.1f));
        branch(trunk, rng, start, dir, s.branch_length, s.trunk * 0.42f, 1, 0.5f, skin::BARK, &tips, bark);
    }
    // The crown is one lump above the top, one near each collected branch tip, and random ones
    // until there are s.blobs. Tips are kept even when they exceed that number, so s.blobs is a
    // minimum.
    std::vector<Vec3> centres = {top + Vec3(0, s.blob * 0.3f, 0)};
    for (const Vec3& tip : tips) centres.push_back(tip + Vec3(0, s.blob * 0.2f, 0));
    while (int(centres.size()) < s.blobs) {
        float a = rng.randf() * TAU, r = rng.randf_range(0.3f, 1.0f) * s.canopy;
        // size() is the count before this lump is added. An odd count pulls the lump in to 0.65 of
        // r, so the inside of the crown fills up as well as its rim.
        centres.push_back(
            top + on_circle(a, r * (1.0f - 0.35f * float(centres.size() % 2)), rng.randf_range(-0.7f, 0.9f) * s.blob));
    }
    foliage_lumps(leaves, rng, centres, s.blob, s.flatten, tinted);
    return {trunk, leaves};
}

std::vector<GenMesh> pine_tree(float height, float radius, int layers, int seed, bool tinted) {
    eng::Rng rng{uint64_t(seed)};
    GenMesh trunk("Trunk"), needles("Needles");
    tube(trunk, {Vec3(0, -0.3f, 0), Vec3(0, height * 0.5f, 0), Vec3(0, height * 0.9f, 0)},
         {radius * 0.16f, radius * 0.11f, 0.0f}, 7, skin::BARK, tint(rng, tinted, 0.1f));
    for (int i = 0; i < layers; ++i) {
        // t stops short of 1, which leaves the top layer some width.
        float t = float(i) / float(layers);
        // With height 8 and 6 layers, the lowest cone spans y = 1.76 to 4.32 and the next begins
        // at 2.67, so they overlap. The last runs from 6.29 to about 8.0 and hides the end of the
        // trunk at 7.2.
        float base = height * (0.22f + 0.68f * t);
        float r = radius * (1.0f - 0.75f * t) * rng.randf_range(0.9f, 1.1f);
        cone(needles, Vec3(0, base, 0), r, height * 0.32f * (1.0f - 0.4f * t), 7, 0.3f, r * 0.35f,
             skin::LEAF[i % 3], tint(rng, tinted));
    }
    needles.facet();
    return {trunk, needles};
}

std::vector<GenMesh> dead_tree(float height, float trunk_radius, int seed, bool twisted, bool tinted) {
    eng::Rng rng{uint64_t(seed)};
    GenMesh wood("Wood");
    std::vector<Vec3> path;
    std::vector<float> radii;
    const int points = twisted ? 9 : 5;
    for (int i = 0; i < points; ++i) {
        float t = float(i) / float(points - 1);
        float swirl = twisted ? 0.35f * height * 0.12f : 0.04f * height;
        // The sway is multiplied by t, so the foot stays at the centre and the trunk swings wider
        // with height. seed sets only the phase of the swing here.
        path.push_back(Vec3(std::sin(t * 5.0f + float(seed)) * swirl * t, -0.3f + t * height,
                            std::cos(t * 4.0f + float(seed)) * swirl * t));
        radii.push_back(trunk_radius * (i == 0 ? 1.5f : 1.0f - 0.6f * t));
    }
    Vec4 bark = tint(rng, tinted, 0.1f);
    tube(wood, path, radii, 8, skin::BARK, bark);
    std::vector<Vec3> tips;
    int limbs = twisted ? 4 : 3;
    for (int b = 0; b < limbs; ++b) {
        float a = TAU * (float(b) + rng.randf_range(-0.3f, 0.3f)) / float(limbs);
        float h = rng.randf_range(0.5f, 0.95f);
        // Truncating the index picks a real path point, so limbs start on the swaying trunk. h
        // stays below 1: with 9 points the index is 4 to 7, never the tip.
        Vec3 start = path[size_t(h * float(points - 1))];
        branch(wood, rng, start, on_circle(a, 1.0f, rng.randf_range(0.4f, 1.0f)), height * 0.3f, trunk_radius * 0.45f,
               2, 0.7f, skin::BARK, &tips, bark);
    }
    std::vector<GenMesh> parts = {wood};
    if (twisted) {
        GenMesh tufts("Tufts");
        // At most six tips get a tuft, and the min keeps the end iterator inside the list when
        // there are fewer.
        std::vector<Vec3> centres(tips.begin(), tips.begin() + std::min<size_t>(tips.size(), 6));
        foliage_lumps(tufts, rng, centres, height * 0.09f, 0.6f, tinted);
        parts.push_back(tufts);
    }
    return parts;
}

// Lumps have a nominal radius of 0.55 * radius. The flatten of height / radius * 0.9 cancels the
// radius again, so their vertical radius is 0.495 * height before the random scale. radius must
// not be 0, and flowers need at least one blob, because blossoms are shared out over the lump
// centres by modulo.
std::vector<GenMesh> bush(float radius, float height, int blobs, int flowers, int seed, bool tinted) {
    eng::Rng rng{uint64_t(seed)};
    GenMesh leaves("Leaves");
    std::vector<Vec3> centres;
    for (int i = 0; i < blobs; ++i) {
        float a = rng.randf() * TAU, r = (i == 0 ? 0.0f : rng.randf_range(0.35f, 1.0f)) * radius * 0.6f;
        centres.push_back(on_circle(a, r, height * (i == 0 ? 0.55f : rng.randf_range(0.3f, 0.6f))));
    }
    // A flowering bush keeps the middle tone for its blossoms.
    foliage_lumps(leaves, rng, centres, radius * 0.55f, height / radius * 0.9f, tinted,
                  flowers > 0 ? std::vector<int>{0, 2} : std::vector<int>{0, 1, 2});
    std::vector<GenMesh> parts = {leaves};
    if (flowers > 0) {
        GenMesh heads("Blossoms");
        for (int f = 0; f < flowers; ++f) {
            const Vec3& c = centres[size_t(f) % centres.size()];
            float a = rng.randf() * TAU, up = rng.randf_range(0.2f, 1.0f);
            Vec3 dir = glm::normalize(Vec3(std::cos(a), up, std::sin(a)));
            // This ellipsoid is slightly larger than a nominal lump, 0.6 against 0.55 of the
            // radius, and dir points upwards, so a blossom sits near the surface on the upper side
            // of its lump.
            Vec3 p = c + dir * Vec3(radius * 0.6f, height * 0.55f, radius * 0.6f);
            blob(heads, p, Vec3(radius * 0.09f), 5, 3, 0.2f, f, skin::PETAL, WHITE, WHITE);
        }
        heads.facet();
        parts.push_back(heads);
    }
    return parts;
}

std::vector<GenMesh> flowers(const FlowerShape& s, bool tinted) {
    eng::Rng rng{uint64_t(s.seed)};
    GenMesh stems("Stems"), petals("Petals");
    for (int h = 0; h < s.heads; ++h) {
        float a = rng.randf() * TAU;
        // The first flower stands in the middle at full height; the others are shorter and stand
        // around it.
        Vec3 foot = h == 0 ? Vec3(0) : on_circle(a, rng.randf_range(0.08f, 0.22f));
        float height = s.height * (h == 0 ? 1.0f : rng.randf_range(0.65f, 0.95f));
        Vec3 top = foot + Vec3(rng.randf_range(-0.05f, 0.05f), height, rng.randf_range(-0.05f, 0.05f));
        // Pushing the middle point 0.03 sideways is what bends the stem.
        Vec3 mid = glm::mix(foot, top, 0.5f) + on_circle(a + 1.0f, 0.03f);
        tube(stems, {foot - Vec3(0, 0.05f, 0), mid, top}, {0.018f, 0.014f, 0.012f}, 5, skin::STEM);
        for (int l = 0; l < 2; ++l) {
            // 3.0 radians is a little less than half a turn, so the two leaves point in nearly
            // opposite directions.
            Vec3 dir = on_circle(a + float(l) * 3.0f, 1.0f, 0.6f);
            leaf(stems, glm::mix(foot, top, 0.2f + 0.15f * float(l)), dir, glm::cross(dir, Vec3(0, 1, 0)),
                 height * 0.45f, height * 0.14f, 0.35f, skin::GREEN);
        }
        Vec4 colour = tint(rng, tinted, 0.1f);
        float twist = rng.randf() * TAU;
        for (int p = 0; p < s.petals; ++p) {
            float pa = twist + TAU * float(p) / float(s.petals);
            // cup becomes the petal's rise over a run of 1: 0.25 gives 0.4, about 22 degrees, and
            // 0.85 gives 1.36, about 54 degrees.
            Vec3 dir = glm::normalize(on_circle(pa, 1.0f, s.cup * 1.6f));
            leaf(petals, top, dir, on_circle(pa + eng::PI / 2, 1.0f), s.petal_length, s.petal_width, -0.15f * s.cup,
                 skin::PETAL, colour, 2);
        }
        blob(petals, top + Vec3(0, 0.01f, 0), Vec3(s.petal_width * 0.45f, s.petal_width * 0.3f, s.petal_width * 0.45f),
             6, 4, 0.1f, h + s.seed, skin::HEART);
    }
    return {stems, petals};
}

std::vector<GenMesh> mushrooms(int count, float cap, float height, bool spots, int seed, bool tinted) {
    eng::Rng rng{uint64_t(seed)};
    GenMesh stems("Stems"), caps("Caps");
    for (int i = 0; i < count; ++i) {
        float k = i == 0 ? 1.0f : rng.randf_range(0.45f, 0.7f);
        Vec3 foot = i == 0 ? Vec3(0) : on_circle(rng.randf() * TAU, cap * rng.randf_range(1.0f, 1.6f));
        float h = height * k, r = cap * k;
        Vec3 top = foot + Vec3(rng.randf_range(-0.1f, 0.1f) * h, h, rng.randf_range(-0.1f, 0.1f) * h);
        tube(stems, {foot - Vec3(0, 0.05f, 0), glm::mix(foot, top, 0.5f), top}, {r * 0.32f, r * 0.24f, r * 0.2f}, 8,
             skin::STEM);
        Vec4 colour = tint(rng, tinted, 0.12f);
        // The gills are a shallow cone under the cap. GREEN is the second atlas column, which
        // holds the gill colours in a mushroom skin.
        cone(caps, top - Vec3(0, r * 0.05f, 0), r * 0.98f, r * 0.15f, 9, 0.0f, 0.0f, skin::GREEN, colour, false);
        GenMesh dome;
        blob(dome, top + Vec3(0, r * 0.08f, 0), Vec3(r, r * 0.62f, r), 10, 6, 0.06f, seed + i, skin::PETAL,
             colour * Vec4(0.8f, 0.8f, 0.8f, 1), colour);
        // Keep the upper part of the dome: the gills close it underneath.
        for (size_t t = 0; t + 2 < dome.idx.size(); t += 3) {
            float y = (dome.pos[dome.idx[t]].y + dome.pos[dome.idx[t + 1]].y + dome.pos[dome.idx[t + 2]].y) / 3.0f;
            // The test uses the mean height of the three corners, so a triangle is kept or dropped
            // whole.
            if (y < top.y) continue;
            // Taken before the corners are added, as they become base, base + 1 and base + 2. Each
            // kept triangle gets its own three vertices, so the dome's own numbering is no longer
            // needed.
            uint32_t base = uint32_t(caps.pos.size());
            for (int c = 0; c < 3; ++c) {
                uint32_t v = dome.idx[t + c];
                caps.vert(dome.pos[v], dome.nrm[v], dome.uv[v], dome.col[v]);
            }
            caps.idx.insert(caps.idx.end(), {base, base + 1, base + 2});
        }
        if (!spots) continue;
        int n = int(rng.randi_range(5, 8));
        for (int sp = 0; sp < n; ++sp) {
            // polar is the angle from straight up. Its limit of 1 radian, about 57 degrees, keeps
            // the spots on the upper cap and away from the cut rim.
            float a = rng.randf() * TAU, polar = rng.randf_range(0.1f, 1.0f);
            Vec3 dir(std::sin(polar) * std::cos(a), std::cos(polar), std::sin(polar) * std::sin(a));
            Vec3 p = top + Vec3(0, r * 0.08f, 0) + dir * Vec3(r, r * 0.62f, r);
            blob(caps, p, Vec3(r * 0.13f, r * 0.05f, r * 0.13f), 6, 3, 0.0f, sp, skin::HEART);
        }
    }
    caps.facet();
    return {stems, caps};
}

std::vector<GenMesh> shelf_fungus(int seed, bool tinted) {
    eng::Rng rng{uint64_t(seed)};
    GenMesh stump("Stump"), shelves("Shelves");
    tube(stump, {Vec3(0, -0.05f, 0), Vec3(0, 0.3f, 0), Vec3(0.02f, 0.55f, 0)}, {0.16f, 0.13f, 0.12f}, 8, skin::BARK);
    for (int i = 0; i < 6; ++i) {
        float a = rng.randf() * TAU, y = rng.randf_range(0.12f, 0.5f), r = rng.randf_range(0.12f, 0.22f);
        // Placing the centre half a shelf radius beyond 0.14 leaves the inner edge within the
        // stump: with r = 0.2 the centre is 0.24 out and the edge reaches in to 0.04.
        Vec3 c = on_circle(a, 0.14f + r * 0.5f, y);
        blob(shelves, c, Vec3(r, r * 0.22f, r), 8, 4, 0.15f, seed + i, skin::LEAF[i % 3],
             tint(rng, tinted) * Vec4(0.85f, 0.85f, 0.85f, 1), tint(rng, tinted));
    }
    shelves.facet();
    return {stump, shelves};
}

std::vector<GenMesh> grass_tuft(int blades, float height, float width, bool wispy, int seed, bool tinted) {
    eng::Rng rng{uint64_t(seed)};
    GenMesh tuft("Blades");
    for (int b = 0; b < blades; ++b) {
        float a = rng.randf() * TAU;
        Vec3 foot = on_circle(a, rng.randf_range(0.0f, height * 0.25f));
        float lean = rng.randf_range(0.15f, wispy ? 0.7f : 0.45f);
        // Foot and lean share one angle, so the tuft opens outwards. The lean is set against a
        // rise of 1: 0.45 tilts a blade about 24 degrees from upright, and the wispy limit of 0.7
        // about 35.
        Vec3 dir = glm::normalize(on_circle(a, lean, 1.0f));
        float len = height * rng.randf_range(0.6f, 1.1f);
        leaf(tuft, foot - Vec3(0, 0.02f, 0), dir, on_circle(a + eng::PI / 2, 1.0f), len,
             width * rng.randf_range(0.7f, 1.2f), wispy ? 0.5f : 0.15f, skin::LEAF[b % 3], tint(rng, tinted), 3);
    }
    return {tuft};
}

std::vector<GenMesh> rosette(LeafForm form, int leaves, float length, int seed, bool tinted) {
    eng::Rng rng{uint64_t(seed)};
    GenMesh mesh("Leaves");
    for (int l = 0; l < leaves; ++l) {
        // The jitter is at most a fifth of a step either way, so neighbouring leaves cannot swap
        // places.
        float a = TAU * (float(l) + rng.randf_range(-0.2f, 0.2f)) / float(leaves);
        Vec4 colour = tint(rng, tinted);
        const UvRect& uv = skin::LEAF[l % 3];
        float len = length * rng.randf_range(0.75f, 1.1f);
        switch (form) {
        case LeafForm::Fern:
            leaf(mesh, Vec3(0), on_circle(a, 1.0f, 1.5f), on_circle(a + eng::PI / 2, 1.0f), len, len * 0.26f, 0.3f, uv,
                 colour, 5);
            break;
        case LeafForm::Broad:
            leaf(mesh, Vec3(0), on_circle(a, 1.0f, 1.3f), on_circle(a + eng::PI / 2, 1.0f), len, len * 0.55f, 0.2f, uv,
                 colour, 4);
            break;
        case LeafForm::Spike:
            leaf(mesh, Vec3(0), on_circle(a, 0.45f, 1.0f), on_circle(a + eng::PI / 2, 1.0f), len, len * 0.16f, 0.1f, uv,
                 colour, 3);
            break;
        case LeafForm::Clover: {
            // Unlike the other forms, each clover has a foot of its own, up to 0.8 of length from
            // the centre, and carries three leaflets a third of a turn apart.
            Vec3 foot = on_circle(a, rng.randf_range(0.0f, length * 0.8f));
            Vec3 top = foot + Vec3(0, len * 0.6f, 0);
            tube(mesh, {foot, top}, {0.01f, 0.008f}, 4, skin::BARK, colour);
            for (int k = 0; k < 3; ++k) {
                float ka = a + TAU * float(k) / 3.0f;
                leaf(mesh, top, on_circle(ka, 1.0f, 0.1f), on_circle(ka + eng::PI / 2, 1.0f), len * 0.35f, len * 0.32f,
                     0.1f, uv, colour, 2);
            }
            break;
        }
        }
    }
    return {mesh};
}

std::vector<GenMesh> rock(const Vec3& size, bool moss, int seed, bool tinted) {
    eng::Rng rng{uint64_t(seed)};
    GenMesh stone("Stone");
    // size is a radius and the centre lies at 0.35 of its height, so part of the stone is buried:
    // a size.y of 0.9 spans about y = -0.585 to 1.215 before the surface is made lumpy.
    blob(stone, Vec3(0, size.y * 0.35f, 0), size, 9, 6, 0.32f, seed, skin::LEAF[0], tint(rng, tinted, 0.1f),
         tint(rng, tinted, 0.1f));
    if (moss) {
        for (size_t v = 0; v < stone.pos.size(); ++v) {
            // Moss goes where the normal, as blob left it, is within about 57 degrees of straight
            // up. Only the texture coordinate moves to the second foliage column; the shape stays
            // the same.
            if (stone.nrm[v].y < 0.55f) continue;
            stone.uv[v] = skin::LEAF[1].at(0.5f, stone.uv[v].y);
        }
    }
    stone.facet();
    return {stone};
}

}  // namespace assetgen
