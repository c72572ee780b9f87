/*
 * Renders tiny scenes and compares single pixels with known colours, covering tone mapping,
 * blending, lights, fog, sky, labels, anti-aliasing and the rules for when a view is redrawn.
 * Tests that loop over cases assign a fresh root first, so nodes and environments of one case
 * cannot leak into the next. Each scene then gets its objects and a current camera, goes through
 * the fixture's render, and is read back as an Image. Expected colours are display-encoded, while
 * exposure, blending and light add up in linear values.
 */
#include <gtest/gtest.h>

#include "engine/render/primitives.h"
#include "engine/render/renderer.h"
#include "engine/scene/camera_3d.h"
#include "engine/scene/label_3d.h"
#include "engine/scene/light_3d.h"
#include "engine/scene/mesh_instance_3d.h"
#include "engine/scene/world_environment.h"
#include "tests/engine/scene/gl_fixture.h"

namespace {

using namespace eng;
using tvtest::describe;
using tvtest::near_color;

// Adds scene-building helpers to the GL fixture. The pointers they return belong to the parent
// node, so they die when root is replaced.
class RenderEffects : public tvtest::GlTest {
protected:
    MeshInstance3D* add_quad(Node* parent, Vec2 size, std::shared_ptr<Material> mat, Vec3 pos = Vec3(0)) {
        auto* mi = parent->add_new_child<MeshInstance3D>("Quad", quad_mesh(size));
        mi->material_override = std::move(mat);
        mi->set_position(pos);
        return mi;
    }
    Camera3D* add_camera(Node* parent, Vec3 pos, Vec3 target) {
        auto* cam = parent->add_new_child<Camera3D>();
        cam->set_position(pos);
        // Aiming depends on where the camera stands, so the position has to be set first.
        cam->look_at(target);
        cam->make_current();
        return cam;
    }
};

// An unshaded material shows its own colour whatever lamps are present, which lets a test predict
// the exact pixel.
std::shared_ptr<StandardMaterial> flat(Vec4 color) {
    auto m = std::make_shared<StandardMaterial>();
    m->albedo = color;
    m->unshaded = true;
    return m;
}

TEST_F(RenderEffects, ToneMappingExposureAndSaturation) {
    struct Case {
        const char* name;
        ToneMapper mapper;
        float exposure, saturation;
        Vec4 color;
        Rgba8 expected;
        int tolerance;
    };
    // Colours go in and come out display-encoded, with the maths in linear light between. In the
    // exposure case 0.2 is about 0.033 linear, four times that is 0.132, and encoding it again
    // gives 0.4, or 102. In the grey case pure red falls to its luminance weight of about 0.21,
    // which encodes to 127. The last two curves bring a white of 1 out below full white, and get a
    // wider tolerance.
    const Case cases[] = {
        {"linear", ToneMapper::Linear, 1, 1, {0.5f, 0.25f, 1, 1}, {128, 64, 255, 255}, 1},
        {"exposure", ToneMapper::Linear, 4, 1, {0.2f, 0.2f, 0.2f, 1}, {102, 102, 102, 255}, 2},
        {"grey", ToneMapper::Linear, 1, 0, {1, 0, 0, 1}, {127, 127, 127, 255}, 3},
        {"aces_white_below_one", ToneMapper::Aces, 1, 1, {1, 1, 1, 1}, {206, 206, 206, 255}, 6},
        {"filmic_white_below_one", ToneMapper::Filmic, 1, 1, {1, 1, 1, 1}, {213, 213, 213, 255}, 6},
    };
    for (const Case& c : cases) {
        root = std::make_unique<Node>("root");
        SubViewport& view = make_view(16, 16);
        auto env = std::make_shared<Environment>();
        env->tonemap_mode = c.mapper;
        env->tonemap_exposure = c.exposure;
        // Saturation belongs to the adjustments, so they are on in each case; a saturation of 1
        // must leave the colour as it was.
        env->adjustment_enabled = true;
        env->adjustment_saturation = c.saturation;
        view.add_new_child<WorldEnvironment>(env);
        add_quad(&view, Vec2(4), flat(c.color));
        add_camera(&view, {0, 0, 1}, {0, 0, 0});
        Image img = render(view, std::string("tonemap_") + c.name);
        EXPECT_TRUE(near_color(img.get_pixel(8, 8), c.expected, c.tolerance)) << c.name << " " << describe(img.get_pixel(8, 8));
    }
}

TEST_F(RenderEffects, GlowSpreadsBrightEmissionAround) {
    // Indexed by the glow flag: element 0 is the picture without glow, element 1 the one with it.
    Rgba8 beside[2];
    for (bool glow : {false, true}) {
        root = std::make_unique<Node>("root");
        SubViewport& view = make_view(64, 64);
        auto env = std::make_shared<Environment>();
        env->glow_enabled = glow;
        env->glow_intensity = 1.0f;
        view.add_new_child<WorldEnvironment>(env);
        // The black albedo leaves emission as the only source of brightness, and an energy of 8
        // lifts it far above 1.
        auto hot = flat({0, 0, 0, 1});
        hot->emission_enabled = true;
        hot->emission = {1, 1, 1, 1};
        hot->emission_energy = 8;
        add_quad(&view, Vec2(0.3f), hot);
        add_camera(&view, {0, 0, 3}, {0, 0, 0});
        Image img = render(view, glow ? "glow_on" : "glow_off");
        // This pixel lies eight rows above the centre, outside the small quad. It is black without
        // glow, so only spread light can brighten it.
        beside[glow] = img.get_pixel(32, 24);
    }
    EXPECT_EQ(beside[0], (Rgba8{0, 0, 0, 255}));
    EXPECT_GT(beside[1].r, 20) << describe(beside[1]);
}

TEST_F(RenderEffects, AlphaAndAdditiveBlending) {
    struct Case { BlendMode blend; Rgba8 expected; };
    // Half of full intensity in linear light encodes to 188, not 128. Mix keeps half of the blue
    // behind and adds half red, so both channels give 188. Add puts the half red on top and leaves
    // the blue at 255.
    for (Case c : {Case{BlendMode::Mix, {188, 0, 188, 255}}, Case{BlendMode::Add, {188, 0, 255, 255}}}) {
        root = std::make_unique<Node>("root");
        SubViewport& view = make_view(16, 16);
        add_quad(&view, Vec2(4), flat({0, 0, 1, 1}));
        auto glass = flat({1, 0, 0, 0.5f});
        glass->transparency = Transparency::Alpha;
        glass->blend_mode = c.blend;
        add_quad(&view, Vec2(4), glass, {0, 0, 0.2f});
        add_camera(&view, {0, 0, 1}, {0, 0, 0});
        Image img = render(view, c.blend == BlendMode::Add ? "blend_add" : "blend_mix");
        EXPECT_TRUE(near_color(img.get_pixel(8, 8), c.expected, 3)) << describe(img.get_pixel(8, 8));
    }
}

TEST_F(RenderEffects, RenderPriorityOrdersTransparentObjectsAndNextPassDrawsOver) {
    struct Case { const char* name; int near_priority, far_priority; Rgba8 expected; };
    // With equal priorities the farther green quad is drawn first and the nearer red one covers
    // it. Priority 1 moves green to the end, where it covers red although it lies behind, so the
    // nearer transparent quad must not block it through the depth test.
    const Case cases[] = {{"priority_default", 0, 0, {255, 0, 0, 255}}, {"priority_far_last", 0, 1, {0, 255, 0, 255}}};
    for (const Case& c : cases) {
        root = std::make_unique<Node>("root");
        SubViewport& view = make_view(16, 16);
        auto near_mat = flat({1, 0, 0, 1});
        near_mat->transparency = Transparency::Alpha;
        near_mat->render_priority = c.near_priority;
        auto far_mat = flat({0, 1, 0, 1});
        far_mat->transparency = Transparency::Alpha;
        far_mat->render_priority = c.far_priority;
        add_quad(&view, Vec2(4), near_mat, {0, 0, 0});
        add_quad(&view, Vec2(4), far_mat, {0, 0, -1});
        add_camera(&view, {0, 0, 1}, {0, 0, 0});
        Image img = render(view, c.name);
        EXPECT_TRUE(near_color(img.get_pixel(8, 8), c.expected)) << c.name << " " << describe(img.get_pixel(8, 8));
    }
    root = std::make_unique<Node>("root");
    SubViewport& view = make_view(16, 16);
    auto base = flat({1, 0, 0, 1});
    auto over = flat({0, 0, 1, 0.5f});
    over->transparency = Transparency::Alpha;
    // The second pass draws the same quad again in half-opaque blue, so red and blue each keep a
    // linear half, which encodes to 188.
    base->next_pass = over;
    add_quad(&view, Vec2(4), base);
    add_camera(&view, {0, 0, 1}, {0, 0, 0});
    Image img = render(view, "next_pass");
    EXPECT_TRUE(near_color(img.get_pixel(8, 8), {188, 0, 188, 255}, 3)) << describe(img.get_pixel(8, 8));
}

TEST_F(RenderEffects, OmniLightReachesOnlyItsRangeAndLightsRespectTheirCullMask) {
    SubViewport& view = make_view(64, 32);
    auto lit = std::make_shared<StandardMaterial>();
    auto* ground = view.add_new_child<MeshInstance3D>("Ground", plane_mesh(Vec2(40, 4)));
    ground->material_override = lit;
    auto* other = view.add_new_child<MeshInstance3D>("Other", plane_mesh(Vec2(4, 4)));
    other->material_override = lit;
    // This is a bit mask, so 2 means the second layer, which shares no bit with the lamp's cull
    // mask of 1.
    other->layers = 2;
    // The small lift puts this plane above the ground, so it is the surface seen at the origin.
    other->set_position({0, 0.01f, 0});
    auto* lamp = view.add_new_child<OmniLight3D>();
    lamp->range = 3;
    lamp->light_energy = 3;
    lamp->light_cull_mask = 1;
    // One unit above the ground with range 3, the lamp reaches about 2.8 units to each side, from
    // x -8.8 to -3.2. The sample at x 6 is far outside.
    lamp->set_position({-6, 1, 0});
    // The tiny z offset keeps the view direction from being exactly parallel to the vertical axis,
    // which would leave look_at without a usable up direction.
    Camera3D* cam = add_camera(&view, {0, 20, 0.01f}, {0, 0, 0});
    cam->projection = Camera3D::Projection::Orthogonal;
    cam->size = 16;
    Image img = render(view, "omni_range");
    // The lambda captures img by reference, so after the second render it reads the new picture.
    auto px = [&](Vec3 p) {
        Vec2 s = cam->unproject_position(p);
        return img.get_pixel(int(s.x), int(s.y));
    };
    EXPECT_GT(px({-6, 0, 0}).r, 100) << describe(px({-6, 0, 0}));
    EXPECT_EQ(px({6, 0, 0}), (Rgba8{0, 0, 0, 255}));
    // The lamp now hangs within range right above the layer-2 plane, so only the cull mask can
    // keep that plane black.
    lamp->set_position({0, 1, 0});
    img = render(view, "omni_cull_mask");
    EXPECT_EQ(px({0, 0, 0}), (Rgba8{0, 0, 0, 255})) << "the layer-2 plane is not lit by a mask-1 light";
}

TEST_F(RenderEffects, EachObjectTakesTheLampsThatReachItWhereverTheyStandInTheTree) {
    // Many lamps elsewhere come first in the tree; the object's own lamp lights it only while its
    // range reaches it.
    struct Case { int lamps_elsewhere; float lamp_height, range; bool lit; };
    for (Case c : {Case{0, 1.5f, 3, true}, Case{30, 1.5f, 3, true}, Case{30, 4.0f, 3, false}, Case{0, 4.0f, 3, false}}) {
        root = std::make_unique<Node>("root");
        SubViewport& view = make_view(32, 32);
        for (int i = 0; i < c.lamps_elsewhere; ++i) {
            auto* far_lamp = view.add_new_child<OmniLight3D>();
            far_lamp->range = 2;
            // These lamps stand from x 40 to 185 with a range of 2, so none reaches the plane at
            // the origin. Being added first, they would crowd out its own lamp if lamps were taken
            // in tree order.
            far_lamp->set_position({40.0f + 5.0f * i, 1, 0});
        }
        auto* box = view.add_new_child<MeshInstance3D>("Box", plane_mesh(Vec2(2)));
        box->material_override = std::make_shared<StandardMaterial>();
        auto* lamp = view.add_new_child<OmniLight3D>();
        lamp->range = c.range;
        lamp->light_energy = 3;
        // At height 1.5 the plane is inside the range of 3, at height 4 it is not, whatever the
        // number of other lamps.
        lamp->set_position({0, c.lamp_height, 0});
        Camera3D* cam = add_camera(&view, {0, 10, 0.01f}, {0, 0, 0});
        cam->projection = Camera3D::Projection::Orthogonal;
        cam->size = 4;
        Image img = render(view, "lamp_" + std::to_string(c.lamps_elsewhere) + "_at_" + std::to_string(int(c.lamp_height)));
        Rgba8 centre = img.get_pixel(16, 16);
        if (c.lit) EXPECT_GT(centre.r, 60) << c.lamps_elsewhere << " lamps elsewhere: " << describe(centre);
        else EXPECT_EQ(centre, (Rgba8{0, 0, 0, 255})) << c.lamps_elsewhere << " lamps elsewhere: " << describe(centre);
    }
}

TEST_F(RenderEffects, AnObjectTakesItsNearestLampsWhenMoreReachIt) {
    // Five lamps of one colour reach the plane; a sixth, farther, of another colour is left out.
    SubViewport& view = make_view(32, 32);
    auto* plane = view.add_new_child<MeshInstance3D>("Plane", plane_mesh(Vec2(2)));
    plane->material_override = std::make_shared<StandardMaterial>();
    auto add_lamp = [&](Vec3 pos, Vec4 color) {
        auto* lamp = view.add_new_child<OmniLight3D>();
        lamp->range = 12;
        lamp->light_color = color;
        lamp->set_position(pos);
    };
    // At height 9 the blue lamp is still inside its range of 12, so range alone does not rule it
    // out. The test counts on the four red lamps, at heights 1.0 to 1.6, being chosen ahead of it
    // by distance.
    add_lamp({0, 9, 0}, {0, 0, 1, 1});  // first in the tree, but the farthest
    for (int i = 0; i < 4; ++i) add_lamp({0, 1.0f + 0.2f * i, 0}, {1, 0, 0, 1});
    Camera3D* cam = add_camera(&view, {0, 10, 0.01f}, {0, 0, 0});
    cam->projection = Camera3D::Projection::Orthogonal;
    cam->size = 4;
    Image img = render(view, "nearest_lamps");
    Rgba8 centre = img.get_pixel(16, 16);
    EXPECT_GT(centre.r, 100) << describe(centre);
    EXPECT_EQ(centre.b, 0) << describe(centre);
}

TEST_F(RenderEffects, SpotLightLightsInsideItsConeBesideAnOmniAndADirectionalLight) {
    // A red spot, nearer the ground than a green omni lamp and before it in the tree, and a dim
    // blue directional light: each keeps its own kind of light.
    SubViewport& view = make_view(64, 64);
    auto* ground = view.add_new_child<MeshInstance3D>("Ground", plane_mesh(Vec2(20)));
    ground->material_override = std::make_shared<StandardMaterial>();
    auto* spot = view.add_new_child<SpotLight3D>();
    spot->range = 10;
    // From a height of 5, a cone 20 degrees off its axis has a radius of about 1.8 on the ground.
    // The sample at x 4 is therefore outside it, and the one at the origin inside.
    spot->spot_angle = 20;
    spot->light_energy = 2;
    spot->light_color = {1, 0, 0, 1};
    spot->set_position({0, 5, 0});
    // The spot looks straight down, so the up vector is given along z; a vertical one would be
    // parallel to the view direction.
    spot->look_at({0, 0, 0}, {0, 0, 1});
    auto* lamp = view.add_new_child<OmniLight3D>();
    lamp->range = 30;
    lamp->light_color = {0, 1, 0, 1};
    lamp->set_position({0, 8, 0});
    auto* sky_light = view.add_new_child<DirectionalLight3D>();
    sky_light->light_color = {0, 0, 1, 1};
    sky_light->light_energy = 0.3f;
    // A turn of -1.5 radians is just short of a right angle, so this light shines almost straight
    // down.
    sky_light->set_rotation({-1.5f, 0, 0});
    Camera3D* cam = add_camera(&view, {0, 20, 0.01f}, {0, 0, 0});
    cam->projection = Camera3D::Projection::Orthogonal;
    cam->size = 12;
    Image img = render(view, "spot_cone");
    Vec2 inside = cam->unproject_position({0, 0, 0}), outside = cam->unproject_position({4, 0, 0});
    Rgba8 in = img.get_pixel(int(inside.x), int(inside.y)), out = img.get_pixel(int(outside.x), int(outside.y));
    EXPECT_GT(in.r, 150) << describe(in);
    // Red must be exactly zero here while green and blue are present, which shows that the cone
    // limits the spot alone.
    EXPECT_EQ(out.r, 0) << describe(out);
    EXPECT_GT(out.g, 40) << describe(out);
    EXPECT_GT(out.b, 20) << describe(out);
}

TEST_F(RenderEffects, HeightFogThickensBelowItsHeight) {
    SubViewport& view = make_view(32, 64);
    auto env = std::make_shared<Environment>();
    env->fog_enabled = true;
    env->fog_light_color = {0, 0, 0, 1};
    // With the plain density at zero, only the height term can darken the white quads towards the
    // black fog colour.
    env->fog_density = 0;
    env->fog_height = 0;
    env->fog_height_density = 0.02f;
    view.add_new_child<WorldEnvironment>(env);
    add_quad(&view, Vec2(4), flat({1, 1, 1, 1}), {0, 4, -10});
    add_quad(&view, Vec2(4), flat({1, 1, 1, 1}), {0, -4, -10});
    Camera3D* cam = add_camera(&view, {0, 0, 0}, {0, 0, -1});
    cam->projection = Camera3D::Projection::Orthogonal;
    // The size is the vertical extent: 16 units over 64 rows make 4 pixels per unit. Rows 16 and
    // 48 are therefore y 4 and y -4, the centres of the two quads, one on each side of the fog
    // height.
    cam->size = 16;
    Image img = render(view, "height_fog");
    Rgba8 high = img.get_pixel(16, 16), low = img.get_pixel(16, 48);
    EXPECT_EQ(high, (Rgba8{255, 255, 255, 255}));
    EXPECT_LT(low.r, 230) << describe(low);
}

TEST_F(RenderEffects, VolumetricFogCoversTheWholePictureAtEachEffectsSize) {
    // A wall filling the view behind thick air: at every size the effects are drawn at, the whole
    // picture is dimmed alike; with the effects off, none of it.
    struct Case { const char* name; int divisor; bool fogged; };
    // A divisor of 0 turns the effects off; 2 and 4 draw them at a half and a quarter of the
    // view's size.
    const Case cases[] = {{"air_effects_off", 0, false}, {"air_effects_half", 2, true}, {"air_effects_quarter", 4, true}};
    for (const Case& c : cases) {
        root = std::make_unique<Node>("root");
        SubViewport& view = make_view(64, 48);
        auto env = std::make_shared<Environment>();
        env->volumetric_fog_enabled = true;
        env->volumetric_fog_density = 0.1f;
        env->volumetric_fog_length = 100;
        view.add_new_child<WorldEnvironment>(env);
        add_quad(&view, Vec2(60), flat({1, 1, 1, 1}), {0, 0, -10});
        add_camera(&view, {0, 0, 0}, {0, 0, -1});
        Renderer::get().effects_divisor = c.divisor;
        Image img = render(view, c.name);
        // The renderer is shared by the tests, so the divisor is put back to 2 before any check
        // runs.
        Renderer::get().effects_divisor = 2;
        // The centre and all four corners are read, since an effect buffer stretched wrongly over
        // the picture would leave an edge without fog.
        for (auto [x, y] : {std::pair{0, 0}, {63, 47}, {32, 24}, {63, 0}, {0, 47}}) {
            Rgba8 p = img.get_pixel(x, y);
            if (c.fogged) EXPECT_LT(p.r, 225) << c.name << " at " << x << "," << y << " " << describe(p);
            else EXPECT_EQ(p, (Rgba8{255, 255, 255, 255})) << c.name << " at " << x << "," << y;
        }
    }
}

TEST_F(RenderEffects, SkyReflectionsAndAerialPerspectiveTakeTheSkyColour) {
    struct Case { const char* name; bool reflections; float aerial; };
    for (Case c : {Case{"sky_reflection", true, 0.0f}, Case{"aerial_perspective", false, 1.0f}}) {
        root = std::make_unique<Node>("root");
        SubViewport& view = make_view(32, 32);
        auto env = std::make_shared<Environment>();
        env->background = Background::Sky;
        // The sky is pure green and the fog colour below is red, so a green pixel can only have
        // taken its colour from the sky.
        env->sky_material = std::make_shared<ShaderMaterial>("void sky() { SKY_COLOR = vec3(0.0, 1.0, 0.0); }");
        env->sky_reflections = c.reflections;
        env->fog_enabled = c.aerial > 0;
        env->fog_density = 0.5f;
        env->fog_light_color = {1, 0, 0, 1};
        env->fog_aerial_perspective = c.aerial;
        // The fog leaves the sky itself alone, so the background stays the plain green of the
        // shader.
        env->fog_sky_affect = 0;
        view.add_new_child<WorldEnvironment>(env);
        auto mirror = std::make_shared<StandardMaterial>();
        mirror->albedo = {1, 1, 1, 1};
        // A fully metallic, perfectly smooth surface has no diffuse colour of its own, and no lamp
        // is in the scene, so it shows what it reflects.
        mirror->metallic = 1;
        mirror->roughness = 0;
        add_quad(&view, Vec2(8), mirror, {0, 0, -3});
        add_camera(&view, {0, 0, 0}, {0, 0, -1});
        Image img = render(view, c.name);
        Rgba8 p = img.get_pixel(16, 16);
        EXPECT_GT(p.g, 150) << c.name << " " << describe(p);
        EXPECT_LT(p.r, 60) << c.name << " " << describe(p);
    }
}

TEST_F(RenderEffects, FixedSizeLabelKeepsItsSizeOnScreen) {
    int widths[2];
    for (int i = 0; i < 2; ++i) {
        root = std::make_unique<Node>("root");
        SubViewport& view = make_view(128, 64);
        auto* label = view.add_new_child<Label3D>("Label", "Balise");
        label->fixed_size = true;
        label->pixel_size = 0.01f;
        label->outline_size = 0;
        // The second camera is ten times as far away, where an ordinary label would shrink to
        // about a tenth of its width.
        add_camera(&view, {0, 0, i == 0 ? 3.0f : 30.0f}, {0, 0, 0});
        Image img = render(view, i == 0 ? "label_fixed_near" : "label_fixed_far");
        // The limits start crossed over. If no bright pixel is found, the width comes out as -1 -
        // 128 = -129 and the check for more than 10 fails.
        int lo = img.width(), hi = -1;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.get_pixel(x, y).r > 100) {
                    lo = std::min(lo, x);
                    hi = std::max(hi, x);
                }
        widths[i] = hi - lo;
    }
    EXPECT_GT(widths[0], 10);
    EXPECT_NEAR(widths[0], widths[1], 2);
}

