#pragma once
// Whole plants and rocks built from the kit, shared by both nature packs. Every shape paints its
// parts through the column layout of its skin (see paint.h): bark, then three foliage tones, or
// stem, leaf, petal and heart for flowers, or stem, cap and spots for mushrooms.
#include <vector>

#include "tools/assetgen/nature/mesh_kit.h"

namespace assetgen {

// Column layouts of the skins (u ranges).
namespace skin {
inline const UvRect BARK{0.0f, 0.0f, 0.24f, 1.0f};
inline const UvRect LEAF[3] = {{0.26f, 0.0f, 0.49f, 1.0f}, {0.51f, 0.0f, 0.74f, 1.0f}, {0.76f, 0.0f, 0.99f, 1.0f}};
inline const UvRect STEM{0.0f, 0.0f, 0.24f, 1.0f};
inline const UvRect GREEN{0.26f, 0.0f, 0.49f, 1.0f};
inline const UvRect PETAL{0.51f, 0.0f, 0.74f, 1.0f};
inline const UvRect HEART{0.76f, 0.0f, 0.99f, 1.0f};
}  // namespace skin

struct TreeShape {
    float height = 6;        // top of the trunk
    float trunk = 0.35f;     // radius at the foot
    float lean = 0.15f;      // sideways wander of the trunk
    int branches = 3;
    float branch_length = 1.6f;
    int blobs = 5;
    float canopy = 2.2f;     // radius of the crown
    float blob = 1.3f;       // radius of one foliage lump
    float flatten = 0.7f;    // vertical squash of the lumps
    int seed = 1;
};

// A trunk with branches and a crown of faceted foliage lumps: meshes "Trunk" and "Leaves".
std::vector<GenMesh> broadleaf_tree(const TreeShape& shape, bool tinted);
// A trunk with stacked jagged cones.
std::vector<GenMesh> pine_tree(float height, float radius, int layers, int seed, bool tinted);
// A bare branching tree; twisted turns the trunk in a spiral and adds a few tufts.
std::vector<GenMesh> dead_tree(float height, float trunk, int seed, bool twisted, bool tinted);
// Foliage lumps on the ground, with flower heads when flowers > 0.
std::vector<GenMesh> bush(float radius, float height, int blobs, int flowers, int seed, bool tinted);
// Flowers: petals around a heart on a curved stem with two leaves.
struct FlowerShape {
    int heads = 1;
    int petals = 6;
    float height = 0.6f;
    float petal_length = 0.16f;
    float petal_width = 0.1f;
    float cup = 0.3f;        // petal tilt upwards (0 flat, 1 closed)
    int seed = 1;
};
std::vector<GenMesh> flowers(const FlowerShape& shape, bool tinted);
// Mushrooms of a cap radius, with cap spots; shelf = bracket fungi on a stump.
std::vector<GenMesh> mushrooms(int count, float cap, float height, bool spots, int seed, bool tinted);
std::vector<GenMesh> shelf_fungus(int seed, bool tinted);
// A tuft of blades; wispy ones are thin and curl.
std::vector<GenMesh> grass_tuft(int blades, float height, float width, bool wispy, int seed, bool tinted);
// Fronds, broad leaves or spikes radiating from a point.
enum class LeafForm { Fern, Broad, Spike, Clover };
std::vector<GenMesh> rosette(LeafForm form, int leaves, float length, int seed, bool tinted);
// A lumpy faceted stone, mossy on top when moss.
std::vector<GenMesh> rock(const Vec3& size, bool moss, int seed, bool tinted);

}  // namespace assetgen
