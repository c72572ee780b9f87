/*
 * Drives a whole planet scene to check that a module piece goes with its chunk and returns once,
 * floor included, when the chunk loads again. Copies are counted in the tree by entry id, before
 * the unload, after it and after the reload, and a ray then tests the floor's collision.
 */
#include <gtest/gtest.h>

#include "engine/scene/physics_world_3d.h"
#include "game/building/base_piece.h"
#include "game/building/building_scenes.h"
#include "game/world/chunk_manager.h"
#include "game/world/terrain.h"
#include "tests/game/planet_scene_fixture.h"

namespace {

int pieces_of(tvtest::PlanetScene& s, const std::string& entry_id) {
    int n = 0;
    for (eng::Node* node : s.tree.get_nodes_in_group("module_piece"))
        if (node->get_meta("entry_id", "").get<std::string>() == entry_id) ++n;
    return n;
}

TEST(PieceReload, ACorridorComesBackOnceWithItsFloorWhenItsChunkLoadsAgain) {
    tvtest::PlanetScene s;
    tv::register_building_scenes();
    const eng::Vec3 p = s.player().global_position();
    // Raised above the ground so that only the piece's own floor can stop the ray.
    const eng::Vec3 at = s.world->ground(p.x + 6.0f, p.z) + eng::Vec3(0, 2.0f, 0);
    eng::Variant entry = s.gm->add_building("mod_couloir", at, 0.0f);
    const std::string id = eng::get_string(entry, "id");
    ASSERT_NE(s.world->spawn_building(entry), nullptr);
    s.advance(2.0 / 60.0);
    ASSERT_EQ(pieces_of(s, id), 1);

    auto [cx, cz] = tv::Terrain::chunk_of(at.x, at.z);
    s.world->chunks->unload(*s.world->chunks->find_chunk(cx, cz));
    s.advance(1.0 / 60.0);
    EXPECT_EQ(pieces_of(s, id), 0);
    s.world->chunks->load_around(at, 1);
    s.world->spawn_building(entry);  // a second request finds it placed already
    s.advance(2.0 / 60.0);
    ASSERT_EQ(pieces_of(s, id), 1);

    // The ray spans 1.5 above to 1.5 below the piece. The ground sampled here lies 2.0 below it,
    // so the ray ends 0.5 short of that ground.
    auto hit = eng::intersect_ray(s.world, at + eng::Vec3(0, 1.5f, 0), at - eng::Vec3(0, 1.5f, 0), 1u);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->position.y, at.y, 0.4f);
}

}  // namespace
