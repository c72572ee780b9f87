// Pictures of streamed chunks of the local world, one in each biome: the real terrain, its
// dressing and its scannable objects, under test-output/world.
#include <gtest/gtest.h>

#include "engine/render/image.h"
#include "tests/game/world/world_fixture.h"
#include "tests/game/world/world_test_support.h"

namespace {

class StreamedChunkPictures : public worldtest::WorldView {};

TEST_F(StreamedChunkPictures, OneChunkInEachBiome) {
    struct Case { int cx, cz, biome; const char* name; };
    // The local world's sites: forest at the origin, glass at (80, 0), brine (with the lake) at (-80, 0).
    const Case cases[] = {
        {0, 1, 0, "streamed_forest"},
        {1, 0, 1, "streamed_glass"},
        {-2, 0, 2, "streamed_brine"},
    };
    for (const Case& c : cases) {
        tvtest::StreamingWorld w;
        w.start();
        const float mx = (float(c.cx) + 0.5f) * 64.0f, mz = (float(c.cz) + 0.5f) * 64.0f;
        EXPECT_EQ(w.world->terrain.biome_index(mx, mz), c.biome) << c.name;
        w.chunks->load_around({mx, 0, mz}, 1);
        ASSERT_EQ(w.chunks->loaded_count(), 9);
        root = std::make_unique<eng::Node>("root");
        float h = w.world->terrain.height_at(mx, mz);
        eng::SubViewport& view = make_view(960, 540, {mx, h + 24.0f, mz + 58.0f}, {mx, h, mz - 6.0f});
        // Out of the services' tree for the picture: drawing needs only the nodes.
        w.world->reparent(&view);
        eng::Image img = render(view, c.name);
        ASSERT_EQ(img.width(), 960);
        // Ground fills the lower half of the picture: no background colour left there.
        eng::Rgba8 low = img.get_pixel(480, 500);
        EXPECT_FALSE(low.r == 0 && low.g == 0 && low.b == 0) << c.name;
        root.reset();
    }
}

}  // namespace
