#pragma once
// Painted skins of the nature packs: atlases of vertical columns, each one material (bark,
// foliage, petals, caps) painted with a gradient from its dark foot to its light top and noise.
#include <vector>

#include "engine/math/math.h"
#include "engine/render/image.h"

namespace assetgen {

enum class Brush { Bark, Leaf, Petal, Smooth, Spots, Stone };

struct Column {
    float u0, u1;
    eng::Vec3 dark, light;
    Brush brush;
};

// A square picture of the columns; v = 0 at the bottom row.
eng::Image paint_atlas(int size, const std::vector<Column>& columns, int seed);

}  // namespace assetgen