TEST_F(RenderEffects, MultisamplingAndScreenSpaceAntiAliasingSoftenEdges) {
    struct Case { const char* name; int msaa; bool fxaa; bool soft; };
    const Case cases[] = {{"aa_none", 1, false, false}, {"aa_msaa4", 4, false, true}, {"aa_msaa2", 2, false, true},
                          {"aa_fxaa", 1, true, true}};
    for (const Case& c : cases) {
        root = std::make_unique<Node>("root");
        SubViewport& view = make_view(32, 32);
        view.msaa = c.msaa;
        view.screen_space_aa = c.fxaa;
        auto* quad = add_quad(&view, Vec2(2), flat({1, 1, 1, 1}));
        // The tilt makes the edges cut across pixels; edges lined up with the pixel grid could
        // look hard even with anti-aliasing on.
        quad->set_rotation({0, 0, 0.3f});
        add_camera(&view, {0, 0, 2}, {0, 0, 0});
        Image img = render(view, c.name);
        int partial = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                int v = img.get_pixel(x, y).r;
                // Adds 1 for each pixel that is neither nearly black nor nearly white, which here
                // means an edge pixel with partial cover.
                partial += v > 20 && v < 235;
            }
        // The comparison works both ways: smoothed cases need more than 10 such pixels, and the
        // plain case must not have them.
        EXPECT_EQ(partial > 10, c.soft) << c.name << ": " << partial;
    }
}

