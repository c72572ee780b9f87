/*
 * Follows quartz from the bag into two laboratory storages, then through a save, a reset and a
 * load. The ids that the game manager gives to the two buildings tie the room, the storage and the
 * save together, so the test takes them from the building entries and does not invent them.
 */
#include <gtest/gtest.h>

#include "game/core/upward_hooks.h"
#include "game/interior/lab_interior.h"
#include "tests/game/exploration_fixture.h"

namespace {

// Each laboratory keeps its own storage, under its building entry's id, through a save and a load.
TEST(LabStorage, OneStoragePerLaboratoryAcrossSaveAndLoad) {
    tvtest::ExplorationWorld w;
    w.gm->world = w.tree.set_current_scene(std::make_unique<eng::Node>("Monde"));
    const std::string a = eng::get_string(w.gm->add_building("laboratoire", {0, 0, 0}, 0), "id");
    const std::string b = eng::get_string(w.gm->add_building("laboratoire", {40, 0, 0}, 0), "id");
    ASSERT_NE(a, b);
    std::vector<std::string> opened;
    tv::UpwardHooks::get().open_lab_storage = [&](const std::string& id) { opened.push_back(id); };
    for (const std::string& id : {a, b}) {
        // The room is never opened in the world; the building id is all its storage action needs.
        tv::LabInterior room;
        room.building_id = id;
        room.open_storage();
    }
    ASSERT_EQ(opened, (std::vector<std::string>{a, b}));

    w.inv->add("quartz", 5);
    ASSERT_TRUE(w.inv->storage_deposit(a, "quartz", 3));
    ASSERT_TRUE(w.inv->storage_deposit(b, "quartz", 1));
    // The bag holds 1 after the deposits of 3 and 1 from 5. Asking for 9 moves nothing, not even
    // that one.
    EXPECT_FALSE(w.inv->storage_deposit(b, "quartz", 9)) << "more than the bag holds";
    ASSERT_TRUE(w.sm->save_game());
    // Both services are emptied before the load, so the counts below can only come from the save.
    w.inv->reset();
    w.gm->reset();
    ASSERT_TRUE(w.sm->load_game());
    EXPECT_EQ(w.inv->storage_of(a)["quartz"], 3);
    EXPECT_EQ(w.inv->storage_of(b)["quartz"], 1);
    EXPECT_EQ(w.inv->count("quartz"), 1);
    // An id without a storage reads as empty.
    EXPECT_TRUE(w.inv->storage_of("autre").empty());
}

}  // namespace
