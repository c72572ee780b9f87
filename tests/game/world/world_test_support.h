#pragma once
// Helpers of the world tests: a small ground standing in for the terrain, and a headless GL view
// that renders a scene to a picture under test-output/world.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "engine/core/node.h"
#include "engine/render/image.h"
#include "engine/render/mesh.h"
#include "engine/scene/sub_viewport.h"
#include "game/world/chunk_dressing.h"

namespace worldtest {

// Rolling ground with a lake near (-80, 10); biome bands along x unless one biome is forced:
// brine west of x = -40, glass east of x = 40, forest between.
class TestGround : public tv::ChunkDressing::Ground {
public:
    int64_t seed = 3;
    int only_biome = -1;

    float height_at(float x, float z) const override;
    float slope_at(float x, float z) const override;
    std::array<float, 3> weights_fast(float x, float z) const override;
    float chunk_min_height(int cx, int cz) const override;
    int64_t world_seed() const override { return seed; }

    // A vertex-coloured ground mesh of the chunks cx0..cx1, cz0..cz1, for pictures.
    std::shared_ptr<eng::Mesh> ground_mesh(int cx0, int cz0, int cx1, int cz1) const;
};

// Points the packaged root at another folder for the life of the object, with empty model caches.
class ResRoot {
public:
    explicit ResRoot(const std::string& dir);
    ~ResRoot();

private:
    std::string _saved;
};

void clear_nature_caches();

class WorldView : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;

    // A lit view with a sky-coloured background, a sun, and a camera at eye looking at target.
    eng::SubViewport& make_view(int width, int height, const eng::Vec3& eye, const eng::Vec3& target);
    // Renders and writes test-output/world/<name>.png.
    eng::Image render(eng::SubViewport& view, const std::string& name);

    std::unique_ptr<eng::Node> root = std::make_unique<eng::Node>("root");
};

}  // namespace worldtest
