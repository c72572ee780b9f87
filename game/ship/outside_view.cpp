#include "game/ship/outside_view.h"

#include <cmath>
#include <string>

#include "game/core/game_manager.h"
#include "game/interior/interior.h"
#include "game/ship/live_window.h"

namespace tv {

namespace {

// A pane's material: the window's own picture in flight; on the ground the faces, each read
// where the pane's view direction leans most towards it among the faces bound, clamped at its
// edges (a side pane reaches a fraction of a degree past its face). `turn` takes the window
// camera's directions into the faces' frame; `tan_half` is the window view's half extent.
const char* const PANE_CODE = R"GLSL(
uniform sampler2D picture;
uniform sampler2D ahead_face;
uniform sampler2D left_face;
uniform sampler2D right_face;
uniform vec3 faces_bound;
uniform float face_aspect;
uniform float read_faces;
uniform mat4 turn;
uniform vec2 tan_half;
uniform vec2 slice;
vec3 face_colour(sampler2D face, vec3 d, vec3 forward, vec3 across) {
    float depth = max(dot(d, forward), 1e-4);
    vec2 p = vec2(dot(d, across), d.y * face_aspect) / depth;
    return texture(face, clamp(0.5 + 0.5 * p, 0.0, 1.0)).rgb;
}
vec3 outside(vec2 uv) {
    vec3 d = mat3(turn) * vec3((2.0 * uv - 1.0) * tan_half, -1.0);
    float ahead = faces_bound.x > 0.5 ? -d.z : -1e9;
    float left = faces_bound.y > 0.5 ? -d.x : -1e9;
    float right = faces_bound.z > 0.5 ? d.x : -1e9;
    if (ahead >= left && ahead >= right) return face_colour(ahead_face, d, vec3(0, 0, -1), vec3(1, 0, 0));
    if (left >= right) return face_colour(left_face, d, vec3(-1, 0, 0), vec3(0, 0, -1));
    return face_colour(right_face, d, vec3(1, 0, 0), vec3(0, 0, 1));
}
void fragment() {
    vec2 uv = vec2(UV.x * slice.x + slice.y, 1.0 - UV.y);
    ALBEDO = read_faces > 0.5 ? outside(uv) : texture(picture, uv).rgb;
}
)GLSL";

const char* const FACE_UNIFORMS[OutsideView::FACES] = {"ahead_face", "left_face", "right_face"};

}  // namespace

OutsideView::OutsideView() : eng::Node("OutsideView") {
    set_process_priority(2);  // after the front window has placed its camera this frame
}

float OutsideView::face_turn(Face face) {
    return face == LEFT ? eng::PI * 0.5f : face == RIGHT ? -eng::PI * 0.5f : 0.0f;
}

void OutsideView::setup(Interior& owner, LiveWindow& front_window) {
    front = &front_window;
    const GameManager* gm = GameManager::get();
    const eng::IVec2 size = gm && gm->is_touch ? FACE_SIZE_TOUCH : FACE_SIZE;
    env = LiveWindow::environment(front_window.sky_mat);
    env->glow_enabled = false;
    const float aspect = float(size.x) / float(size.y);
    for (int i = 0; i < FACES; ++i) {
        auto view = std::make_unique<eng::SubViewport>("OutsideFace");
        view->size = size;
        view->screen_space_aa = true;
        view->update_mode = eng::SubViewport::UpdateMode::Disabled;
        view->world_source = owner.world;
        faces[i] = static_cast<eng::SubViewport*>(add_child(std::move(view)));
        auto camera = std::make_unique<eng::Camera3D>("FaceCamera");
        camera->fov = eng::rad_to_deg(2.0f * std::atan(1.0f / aspect));  // 90 degrees across
        camera->near = front_window.cam->near;
        camera->far = front_window.cam->far;
        camera->cull_mask = 1;
        camera->detail_reach = DETAIL_REACH;
        camera->environment = env;
        cams[i] = static_cast<eng::Camera3D*>(faces[i]->add_child(std::move(camera)));
        faces[i]->through = cams[i];
    }
}

std::shared_ptr<eng::ShaderMaterial> OutsideView::make_pane(std::shared_ptr<eng::Texture> picture, float turn,
                                                           float uv_x_scale, float uv_x_offset) const {
    auto pane = std::make_shared<eng::ShaderMaterial>(PANE_CODE);
    pane->unshaded = true;
    pane->set_shader_parameter("picture", std::move(picture));
    // The faces a view turned this way reaches: the front one spans 118 degrees, a side one 90.
    const bool bound[FACES] = {turn == 0.0f, turn >= 0.0f, turn <= 0.0f};
    for (int i = 0; i < FACES; ++i)
        if (bound[i]) pane->set_shader_parameter(FACE_UNIFORMS[i], faces[i]->get_texture());
    pane->set_shader_parameter("faces_bound", eng::Vec3(bound[AHEAD], bound[LEFT], bound[RIGHT]));
    pane->set_shader_parameter("face_aspect", float(faces[AHEAD]->size.x) / float(faces[AHEAD]->size.y));
    pane->set_shader_parameter("turn", eng::Mat4(eng::basis_from_axis_angle({0, 1, 0}, turn)));
    pane->set_shader_parameter("slice", eng::Vec2(uv_x_scale, uv_x_offset));
    pane->set_shader_parameter("read_faces", 0.0f);
    return pane;
}

void OutsideView::_set_active(bool on) {
    _active = on;
    for (eng::SubViewport* face : faces)
        face->update_mode = on ? eng::SubViewport::UpdateMode::WhenVisible : eng::SubViewport::UpdateMode::Disabled;
}

void OutsideView::process(double) {
    LiveWindow* w = front.get();
    if (!w || !w->cam || !faces[AHEAD]) return;
    // Suspended with the front window (the outside view of the ship shows no pane).
    const bool on = !w->in_flight() && w->rendering();
    if (on != _active) _set_active(on);
    if (!on) return;
    const eng::Transform3D at = w->cam->global_transform();
    const bool still = at.origin == _last.origin && at.basis == _last.basis;
    _last = at;
    for (int i = 0; i < FACES; ++i) {
        eng::Transform3D t = at;
        t.basis = t.basis * eng::basis_from_axis_angle({0, 1, 0}, face_turn(Face(i)));
        cams[i]->set_global_transform(t);
        cams[i]->shadow_focus = w->cam->shadow_focus;
        faces[i]->update_every = still ? FACES : 1;  // one face a frame while the view stands
        faces[i]->update_phase = i;
    }
}

}  // namespace tv
