// The galaxy map: its density and next step used without a map, then a map over a universe and a
// galaxy cache: picking (the universe first, 14 px), a press that pans against one that picks,
// zooming about the pointer within its limits, records with unusable coordinates, and the sector
// fetches (never zoomed far out, each key once, a far-panned centre kept in range), and the backdrop
// drawn only over the map.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/input_event.h"
#include "game/diagnostics/access_key.h"
#include "game/ui/galaxy_map.h"
#include "tests/game/universe/universe_fixture.h"

namespace {

using eng::Variant;
using tv::GalaxyMap;

Variant systems_at(std::initializer_list<std::pair<const char*, double>> at) {
    Variant systems = Variant::object();
    for (const auto& [key, x] : at) systems[key] = {{"x", x}, {"y", 0}, {"z", 0}, {"name", key}};
    return systems;
}

TEST(GalaxyMapDensity, DenseBulgeNothingBeyondTheDisc) {
    EXPECT_GT(GalaxyMap::density(0, 0), 0.8);
    for (double x : {3000.5, 4000.0, -1.0e6}) EXPECT_EQ(GalaxyMap::density(x, 0), 0.0) << x;
    for (auto [x, y] : {std::pair{500.0, 200.0}, {-1200.0, 800.0}, {2999.0, 0.0}}) {
        const double d = GalaxyMap::density(x, y);
        EXPECT_GE(d, 0.0);
        EXPECT_LE(d, 1.0);
    }
    // The backdrop's alpha follows the density, warm in the centre.
    const eng::Image img = GalaxyMap::backdrop_image();
    ASSERT_EQ(img.width(), 160);
    EXPECT_GT(img.get_pixel(80, 80).a, 150);
    EXPECT_EQ(img.get_pixel(0, 0).a, 0);
    EXPECT_GT(img.get_pixel(80, 80).r, img.get_pixel(80, 80).b);
}

TEST(GalaxyMapNextHop, NearestToTheGoalWithinOneJump) {
    struct Case {
        const char* what;
        Variant systems;
        eng::Vec3 to;
        std::string expected;
    };
    Variant with_start = systems_at({{"here", 0.2}, {"a", 250}});
    Variant unusable = systems_at({{"a", 250}});
    unusable["inf"] = {{"x", std::numeric_limits<double>::infinity()}, {"y", 0}, {"z", 0}};
    const Case cases[] = {
        {"the first step toward the goal", systems_at({{"a", 250}, {"b", -200}, {"c", 900}}), {900, 0, 0}, "a"},
        {"nothing within range brings it nearer", systems_at({{"c", 900}}), {-900, 0, 0}, ""},
        {"not the starting point itself", with_start, {900, 0, 0}, "a"},
        {"a step must bring it 1 ly nearer", systems_at({{"side", 0.6}}), {0.1, 0, 0}, ""},
        {"unusable coordinates are left out", unusable, {900, 0, 0}, "a"},
        {"not a dictionary", Variant::array(), {900, 0, 0}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(GalaxyMap::next_hop({0, 0, 0}, c.to, c.systems, 300), c.expected) << c.what;
}

class GalaxyMapView : public unitest::UniverseFixture {
protected:
    void SetUp() override {
        UniverseFixture::SetUp();
        um->universe = {{"systems", Variant::array({{{"id", 10}, {"name", "Vimel"}, {"galaxy_position", {100, 0, 0}},
                                                     {"galaxy_key", "0.0.0.1"}, {"planets", Variant::array()}}})}};
        um->galaxy.systems = {{"0.0.0.1", {{"x", 100}, {"y", 0}, {"z", 0}, {"name", "Vimel (cache)"}}},
                              {"0.0.0.2", {{"x", 95}, {"y", 0}, {"z", 0}, {"name", "Proche"}}},
                              {"0.0.0.3", {{"x", std::numeric_limits<double>::infinity()}, {"y", 0}, {"z", 0}}}};
        map = tree.root()->add_new_child<GalaxyMap>();
        map->set_size({800, 600});
        map->center = {0, 0};
        map->ppl = 1.0;
    }
    eng::Vec2 screen_of(float x) { return map->to_screen({x, 0}); }
    void mouse(eng::InputEvent::Type type, eng::Vec2 at, bool pressed = false, eng::Vec2 rel = {0, 0}) {
        eng::InputEvent ev;
        ev.type = type;
        ev.button = 1;
        ev.pressed = pressed;
        ev.x = at.x;
        ev.y = at.y;
        ev.dx = rel.x;
        ev.dy = rel.y;
        map->gui_input(ev);
    }
    int sector_requests() {
        int n = 0;
        for (const std::string& p : paths()) n += p.rfind("GET galaxy/sectors/", 0) == 0 ? 1 : 0;
        return n;
    }
    GalaxyMap* map = nullptr;
};

// The backdrop is drawn only where it lies over the map, with the texture places of the galaxy
// under each corner: zoomed in at the centre, over the disc's edge, and zoomed out on all of it.
TEST_F(GalaxyMapView, OnlyThePartOfTheBackdropOverTheMapIsDrawn) {
    struct Case { const char* name; eng::Vec2 center; double ppl; };
    const Case cases[] = {{"zoomed in", {0, 0}, 12.0}, {"disc's edge", {2900, -2900}, 1.0}, {"whole", {0, 0}, 0.1}};
    for (const Case& c : cases) {
        map->center = c.center;
        map->ppl = c.ppl;
        map->queue_redraw();
        map->update_draw_list();
        const eng::DrawList& list = map->recorded();
        int corners = 0;
        for (const eng::DrawList::Command& cmd : list.commands()) {
            if (!cmd.texture || cmd.texture->width() != GalaxyMap::BACKDROP_PX) continue;
            for (uint32_t i = cmd.first_index; i < cmd.first_index + cmd.index_count; ++i, ++corners) {
                const auto& v = list.vertices()[list.indices()[i]];
                EXPECT_GE(v.pos.x, -0.01f) << c.name;
                EXPECT_GE(v.pos.y, -0.01f) << c.name;
                EXPECT_LE(v.pos.x, 800.01f) << c.name;
                EXPECT_LE(v.pos.y, 600.01f) << c.name;
                const eng::Vec2 uv = (map->to_world(v.pos) + float(GalaxyMap::RADIUS)) / float(2 * GalaxyMap::RADIUS);
                EXPECT_NEAR(v.uv.x, uv.x, 1e-3f) << c.name;
                EXPECT_NEAR(v.uv.y, uv.y, 1e-3f) << c.name;
            }
        }
        EXPECT_GT(corners, 0) << c.name;
    }
}

TEST_F(GalaxyMapView, TheUniverseIsListedOnceAndUnusableRecordsAreLeftOut) {
    std::vector<std::string> keys;
    for (const auto& e : tv::AccessKey::_entries(*map)) keys.push_back(e.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"u:10", "0.0.0.2"}));
}

TEST_F(GalaxyMapView, PickingPrefersTheUniverseWithin14Pixels) {
    // The universe's system lies 10 px from the click, the cache's 5 px.
    const eng::Vec2 click = screen_of(90.0f);
    EXPECT_EQ(map->pick_at(click), "u:10");
    EXPECT_EQ(map->pick_at(screen_of(97.0f)), "u:10");
    map->ppl = 0.5;  // now the universe lies 5 px away and the cache's 2.5 px: still the universe's
    EXPECT_EQ(map->pick_at(map->to_screen({90, 0})), "u:10");
    map->ppl = 1.0;
    EXPECT_EQ(map->pick_at(screen_of(100.0f) + eng::Vec2(0, 14)), "");
    EXPECT_EQ(map->pick_at(screen_of(81.0f)), "");  // 14 px from the cache's, 19 from the universe's
    EXPECT_EQ(map->pick_at(screen_of(82.0f)), "0.0.0.2");
}

TEST_F(GalaxyMapView, AShortClickPicksALongDragOnlyPans) {
    std::vector<std::string> picked;
    map->picked.connect([&](std::string key) { picked.push_back(key); });
    using T = eng::InputEvent::Type;
    const eng::Vec2 at = screen_of(100.0f);
    mouse(T::MouseButton, at, true);
    mouse(T::MouseMotion, at, false, {7.9f, 0});
    mouse(T::MouseButton, at, false);
    EXPECT_EQ(picked, (std::vector<std::string>{"u:10"}));
    const eng::Vec2 before = map->center;
    mouse(T::MouseButton, at, true);
    mouse(T::MouseMotion, at, false, {4, 0});
    mouse(T::MouseMotion, at, false, {4, 0});
    mouse(T::MouseButton, at, false);
    EXPECT_EQ(picked.size(), 1u);
    EXPECT_NEAR(map->center.x, before.x - 8.0f, 1e-3);  // the map follows the pointer
}

TEST_F(GalaxyMapView, ZoomKeepsThePointUnderThePointerWithinItsLimits) {
    const eng::Vec2 at(613, 97);
    for (double f : {1.2, 1 / 1.2, 7.0, 1e-4, 1e6}) {
        const eng::Vec2 under = map->to_world(at);
        map->zoom_at(at, f);
        EXPECT_GE(map->ppl, GalaxyMap::MIN_PPL);
        EXPECT_LE(map->ppl, GalaxyMap::MAX_PPL);
        const eng::Vec2 after = map->to_world(at);
        EXPECT_NEAR(after.x, under.x, 1e-2 * std::max(1.0f, std::abs(under.x))) << f;
        EXPECT_NEAR(after.y, under.y, 1e-2 * std::max(1.0f, std::abs(under.y))) << f;
    }
    map->zoom_at(at, 1e-9);
    EXPECT_DOUBLE_EQ(map->ppl, GalaxyMap::MIN_PPL);
}

TEST_F(GalaxyMapView, SectorFetchesWaitForZoomSignInAndAskEachKeyOnce) {
    nm->status = tv::NetworkManager::ONLINE;
    map->ppl = 0.119;  // zoomed out just past the limit
    tv::AccessKey::_sector_step(*map, 1.0);
    EXPECT_EQ(sector_requests(), 0);
    map->ppl = GalaxyMap::FETCH_MIN_PPL;
    tv::AccessKey::_sector_step(*map, 1.0);
    EXPECT_EQ(paths().back(), "GET galaxy/sectors/0/0/0?radius=1");
    tv::AccessKey::_sector_step(*map, 0.5);  // within 0.8 s
    tv::AccessKey::_queue(*nm).clear();
    tv::AccessKey::_sector_step(*map, 1.0);  // the same key again
    EXPECT_EQ(sector_requests(), 0);
    map->center = {-250, 130};
    tv::AccessKey::_sector_step(*map, 1.0);
    EXPECT_EQ(paths().back(), "GET galaxy/sectors/-3/1/0?radius=1");
    // A centre panned beyond any sector stays a valid one.
    map->center = {1e30f, -1e30f};
    tv::AccessKey::_sector_step(*map, 1.0);
    EXPECT_EQ(paths().back(), "GET galaxy/sectors/1000000/-1000000/0?radius=1");
    tv::AccessKey::_queue(*nm).clear();
    nm->status = tv::NetworkManager::OFFLINE;
    map->center = {900, 900};
    tv::AccessKey::_sector_step(*map, 1.0);
    EXPECT_EQ(sector_requests(), 0);
}

}  // namespace
