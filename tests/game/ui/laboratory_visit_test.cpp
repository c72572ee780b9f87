// A newcomer's first laboratory, through the planet scene and its HUD as the game builds them:
// choosing the laboratory in the building tab, the ghost refused and why, placing it, walking to
// its door, the fade into the room, the three stations' panels and the way out; and the click that
// places a building.
#include <gtest/gtest.h>

#include <SDL2/SDL_scancode.h>

#include "engine/input/input.h"
#include "engine/math/variant_math.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_walk.h"
#include "engine/ui/gui.h"
#include "engine/ui/layout_check.h"
#include "game/diagnostics/access_key.h"
#include "game/building/building_placer.h"
#include "game/building/building_scenes.h"
#include "game/interior/fps_body.h"
#include "game/interior/lab_interior.h"
#include "game/ui/hud/room_hooks.h"
#include "tests/game/ui/hud_fixture.h"
#include "tests/game/ui/panel_host_stub.h"

namespace {

// The rooms are linked to the HUD before the scene is built, as at start-up.
class Visit : public tvtest::HudScene {
public:
    Visit()
        : tvtest::HudScene(false, {"--tv-fresh", "--tv-no-net"}, [](tvtest::PlanetScene&) {
              tv::link_room_hooks();
              tv::register_building_scenes();
          }) {}
    tv::BuildingPlacer& placer() { return *world->placer.get(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) tree.advance(1.0 / 60.0);
    }
    void stand_in_room(tv::Interior& room, const eng::Vec3& local) {
        room.body->set_global_position(room.global_position() + local);
        room.body->velocity = eng::Vec3(0.0f);
    }
    // The player before the door of the building placed last.
    void walk_to_last_door() {
        eng::Vec3 at;
        eng::variant_to_vec3(eng::get_list(gm->buildings.back(), "pos"), at);
        player().set_global_position(world->ground(at.x, at.z + 5.5f) + eng::Vec3(0, 0.5f, 0));
        frames(20);
    }
};

// The stations of the room, where the player stands to use them and what they show.
struct Station {
    eng::Vec3 at;
    const char* prompt;
    const char* panel;
};
const Station STATIONS[] = {{{-3.2f, 0.1f, -2.5f}, "Terminal d'analyse", "analysis"},
                            {{0.0f, 0.1f, -0.6f}, "Établi de recherche", "inventory"},
                            {{2.9f, 0.1f, -2.0f}, "Rangement du laboratoire", "storage"}};

TEST(LaboratoryVisit, PickPlaceEnterUseTheStationsAndLeave) {
    Visit s;
    const tv::BuildingData& lab = *s.inv->building_by_id("laboratoire");
    for (const auto& [item, n] : lab.cost) s.inv->add(item, n);

    // The construction key opens the building tab; the laboratory's card, then "Placer", closes the
    // panel and starts placing; the placement bar shows.
    s.press(SDL_SCANCODE_B);
    ASSERT_EQ(tv::AccessKey::_open(s.hud()), "inventory");
    EXPECT_EQ(s.hud().inv_tab, "build");
    s.frames(1);
    eng::Button* card = tvtest::button_with_meta(tv::AccessKey::_panel_body(s.hud()), "item", eng::Variant("laboratoire"));
    ASSERT_NE(card, nullptr);
    card->pressed.emit();
    s.frames(1);
    eng::Button* choose = tvtest::button_with_text(tv::AccessKey::_panel_body(s.hud()), "Placer");
    ASSERT_NE(choose, nullptr);
    ASSERT_FALSE(choose->disabled());
    choose->pressed.emit();
    ASSERT_TRUE(s.placer().active) << (s.toasts.empty() ? std::string("no notice") : s.toasts.back().text);
    EXPECT_EQ(tv::AccessKey::_open(s.hud()), "");
    s.frames(2);
    EXPECT_TRUE(tv::AccessKey::_placement_bar(s.hud())->visible());

    // A fern on the ghost's spot: red, and the bar says why.
    const eng::Vec3 spot = s.placer().preview_position();
    tv::ScannableObject* fern = s.place("FLO-0001", spot.x, spot.z);
    ASSERT_NE(fern, nullptr);
    s.frames(2);
    EXPECT_FALSE(s.placer().valid);
    EXPECT_EQ(s.placer().ghost_material()->albedo, tv::BuildingPlacer::REFUSED_COLOR);
    EXPECT_EQ(tv::AccessKey::_placement_label(s.hud())->text(), "✖ Emplacement occupé");
    // Everything around the spot cleared: green, and placed with a click.
    for (tv::ScannableObject* o : s.scannables())
        if (glm::length(o->global_position() - spot) < 6.0f) o->remove_from_group("scannable");
    s.frames(2);
    ASSERT_TRUE(s.placer().valid) << s.placer().reason;
    EXPECT_EQ(tv::AccessKey::_placement_label(s.hud())->text(), "✔ Emplacement valide : Laboratoire");
    eng::Button* place = nullptr;
    tv::AccessKey::_placement_bar(s.hud())->walk([&](eng::Node* n) {
        if (auto* b = dynamic_cast<eng::Button*>(n); b && b->text().find("Placer") != std::string::npos) place = b;
    });
    ASSERT_NE(place, nullptr);
    place->pressed.emit();
    s.frames(2);
    ASSERT_FALSE(s.placer().active);
    ASSERT_TRUE(s.gm->has_building("laboratoire"));
    EXPECT_FALSE(tv::AccessKey::_placement_bar(s.hud())->visible());
    EXPECT_EQ(s.inv->count("quartz"), 0);

    // Walking up to its door.
    const eng::Variant entry = s.gm->buildings.back();
    s.walk_to_last_door();
    eng::Node3D* door = s.player().find_interactable();
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(s.player().interaction_label(door), "Entrer dans le laboratoire");
    const eng::Vec3 outside = s.player().global_position();

    // The interact key fades into the room.
    s.press(SDL_SCANCODE_F);
    auto* room = dynamic_cast<tv::LabInterior*>(tv::Interior::current);
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->building_id, eng::get_string(entry, "id"));
    EXPECT_GT(room->fade_alpha(), 0.0f);
    s.frames(54);
    ASSERT_NE(room->body.get(), nullptr);
    EXPECT_EQ(s.hud().fps.get(), room->body.get());
    EXPECT_FALSE(s.player().visible());
    EXPECT_FLOAT_EQ(room->fade_alpha(), 0.0f);

