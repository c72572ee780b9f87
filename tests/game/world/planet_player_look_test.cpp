// The player in a real planet scene: on foot it is the astronaut in the saved look, re-dressed on
// every change, with the companion chosen from a discovered fauna entry; a character with a base
// on the planet starts beside its tower.
#include <gtest/gtest.h>

#include "engine/core/fs.h"
#include "game/player/appearance_manager.h"
#include "game/player/character_manager.h"
#include "game/player/companion.h"
#include "game/core/player_state.h"
#include "game/player/player_visual.h"
#include "game/world/base_tower.h"
#include "game/world/claim_markers.h"
#include "tests/game/planet_scene_fixture.h"

namespace {

using eng::Variant;

// Reads the colour from the first suit material, so it shows what the figure is really wearing and
// not what the look says. It needs at least one suit material.
std::string suit_of(const tv::PlayerVisual& v) { return eng::Color::from_vec4(v.suit_materials()[0]->albedo).to_hex(); }

// The constructor prepares the saved files and both managers but makes no world. A test changes
// characters or player state first, then calls build(); until then world is null.
struct LookedScene {
    LookedScene() {
        // Files left by another test would otherwise be read as saved state, so the folder is
        // emptied before the look is written and the managers start.
        for (const std::string& name : eng::fs::list_dir(eng::fs::user_dir()))
            eng::fs::remove_file(eng::fs::user_path(name));
        // A look saved by an earlier run.
        eng::fs::write_text(eng::fs::user_path(tv::AppearanceManager::TEST_FILE_NAME),
                            R"({"look": {"suit": "#202a36", "helmet": "dome"}, "companion": "", "ship": 16, "dirty": false})");
        am = services.tree.root()->add_new_child<tv::AppearanceManager>();
        am->start({"--tv-fresh"});
        cm = services.tree.root()->add_new_child<tv::CharacterManager>();
        cm->start({"--tv-test"});
    }
    void build() { world = static_cast<tv::World*>(services.tree.set_current_scene(std::make_unique<tv::World>())); }
    // Drops the world while the services are still alive: a destructor's body runs before the
    // members are destroyed.
    ~LookedScene() { services.tree.set_current_scene(nullptr); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) services.tree.advance(1.0 / 60.0);
    }

    tvtest::ExplorationWorld services;
    tv::AppearanceManager* am = nullptr;
    tv::CharacterManager* cm = nullptr;
    tv::World* world = nullptr;
};

TEST(PlanetPlayerLook, OnFootTheAstronautWearsTheSavedLookAndFollowsChanges) {
    LookedScene s;
    s.build();
    tv::PlayerVisual* figure = s.world->player->visual;
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(s.world->player->find_child("Visual"), figure);
    EXPECT_EQ(suit_of(*figure), "#202a36");
    EXPECT_EQ(figure->look()["helmet"], "dome");
    EXPECT_EQ(figure->state, s.world->player->state);

    EXPECT_EQ(s.am->set_option("suit", "#8aa0b5"), "");
    // The figure fetched before the change is read again, so the new colour must reach the
    // existing visual, and with no frame stepped in between.
    EXPECT_EQ(suit_of(*figure), "#8aa0b5");
    EXPECT_EQ(figure->companion(), nullptr);

    // The discovery is entered before the companion is chosen from it. The empty string returned
    // by set_companion counts as success here.
    s.services.dm->discoveries["FAU-0002"] = {{"at", 1}, {"region", ""}, {"source", "scan"}};
    EXPECT_EQ(s.am->set_companion("FAU-0002"), "");
    ASSERT_NE(figure->companion(), nullptr);
    EXPECT_EQ(figure->companion()->code, "FAU-0002");
    // Thirty frames are half a second, time for the companion to come near the shoulder point 1.45
    // above the figure's origin.
    s.frames(30);
    const eng::Vec3 shoulder = figure->global_position() + eng::Vec3(0.0f, 1.45f, 0.0f);
    EXPECT_LT(glm::length(figure->companion()->global_position() - shoulder), 1.5f);
}

TEST(PlanetPlayerLook, ANewCharacterStartsBesideItsTower) {
    LookedScene s;
    s.cm->characters = Variant::array(
        {{{"id", -1}, {"name", "Testeur"}, {"local", true},
          {"claim", {{"id", -1}, {"planet_id", 0}, {"chunk_x", 1}, {"chunk_z", 0}, {"size", 1}, {"name", "Base"}}}}});
    s.cm->active_id = -1;
    // Must be set before build(), because the start position is checked straight after it without
    // stepping a frame.
    s.services.gm->local_player_state->restored = false;
    s.build();
    const eng::Vec3 p = s.world->player->global_position();
    // Chunks are 64 wide, so chunk (1, 0) runs from x 64 to 128 and z 0 to 64, with its centre at
    // (96, 32). The player stands 3.5 from that centre along x.
    EXPECT_NEAR(p.x, 96.0f + 3.5f, 0.5f);
    EXPECT_NEAR(p.z, 32.0f, 0.5f);
    ASSERT_NE(s.world->claim_markers.get(), nullptr);
    EXPECT_NE(s.world->claim_markers->tower.get(), nullptr);
}

}  // namespace
