// "Aller à la base" from the pause menu of a planet scene, with the character service started as
// the game starts it: the entry shows for a character with a base, the trip home moves the player
// beside the tower on the base's planet, and a session refuses a trip to another planet.
#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include "engine/core/fs.h"
#include "engine/ui/button.h"
#include "game/diagnostics/access_key.h"
#include "game/networking/multiplayer_manager.h"
#include "game/player/character_manager.h"
#include "tests/game/ui/hud_fixture.h"

namespace {

using eng::Variant;

const std::string IN_SESSION =
    "Votre base est sur Planète 5 : quittez la session (menu Échap) pour y retourner.";

struct Case {
    std::string name;
    int base_planet;  // 0: the planet on display
    bool session;
    bool moved_home;
    std::string warning;  // "" when none
};

TEST(HudGoHome, PauseMenuTripHomePerSituation) {
    const Case cases[] = {
        {"base here", 0, false, true, ""},
        {"base here, in a session", 0, true, true, ""},
        {"base elsewhere, in a session", 5, true, false, IN_SESSION},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tv::CharacterManager* cm = nullptr;
        tvtest::HudScene s(false, {"--tv-fresh", "--tv-no-net"}, [&](tvtest::PlanetScene& scene) {
            eng::fs::remove_file(eng::fs::user_path(tv::CharacterManager::TEST_FILE_NAME));
            cm = scene.tree.root()->add_new_child<tv::CharacterManager>();
            cm->start({"--tv-test"});
            const Variant claim = {{"id", -1},     {"planet_id", c.base_planet}, {"chunk_x", 1}, {"chunk_z", 1},
                                   {"size", 1},    {"name", "Base test"},         {"tower", nullptr}};
            cm->characters = Variant::array({{{"id", -1}, {"name", "Testeur"}, {"local", true}, {"claim", claim}}});
            cm->active_id = -1;
        });
        auto* mm = s.tree.root()->add_new_child<tv::MultiplayerManager>();
        mm->active = c.session;
        const eng::Vec3 away{-20.0f, s.world->ground(-20.0f, -20.0f).y + 0.2f, -20.0f};
        s.player().set_global_position(away);
        s.advance(0.1);
        const eng::Vec3 before = s.player().global_position();

        s.hud().open_pause_menu();
        eng::Button* base = tv::AccessKey::_pause_base(s.hud());
        ASSERT_TRUE(base->visible());
        base->pressed.emit();
        s.advance(0.3);

        const eng::Vec3 tower{96.0f, 0.0f, 96.0f};
        const eng::Vec3 after = s.player().global_position();
        const float from_tower = glm::length(glm::vec2(after.x - tower.x, after.z - tower.z));
        EXPECT_EQ(from_tower < 6.0f, c.moved_home) << from_tower;
        if (!c.moved_home) {
            EXPECT_LT(glm::length(after - before), 1.0f);
        }
        std::string warning;
        for (const auto& t : s.toasts)
            if (t.kind == "warning") warning = t.text;
        EXPECT_EQ(warning, c.warning);
        EXPECT_FALSE(s.tree.paused());
        mm->active = false;
    }
}

}  // namespace