    // The three stations open their panels through the HUD.
    for (const Station& st : STATIONS) {
        s.stand_in_room(*room, st.at);
        s.frames(1);
        EXPECT_EQ(room->body->prompt_fps(), st.prompt);
        EXPECT_EQ(tv::AccessKey::_prompt(s.hud())->text().find(st.prompt) != std::string::npos, true) << tv::AccessKey::_prompt(s.hud())->text();
        s.press(SDL_SCANCODE_F);
        EXPECT_EQ(tv::AccessKey::_open(s.hud()), st.panel);
        if (std::string(st.panel) == "inventory") EXPECT_TRUE(s.hud().bench_mode);
        tv::AccessKey::_close(s.hud());
        s.frames(1);
    }

    // And out again, where the player stood.
    s.stand_in_room(*room, {0.0f, 0.1f, 3.0f});
    s.frames(1);
    EXPECT_EQ(room->body->prompt_fps(), "Sortir du laboratoire");
    s.press(SDL_SCANCODE_F);
    s.frames(54);
    EXPECT_EQ(tv::Interior::current, nullptr);
    EXPECT_TRUE(s.player().visible());
    EXPECT_EQ(s.hud().fps.get(), nullptr);
    EXPECT_LT(glm::length(s.player().global_position() - outside), 0.01f);
}

