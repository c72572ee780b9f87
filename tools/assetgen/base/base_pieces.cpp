/*
 * Builds the modular base pieces, from corridors and doors to furniture, out of simple coloured
 * shapes and writes each one as a .glb file under assets/base. Small helpers append shapes to a
 * mesh, and the piece builders combine them and wrap the result in a model. Some builders start
 * from another builder's model and add to its first mesh, so that mesh has to remain the static
 * shell. Doors carry a second mesh, which their animation clips address by name. A table pairs
 * file names with builders, and the export stops at the first piece that fails.
 */
#include "tools/assetgen/base/base_pieces.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <numbers>
#include <utility>

#include "tools/assetgen/nature/mesh_kit.h"

namespace assetgen {

namespace {

// Pieces sit on a 4 m grid; the walkable floor's top is FLOOR above the piece's origin.
constexpr float FLOOR = 0.15f;
// Measured from the piece's origin, not from the floor: between floor top and roof there are 3.0 -
// 0.15 = 2.85 m.
constexpr float WALL_HEIGHT = 3.0f;
constexpr float WALL = 0.2f;
// Half a grid square, so pieces built with it span -2 to 2 on x and z.
constexpr float HALF = 2.0f;

const Vec4 HULL{0.78f, 0.82f, 0.88f, 1};
const Vec4 PANEL{0.58f, 0.63f, 0.7f, 1};
const Vec4 DARK{0.16f, 0.2f, 0.27f, 1};
const Vec4 FLOOR_GREY{0.36f, 0.4f, 0.46f, 1};
const Vec4 CYAN{0.25f, 0.9f, 0.95f, 1};
const Vec4 AMBER{1.0f, 0.7f, 0.25f, 1};
const Vec4 GLASS{0.45f, 0.75f, 0.95f, 1};
const Vec4 LEAF{0.3f, 0.75f, 0.35f, 1};
const Vec4 FABRIC{0.3f, 0.42f, 0.62f, 1};

// A box given by its two opposite corners.
void slab(GenMesh& m, const Vec3& a, const Vec3& b, const Vec4& colour) { box(m, (a + b) * 0.5f, glm::abs(b - a), colour); }

// A closed upright cylinder standing on base.
void drum(GenMesh& m, const Vec3& base, float radius, float height, int segments, const Vec4& colour) {
    const UvRect uv;
    const Vec3 top = base + Vec3(0, height, 0);
    tube(m, {base, top}, {radius, radius}, segments, uv, colour);
    // The caps are tubes that narrow to a point within 1 mm, in effect flat discs. The bottom one
    // runs downwards, away from the body.
    tube(m, {top, top + Vec3(0, 0.001f, 0)}, {radius, 0.0f}, segments, uv, colour);
    tube(m, {base, base - Vec3(0, 0.001f, 0)}, {radius, 0.0f}, segments, uv, colour);
}

// The floor of a w x d piece, with a dark rim and glowing guide studs at the corners.
void floor_plate(GenMesh& m, float w, float d) {
    // The plate reaches 5 cm below the origin, which makes it 0.2 m thick.
    slab(m, {-w / 2, -0.05f, -d / 2}, {w / 2, FLOOR, d / 2}, FLOOR_GREY);
    // Multiplying the strip's width by sx keeps it inside the edge on both sides: for w = 4 it
    // covers 1.88 to 2 and -2 to -1.88.
    for (float sx : {-1.0f, 1.0f}) slab(m, {sx * w / 2 - 0.12f * sx, FLOOR, -d / 2}, {sx * w / 2, FLOOR + 0.03f, d / 2}, DARK);
    for (float sx : {-1.0f, 1.0f})
        for (float sz : {-1.0f, 1.0f}) box(m, {sx * (w / 2 - 0.3f), FLOOR + 0.02f, sz * (d / 2 - 0.3f)}, {0.12f, 0.04f, 0.12f}, CYAN);
}

enum Side { North, East, South, West };  // -z, +x, +z, -x

// A wall along one side of a square piece of half size h, optionally with a window band.
void wall(GenMesh& m, Side side, float h, bool window = false) {
    // North and South walls run along x and are offset in z; East and West swap the two axes.
    const bool along_x = side == North || side == South;
    const float sign = (side == North || side == West) ? -1.0f : 1.0f;
    auto part = [&](float y0, float y1, float inset, const Vec4& colour) {
        // Distance of the part's middle plane from the centre. With h = 2 and no inset it is 1.9,
        // so the wall fills 1.8 to 2.0 and ends flush with the square; an inset of 0.05 moves the
        // part inwards to 1.85.
        const float o = sign * (h - WALL / 2 - inset);
        if (along_x) box(m, {0, (y0 + y1) / 2, o}, {2 * h, y1 - y0, WALL}, colour);
        else box(m, {o, (y0 + y1) / 2, 0}, {WALL, y1 - y0, 2 * h}, colour);
    };
    // The three bands share their edges at 1.0 and 2.1 m, so the wall has no gaps around the
    // glass.
    if (window) {
        part(FLOOR, 1.0f, 0, HULL);
        part(1.0f, 2.1f, 0.05f, GLASS);
        part(2.1f, WALL_HEIGHT, 0, HULL);
    } else {
        part(FLOOR, WALL_HEIGHT, 0, HULL);
        part(0.9f, 1.0f, -0.03f, CYAN);  // a glowing stripe on the inside face
    }
}

// The roof of a square piece, with a light strip under it.
void roof(GenMesh& m, float h) {
    // The slab starts exactly where the walls end. The light strip below it fills 2.96 to 3.0 m
    // and stops 0.3 m short of both edges.
    slab(m, {-h, WALL_HEIGHT, -h}, {h, WALL_HEIGHT + 0.18f, h}, PANEL);
    box(m, {0, WALL_HEIGHT - 0.02f, 0}, {0.25f, 0.04f, 2 * h - 0.6f}, CYAN);
}

// Ribs at the open ends of a corridor, framing the passage.
void arch(GenMesh& m, Side side, float h) {
    const bool along_x = side == North || side == South;
    const float sign = (side == North || side == West) ? -1.0f : 1.0f;
    for (float s : {-1.0f, 1.0f}) {
        // Across the passage the 0.3 m post ends flush with the square. Along it, with h = 2, it
        // fills 1.75 to 2.05, so it reaches 5 cm past the edge and overlaps the post of a
        // neighbouring piece.
        Vec3 c = along_x ? Vec3(s * (h - 0.15f), WALL_HEIGHT / 2, sign * (h - 0.1f)) : Vec3(sign * (h - 0.1f), WALL_HEIGHT / 2, s * (h - 0.15f));
        box(m, c, {0.3f, WALL_HEIGHT, 0.3f}, DARK);
    }
}

// The given mesh becomes index 0, which airlock and dead_end rely on when they add shapes. A
// builder that needs a further mesh pushes it afterwards, as door does.
GenModel one_mesh(GenMesh mesh) {
    GenModel model;
    model.meshes.push_back(std::move(mesh));
    model.materials.push_back({"Base", "", {}, {1, 1, 1, 1}, false});
    return model;
}

// A room or corridor square of half size h: walls on the closed sides, arches on the open ones.
GenModel enclosure(const std::string& name, float h, std::initializer_list<Side> closed, bool window = false) {
    GenMesh m(name);
    floor_plate(m, 2 * h, 2 * h);
    // A side missing from the closed list gets an arch, and the window flag applies to every
    // closed side. With {North, West} the walls stand at -z and -x and the passage turns from +x
    // to +z.
    for (Side s : {North, East, South, West}) {
        bool shut = false;
        for (Side c : closed) shut = shut || c == s;
        if (shut) wall(m, s, h, window);
        else arch(m, s, h);
    }
    roof(m, h);
    return one_mesh(std::move(m));
}

GenModel room() {
    GenMesh m("mod_salle");
    // The room is 6 m square, larger than the 4 m corridor pieces.
    const float h = 3.0f;
    floor_plate(m, 2 * h, 2 * h);
    // Each wall has a doorway 2.0 m wide in its middle.
    for (float sign : {-1.0f, 1.0f}) {
        for (float s : {-1.0f, 1.0f}) {
            // Walls here are centred on the edge and fill 2.9 to 3.1, unlike those from wall(),
            // which stay inside the square. For s = -1 the corners come in reverse order; slab
            // takes the absolute size, so that does no harm.
            slab(m, {s * 1.0f, FLOOR, sign * h - WALL / 2}, {s * h, WALL_HEIGHT, sign * h + WALL / 2}, HULL);
            slab(m, {sign * h - WALL / 2, FLOOR, s * 1.0f}, {sign * h + WALL / 2, WALL_HEIGHT, s * h}, HULL);
        }
        // The lintel closes the wall above the doorway, from 2.5 m up to the roof.
        slab(m, {-1.0f, 2.5f, sign * h - WALL / 2}, {1.0f, WALL_HEIGHT, sign * h + WALL / 2}, HULL);
        slab(m, {sign * h - WALL / 2, 2.5f, -1.0f}, {sign * h + WALL / 2, WALL_HEIGHT, 1.0f}, HULL);
        // The strip under the lintel is 4 cm deeper than the wall on each face and runs 5 cm into
        // it at both ends, so it shows from either side.
        slab(m, {-1.05f, 2.45f, sign * h - 0.14f}, {1.05f, 2.5f, sign * h + 0.14f}, CYAN);
        slab(m, {sign * h - 0.14f, 2.45f, -1.05f}, {sign * h + 0.14f, 2.5f, 1.05f}, CYAN);
    }
    slab(m, {-h, WALL_HEIGHT, -h}, {h, WALL_HEIGHT + 0.2f, h}, PANEL);
    drum(m, {0, WALL_HEIGHT + 0.2f, 0}, 1.2f, 0.35f, 12, DARK);
    // The lamp hangs from 2.94 to 3.0 m and touches the roof's underside.
    drum(m, {0, WALL_HEIGHT - 0.06f, 0}, 0.9f, 0.06f, 12, CYAN);
    return one_mesh(std::move(m));
}

// A frame of posts and a lintel, with a door leaf of its own node animated by the two clips.
GenModel door(const std::string& name, float width, float depth, bool swing) {
    GenMesh frame(name);
    // Despite its name, leaf is half the width of the opening: a width of 3.6 gives half = 1.8 and
    // leaf = 1.55, so two posts of 0.25 m and an opening of 3.1 m.
    const float half = width / 2, leaf = half - 0.25f;
    slab(frame, {-half, -0.05f, -depth / 2}, {half, FLOOR, depth / 2}, FLOOR_GREY);
    for (float s : {-1.0f, 1.0f}) slab(frame, {s * leaf, FLOOR, -depth / 2}, {s * half, WALL_HEIGHT, depth / 2}, HULL);
    slab(frame, {-leaf, 2.6f, -depth / 2}, {leaf, WALL_HEIGHT, depth / 2}, HULL);
    slab(frame, {-leaf, 2.55f, -depth / 2 - 0.02f}, {leaf, 2.6f, depth / 2 + 0.02f}, AMBER);

    // The clips below find this mesh by the same name, so the suffix has to match in all three
    // places.
    GenMesh panel(name + "_battant");
    // The leaf hangs from its hinge at x = -leaf; swinging ones turn about it, sliding ones rise.
    panel.origin = {-leaf, 0, 0};
    const float w = 2 * leaf;
    // Coordinates are measured from the hinge, so x runs from 0 to w. A 2 cm gap remains on each
    // side, and the top meets the amber strip at 2.55 m.
    slab(panel, {0.02f, FLOOR, -0.06f}, {w - 0.02f, 2.55f, 0.06f}, PANEL);
    slab(panel, {0.2f, 1.0f, -0.08f}, {w - 0.2f, 1.08f, 0.08f}, CYAN);
    // The handle sits near the free edge and is deeper than the leaf, so it sticks out on both
    // faces.
    box(panel, {w - 0.3f, 1.2f, 0}, {0.08f, 0.3f, 0.2f}, DARK);

    GenModel model = one_mesh(std::move(frame));
    model.meshes.push_back(std::move(panel));
    const float turn = -0.55f * float(std::numbers::pi);
    // An amount of 0 is shut and 1 is fully open. A swinging leaf turns by -0.55 pi, or -99
    // degrees. A sliding one rises 2.4 m, which lifts its lower edge from 0.15 to 2.55 m, level
    // with the top of the opening.
    auto key = [&](double t, float amount) {
        return swing ? GenKey{t, Vec3(0.0f), turn * amount} : GenKey{t, Vec3(0, 2.4f * amount, 0), 0.0f};
    };
    // Opening covers 70 % in the first half of its 0.5 s and then slows down. Closing moves
    // evenly: 60 % in 0.3 s, the rest in 0.2 s.
    model.animations.push_back({"open", name + "_battant", {key(0.0, 0), key(0.25, 0.7f), key(0.5, 1)}});
    model.animations.push_back({"close", name + "_battant", {key(0.0, 1), key(0.3, 0.4f), key(0.5, 0)}});
    return model;
}

// An airlock: a corridor square closed at both ends by rising doors.
GenModel airlock() {
    GenModel model = door("mod_sas", 2 * HALF, 0.4f, false);
    // Index 0 is the door's frame, so shapes added here stay still while the leaf moves.
    GenMesh& shell = model.meshes[0];
    for (Side s : {East, West}) wall(shell, s, HALF);
    roof(shell, HALF);
    for (float sz : {-1.0f, 1.0f}) box(shell, {HALF - 0.4f, 1.5f, sz * 0.6f}, {0.1f, 0.4f, 0.25f}, AMBER);
    return model;
}

GenModel crate() {
    GenMesh m("mod_caisse");
    // The crate is modelled from y = 0 upwards, without FLOOR: to stand on a floor plate its
    // origin has to be 0.15 m above the plate's.
    box(m, {0, 0.45f, 0}, {0.9f, 0.9f, 0.9f}, AMBER * Vec4(0.8f, 0.8f, 0.8f, 1));
    for (float sx : {-1.0f, 1.0f})
        for (float sz : {-1.0f, 1.0f}) box(m, {sx * 0.46f, 0.46f, sz * 0.46f}, {0.08f, 0.92f, 0.08f}, DARK);
    for (float y : {0.04f, 0.88f}) {
        // The bands reach 0.49 m from the centre and the corner posts 0.5 m, so the posts stand 1
        // cm proud.
        box(m, {0, y, 0}, {0.98f, 0.08f, 0.98f}, DARK);
    }
    box(m, {0, 0.45f, 0.455f}, {0.5f, 0.12f, 0.02f}, CYAN);
    return one_mesh(std::move(m));
}

GenModel console() {
    GenMesh m("mod_console");
    box(m, {0, 0.4f, 0.05f}, {1.4f, 0.8f, 0.5f}, PANEL);
    box(m, {0, 0.82f, 0.1f}, {1.5f, 0.06f, 0.7f}, DARK);
    box(m, {0, 0.86f, 0.15f}, {1.2f, 0.02f, 0.4f}, CYAN * Vec4(0.7f, 0.7f, 0.7f, 1));
    box(m, {0, 1.25f, -0.25f}, {1.3f, 0.7f, 0.06f}, DARK);
    // The screen is sunk 5 mm into its backing and shows on the +z side, where the desk top also
    // extends.
    box(m, {0, 1.25f, -0.215f}, {1.16f, 0.58f, 0.02f}, CYAN);
    for (float s : {-1.0f, 1.0f}) box(m, {s * 0.5f, 0.95f, -0.28f}, {0.06f, 0.2f, 0.06f}, DARK);
    return one_mesh(std::move(m));
}

GenModel bed() {
    GenMesh m("mod_lit");
    box(m, {0, 0.2f, 0}, {1.0f, 0.3f, 2.2f}, DARK);
    box(m, {0, 0.44f, 0.05f}, {0.9f, 0.18f, 2.0f}, FABRIC);
    // The head end is at -z. The pillow's underside lies 1 cm below the mattress top at 0.53 m, so
    // no gap shows.
    box(m, {0, 0.58f, -0.78f}, {0.7f, 0.12f, 0.35f}, HULL);
    box(m, {0, 0.7f, -1.07f}, {1.0f, 0.9f, 0.08f}, PANEL);
    box(m, {0, 0.95f, -1.02f}, {0.6f, 0.05f, 0.02f}, CYAN);
    return one_mesh(std::move(m));
}

GenModel planter() {
    GenMesh m("mod_hydroponie");
    box(m, {0, 0.35f, 0}, {2.0f, 0.7f, 1.0f}, PANEL);
    box(m, {0, 0.71f, 0}, {1.8f, 0.04f, 0.8f}, DARK);
    const UvRect uv;
    for (int i = 0; i < 5; ++i) {
        // Five columns from x = -0.72 to 0.72, with two plants each. The number i * 7 + int(z *
        // 10) is different for all ten: -2 and 2 in the first column, 26 and 30 in the last.
        const float x = -0.72f + 0.36f * float(i);
        for (float z : {-0.2f, 0.2f}) blob(m, {x, 0.9f, z}, {0.16f, 0.22f, 0.16f}, 6, 4, 0.25f, i * 7 + int(z * 10), uv, LEAF * Vec4(0.7f, 0.7f, 0.7f, 1), LEAF);
    }
    for (float s : {-1.0f, 1.0f}) box(m, {s * 0.95f, 1.15f, 0}, {0.06f, 0.9f, 0.06f}, DARK);
    box(m, {0, 1.6f, 0}, {1.96f, 0.06f, 0.2f}, DARK);
    // The light strip overlaps the bar above by 5 mm and hangs 1.5 cm below it.
    box(m, {0, 1.565f, 0}, {1.8f, 0.02f, 0.12f}, Vec4(0.9f, 0.5f, 0.95f, 1));
    return one_mesh(std::move(m));
}

GenModel tank() {
    GenMesh m("mod_conteneur");
    box(m, {0, 0.08f, 0}, {1.5f, 0.16f, 1.5f}, DARK);
    drum(m, {0, 0.16f, 0}, 0.62f, 1.4f, 12, HULL);
    // The rings are 3 cm wider in radius than the body, so they stand out around it.
    for (float y : {0.5f, 1.1f}) drum(m, {0, y, 0}, 0.65f, 0.08f, 12, CYAN);
    drum(m, {0, 1.56f, 0}, 0.3f, 0.14f, 8, DARK);
    for (float s : {-1.0f, 1.0f}) box(m, {s * 0.66f, 0.85f, 0}, {0.06f, 1.2f, 0.16f}, PANEL);
    return one_mesh(std::move(m));
}

GenModel floor_slab() {
    GenMesh m("mod_dalle");
    floor_plate(m, 2 * HALF, 2 * HALF);
    // The two crossing strips lie on top of the plate and end 0.4 m before its edges.
    box(m, {0, FLOOR + 0.01f, 0}, {2 * HALF - 0.8f, 0.02f, 0.08f}, DARK);
    box(m, {0, FLOOR + 0.01f, 0}, {0.08f, 0.02f, 2 * HALF - 0.8f}, DARK);
    return one_mesh(std::move(m));
}

GenModel dead_end() {
    GenModel model = enclosure("mod_couloir_fin", HALF, {North, East, West});
    // The north wall's inner face is at z = -1.8; the panel touches it and stands 4 cm into the
    // corridor.
    box(model.meshes[0], {0, 1.6f, -HALF + 0.22f}, {1.2f, 0.9f, 0.04f}, CYAN);
    return model;
}

}  // namespace

bool generate_base_pieces(const std::string& root) {
    // The first name sets the file name, while the builder sets the mesh name, so both have to be
    // changed together. Nothing is built until the loop calls the function.
    const std::vector<std::pair<std::string, std::function<GenModel()>>> pieces = {
        {"mod_dalle", floor_slab},
        {"mod_couloir", [] { return enclosure("mod_couloir", HALF, {East, West}); }},
        {"mod_couloir_angle", [] { return enclosure("mod_couloir_angle", HALF, {North, West}); }},
        {"mod_couloir_t", [] { return enclosure("mod_couloir_t", HALF, {North}); }},
        {"mod_couloir_fenetre", [] { return enclosure("mod_couloir_fenetre", HALF, {East, West}, true); }},
        {"mod_couloir_fin", dead_end},
        {"mod_porte", [] { return door("mod_porte", 3.6f, 0.4f, true); }},
        {"mod_sas", airlock},
        {"mod_salle", room},
        {"mod_caisse", crate},
        {"mod_console", console},
        {"mod_lit", bed},
        {"mod_hydroponie", planter},
        {"mod_conteneur", tank},
    };
    const std::filesystem::path dir = std::filesystem::path(root) / "assets" / "base";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    for (const auto& [name, make] : pieces) {
        std::string error;
        // A failure ends the run at once; files already written stay in place.
        if (!write_model(make(), (dir / (name + ".glb")).string(), "glb2", error)) {
            std::fprintf(stderr, "assetgen: %s.glb: %s\n", name.c_str(), error.c_str());
            return false;
        }
    }
    return true;
}

}  // namespace assetgen
