#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/render/impostor.h"
#include "engine/render/multimesh.h"
#include "engine/render/primitives.h"
#include "engine/scene/camera_3d.h"
#include "engine/scene/light_3d.h"
#include "engine/scene/mesh_instance_3d.h"
#include "tests/engine/scene/gl_fixture.h"
#include "tests/support/test_support.h"

namespace {

using namespace eng;
using tvtest::describe;

std::shared_ptr<StandardMaterial> coloured(Vec4 c) {
    auto m = std::make_shared<StandardMaterial>();
    m->albedo = c;
    return m;
}

class ImpostorPixels : public tvtest::GlTest {};

// A red post with a blue block toward its +x, drawn as an impostor 40 m away: the quad stands where
// the model would, turned to the camera, and shows the side the camera sees in the placement's own
// turn: the block in front from +x, the post from -x, and the other way round once turned half round.
TEST_F(ImpostorPixels, TheQuadFacesTheCameraAndShowsTheSideItSees) {
    auto imp = make_impostor({{box_mesh(Vec3(1, 4, 1)), Transform3D(Vec3(0, 2, 0)), coloured({1, 0, 0, 1})},
                              {box_mesh(Vec3(1, 1, 1)), Transform3D(Vec3(2, 1, 0)), coloured({0, 0, 1, 1})}});
    ASSERT_TRUE(imp);
    struct Case { const char* name; Vec3 camera; float turn; bool blue; };
    const Case cases[] = {
        {"from_plus_x", {40, 1, 0}, 0.0f, true},
        {"from_minus_x", {-40, 1, 0}, 0.0f, false},
        {"from_plus_x_turned", {40, 1, 0}, float(M_PI), false},
        {"from_plus_z_turned_a_quarter", {0, 1, 40}, float(-M_PI / 2), true},
    };
    for (const Case& c : cases) {
        root = std::make_unique<Node>("root");
        SubViewport& view = make_view(64, 64);
        auto mm = std::make_shared<MultiMesh>();
        mm->mesh = imp->quad;
        mm->set_instance_count(1);
        mm->set_instance_transform(0, Transform3D(basis_from_axis_angle({0, 1, 0}, c.turn), Vec3(0.0f)));
        auto* node = view.add_new_child<MultiMeshInstance3D>("Impostors", mm);
        node->material_override = imp->material;
        imp->bounds({mm->instance_transform(0)}, node->custom_aabb_min, node->custom_aabb_max);
        auto* sun = view.add_new_child<DirectionalLight3D>();
        sun->look_at({0, -1, 0}, {0, 0, 1});
        auto* cam = view.add_new_child<Camera3D>();
        cam->set_position(c.camera);
        cam->look_at({0, 1, 0});
        cam->fov = 10;
        cam->make_current();
        Image img = render(view, std::string("impostor_") + c.name);
        const Vec2 at = cam->unproject_position({0, 1, 0});
        const Vec2 above = cam->unproject_position({0, 4.5f, 0});
        const Rgba8 px = img.get_pixel(int(at.x), int(at.y));
        EXPECT_EQ(px.b > 2 * px.r + 20, c.blue) << c.name << ": " << describe(px);
        EXPECT_EQ(px.r > 2 * px.b + 20, !c.blue) << c.name << ": " << describe(px);
        EXPECT_EQ(img.get_pixel(int(above.x), int(above.y)), (Rgba8{0, 0, 0, 255})) << c.name << ": above the top";
    }
}

}  // namespace