// A left click on the world, as the window delivers it (input, the interface, then the rest), reaches
// the placer past the HUD's full-screen layers; a click on the placement bar stays with the bar.
TEST(LaboratoryVisit, AClickOnTheWorldPlacesAndOneOnTheBarDoesNot) {
    Visit s;
    eng::Gui::for_tree(s.tree).set_size({1280, 720});
    const tv::BuildingData& lab = *s.inv->building_by_id("laboratoire");
    for (const auto& [item, n] : lab.cost) s.inv->add(item, 2 * n);
    s.hud().do_place(lab);
    ASSERT_TRUE(s.placer().active);
    s.move_mouse({640, 160});  // the ground well ahead of the player
    s.frames(2);
    const eng::Vec3 spot = s.placer().preview_position();
    for (tv::ScannableObject* o : s.scannables())
        if (glm::length(o->global_position() - spot) < 6.0f) o->remove_from_group("scannable");
    s.frames(2);
    ASSERT_TRUE(s.placer().valid) << s.placer().reason;

    // On the bar: its own control takes the click, nothing is placed.
    const eng::Rect2 bar = tv::AccessKey::_placement_bar(s.hud())->global_rect();
    ASSERT_GT(bar.size.x, 0.0f);
    s.click(bar.position + bar.size * 0.5f);
    s.frames(2);
    EXPECT_TRUE(s.placer().active);
    EXPECT_FALSE(s.gm->has_building("laboratoire"));

    // On the world: placed where the mouse points.
    s.move_mouse({640, 160});
    s.frames(2);
    ASSERT_TRUE(s.placer().valid) << s.placer().reason;
    const bool handled = s.click({640, 160});
    s.frames(2);
    EXPECT_TRUE(handled);
    EXPECT_FALSE(s.placer().active);
    EXPECT_TRUE(s.gm->has_building("laboratoire"));
}

// Which of two controls is drawn first on the screen, by name: -1 the first, 1 the second, 0 when
// either is not drawn.
int drawn_first(eng::Gui& gui, const std::string& a, const std::string& b) {
    int order = 0, at_a = 0, at_b = 0;
    eng::walk_canvas(gui, [&](const eng::DrawnList& d) {
        ++order;
        if (d.list != &d.control->recorded()) return;
        if (!at_a && d.control->name() == a) at_a = order;
        if (!at_b && d.control->name() == b) at_b = order;
    });
    if (!at_a || !at_b) return 0;
    return at_a < at_b ? -1 : 1;
}

// Each station's panel over the room as the screen shows it, with a discovery to analyse: the
// reticle in the screen's middle goes under the panel instead of over the report, and nothing on
// screen is over anything else.
TEST(LaboratoryVisit, TheStationsPanelsStandClearOfTheRoomsReadOuts) {
    Visit s;
    eng::Gui& gui = eng::Gui::for_tree(s.tree);
    gui.set_size({1280, 720});
    s.dm->add_progress("FLO-0001", 1.0);
    const tv::BuildingData& lab = *s.inv->building_by_id("laboratoire");
    for (const auto& [item, n] : lab.cost) s.inv->add(item, n);
    s.hud().do_place(lab);
    s.move_mouse({640, 160});
    s.frames(2);
    const eng::Vec3 spot = s.placer().preview_position();
    for (tv::ScannableObject* o : s.scannables())
        if (glm::length(o->global_position() - spot) < 6.0f) o->remove_from_group("scannable");
    s.frames(2);
    s.click({640, 160});
    s.frames(2);
    ASSERT_TRUE(s.gm->has_building("laboratoire"));
    s.walk_to_last_door();
    s.press(SDL_SCANCODE_F);
    s.frames(54);
    auto* room = dynamic_cast<tv::LabInterior*>(tv::Interior::current);
    ASSERT_NE(room, nullptr);
    for (const Station& st : STATIONS) {
        SCOPED_TRACE(st.panel);
        s.stand_in_room(*room, st.at);
        s.frames(1);
        s.press(SDL_SCANCODE_F);
        ASSERT_EQ(tv::AccessKey::_open(s.hud()), st.panel);
        s.frames(2);
        EXPECT_EQ(drawn_first(gui, "Reticle", "Panel"), -1);
        for (const eng::LayoutFault& f : eng::check_layout(gui)) ADD_FAILURE() << f.describe();
        tv::AccessKey::_close(s.hud());
        s.frames(1);
    }
}

}  // namespace
