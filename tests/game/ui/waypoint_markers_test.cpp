// The waypoint markers of the planet scene: the layer's place under the HUD, which targets it
// marks (the ship, hostiles chasing within 30 m, other players' avatars, nothing while the player
// is hidden), and where a point shows: diamonds on screen, edge arrows off screen and behind the
// camera, and a finite place for every point, the camera's own plane included.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/camera_3d.h"
#include "engine/scene/world_renderer.h"
#include "engine/ui/gui.h"
#include "game/creatures/creature.h"
#include "game/creatures/creature_manager.h"
#include "game/networking/session_avatar.h"
#include "game/ui/waypoint_markers.h"
#include "tests/game/ui/hud_fixture.h"

namespace {

using tv::WaypointMarkers;

constexpr eng::Vec2 VIEW{1280, 720};
constexpr float E = WaypointMarkers::EDGE;

std::unique_ptr<tv::SessionAvatar> avatar(int peer, const std::string& name) {
    auto a = std::make_unique<tv::SessionAvatar>();
    a->peer_id = peer;
    a->username = name;
    a->set_name("Avatar" + std::to_string(peer));
    return a;
}

WaypointMarkers& markers(tvtest::HudScene& s) {
    auto* layer = s.world->get_node("Interface");
    EXPECT_NE(layer, nullptr);
    auto* m = dynamic_cast<WaypointMarkers*>(layer->child(0));
    EXPECT_NE(m, nullptr) << "the markers are the layer's first child";
    return *m;
}

// A hostile creature chasing, its object at `at`.
tv::Creature* hostile_at(tvtest::HudScene& s, eng::Vec3 at) {
    tv::ScannableObject* obj = s.place("FAU-0002", at.x, at.z);
    EXPECT_NE(obj, nullptr);
    auto* c = obj->add_new_child<tv::Creature>();
    c->auto_ = false;
    c->mode = tv::Creature::Mode::HOSTILE;
    c->chasing = true;
    obj->set_global_position(at);
    return c;
}

std::vector<std::string> labels(const std::vector<WaypointMarkers::Target>& targets) {
    std::vector<std::string> out;
    for (const auto& t : targets) out.push_back(t.label);
    return out;
}

TEST(WaypointMarkers, MarksTheShipNearbyHostilesAndOtherPlayers) {
    tvtest::HudScene s;
    WaypointMarkers& m = markers(s);
    EXPECT_TRUE(m.targets().empty());
    const eng::Vec3 me = s.player().global_position();
    auto* ship = s.world->add_new_child<eng::Node3D>("Ship");
    ship->set_global_position(me + eng::Vec3(40, 0, 0));
    s.world->ship = ship;
    hostile_at(s, me + eng::Vec3(29.0f, 0, 0));
    hostile_at(s, me + eng::Vec3(0, 0, 30.0f));
    auto* calm = hostile_at(s, me + eng::Vec3(5.0f, 0, 0));
    calm->chasing = false;
    auto* avatars = s.world->add_new_child<eng::Node>("MPRoot")->add_new_child<eng::Node>("Avatars");
    avatars->add_child(avatar(2, "oren"));
    avatars->add_child(avatar(3, "moi"));
    tv::UpwardHooks::get().own_peer_id = [] { return 3; };

    auto targets = m.targets();
    EXPECT_EQ(labels(targets), (std::vector<std::string>{"Vaisseau", "Hostile", "oren"}));
    ASSERT_EQ(targets.size(), 3u);
    EXPECT_EQ(targets[0].point, ship->global_position() + eng::Vec3(0, 2.5f, 0));
    EXPECT_EQ(targets[0].color, WaypointMarkers::SHIP_COLOR);
    EXPECT_NEAR(targets[1].point.y, me.y + 1.5f, 1e-3);
    EXPECT_EQ(targets[1].color, WaypointMarkers::HOSTILE_COLOR);
    EXPECT_EQ(targets[2].color, WaypointMarkers::PLAYER_COLOR);

    // Inside an interior or aboard, the player is hidden: nothing is marked.
    s.player().hide();
    EXPECT_TRUE(m.targets().empty());
}

// The labels as drawn: ink rectangles of the marker layer's texts.
std::vector<eng::Rect2> drawn_labels(WaypointMarkers& m) {
    m.queue_redraw();
    m.update_draw_list();
    std::vector<eng::Rect2> out;
    for (const eng::DrawList::TextRun& run : m.recorded().texts()) out.push_back(run.ink);
    return out;
}

// The ship and another player standing at one place, then the ship far off to the right: the two
// labels are drawn one under the other, and the edge arrow's label stands clear of its arrow.
TEST(WaypointMarkers, LabelsStayClearOfEachOtherAndOfTheirArrow) {
    tvtest::HudScene s;
    eng::Gui::for_tree(s.tree).set_size(VIEW);
    s.tree.advance(1.0 / 60.0);
    WaypointMarkers& m = markers(s);
    eng::Camera3D* camera = eng::current_camera(s.tree.root());
    ASSERT_NE(camera, nullptr);
    const eng::Transform3D view = camera->global_transform();
    const eng::Vec3 ahead = view.origin - view.basis[2] * 25.0f;
    auto* ship = s.world->add_new_child<eng::Node3D>("Ship");
    ship->set_global_position(ahead - eng::Vec3(0, 2.5f, 0));
    s.world->ship = ship;
    auto* avatars = s.world->add_new_child<eng::Node>("MPRoot")->add_new_child<eng::Node>("Avatars");
    avatars->add_child(avatar(2, "oren"));
    tv::UpwardHooks::get().own_peer_id = [] { return 3; };
    static_cast<eng::Node3D*>(avatars->child(0))->set_global_position(ahead - eng::Vec3(0, 1.9f, 0));
    ASSERT_EQ(m.targets().size(), 2u);
    auto both = drawn_labels(m);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_FALSE(both[0].intersects(both[1]));

    avatars->child(0)->queue_free();
    s.tree.advance(1.0 / 60.0);
    const eng::Vec3 right = view.origin + view.basis[0] * 1000.0f - view.basis[2] * 10.0f;
    ship->set_global_position(right - eng::Vec3(0, 2.5f, 0));
    const WaypointMarkers::Placement arrow = WaypointMarkers::place(*camera, m.size(), right);
    ASSERT_FALSE(arrow.on_screen);
    ASSERT_GT(arrow.dir.x, 0.9f);
    auto edge = drawn_labels(m);
    ASSERT_EQ(edge.size(), 1u);
    EXPECT_FALSE(edge[0].intersects(eng::Rect2(arrow.at - eng::Vec2(14.0f), eng::Vec2(28.0f))));
    EXPECT_GE(edge[0].position.x, 0.0f);
}

class Placement : public ::testing::Test {
protected:
    void SetUp() override {
        camera.set_viewport_size(VIEW);
        camera.fov = 70.0f;
    }
    WaypointMarkers::Placement at(eng::Vec3 p) { return WaypointMarkers::place(camera, VIEW, p); }
    eng::Camera3D camera;  // at the origin, looking along -z
};

TEST_F(Placement, PointsInFrontShowOnScreenAndOthersGetAnEdgeArrow) {
    auto ahead = at({0, 0, -10});
    EXPECT_TRUE(ahead.on_screen);
    EXPECT_NEAR(ahead.at.x, 640, 0.01);
    EXPECT_NEAR(ahead.at.y, 360, 0.01);
    auto right = at({100, 0, -10});
    EXPECT_FALSE(right.on_screen);
    EXPECT_NEAR(right.at.x, VIEW.x - E, 0.01);
    EXPECT_NEAR(right.dir.x, 1.0f, 1e-4);
    auto above = at({0, 100, -10});
    EXPECT_NEAR(above.at.y, E, 0.01);
    EXPECT_NEAR(above.dir.y, -1.0f, 1e-4);
}

TEST_F(Placement, BehindTheCameraIsAlwaysAnArrowPointingTheMirroredWay) {
    const struct {
        eng::Vec3 point;
        eng::Vec2 dir;
    } cases[] = {
        {{0, 0, 10}, {0, -1}},        // right behind: the top edge
        {{0.01f, 0, 1000}, {1, 0}},   // its mirrored projection would fall near the centre
        {{-5, 0, 10}, {-1, 0}},
        {{0, -3, 10}, {0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.point.x);
        auto p = at(c.point);
        EXPECT_FALSE(p.on_screen);
        EXPECT_NEAR(p.dir.x, c.dir.x, 1e-3);
        EXPECT_NEAR(p.dir.y, c.dir.y, 1e-3);
    }
    auto top = at({0, 0, 10});
    EXPECT_NEAR(top.at.x, 640, 0.01);
    EXPECT_NEAR(top.at.y, E, 0.01);
}

TEST_F(Placement, PointsInTheCameraPlaneStayFinite) {
    for (eng::Vec3 p : {eng::Vec3(0, 0, 0), eng::Vec3(10, 0, 0), eng::Vec3(3, 2, -1e-9f), eng::Vec3(0, 5, 1e-30f),
                        eng::Vec3(1e30f, 0, -1e-30f)}) {
        auto placed = at(p);
        EXPECT_TRUE(std::isfinite(placed.at.x) && std::isfinite(placed.at.y)) << p.x << " " << p.y << " " << p.z;
        EXPECT_TRUE(std::isfinite(placed.dir.x) && std::isfinite(placed.dir.y));
        EXPECT_FALSE(placed.on_screen);
        EXPECT_GE(placed.at.x, E - 0.01f);
        EXPECT_LE(placed.at.x, VIEW.x - E + 0.01f);
    }
}

}  // namespace
