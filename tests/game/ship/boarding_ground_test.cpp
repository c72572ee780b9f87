// Boarding opens the outside view on the parked ship wherever the player stood: the ground under
// the ship is built and streams around it from the first frame, even when the player boarded from
// far away (the way back to the cockpit works from anywhere).
#include <gtest/gtest.h>

#include "game/ship/ship_third.h"
#include "game/world/chunk_manager.h"
#include "game/world/terrain.h"
#include "tests/game/ship/ship_third_fixture.h"

namespace {

bool ground_under(tvtest::ThirdScene& s, const eng::Vec3& at) {
    const auto [cx, cz] = tv::Terrain::chunk_of(at.x, at.z);
    const tv::ChunkManager::Chunk* chunk = s.world->chunks->find_chunk(cx, cz);
    return chunk && chunk->done();
}

TEST(BoardingGround, TheGroundUnderTheShipIsThereWhenTheOutsideViewOpens) {
    for (float away : {8.0f, 486.0f}) {
        SCOPED_TRACE(away);
        tvtest::ThirdScene s;
        const eng::Vec3 ship = s.ship().global_position();
        // The player walks off and the streaming follows.
        s.player().set_global_position(ship + eng::Vec3(away, 2.0f, 0.0f));
        for (int i = 0; i < 30; ++i) s.advance(1.0 / 30.0);
        ASSERT_EQ(ground_under(s, ship), away < 100.0f);
        s.hud().return_to_cockpit();
        // Frame by frame until the outside view shows: the ground is there from its first frame.
        bool shown = false;
        for (int i = 0; i < 120 && !shown; ++i) {
            s.advance(1.0 / 60.0);
            tv::ShipInterior* cabin = s.cabin();
            shown = cabin && cabin->third.get() && cabin->third->cam.get() && cabin->third->cam->current();
            if (shown) EXPECT_TRUE(ground_under(s, ship));
        }
        ASSERT_TRUE(shown);
        // It stays while the ship is parked: the streaming now follows the ship.
        s.advance(1.0);
        EXPECT_TRUE(ground_under(s, ship));
    }
}

}  // namespace