TEST_F(RenderEffects, ViewUpdateModes) {
    SubViewport& view = make_view(8, 8);
    view.update_mode = SubViewport::UpdateMode::Once;
    add_quad(&view, Vec2(4), flat({0, 1, 0, 1}));
    add_camera(&view, {0, 0, 1}, {0, 0, 0});
    EXPECT_TRUE(view.needs_update());
    Image img = render(view, "update_once");
    // Rendering has used up the single update, so the view no longer asks for one.
    EXPECT_FALSE(view.needs_update());
    EXPECT_TRUE(near_color(img.get_pixel(4, 4), {0, 255, 0, 255}));
    EXPECT_EQ(view.get_texture()->width(), 8);
}

// A view of a cadence makes its first picture at once, then renders on its turn only (the frames
// whose count leaves its phase); a view drawn once ignores the cadence.
TEST_F(RenderEffects, AViewOfACadenceRendersOnItsTurnOnly) {
    SubViewport& view = make_view(8, 8);
    view.update_every = 3;
    view.update_phase = 2;
    add_quad(&view, Vec2(4), flat({0, 1, 0, 1}));
    add_camera(&view, {0, 0, 1}, {0, 0, 0});
    // Frame 0 is not a turn of this view, so the answer is true only because it has no picture
    // yet.
    EXPECT_TRUE(view.needs_update(0)) << "the first picture";
    render(view, "cadence_view");
    // The turns are the frames that leave 2 when divided by 3, here 2 and 5.
    const bool turns[] = {false, false, true, false, false, true, false};
    for (int frame = 0; frame < 7; ++frame) EXPECT_EQ(view.needs_update(uint64_t(frame)), turns[frame]) << frame;
    view.update_every = 1;
    EXPECT_TRUE(view.needs_update(4));
    view.update_every = 3;
    view.update_mode = SubViewport::UpdateMode::Once;
    // Frame 4 leaves 1 when divided by 3 and would be skipped by the cadence, so the true comes
    // from the Once mode.
    EXPECT_TRUE(view.needs_update(4));
}

