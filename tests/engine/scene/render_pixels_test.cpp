/*
 * Draws small scenes through the engine's renderer and checks chosen pixels, and in the shadow
 * tests also the renderer's counters. A test makes a view with the fixture, fills it through
 * add_mesh and add_camera, renders it, and often finds the pixel to look at by sending a world
 * point through unproject_position. Where cases must not influence each other, root is replaced
 * before each. Tests about kept shadow maps or a kept sky instead render one scene for several
 * frames before they look. The counters belong to the one shared Renderer, so they are read before
 * anything else is rendered.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/render/primitives.h"
#include "engine/render/renderer.h"
#include "engine/scene/camera_3d.h"
#include "engine/scene/decal.h"
#include "engine/scene/label_3d.h"
#include "engine/scene/light_3d.h"
#include "engine/scene/mesh_instance_3d.h"
#include "engine/scene/world_environment.h"
#include "tests/engine/scene/gl_fixture.h"
#include "tests/support/test_support.h"

namespace {

using namespace eng;
using tvtest::describe;
using tvtest::near_color;

// The background where nothing is drawn. It is compared with EXPECT_EQ, without the tolerance
// near_color gives, so even a faint tint at an empty pixel fails.
const Rgba8 BLACK{0, 0, 0, 255};

// Takes lighting out of the result: the albedo reaches the picture as it is, so a test can expect
// 255 times the albedo without placing a light.
std::shared_ptr<StandardMaterial> unshaded(Vec4 color) {
    auto m = std::make_shared<StandardMaterial>();
    m->albedo = color;
    m->unshaded = true;
    return m;
}

// The returned pointer does not own the node. It is there for setting further properties and must
// not be used once the test has replaced root. The material is shared, so one can serve several
// instances, as lit does in the shadow tests.
MeshInstance3D* add_mesh(Node* parent, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> mat,
                         Vec3 pos = Vec3(0)) {
    auto* mi = parent->add_new_child<MeshInstance3D>("Mesh", std::move(mesh));
    mi->material_override = std::move(mat);
    mi->set_position(pos);
    return mi;
}

// Makes the new camera current at once, so when a view gets several cameras the last one added is
// in use until another is made current.
Camera3D* add_camera(Node* parent, Vec3 pos, Vec3 target = Vec3(0)) {
    auto* cam = parent->add_new_child<Camera3D>();
    cam->set_position(pos);
    // A camera standing on its target has no direction to look in, so it keeps its default
    // orientation. Tests that put the camera at the origin, which is also the default target,
    // therefore pass a target of their own such as {0, 0, -1}.
    if (target != pos) cam->look_at(target);
    cam->make_current();
    return cam;
}

class RenderPixels : public tvtest::GlTest {};

TEST_F(RenderPixels, UnshadedQuadAtTheCentreKeepsItsExactColour) {
    SubViewport& view = make_view();
    add_mesh(&view, quad_mesh(Vec2(1)), unshaded({1, 0.5f, 0, 1}));
    add_camera(&view, {0, 0, 3});
    Image img = render(view, "unshaded_quad");
    // Half of 255 is 127.5, so the green channel may come out as 127 or 128; the tolerance of 1
    // admits both.
    EXPECT_TRUE(near_color(img.get_pixel(32, 32), {255, 128, 0, 255}, 1)) << describe(img.get_pixel(32, 32));
    EXPECT_EQ(img.get_pixel(1, 1), BLACK);
}

TEST_F(RenderPixels, TrianglesWithIndicesOutOfRangeAreLeftOut) {
    SubViewport& view = make_view(32, 32);
    Surface s;
    // Corners of a 2 m square. The valid triangle 0, 1, 2 fills the half above the diagonal from
    // lower left to upper right; the other half would need vertex 3 where the index list has 999.
    s.positions = {{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}};
    s.indices = {0, 1, 2, 0, 2, 999};  // the second triangle names a vertex that does not exist
    auto mesh = std::make_shared<Mesh>();
    mesh->add_surface(s);
    add_mesh(&view, mesh, unshaded({1, 1, 1, 1}));
    add_camera(&view, {0, 0, 2});
    Image img = render(view, "bad_indices");
    // One point lies inside the valid triangle and the other in the opposite half, so a single
    // picture shows both that the good triangle survives and that nothing is drawn for the bad
    // one.
    Vec2 upper_left = view.find_child_of_type<Camera3D>()->unproject_position({-0.5f, 0.5f, 0});
    Vec2 lower_right = view.find_child_of_type<Camera3D>()->unproject_position({0.5f, -0.5f, 0});
    EXPECT_EQ(img.get_pixel(int(upper_left.x), int(upper_left.y)), (Rgba8{255, 255, 255, 255}));
    EXPECT_EQ(img.get_pixel(int(lower_right.x), int(lower_right.y)), BLACK);
}

TEST_F(RenderPixels, CameraCullMaskHidesOtherLayers) {
    // The quad shows when layers & mask is not zero: 2 & 1 is 0 and hides it, 2 & 3 is 2 and shows
    // it, and 4 is among the twenty set bits of 0xFFFFF.
    struct Case { unsigned layers, mask; bool visible; };
    for (Case c : {Case{2, 1, false}, Case{2, 3, true}, Case{1, 1, true}, Case{4, 0xFFFFF, true}}) {
        // Drops the previous case's scene before the next is built. Nodes and views of the earlier
        // pass are gone from here on, so each pass makes its own.
        root = std::make_unique<Node>("root");
        SubViewport& view = make_view(32, 32);
        add_mesh(&view, quad_mesh(Vec2(2)), unshaded({1, 1, 1, 1}))->layers = c.layers;
        add_camera(&view, {0, 0, 2})->cull_mask = c.mask;
        Image img = render(view, "layers_" + std::to_string(c.layers) + "_mask_" + std::to_string(c.mask));
        EXPECT_EQ(img.get_pixel(16, 16) != BLACK, c.visible) << c.layers << " / " << c.mask;
    }
}

TEST_F(RenderPixels, SurfacesOneMetreApartAtOneHundredKilometresKeepTheirOrder) {
    // The nearer one must win whatever the drawing order.
    for (bool red_first : {true, false}) {
        root = std::make_unique<Node>("root");
        SubViewport& view = make_view();
        // Half the width is 40 km at a distance of 100 km, a slope of 0.4, so this quad covers the
        // middle and leaves the corners free. The far one reaches 500 km to each side and fills
        // the view. Red in the middle together with green at (2, 2) shows that both were drawn.
        auto near_quad = [&] { add_mesh(&view, quad_mesh(Vec2(80000)), unshaded({1, 0, 0, 1}), {0, 0, -100000}); };
        auto far_quad = [&] { add_mesh(&view, quad_mesh(Vec2(1000000)), unshaded({0, 1, 0, 1}), {0, 0, -100001}); };
        if (red_first) { near_quad(); far_quad(); } else { far_quad(); near_quad(); }
        Camera3D* cam = add_camera(&view, {0, 0, 0}, {0, 0, -1});
        // The near plane is what makes this hard. In an ordinary 24-bit depth buffer one step at
        // 100 km would be about 100000 * 100000 / (0.3 * 2^24), close to 2 km, and the gap of 1 m
        // would vanish in it.
        cam->near = 0.3f;
        cam->far = 2000000.0f;
        Image img = render(view, red_first ? "far_depth_a" : "far_depth_b");
        for (auto [x, y] : {std::pair{32, 32}, {20, 20}, {44, 40}})
            EXPECT_TRUE(near_color(img.get_pixel(x, y), {255, 0, 0, 255})) << describe(img.get_pixel(x, y));
        EXPECT_TRUE(near_color(img.get_pixel(2, 2), {0, 255, 0, 255})) << describe(img.get_pixel(2, 2));
    }
}

TEST_F(RenderPixels, OffscreenViewPictureShownOnAQuad) {
    SubViewport& outer = make_view();
    auto* inner = outer.add_new_child<SubViewport>("Inner");
    inner->size = {16, 16};
    // With multisampling the samples have to be resolved to one colour a pixel before an ordinary
    // texture lookup can read them, so the test covers that step as well.
    inner->msaa = 4;
    add_mesh(inner, quad_mesh(Vec2(4)), unshaded({0, 0, 1, 1}));
    add_camera(inner, {0, 0, 1});
    auto screen = std::make_shared<StandardMaterial>();
    screen->unshaded = true;
    // Taken before the inner view has drawn anything. The later inner->render has to show through
    // it, so it must stand for the view's current picture.
    screen->albedo_texture = inner->get_texture();
    add_mesh(&outer, quad_mesh(Vec2(1)), screen);
    add_camera(&outer, {0, 0, 2});
    // Has to come before the outer render, which samples this picture; in the other order the quad
    // would show whatever the texture held before.
    inner->render(0.0);
    Image img = render(outer, "viewport_on_quad");
    EXPECT_TRUE(near_color(img.get_pixel(32, 32), {0, 0, 255, 255})) << describe(img.get_pixel(32, 32));
    EXPECT_EQ(img.get_pixel(2, 2), BLACK);
}

TEST_F(RenderPixels, MultiMeshInstanceColours) {
    SubViewport& view = make_view(64, 32);
    auto mm = std::make_shared<MultiMesh>();
    mm->mesh = quad_mesh(Vec2(1));
    // Comes first because the transforms and colours below write to indices 0 and 1, which must
    // exist by then.
    mm->set_instance_count(2);
    mm->set_instance_transform(0, Transform3D(Vec3(-1, 0, 0)));
    mm->set_instance_transform(1, Transform3D(Vec3(1, 0, 0)));
    mm->set_instance_color(0, {1, 0, 0, 1});
    mm->set_instance_color(1, {0, 1, 0, 1});
    auto mat = unshaded({1, 1, 1, 1});
    // Lets the instance colours into the surface colour. The albedo is white, so they arrive
    // unchanged.
    mat->vertex_color = true;
    auto* mmi = view.add_new_child<MultiMeshInstance3D>("Grass", mm);
    mmi->material_override = mat;
    Camera3D* cam = add_camera(&view, {0, 0, 2});
    cam->projection = Camera3D::Projection::Orthogonal;
    // Two metres over a height of 32 pixels are 16 pixels a metre, so the width of 64 spans x from
    // -2 to 2. The instances at x = -1 and x = 1 land on columns 32 - 16 = 16 and 32 + 16 = 48,
    // the ones sampled below.
    cam->size = 2;
    Image img = render(view, "multimesh_colours");
    EXPECT_TRUE(near_color(img.get_pixel(16, 16), {255, 0, 0, 255})) << describe(img.get_pixel(16, 16));
    EXPECT_TRUE(near_color(img.get_pixel(48, 16), {0, 255, 0, 255})) << describe(img.get_pixel(48, 16));
}

TEST_F(RenderPixels, DecalTintsTheGround) {
    SubViewport& view = make_view();
    add_mesh(&view, plane_mesh(Vec2(20)), unshaded({1, 1, 1, 1}));
    auto* decal = view.add_new_child<Decal>();
    decal->size = {2, 2, 2};
    decal->modulate = {1, 0, 0, 1};
    // The small z offset keeps the view direction from being exactly vertical, where a vertical up
    // vector would leave the camera's sideways axis undefined.
    add_camera(&view, {0, 6, 0.01f}, {0, 0, 0});
    Image img = render(view, "decal_tint");
    // The decal's box reaches 1 m from the origin. The centre pixel lies inside it, while the
    // corner shows ground outside it and must stay pure white.
    Rgba8 centre = img.get_pixel(32, 32), edge = img.get_pixel(2, 2);
    EXPECT_GT(centre.r, 200) << describe(centre);
    EXPECT_LT(centre.g, 60) << describe(centre);
    EXPECT_TRUE(near_color(edge, {255, 255, 255, 255})) << describe(edge);
}

TEST_F(RenderPixels, Label3DDrawsTextWithOutlineOverEverything) {
    SubViewport& view = make_view(128, 64);
    add_mesh(&view, quad_mesh(Vec2(10)), unshaded({0, 0, 1, 1}), {0, 0, 0.5f});  // in front of the label
    auto* label = view.add_new_child<Label3D>("Label", "Épave ◆ × « » —");
    // Without this the quad at z = 0.5, which stands between the label at 0 and the camera at 0.6,
    // would hide the text.
    label->no_depth_test = true;
    label->font_size = 48;
    label->pixel_size = 0.004f;
    add_camera(&view, {0, 0, 0.6f});
    Image img = render(view, "label3d");
    // The blue quad counts as neither: text needs all three channels above 200 and its red is 0,
    // outline needs blue below 100 and its blue is 255. Blended edge pixels can fall between the
    // two, so the checks are lower limits and not exact counts.
    int text = 0, outline = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            Rgba8 p = img.get_pixel(x, y);
            text += p.r > 200 && p.g > 200 && p.b > 200;
            outline += p.b < 100;  // the dark outline over the blue quad
        }
    EXPECT_GT(text, 40);
    EXPECT_GT(outline, 20);
    ASSERT_FALSE(label->text_image().empty());
}

TEST_F(RenderPixels, FogDarkensWithDistance) {
    SubViewport& view = make_view(64, 32);
    auto env = std::make_shared<Environment>();
    env->fog_enabled = true;
    env->fog_light_color = {0, 0, 0, 1};
    env->fog_density = 0.02f;
    view.add_new_child<WorldEnvironment>(env);
    add_mesh(&view, quad_mesh(Vec2(1)), unshaded({1, 1, 1, 1}), {-0.5f, 0, -5});
    add_mesh(&view, quad_mesh(Vec2(10)), unshaded({1, 1, 1, 1}), {5, 0, -50});
    Camera3D* cam = add_camera(&view, {0, 0, 0}, {0, 0, -1});
    cam->projection = Camera3D::Projection::Orthogonal;
    // Without perspective, 4 m over 32 pixels are 8 pixels a metre at every distance. The near
    // quad covers x from -1 to 0, columns 24 to 31, and the far one starts at column 32, so
    // columns 24 and 56 hit one quad each although these are 45 m apart in depth.
    cam->size = 4;
    Image img = render(view, "fog_distance");
    Rgba8 near_px = img.get_pixel(24, 16), far_px = img.get_pixel(56, 16);
    // Both quads are the same white, so a difference in brightness comes from the fog. The second
    // check asks that some of the far quad still shows through.
    EXPECT_GT(near_px.r, far_px.r + 40) << describe(near_px) << " " << describe(far_px);
    EXPECT_GT(far_px.r, 10);
}

TEST_F(RenderPixels, SunShadowDarkensTheGroundBehindABox) {
    SubViewport& view = make_view();
    auto lit = std::make_shared<StandardMaterial>();
    add_mesh(&view, plane_mesh(Vec2(40)), lit);
    add_mesh(&view, box_mesh(Vec3(2)), lit, {0, 3, 0});
    auto* sun = view.add_new_child<DirectionalLight3D>();
    sun->shadow_enabled = true;
    // The light points along -Y, so the up vector has to be another axis; with Y as up the light's
    // orientation would be undefined.
    sun->look_at({0, -1, 0}, {0, 0, 1});  // straight down
    Camera3D* cam = add_camera(&view, {0, 12, 8}, {0, 0, 4});
    cam->fov = 60;
    Image img = render(view, "sun_shadow");
    // The box spans heights 2 to 4 and z from -1 to 1, so its shadow covers the origin but not z =
    // 6. The line from the camera to the origin passes height 2 at z = 8 * 2 / 12 = 1.33, just in
    // front of the box, so the sampled pixel is ground and not the box.
    Vec2 shadow = cam->unproject_position({0, 0, 0}), sunny = cam->unproject_position({0, 0, 6});
    Rgba8 s = img.get_pixel(int(shadow.x), int(shadow.y)), l = img.get_pixel(int(sunny.x), int(sunny.y));
    EXPECT_GT(l.r, 200) << describe(l);
    EXPECT_LT(s.r, 40) << describe(s);
}

// The sun's shadow map is kept between frames: moving the caster or turning the sun must redraw it.
TEST_F(RenderPixels, SunShadowFollowsAMovedCasterAndATurnedSun) {
    // Each step after the first looks at the new shadow and at the place the last one left. In the
    // final step the light runs along (0, -1, 1), so from the box's centre at height 3 it travels
    // 3 m in z on its way down, and the shadow goes from (3, 0, 0) to (3, 0, 3).
    struct Case { const char* name; Vec3 box_at; Vec3 sun_towards; Vec3 shadow_at, sunny_at; };
    const Case cases[] = {
        {"shadow_step_0", {0, 3, 0}, {0, -1, 0}, {0, 0, 0}, {0, 0, 6}},
        {"shadow_step_1_caster_moved", {3, 3, 0}, {0, -1, 0}, {3, 0, 0}, {0, 0, 0}},
        {"shadow_step_2_sun_turned", {3, 3, 0}, {0, -1, 1}, {3, 0, 3}, {3, 0, 0}},
    };
    // One view serves all the steps and root is not replaced between them, because the map kept
    // from the step before is the thing that must be noticed as out of date.
    SubViewport& view = make_view();
    auto lit = std::make_shared<StandardMaterial>();
    add_mesh(&view, plane_mesh(Vec2(40)), lit);
    MeshInstance3D* box = add_mesh(&view, box_mesh(Vec3(2)), lit);
    auto* sun = view.add_new_child<DirectionalLight3D>();
    sun->shadow_enabled = true;
    Camera3D* cam = add_camera(&view, {0, 12, 8}, {0, 0, 4});
    cam->fov = 60;
    for (const Case& c : cases) {
        box->set_position(c.box_at);
        // look_at takes a point, so the sun's own position is added to make sun_towards a pure
        // direction wherever the node stands.
        sun->look_at(sun->position() + c.sun_towards, {0, 0, 1});
        Image img = render(view, c.name);
        Vec2 shadow = cam->unproject_position(c.shadow_at), sunny = cam->unproject_position(c.sunny_at);
        Rgba8 s = img.get_pixel(int(shadow.x), int(shadow.y)), l = img.get_pixel(int(sunny.x), int(sunny.y));
        EXPECT_GT(l.r, 150) << c.name << " " << describe(l);
        EXPECT_LT(s.r, 60) << c.name << " " << describe(s);
    }
}

// A caster that holds still joins the kept map (no shadow drawing at all while nothing changes);
// one whose vertices follow the time is drawn over it each frame, unless its shadow is cast by the
// unswayed mesh. Either way the shadow follows the caster when it moves.
TEST_F(RenderPixels, StillCastersAreKeptInTheShadowMapAndMovingOnesDrawnOverIt) {
    // The sway of 1 cm makes the vertices depend on TIME, yet is too small to move the shadow of a
    // 2 m box off the sampled points. Either flag alone is enough for the box to be kept in the
    // map.
    auto swaying = [](bool still, bool still_shadow) {
        auto m = std::make_shared<ShaderMaterial>("void vertex() { VERTEX.x += sin(TIME) * 0.01; }\n");
        m->still_vertices = still;
        m->still_shadow = still_shadow;
        return m;
    };
    struct Case { const char* name; std::shared_ptr<Material> box_material; bool kept; };
    const Case cases[] = {
        {"plain", std::make_shared<StandardMaterial>(), true},
        {"swaying", swaying(false, false), false},
        {"sway_off", swaying(true, false), true},
        {"sway_without_shadow_sway", swaying(false, true), true},
    };
    for (const Case& c : cases) {
        root = std::make_unique<Node>("root");
        SubViewport& view = make_view();
        add_mesh(&view, plane_mesh(Vec2(40)), std::make_shared<StandardMaterial>());
        MeshInstance3D* box = add_mesh(&view, box_mesh(Vec3(2)), c.box_material, {0, 3, 0});
        auto* sun = view.add_new_child<DirectionalLight3D>();
        sun->shadow_enabled = true;
        sun->look_at({0, -1, 0}, {0, 0, 1});
        Camera3D* cam = add_camera(&view, {0, 12, 8}, {0, 0, 4});
        cam->fov = 60;
        auto brightness_at = [&](const Image& img, Vec3 p) {
            Vec2 s = cam->unproject_position(p);
            return int(img.get_pixel(int(s.x), int(s.y)).r);
        };
        // Both positions are tried in one scene, so the second also tests that the map lets go of
        // the box at its old place.
        for (Vec3 at : {Vec3(0, 3, 0), Vec3(3, 3, 0)}) {
            box->set_position(at);
            Image img;
            // Only the eighth frame's picture and counters are checked. The frames before it give
            // the map time to take in the move, so by then there must be nothing left to redraw.
            for (int frame = 0; frame < 8; ++frame) img = render(view, std::string("kept_shadow_") + c.name);
            const RenderStats& stats = Renderer::get().stats();
            EXPECT_EQ(stats.shadow_redraws, 0) << c.name;
            EXPECT_EQ(stats.shadow_moving_draws, c.kept ? 0 : 1) << c.name;
            // The lit point is the box's other position: x = 3 while the box is at 0, and x = 0
            // once it is at 3. Each shadow reaches about 1 m from its centre, so the two do not
            // overlap.
            Vec3 ground(at.x, 0, at.z), away(at.x == 0 ? 3 : 0, 0, 0);
            EXPECT_LT(brightness_at(img, ground), 60) << c.name << " shadow under the box at x=" << at.x;
            EXPECT_GT(brightness_at(img, away), 150) << c.name << " sun where the box no longer is";
        }
    }
}

// Moving casters far apart (creatures across the map) each have their own patch of the map put
// back and drawn: as they walk, each leaves no shadow behind and casts one where it now stands.
TEST_F(RenderPixels, MovingCastersFarApartLeaveNoShadowBehind) {
    SubViewport& view = make_view();
    add_mesh(&view, plane_mesh(Vec2(60)), std::make_shared<StandardMaterial>());
    // Both boxes share this one material, yet each has to count as a moving caster of its own,
    // hence the 2 expected below.
    auto sway = std::make_shared<ShaderMaterial>("void vertex() { VERTEX.x += sin(TIME) * 0.01; }\n");
    MeshInstance3D* left = add_mesh(&view, box_mesh(Vec3(2)), sway);
    MeshInstance3D* right = add_mesh(&view, box_mesh(Vec3(2)), sway);
    auto* sun = view.add_new_child<DirectionalLight3D>();
    sun->shadow_enabled = true;
    sun->look_at({0, -1, 0}, {0, 0, 1});
    Camera3D* cam = add_camera(&view, {0, 30, 12}, {0, 0, 2});
    cam->fov = 60;
    auto brightness_at = [&](const Image& img, Vec3 p) {
        Vec2 s = cam->unproject_position(p);
        return int(img.get_pixel(int(s.x), int(s.y)).r);
    };
    const float zs[] = {0, 4, 8};
    for (int step = 0; step < 3; ++step) {
        left->set_position({-12, 3, zs[step]});
        right->set_position({12, 3, zs[step]});
        Image img;
        // The boxes jump 4 m in z at a step, twice their own width, so the old and new shadows do
        // not touch. Several frames follow at the same place and only the last picture is
        // examined.
        for (int frame = 0; frame < 6; ++frame) img = render(view, "moving_casters_apart");
        EXPECT_EQ(Renderer::get().stats().shadow_moving_draws, 2);
        for (float x : {-12.0f, 12.0f}) {
            EXPECT_LT(brightness_at(img, {x, 0, zs[step]}), 60) << "step " << step << " x=" << x;
            // Step 0 has no earlier place to look at, and step - 1 would be an invalid index.
            if (step > 0) EXPECT_GT(brightness_at(img, {x, 0, zs[step - 1] - 1.5f}), 150) << "step " << step << " x=" << x;
        }
    }
}

// Views that look every way from one spot (a ship's windows) share one shadow map centred on it:
// after the first, the others of a frame draw no shadow at all, and a view elsewhere keeps its own
// kept map, so taking turns does not redraw either. The map still shadows each view.
TEST_F(RenderPixels, ViewsAroundOneFocusShareTheSunShadowAndOtherViewsKeepTheirOwn) {
    SubViewport& view = make_view();
    auto lit = std::make_shared<StandardMaterial>();
    add_mesh(&view, plane_mesh(Vec2(80)), lit);
    add_mesh(&view, box_mesh(Vec3(2)), lit, {0, 3, 6});
    add_mesh(&view, box_mesh(Vec3(2)), lit, {6, 3, 0});
    auto sway = std::make_shared<ShaderMaterial>("void vertex() { VERTEX.x += sin(TIME) * 0.01; }\n");
    // Without a moving caster a settled frame would draw no shadow triangles for any view, and the
    // check on i == 1 could not tell a shared map from having nothing to draw.
    add_mesh(&view, box_mesh(Vec3(1)), sway, {-6, 3, 0});
    auto* sun = view.add_new_child<DirectionalLight3D>();
    sun->shadow_enabled = true;
    sun->look_at({0, -1, 0}, {0, 0, 1});
    struct Eye { const char* name; Vec3 at, looking_at; bool focused; Vec3 shadow_at, sunny_at; };
    const Eye eyes[] = {
        {"focus_front", {0, 8, 0}, {0, 0, 6}, true, {0, 0, 6}, {3, 0, 6}},
        {"focus_side", {0, 8, 0}, {6, 0, 0}, true, {6, 0, 0}, {6, 0, 3}},
        {"elsewhere", {0, 8, -20}, {0, 0, 6}, false, {0, 0, 6}, {3, 0, 6}},
    };
    std::vector<Camera3D*> cams;
    for (const Eye& e : eyes) {
        cams.push_back(add_camera(&view, e.at, e.looking_at));
        cams.back()->fov = 60;
        // The first two cameras get the same focus, which lets them share a map although they look
        // different ways. The third stands 20 m back and has none.
        if (e.focused) cams.back()->shadow_focus = Vec3(0, 0, 0);
    }
    for (int frame = 0; frame < 8; ++frame) {
        // The first seven frames let the kept maps be built and settle. In the eighth each camera
        // is checked right after its own render, before the next one changes the counters.
        const bool last = frame == 7;
        for (size_t i = 0; i < cams.size(); ++i) {
            // All the cameras render through the same view, and add_camera left the last one
            // current, so each has to be made current before its turn.
            cams[i]->make_current();
            view.render(frame / 60.0);  // the swaying caster moves from frame to frame
            if (!last) continue;
            Image img = view.get_image();
            img.save_png(tvtest::output_dir("render") + "/shared_shadow_" + eyes[i].name + ".png");
            const RenderStats& stats = Renderer::get().stats();
            EXPECT_EQ(stats.shadow_redraws, 0) << eyes[i].name;
            // The first view draws the swaying box over the shared map, the second finds it there
            // already and adds no triangles, and the third draws it into its own map. The order of
            // eyes matters here: moving an entry changes which index must read zero.
            EXPECT_EQ(stats.shadow_triangles == 0, i == 1) << eyes[i].name << ": " << stats.shadow_triangles;
            Vec2 shadow = cams[i]->unproject_position(eyes[i].shadow_at);
            Vec2 sunny = cams[i]->unproject_position(eyes[i].sunny_at);
            EXPECT_LT(img.get_pixel(int(shadow.x), int(shadow.y)).r, 60) << eyes[i].name;
            EXPECT_GT(img.get_pixel(int(sunny.x), int(sunny.y)).r, 150) << eyes[i].name;
        }
    }
}

// A shadow-only stand-in is never seen, yet casts the sun's shadow.
TEST_F(RenderPixels, AShadowOnlyCasterIsUnseenButCastsItsShadow) {
    SubViewport& view = make_view(64, 64);
    auto lit = std::make_shared<StandardMaterial>();
    add_mesh(&view, plane_mesh(Vec2(40)), lit);
    auto red = std::make_shared<StandardMaterial>();
    red->albedo = {1, 0, 0, 1};
    add_mesh(&view, box_mesh(Vec3(2)), red, {0, 3, 0})->shadow_only = true;
    auto* sun = view.add_new_child<DirectionalLight3D>();
    sun->shadow_enabled = true;
    sun->look_at({0, -1, 0}, {0, 0, 1});
    Camera3D* cam = add_camera(&view, {0, 12, 8}, {0, 0, 4});
    cam->fov = 60;
    Image img = render(view, "shadow_only_caster");
    // The line of sight through the box's centre falls 9 m over 8 m of z and has 3 m left to fall,
    // so it meets the ground near z = -2.7. That is outside the shadow, and with the box unseen
    // this pixel shows sunlit ground.
    Vec2 box = cam->unproject_position({0, 3, 0}), shadow = cam->unproject_position({0, 0, 0.5f});
    Rgba8 seen = img.get_pixel(int(box.x), int(box.y)), under = img.get_pixel(int(shadow.x), int(shadow.y));
    // Bright red alone would not do as a test, since the sunlit ground is bright in red too; the
    // low green tells the box apart.
    EXPECT_FALSE(seen.r > 200 && seen.g < 50) << "the box itself is drawn: " << describe(seen);
    EXPECT_LT(under.r, 60) << describe(under);
}

// A red 2 m box 3 m over a wide ground, under a sun from straight above that casts its shadow.
MeshInstance3D* red_box_in_the_sun(SubViewport& view) {
    add_mesh(&view, plane_mesh(Vec2(40)), std::make_shared<StandardMaterial>())->cast_shadow = false;
    auto red = std::make_shared<StandardMaterial>();
    red->albedo = {1, 0, 0, 1};
    MeshInstance3D* box = add_mesh(&view, box_mesh(Vec3(2)), red, {0, 3, 0});
    auto* sun = view.add_new_child<DirectionalLight3D>();
    sun->shadow_enabled = true;
    sun->look_at({0, -1, 0}, {0, 0, 1});
    return box;
}

// Beyond its visibility range a caster is neither drawn nor shadowed, whether it is seen or only
// casts, and so within the start of a far form's range (the camera is 10.6 m from the box's
// nearest point). A camera of half the detail reach meets both at half their distance.
TEST_F(RenderPixels, AVisibilityRangeCutsTheMeshAndItsShadowBeyondIt) {
    // The camera at (0, 12, 8) is 8 m above and 7 m along from the box's point (0, 4, 1), and
    // sqrt(113) is 10.6. A range of 11 therefore keeps the box and 10 drops it, a start works the
    // other way round, and 0 sets no limit. At a reach of 0.5 the 11 counts as 5.5, which the
    // distance exceeds, so the range drops the box and the start lets it in.
    struct Case { const char* name; float range, begin; bool shadow_only, drawn; float reach = 1.0f; };
    const Case cases[] = {
        {"range_none", 0.0f, 0.0f, false, true},      {"range_in", 11.0f, 0.0f, false, true},
        {"range_out", 10.0f, 0.0f, false, false},     {"stand_in_in", 11.0f, 0.0f, true, true},
        {"stand_in_out", 10.0f, 0.0f, true, false},   {"far_form_beyond_start", 0.0f, 10.0f, false, true},
        {"far_form_within_start", 0.0f, 11.0f, false, false},
        {"range_in_out_at_half_reach", 11.0f, 0.0f, false, false, 0.5f},
        {"far_form_within_start_beyond_it_at_half_reach", 0.0f, 11.0f, false, true, 0.5f},
    };
    for (const Case& c : cases) {
        root = std::make_unique<Node>("root");
        SubViewport& view = make_view(64, 64);
        MeshInstance3D* box = red_box_in_the_sun(view);
        box->visibility_range = c.range;
        box->visibility_range_begin = c.begin;
        box->shadow_only = c.shadow_only;
        Camera3D* cam = add_camera(&view, {0, 12, 8}, {0, 0, 4});
        cam->fov = 60;
        cam->detail_reach = c.reach;
        Image img = render(view, std::string("visibility_") + c.name);
        // One point is the middle of the sunlit top face, the other the ground below the box.
        // Looking at them separately lets the shadow_only cases expect dark ground without a red
        // box.
        Vec2 top = cam->unproject_position({0, 4, 0}), under = cam->unproject_position({0, 0, 0});
        Rgba8 box_px = img.get_pixel(int(top.x), int(top.y)), ground = img.get_pixel(int(under.x), int(under.y));
        const bool box_seen = box_px.r > 150 && box_px.g < 60;
        EXPECT_EQ(box_seen, c.drawn && !c.shadow_only) << c.name << ": " << describe(box_px);
        EXPECT_EQ(ground.r < 60, c.drawn) << c.name << " ground under the box: " << describe(ground);
        // Read after the first frame of a new scene, when the map still has to be filled. In later
        // frames a box that holds still adds no triangles, and the count would say nothing.
        EXPECT_EQ(Renderer::get().stats().shadow_triangles > 0, c.drawn) << c.name;
    }
}

// Something asked to cover a larger share of the view than it does is neither drawn nor shadowed
// (the box covers about a quarter of the view's height).
TEST_F(RenderPixels, ThingsTooSmallOnScreenNeitherDrawNorCast) {
    struct Case { const char* name; float share; bool drawn; };
    // The box's diagonal is 3.46 m and its centre is 12 m from the camera, where a 60 degree view
    // is about 13.9 m high, which gives 0.25. The shares 0.2 and 0.3 lie on either side of that,
    // and 0 sets no limit.
    const Case cases[] = {{"no_limit", 0.0f, true}, {"large_enough", 0.2f, true}, {"too_small", 0.3f, false}};
    for (const Case& c : cases) {
        root = std::make_unique<Node>("root");
        SubViewport& view = make_view(64, 64);
        red_box_in_the_sun(view)->min_screen_share = c.share;
        Camera3D* cam = add_camera(&view, {0, 12, 8}, {0, 0, 4});
        cam->fov = 60;
        Image img = render(view, std::string("screen_share_") + c.name);
        const Vec2 top = cam->unproject_position({0, 4, 0});
        const Rgba8 box_px = img.get_pixel(int(top.x), int(top.y));
        EXPECT_EQ(box_px.r > 150 && box_px.g < 60, c.drawn) << c.name << ": " << describe(box_px);
        EXPECT_EQ(Renderer::get().stats().shadow_triangles > 0, c.drawn) << c.name;
    }
}

// The sun's map holds the casters within the shadow's reach around the view, seen or not: one
// beyond it, even in a long view, draws nothing into the map.
TEST_F(RenderPixels, CastersBeyondTheShadowsReachAreNotDrawnIntoTheMap) {
    // Counts the shadow triangles of one frame in a scene of its own. The ground does not cast, so
    // the boxes make up the whole count, and a second box held in the map must raise it above the
    // figure for one.
    auto shadow_triangles = [&](const std::string& name, std::optional<Vec3> second_box) {
        root = std::make_unique<Node>("root");
        SubViewport& view = make_view(32, 32);
        auto lit = std::make_shared<StandardMaterial>();
        add_mesh(&view, plane_mesh(Vec2(40)), lit)->cast_shadow = false;
        add_mesh(&view, box_mesh(Vec3(2)), lit, {0, 3, 0});
        if (second_box) add_mesh(&view, box_mesh(Vec3(2)), lit, *second_box);
        auto* sun = view.add_new_child<DirectionalLight3D>();
        sun->shadow_enabled = true;
        sun->look_at({0, -1, 0}, {0, 0, 1});
        // The far plane at 1000 keeps the box at z = -400, 408 m from the camera, inside the view,
        // so a cut by the camera's own range cannot explain its absence from the map.
        add_camera(&view, {0, 6, 8}, {0, 2, -20})->far = 1000;
        render(view, "shadow_reach_" + name);
        return Renderer::get().stats().shadow_triangles;
    };
    const long alone = shadow_triangles("one_box", std::nullopt);
    // If one box counted as nothing, the comparisons below would say nothing about reach, so the
    // test stops here.
    ASSERT_GT(alone, 0);
    struct Case { const char* name; Vec3 second_box; bool in_map; };
    // The camera at z = 8 looks toward -z, so 20 and 400 both lie behind it and -400 lies ahead.
    // Being seen does not settle the matter: the unseen box at 20 is in the map, the seen one at
    // -400 is not.
    const Case cases[] = {
        {"unseen_within_reach", {0, 3, 20}, true},
        {"unseen_beyond_reach", {0, 3, 400}, false},
        {"seen_beyond_reach", {0, 3, -400}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shadow_triangles(c.name, c.second_box) > alone, c.in_map) << c.name;
}

TEST_F(RenderPixels, ObjectsOutsideTheViewStillCastTheirShadowsIntoIt) {
    SubViewport& view = make_view(32, 32);
    auto lit = std::make_shared<StandardMaterial>();
    add_mesh(&view, plane_mesh(Vec2(40)), lit);
    add_mesh(&view, box_mesh(Vec3(3, 0.5f, 3)), lit, {0, 8, 0});  // behind the camera
    auto* sun = view.add_new_child<DirectionalLight3D>();
    sun->shadow_enabled = true;
    sun->look_at({0, -1, 0}, {0, 0, 1});
    Camera3D* cam = add_camera(&view, {0, 5, 0.001f}, {0, 0, 0});
    // From a height of 5 m a 30 degree view takes in about 2.7 m of ground. The slab is 3 m wide,
    // so its shadow covers all of that and the centre pixel is well inside it.
    cam->fov = 30;
    Image img = render(view, "shadow_from_outside_view");
    EXPECT_LT(img.get_pixel(16, 16).r, 40) << describe(img.get_pixel(16, 16));
}

TEST_F(RenderPixels, SkyShaderColoursTheBackground) {
    SubViewport& view = make_view(32, 32);
    auto env = std::make_shared<Environment>();
    env->background = Background::Sky;
    // The colour depends on the direction alone: tint above the horizon, black below. The camera
    // looks level, so row 2 near the top must be green and row 30 near the bottom black.
    env->sky_material = std::make_shared<ShaderMaterial>(
        "uniform vec3 tint;\nvoid sky() { SKY_COLOR = EYEDIR.y > 0.0 ? tint : vec3(0.0); }");
    env->sky_material->set_shader_parameter("tint", Vec3(0, 1, 0));
    view.add_new_child<WorldEnvironment>(env);
    add_camera(&view, {0, 0, 0}, {0, 0, -1});
    Image img = render(view, "sky_shader");
    // The message is printed on failure, so a shader that does not compile reports its reason and
    // not just a wrong colour.
    EXPECT_TRUE(env->sky_material->compile_error.empty()) << env->sky_material->compile_error;
    EXPECT_TRUE(near_color(img.get_pixel(16, 2), {0, 255, 0, 255})) << describe(img.get_pixel(16, 2));
    EXPECT_EQ(img.get_pixel(16, 30), BLACK);
}

TEST_F(RenderPixels, ShaderMaterialUniformsAndABrokenShaderDrawsMagenta) {
    struct Case { std::string code; Rgba8 expected; bool compiles; };
    // Cyan can only come from the paint parameter. The second shader uses an undeclared variable;
    // its material has to draw magenta and keep the message in compile_error, and the quad must
    // not simply go missing.
    const Case cases[] = {
        {"uniform vec4 paint;\nvoid fragment() { ALBEDO = paint.rgb; }", {0, 255, 255, 255}, true},
        {"void fragment() { ALBEDO = not_a_variable; }", {255, 0, 255, 255}, false},
    };
    for (const Case& c : cases) {
        root = std::make_unique<Node>("root");
        SubViewport& view = make_view(32, 32);
        auto mat = std::make_shared<ShaderMaterial>(c.code);
        mat->unshaded = true;
        // Set for both shaders although the second declares no paint, so an unknown parameter must
        // leave the magenta result alone.
        mat->set_shader_parameter("paint", Vec4(0, 1, 1, 1));
        add_mesh(&view, quad_mesh(Vec2(4)), mat);
        add_camera(&view, {0, 0, 1});
        Image img = render(view, c.compiles ? "shader_material" : "shader_material_broken");
        EXPECT_EQ(mat->compile_error.empty(), c.compiles) << mat->compile_error;
        EXPECT_TRUE(near_color(img.get_pixel(16, 16), c.expected)) << describe(img.get_pixel(16, 16));
    }
}

}  // namespace

namespace {

using namespace eng;

// Columns of white in the middle row.
int white_width(const Image& img) {
    int n = 0;
    for (int x = 0; x < img.width(); ++x)
        if (img.get_pixel(x, img.height() / 2).r > 200) ++n;
    return n;
}

TEST_F(RenderPixels, CachedSkyMatchesTheSkyDrawnEveryFrame) {
    // Each direction gets a colour of its own, for example straight up (0, 1, 0) gives (0.5, 1,
    // 0.5), so a cached face that is swapped, turned or mirrored shows up as a difference.
    const std::string code = "void sky() { SKY_COLOR = EYEDIR * 0.5 + 0.5; }";
    // Returns the picture by value, so the direct one outlives its scene when the second call
    // replaces root.
    auto picture = [&](bool cached, int frames, const std::string& name) {
        root = std::make_unique<Node>("root");
        SubViewport& view = make_view(48, 48);
        auto env = std::make_shared<Environment>();
        env->background = Background::Sky;
        env->sky_material = std::make_shared<ShaderMaterial>(code);
        env->sky_cached = cached;
        env->sky_cache_size = 64;
        view.add_new_child<WorldEnvironment>(env);
        add_camera(&view, {0, 0, 0}, {1.0f, 0.3f, 0.2f});
        // Starts at 1 because the render after the loop is the last frame. With 7 frames, six
        // passes here fill the six faces and the seventh draws from them; with 1 the loop does
        // nothing.
        for (int i = 1; i < frames; ++i) view.render(0.0);
        return render(view, name);
    };
    Image direct = picture(false, 1, "sky_direct");
    Image cached = picture(true, 7, "sky_cached");  // one face a frame, then the map
    for (int y = 4; y < 48; y += 10)
        for (int x = 4; x < 48; x += 10)
            EXPECT_TRUE(near_color(direct.get_pixel(x, y), cached.get_pixel(x, y), 6))
                << x << "," << y << " " << describe(direct.get_pixel(x, y)) << " " << describe(cached.get_pixel(x, y));
}

TEST_F(RenderPixels, CameraPlacedQuadKeepsItsAngularSizeAndIsNeverCulled) {
    // The quad's corners are 0.5 m from its middle along each axis. Times 0.2 times the distance,
    // that becomes 1 m at a distance of 10 and 100 m at 1000, a slope of 0.1 both times, so the
    // widths in pixels must agree.
    const char* code =
        "void vertex() { CAMERA_OFFSET = NODE_ORIGIN; VIEW_OFFSET = vec3(VERTEX.xy * length(NODE_ORIGIN) * 0.2, 0.0); }\n"
        "void fragment() { ALBEDO = vec3(1.0); }";
    std::vector<int> widths;
    for (float distance : {10.0f, 1000.0f}) {
        root = std::make_unique<Node>("root");
        SubViewport& view = make_view(64, 64);
        auto m = std::make_shared<ShaderMaterial>(code);
        m->camera_placed = true;
        m->unshaded = true;
        m->cull_mode = CullMode::Disabled;
        auto* quad = view.add_new_child<MeshInstance3D>("Quad", quad_mesh(Vec2(1.0f)));
        quad->material_override = m;
        quad->set_position({0, 0, -distance});
        quad->set_basis(basis_scaled(Vec3(500.0f)) * basis_from_axis_angle({0, 1, 0}, 1.2f));
        add_camera(&view, {0, 0, 0}, {0, 0, -1});
        widths.push_back(white_width(render(view, "camera_placed_" + std::to_string(int(distance)))));
    }
    // Without this lower limit two empty pictures would agree as well and pass the next check.
    EXPECT_GT(widths[0], 4);
    EXPECT_NEAR(widths[0], widths[1], 1);

    // Bounds of its own keep a drawing whose mesh lies behind the camera.
    root = std::make_unique<Node>("root");
    SubViewport& view = make_view(32, 32);
    auto m = std::make_shared<ShaderMaterial>(
        "void vertex() { CAMERA_OFFSET = vec3(0.0, 0.0, -5.0); VIEW_OFFSET = vec3(VERTEX.xy * 4.0, 0.0); }\n"
        "void fragment() { ALBEDO = vec3(1.0); }");
    m->camera_placed = true;
    m->unshaded = true;
    m->cull_mode = CullMode::Disabled;
    auto* behind = view.add_new_child<MeshInstance3D>("Behind", quad_mesh(Vec2(1.0f)));
    behind->material_override = m;
    // The shader draws the quad 5 m in front of the camera, but the node stands 50 m behind it.
    // Bounds taken from the mesh therefore lie outside the view, and the drawing is culled before
    // its shader can move it.
    behind->set_position({0, 0, 50});
    add_camera(&view, {0, 0, 0}, {0, 0, -1});
    EXPECT_EQ(white_width(render(view, "culled_without_bounds")), 0);
    // Bounds of 100 m each way take in the space before the camera although the node is behind it.
    // The node and shader stay the same, so the bounds alone make the difference between the two
    // pictures.
    behind->custom_aabb_min = Vec3(-100.0f);
    behind->custom_aabb_max = Vec3(100.0f);
    EXPECT_GT(white_width(render(view, "never_culled")), 8);
}

}  // namespace
