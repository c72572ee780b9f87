/*
 * Builds two sets of model files from fixed tables. A palette function supplies the colours,
 * columns_of turns them into four atlas columns, paint_atlas paints those, and a shape function
 * returns meshes whose texture coordinates point into the same columns. generate_fantasy_pack
 * writes shared PNG skins first and then models that name them, while generate_mega_pack paints
 * one atlas per model and puts its PNG bytes in the material. The column order is a contract with
 * the rectangles in shapes.h: changing it on one side alone puts the wrong colours on the parts.
 * Both return false when a write fails, after trying the rest of the table.
 */
#include "tools/assetgen/nature/nature_packs.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>

#include "tools/assetgen/nature/paint.h"
#include "tools/assetgen/nature/shapes.h"

namespace assetgen {

namespace {

using eng::Vec3;

// Colours of one four-column atlas. The bark pair fills column 0, and dark[i] with light[i] fills
// column i + 1, each pair being the two ends of a gradient. The brushes come last and have
// defaults, so a brace list may stop after the colours and get Bark for column 0 and Leaf for the
// others.
struct Palette {
    Vec3 bark_dark, bark_light;
    Vec3 dark[3], light[3];
    Brush leaf = Brush::Leaf;
    Brush first = Brush::Bark;
};

// Cuts the atlas into exact quarters. The rectangles in shapes.h stay 0.01 inside the inner edges,
// for example u 0.26 to 0.49 in the column from 0.25 to 0.5. That margin is 1.28 pixels at size
// 128 and keeps texture filtering at the edge of a part from picking up the neighbouring column.
std::vector<Column> columns_of(const Palette& p) {
    return {{0.0f, 0.25f, p.bark_dark, p.bark_light, p.first},
            {0.25f, 0.5f, p.dark[0], p.light[0], p.leaf},
            {0.5f, 0.75f, p.dark[1], p.light[1], p.leaf},
            {0.75f, 1.0f, p.dark[2], p.light[2], p.leaf}};
}

// Three tones around one foliage colour pair.
Palette foliage(Vec3 bark_dark, Vec3 bark_light, Vec3 dark, Vec3 light, Vec3 shift) {
    // The second tone moves by shift and the third the opposite way, with the light ends moving
    // twice as far as the dark ones. With dark red 0.04, light red 0.36 and shift 0.06, red runs
    // from 0.07 to 0.42 in the second tone and from 0.022 to 0.324 in the third. A sum may fall
    // below 0, as 0.02 - 0.06 * 0.5 = -0.01 does for Tree5; to_byte clamps it when the pixel is
    // painted.
    Palette p{bark_dark, bark_light, {dark, dark + shift * 0.5f, dark - shift * 0.3f},
              {light, light + shift, light - shift * 0.6f}};
    return p;
}

// Stem, leaf, petal and heart columns.
Palette bloom(Vec3 petal_dark, Vec3 petal_light, Vec3 heart_dark, Vec3 heart_light) {
    Palette p{{0.06f, 0.2f, 0.07f}, {0.3f, 0.6f, 0.25f},
              {{0.04f, 0.18f, 0.06f}, petal_dark, heart_dark},
              {{0.28f, 0.62f, 0.22f}, petal_light, heart_light}};
    // This brush serves all three columns after the first, so leaf and heart are painted with it
    // too.
    p.leaf = Brush::Petal;
    p.first = Brush::Smooth;
    return p;
}

// Stem, gills, cap and spots.
Palette fungus(Vec3 cap_dark, Vec3 cap_light) {
    // Starting from bloom gives the brushes and places the cap in the petal column and the spots
    // in the heart column. The green stem and leaf colours are then replaced; mushrooms() takes
    // its gills from that leaf column, so dark[0] and light[0] are the gill colours.
    Palette p = bloom(cap_dark, cap_light, {0.85f, 0.82f, 0.75f}, {1.0f, 1.0f, 0.96f});
    p.bark_dark = {0.6f, 0.55f, 0.45f};
    p.bark_light = {0.98f, 0.94f, 0.85f};
    p.dark[0] = {0.35f, 0.25f, 0.2f};
    p.light[0] = {0.75f, 0.6f, 0.5f};
    return p;
}

// Hands ok back unchanged so that callers can fold it into their result with &=. Both strings are
// references, so error is read only after the write passed as ok has finished, whichever argument
// is evaluated first.
bool report(bool ok, const std::string& what, const std::string& error) {
    if (!ok) std::fprintf(stderr, "assetgen: %s: %s\n", what.c_str(), error.c_str());
    return ok;
}

// Takes both arguments by value and moves them in, so a temporary mesh list is not copied. The
// model gets a single material, so its meshes have to share one atlas.
GenModel model_of(std::vector<GenMesh> meshes, GenMaterial material) {
    GenModel m;
    m.meshes = std::move(meshes);
    m.materials.push_back(std::move(material));
    return m;
}

// Branch length is derived from the crown, so a canopy of 2.0 gives branches of 1.6. lean is not
// set here and keeps its default of 0.15.
TreeShape tree_shape(float height, float trunk, int branches, int blobs, float canopy, float blob, float flatten,
                     int seed) {
    TreeShape s;
    s.height = height;
    s.trunk = trunk;
    s.branches = branches;
    s.branch_length = canopy * 0.8f;
    s.blobs = blobs;
    s.canopy = canopy;
    s.blob = blob;
    s.flatten = flatten;
    s.seed = seed;
    return s;
}

const Vec3 BROWN_D(0.12f, 0.07f, 0.05f), BROWN_L(0.45f, 0.3f, 0.2f);
const Vec3 GREY_D(0.16f, 0.15f, 0.15f), GREY_L(0.6f, 0.57f, 0.52f);

}  // namespace

bool generate_fantasy_pack(const std::string& root) {
    // root needs no trailing slash. An empty root would give the absolute path /assets/nature/, so
    // the current directory has to be passed as a dot.
    const std::string dir = root + "/assets/nature/";
    // Creates missing parents and accepts an existing directory. This overload throws on failure
    // instead of making the function return false.
    std::filesystem::create_directories(dir);
    const Vec3 PURPLE_BARK_D(0.1f, 0.06f, 0.12f), PURPLE_BARK_L(0.42f, 0.3f, 0.45f);
    const std::vector<std::pair<std::string, Palette>> skins = {
        {"Tree", foliage(BROWN_D, BROWN_L, {0.04f, 0.16f, 0.05f}, {0.36f, 0.72f, 0.26f}, {0.06f, 0.04f, -0.02f})},
        {"Tree2", foliage(BROWN_D, BROWN_L, {0.25f, 0.07f, 0.02f}, {0.98f, 0.55f, 0.15f}, {0.0f, 0.15f, 0.02f})},
        {"Tree3",
         foliage(PURPLE_BARK_D, PURPLE_BARK_L, {0.02f, 0.1f, 0.14f}, {0.18f, 0.66f, 0.76f}, {0.0f, 0.08f, -0.08f})},
        {"Tree4",
         foliage(PURPLE_BARK_D, PURPLE_BARK_L, {0.1f, 0.04f, 0.18f}, {0.62f, 0.4f, 0.9f}, {0.1f, -0.04f, 0.0f})},
        {"Tree5",
         foliage(PURPLE_BARK_D, PURPLE_BARK_L, {0.02f, 0.14f, 0.1f}, {0.3f, 0.92f, 0.68f}, {-0.06f, 0.0f, 0.1f})},
        {"Tree6", foliage(GREY_D, GREY_L, {0.2f, 0.24f, 0.08f}, {0.84f, 0.92f, 0.5f}, {0.06f, -0.06f, 0.08f})},
        {"Tree7", foliage(GREY_D, GREY_L, {0.3f, 0.25f, 0.26f}, {0.95f, 0.88f, 0.84f}, {-0.05f, 0.0f, 0.06f})},
        {"Flower", bloom({0.45f, 0.05f, 0.2f}, {1.0f, 0.45f, 0.7f}, {0.6f, 0.35f, 0.0f}, {1.0f, 0.85f, 0.2f})},
        {"Flower2", bloom({0.55f, 0.55f, 0.6f}, {1.0f, 1.0f, 0.98f}, {0.6f, 0.4f, 0.0f}, {1.0f, 0.8f, 0.1f})},
        {"Flower3", bloom({0.15f, 0.08f, 0.45f}, {0.55f, 0.5f, 1.0f}, {0.2f, 0.5f, 0.6f}, {0.6f, 1.0f, 0.95f})},
        {"Mushroom", fungus({0.45f, 0.04f, 0.04f}, {0.95f, 0.2f, 0.12f})},
    };
    bool ok = true;
    // Seeds follow the table order, so a skin inserted in the middle changes the noise of the
    // later ones. Appending leaves the existing pictures as they are.
    int seed = 100;
    for (const auto& [name, palette] : skins)
        ok &= paint_atlas(256, columns_of(palette), seed++).save_png(dir + name + ".png");

    // The texture is a bare file name, which fits because skins and models are written to the same
    // directory.
    auto skin = [](const std::string& texture) {
        GenMaterial m;
        m.name = texture;
        m.texture = texture + ".png";
        m.two_sided = true;
        return m;
    };
    auto tree = [](float height, float trunk, int branches, int blobs, float canopy, float blob, int seed) {
        // The false turns vertex tints off: lumps and bark then use white, and the skin alone sets
        // the colour.
        return broadleaf_tree(tree_shape(height, trunk, branches, blobs, canopy, blob, 0.85f, seed), false);
    };
    auto flower = [](int heads, int petals, float height, float length, float width, float cup, int seed) {
        // Filled by position in the member order of FlowerShape. Reordering the floats there would
        // still compile and would change the flowers.
        FlowerShape f{heads, petals, height, length, width, cup, seed};
        return flowers(f, false);
    };
    // The entries are functions, so a model is built only when the loop below reaches it, and the
    // meshes of all models are never held at once. They capture the local helpers by reference and
    // must not outlive this call.
    const std::vector<std::pair<std::string, std::function<GenModel()>>> models = {
        {"BigTree", [&] { return model_of(tree(5.5f, 0.48f, 4, 10, 2.0f, 1.6f, 11), skin("Tree")); }},
        {"BigTree2", [&] { return model_of(tree(6.5f, 0.45f, 3, 9, 1.6f, 1.4f, 12), skin("Tree")); }},
        {"Tree", [&] { return model_of(tree(4.2f, 0.32f, 3, 7, 1.3f, 1.15f, 13), skin("Tree")); }},
        {"SmallTree", [&] { return model_of(tree(2.8f, 0.24f, 2, 5, 0.9f, 0.85f, 14), skin("Tree")); }},
        {"Bush", [&] { return model_of(bush(0.8f, 0.7f, 4, 0, 15, false), skin("Tree")); }},
        {"BigBush", [&] { return model_of(bush(1.2f, 1.1f, 6, 0, 16, false), skin("Tree")); }},
        {"BiggerBush", [&] { return model_of(bush(1.7f, 1.5f, 8, 0, 17, false), skin("Tree")); }},
        {"Flower", [&] { return model_of(flower(1, 6, 0.55f, 0.22f, 0.17f, 0.25f, 18), skin("Flower")); }},
        {"Flower2", [&] { return model_of(flower(3, 12, 0.5f, 0.17f, 0.065f, 0.08f, 19), skin("Flower2")); }},
        {"Flower3", [&] { return model_of(flower(2, 5, 0.6f, 0.2f, 0.15f, 0.85f, 20), skin("Flower3")); }},
        {"Mushroom", [&] { return model_of(mushrooms(3, 0.42f, 0.75f, true, 21, false), skin("Mushroom")); }},
    };
    for (const auto& [name, make] : models) {
        std::string error;
        // &= does not short-circuit, so a failed model does not keep the later ones from being
        // written.
        ok &= report(write_model(make(), dir + name + ".fbx", "fbxa", error), name, error);
    }
    return ok;
}

bool generate_mega_pack(const std::string& root) {
    const std::string dir = root + "/assets/nature_mega/";
    std::filesystem::create_directories(dir);
    const Palette LEAFY = foliage(BROWN_D, BROWN_L, {0.05f, 0.17f, 0.05f}, {0.4f, 0.7f, 0.24f}, {0.06f, 0.05f, -0.02f});
    const Palette LIME = foliage(BROWN_D, BROWN_L, {0.12f, 0.22f, 0.05f}, {0.7f, 0.85f, 0.3f}, {0.08f, 0.0f, 0.0f});
    const Palette DEEP = foliage(BROWN_D, BROWN_L, {0.02f, 0.1f, 0.06f}, {0.18f, 0.5f, 0.3f}, {0.0f, 0.05f, 0.04f});
    const Palette TEAL = foliage(BROWN_D, BROWN_L, {0.02f, 0.12f, 0.12f}, {0.2f, 0.62f, 0.58f}, {0.0f, 0.06f, -0.04f});
    const Palette AUTUMN = foliage(BROWN_D, BROWN_L, {0.28f, 0.1f, 0.02f}, {0.95f, 0.62f, 0.2f}, {0.0f, 0.12f, 0.0f});
    const Palette PINE = foliage(BROWN_D, BROWN_L, {0.02f, 0.09f, 0.06f}, {0.16f, 0.42f, 0.3f}, {0.0f, 0.04f, 0.03f});
    const Palette DRY = foliage(GREY_D, GREY_L, {0.25f, 0.22f, 0.15f}, {0.8f, 0.75f, 0.55f}, {0.05f, 0.03f, 0.0f});
    const Palette GRASS = foliage(BROWN_D, BROWN_L, {0.03f, 0.14f, 0.05f}, {0.42f, 0.78f, 0.3f}, {0.08f, 0.06f, 0.0f});
    // A zero shift leaves the three foliage columns the same grey. The middle one is then
    // overwritten with green, because rock() moves its mossy vertices to LEAF[1] while the body
    // stays on LEAF[0].
    Palette STONE = foliage(GREY_D, GREY_L, {0.14f, 0.14f, 0.15f}, {0.62f, 0.6f, 0.58f}, {0.0f, 0.0f, 0.0f});
    STONE.dark[1] = {0.06f, 0.16f, 0.05f};
    STONE.light[1] = {0.35f, 0.55f, 0.2f};
    STONE.leaf = Brush::Stone;
    const Palette BROWN_CAP = fungus({0.25f, 0.13f, 0.06f}, {0.7f, 0.45f, 0.25f});
    const Palette SULPHUR = foliage(BROWN_D, BROWN_L, {0.55f, 0.25f, 0.02f}, {1.0f, 0.75f, 0.2f}, {0.05f, 0.1f, 0.05f});
    // bush() paints blossoms from the PETAL rectangle, which is the middle foliage column, and
    // leaves that tone out of its lumps when it has flowers. Changing this one column therefore
    // colours the blossoms without touching the leaves.
    Palette BLOSSOM = LEAFY;
    BLOSSOM.dark[1] = {0.5f, 0.1f, 0.3f};
    BLOSSOM.light[1] = {1.0f, 0.7f, 0.85f};
    const Palette YELLOW = bloom({0.55f, 0.35f, 0.0f}, {1.0f, 0.9f, 0.25f}, {0.4f, 0.2f, 0.05f}, {0.75f, 0.45f, 0.1f});
    const Palette VIOLET = bloom({0.2f, 0.08f, 0.4f}, {0.7f, 0.5f, 1.0f}, {0.7f, 0.6f, 0.1f}, {1, 0.95f, 0.5f});

    auto tree = [](float height, float trunk, int branches, int blobs, float canopy, float blob, float flatten,
                   int seed) {
        return broadleaf_tree(tree_shape(height, trunk, branches, blobs, canopy, blob, flatten, seed), true);
    };
    auto flower_group = [](int petals, float cup, int seed) {
        // Groups differ only in petal count, cup and seed; the six heads and their sizes are fixed
        // here.
        FlowerShape f{6, petals, 0.4f, 0.13f, 0.09f, cup, seed};
        return flowers(f, true);
    };
    // The palette is held by value and may be the same for several entries. Each entry still gets
    // an atlas of its own, painted with its own seed.
    struct Entry {
        std::string name;
        Palette palette;
        std::function<std::vector<GenMesh>()> make;
    };
    const std::vector<Entry> models = {
        {"CommonTree_1", LEAFY, [&] { return tree(5.0f, 0.38f, 3, 6, 2.2f, 1.5f, 0.75f, 31); }},
        {"CommonTree_2", LIME, [&] { return tree(4.5f, 0.34f, 3, 5, 2.0f, 1.4f, 0.8f, 32); }},
        {"CommonTree_3", DEEP, [&] { return tree(6.0f, 0.4f, 4, 8, 2.4f, 1.4f, 0.65f, 33); }},
        {"CommonTree_4", TEAL, [&] { return tree(5.5f, 0.36f, 3, 6, 1.8f, 1.3f, 0.9f, 34); }},
        {"CommonTree_5", AUTUMN, [&] { return tree(4.8f, 0.36f, 3, 6, 2.2f, 1.4f, 0.7f, 35); }},
        {"Pine_1", PINE, [&] { return pine_tree(8.0f, 2.2f, 6, 41, true); }},
        {"Pine_4", PINE, [&] { return pine_tree(6.5f, 1.8f, 5, 44, true); }},
        {"Pine_5", TEAL, [&] { return pine_tree(9.5f, 2.0f, 7, 45, true); }},
        {"Bush_Common", LEAFY, [&] { return bush(1.0f, 0.9f, 5, 0, 51, true); }},
        {"Bush_Common_Flowers", BLOSSOM, [&] { return bush(1.0f, 0.9f, 5, 14, 52, true); }},
        {"Fern_1", DEEP, [&] { return rosette(LeafForm::Fern, 9, 2.4f, 61, true); }},
        {"Plant_1_Big", TEAL, [&] { return rosette(LeafForm::Broad, 7, 1.4f, 62, true); }},
        {"Plant_7", LIME, [&] { return rosette(LeafForm::Spike, 12, 1.0f, 63, true); }},
        {"Clover_1", GRASS, [&] { return rosette(LeafForm::Clover, 7, 0.3f, 64, true); }},
        {"Mushroom_Common", BROWN_CAP, [&] { return mushrooms(3, 0.16f, 0.3f, false, 71, true); }},
        {"Mushroom_Laetiporus", SULPHUR, [&] { return shelf_fungus(72, true); }},
        {"Grass_Common_Short", GRASS, [&] { return grass_tuft(14, 0.35f, 0.05f, false, 81, true); }},
        {"Grass_Common_Tall", GRASS, [&] { return grass_tuft(16, 0.8f, 0.06f, false, 82, true); }},
        {"Grass_Wispy_Short", DRY, [&] { return grass_tuft(18, 0.4f, 0.025f, true, 83, true); }},
        {"Grass_Wispy_Tall", LIME, [&] { return grass_tuft(18, 0.9f, 0.03f, true, 84, true); }},
        {"Flower_3_Group", YELLOW, [&] { return flower_group(8, 0.15f, 91); }},
        {"Flower_4_Group", VIOLET, [&] { return flower_group(5, 0.7f, 92); }},
        {"DeadTree_1", DRY, [&] { return dead_tree(8.0f, 0.5f, 101, false, true); }},
        {"DeadTree_3", DRY, [&] { return dead_tree(9.0f, 0.55f, 103, false, true); }},
        {"DeadTree_4", DRY, [&] { return dead_tree(10.0f, 0.6f, 104, false, true); }},
        {"TwistedTree_3", AUTUMN, [&] { return dead_tree(13.0f, 0.9f, 113, true, true); }},
        {"Rock_Medium_1", STONE, [&] { return rock({1.3f, 0.9f, 1.1f}, false, 121, true); }},
        {"Rock_Medium_2", STONE, [&] { return rock({1.1f, 1.0f, 1.2f}, true, 122, true); }},
        {"Rock_Medium_3", STONE, [&] { return rock({1.5f, 0.7f, 1.0f}, false, 123, true); }},
    };
    bool ok = true;
    // Paint seeds count up by table position, apart from the shape seeds written in the entries.
    // paint_atlas uses seed and seed + 1, so neighbouring atlases share a noise seed, though at
    // different frequencies.
    int seed = 300;
    for (const Entry& e : models) {
        GenMaterial m;
        m.name = e.name;
        // The encoded PNG goes into the material itself, so this pack writes no separate image
        // files.
        m.png = paint_atlas(128, columns_of(e.palette), seed++).encode_png();
        m.two_sided = true;
        std::string error;
        ok &= report(write_model(model_of(e.make(), m), dir + e.name + ".gltf", "gltf2", error), e.name, error);
    }
    return ok;
}

}  // namespace assetgen