// A view drawn at a share of its size still gives a picture of its whole size, scaled up.
TEST_F(RenderEffects, AViewAtHalfResolutionFillsItsWholePicture) {
    SubViewport& view = make_view(32, 16);
    view.resolution_scale = 0.5f;
    // Screen-space smoothing is on as well, so scaling up and smoothing have to work together on
    // one picture.
    view.screen_space_aa = true;
    add_quad(&view, Vec2(1), flat({1, 0.5f, 0, 1}));
    add_camera(&view, {0, 0, 1.5f}, {0, 0, 0});
    Image img = render(view, "half_resolution_view");
    ASSERT_EQ(img.width(), 32);
    ASSERT_EQ(img.height(), 16);
    // The scene is drawn at 16 by 8 pixels. If that were copied without scaling, the quad would be
    // centred near (8, 4), and this pixel would lie at the corner of the small picture.
    EXPECT_TRUE(near_color(img.get_pixel(16, 8), {255, 128, 0, 255}, 3)) << describe(img.get_pixel(16, 8));
    EXPECT_TRUE(near_color(img.get_pixel(1, 1), {0, 0, 0, 255}, 3)) << describe(img.get_pixel(1, 1));
}

// A view that updates when visible makes its first picture, then a new one only after a draw
// showed the last: a pane out of sight costs nothing, and comes back on the frame after it is seen.
TEST_F(RenderEffects, AViewRendersAgainOnlyAfterItsPictureWasShown) {
    SubViewport& window = make_view(8, 8);
    window.update_mode = SubViewport::UpdateMode::WhenVisible;
    add_quad(&window, Vec2(4), flat({0, 1, 0, 1}));
    add_camera(&window, {0, 0, 1}, {0, 0, 0});
    SubViewport& room = make_view(16, 16);
    auto pane = flat({1, 1, 1, 1});
    // The pane takes the texture before the window has been rendered, so the same texture object
    // must later carry the picture.
    pane->albedo_texture = window.get_texture();
    MeshInstance3D* glass = add_quad(&room, Vec2(2), pane);
    Camera3D* eye = add_camera(&room, {0, 0, 2}, {0, 0, 0});

    EXPECT_TRUE(window.needs_update()) << "the first picture";
    render(window, "when_visible_window");
    EXPECT_FALSE(window.needs_update()) << "nothing showed it yet";
    Image seen = render(room, "when_visible_room");
    EXPECT_TRUE(near_color(seen.get_pixel(8, 8), {0, 255, 0, 255})) << describe(seen.get_pixel(8, 8));
    EXPECT_TRUE(window.needs_update()) << "the pane showed it";
    // This render uses up the showing, so the next true answer would need another draw of the
    // pane.
    render(window, "when_visible_window");
    eye->look_at({0, 0, 10});  // away from the pane
    render(room, "when_visible_room_away");
    EXPECT_FALSE(window.needs_update());
    eye->look_at({0, 0, 0});
    // The camera faces the pane again, but the pane is hidden. This separates being in front of
    // the camera from really being drawn.
    glass->set_visible(false);
    render(room, "when_visible_room_hidden");
    EXPECT_FALSE(window.needs_update());
}

}  // namespace
