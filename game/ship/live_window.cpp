/*
 * Renders what a cabin window looks out on into a viewport whose picture the window panes use as
 * their material. setup builds the viewport, sky and camera and must come first, as the per-frame
 * update does nothing without a camera. Each frame then advances the take-off lift, aims the
 * camera either from the running flight or from the parked ship, and sets the sky to match. Last
 * it decides how often to redraw, or whether the panes read the shared outside view instead, in
 * which case the own viewport rests.
 */
#include "game/ship/live_window.h"

#include <algorithm>
#include <cmath>

#include "engine/core/tween.h"
#include "engine/ui/ui.h"
#include "game/core/game_manager.h"
#include "game/interior/interior.h"
#include "game/ship/cosmos.h"
#include "game/ship/flight.h"
#include "game/ship/outside_view.h"
#include "game/universe/universe_manager.h"
#include "game/world/day_night.h"
#include "game/world/world.h"

namespace tv {

namespace {

using eng::Vec3;

// k is the height above a horizon lowered by dip. The colour runs from H at the horizon to Z,
// reached at k = 0.625, and below the horizon to a darker H, reached at k = -1/3. The power of 900
// draws the sun's disc and that of 18 the haze around it. _set_sky supplies the uniforms.
const char* const WINDOW_SKY = R"GLSL(
uniform vec3 up;
uniform vec3 col;
uniform vec3 sun;
uniform float atm;
uniform float day;
uniform float dip;
void sky() {
    vec3 e = normalize(EYEDIR);
    float k = dot(e, up) - dip;
    vec3 H = mix(col, vec3(1.0), 0.45) * mix(0.07, 1.0, day);
    vec3 Z = mix(0.25 * col, vec3(0.2, 0.45, 0.95), 0.5) * mix(0.03, 1.0, day);
    vec3 c = mix(H, Z, clamp(1.6 * k, 0.0, 1.0));
    c = mix(c, 0.55 * H, clamp(-3.0 * k, 0.0, 1.0));
    c += col * 0.5 * exp(-18.0 * abs(k)) * mix(0.15, 0.6, day);
    float s = max(dot(e, normalize(sun)), 0.0);
    c += vec3(1.0, 0.92, 0.75) * (6.0 * pow(s, 900.0) + 0.25 * pow(s, 18.0)) * day;
    // Under a whole atmosphere the backdrop is all hidden: its stars are not worked out.
    float a = clamp(atm, 0.0, 1.0);
    SKY_COLOR = a < 1.0 ? mix(space_bg(e), c, a) : c;
}
)GLSL";

bool touch_mode() {
    const GameManager* gm = GameManager::get();
    return gm && gm->is_touch;
}

}  // namespace

LiveWindow::LiveWindow() : eng::Node("LiveWindow") {
    set_process_priority(1);  // after the flight has moved its camera this frame
}

// The owner must already have its world. Size, resolution scale and the other settings have to be
// chosen before this call, which reads them once.
void LiveWindow::setup(Interior& owner) {
    interior = &owner;
    const bool touch = touch_mode();
    auto view = std::make_unique<eng::SubViewport>("WindowView");
    // A size of zero stands for the default, which depends on whether the device is a touch one.
    view->size = size == eng::IVec2(0) ? (touch ? DEFAULT_SIZE_TOUCH : DEFAULT_SIZE) : size;
    // The screen-space pass smooths the edges; multisampling took about half of each view's time.
    view->msaa = 1;
    view->screen_space_aa = true;
    view->resolution_scale = resolution_scale;
    // Every frame while a pane shows the picture; a pane out of view costs nothing.
    view->update_mode = eng::SubViewport::UpdateMode::WhenVisible;
    view->world_source = owner.world;
    viewport = static_cast<eng::SubViewport*>(add_child(std::move(view)));
    ui = viewport->add_new_child<eng::GuiView>("WindowInterface", eng::Vec2(viewport->size));
    // The callback holds a plain pointer; the overlay is a child of the same viewport that keeps
    // the callback.
    viewport->draw_ui = [overlay = ui](eng::SubViewport&, int width, int height) {
        eng::ui::draw_view(*overlay, width, height);
    };

    sky_mat = std::make_shared<eng::ShaderMaterial>(Cosmos::sky_code(WINDOW_SKY));
    // Gives the uniforms and params a daytime ground sky until the first per-frame update replaces
    // it.
    _set_sky({0, 1, 0}, 0.0f, Flight::R_ORIGIN, 1.0f, {0.4f, 0.7f, 1.0f}, 1.0f, Cosmos::SUN_DIR);
    env = environment(sky_mat);

    auto camera = std::make_unique<eng::Camera3D>("WindowCamera");
    camera->fov = FOV;
    camera->near = 0.3f;
    camera->far = 2000000.0f;
    camera->cull_mask = 1;
    camera->environment = env;
    cam = static_cast<eng::Camera3D*>(viewport->add_child(std::move(camera)));
    viewport->through = cam;
}

std::shared_ptr<eng::Environment> LiveWindow::environment(std::shared_ptr<eng::ShaderMaterial> sky) {
    auto e = std::make_shared<eng::Environment>();
    e->background = eng::Background::Sky;
    e->sky_material = std::move(sky);
    e->ambient_light_color = {0.4f, 0.5f, 0.7f, 1.0f};
    e->ambient_light_energy = 0.5f;
    e->glow_enabled = true;
    e->glow_intensity = 0.6f;
    e->tonemap_mode = eng::ToneMapper::Filmic;
    return e;
}

std::shared_ptr<eng::Texture> LiveWindow::texture() const { return viewport ? viewport->get_texture() : nullptr; }

// take_outside must come before this call, because the kind of material is settled here. Panes of
// the outside view are remembered in _panes, as _read_faces updates them each frame; a plain
// material needs no updates and is not kept.
std::shared_ptr<eng::Material> LiveWindow::make_material(float uv_x_scale, float uv_x_offset) {
    if (const OutsideView* view = outside.get()) {
        _panes.push_back(view->make_pane(texture(), yaw_off, uv_x_scale, uv_x_offset));
        return _panes.back();
    }
    auto m = std::make_shared<eng::StandardMaterial>();
    m->unshaded = true;
    m->albedo_texture = texture();
    // The view's picture has its first row at the bottom: v runs the other way.
    m->uv_scale = {uv_x_scale, -1.0f};
    // With the scale of -1 this maps v to 1 - v, so 0 and 1 change places.
    m->uv_offset = {uv_x_offset, 1.0f};
    return m;
}

// The camera is tested too, because _flight_view copies its transform.
bool LiveWindow::in_flight() const { return Flight::current && Flight::current->cam; }

void LiveWindow::lift_off(double duration) {
    lift = 0.0f;
    _lift_elapsed = 0.0;
    // A positive duration marks a running lift and is also a divisor, so zero is raised to a
    // millisecond: the lift then reaches its top within a frame or so.
    _lift_duration = std::max(duration, 1e-3);
}

void LiveWindow::stop_lift() {
    _lift_duration = 0.0;
    lift = 0.0f;
}

// The lift eases in (quadratic) over its duration, frame by frame; it stops while the game is paused.
void LiveWindow::_step_lift(double dt) {
    if (_lift_duration <= 0.0) return;
    _lift_elapsed = std::min(_lift_elapsed + dt, _lift_duration);
    const double k = _lift_elapsed / _lift_duration;
    // Halfway through the duration the ship has risen a quarter of LIFT_TOP. At the end the
    // duration drops to 0 but the lift keeps its height until stop_lift or a new lift_off.
    lift = float(LIFT_TOP * k * k);
    if (_lift_elapsed >= _lift_duration) _lift_duration = 0.0;
}

// The greater of the sky's light and the stars' strength. Under a whole atmosphere with daylight
// 0.2 the sky gives 0.2 and the stars 0.8, so the result is 0.8.
float LiveWindow::content() const {
    const float atm = float(eng::get_number(params, "atm", 1.0)), day = float(eng::get_number(params, "day", 1.0));
    return std::max(atm * day, float(eng::get_number(params, "stars", 0.0)));
}

void LiveWindow::set_rendering(bool on) {
    _rendering = on;
    _apply_update_mode();
}

// Combines two separate conditions: drawing must be wanted, and the panes must not be reading the
// outside view, as nothing would then show this picture.
void LiveWindow::_apply_update_mode() {
    if (viewport)
        viewport->update_mode = _rendering && !_reading_faces ? eng::SubViewport::UpdateMode::WhenVisible
                                                              : eng::SubViewport::UpdateMode::Disabled;
}

void LiveWindow::take_outside(OutsideView& view) { outside = &view; }

eng::Image LiveWindow::picture() const {
    // While the panes read the faces the own viewport is switched off and its image is out of
    // date, so the matching face is read instead.
    if (const OutsideView* view = outside.get(); view && _reading_faces) return view->face_facing(yaw_off)->get_image();
    return viewport ? viewport->get_image() : eng::Image();
}

void LiveWindow::process(double dt) {
    Interior* owner = interior.get();
    // _ground_view casts the world without a test of its own and relies on this one.
    if (!cam || !owner || !dynamic_cast<World*>(owner->world)) return;
    _time += dt;
    _step_lift(dt);
    // A window with a master takes over its height, so the windows of one ship rise together; this
    // overrides the own lift stepped just above.
    if (LiveWindow* m = master.get()) lift = m->lift;
    const bool flight = in_flight();
    if (flight) _flight_view();
    else _ground_view();
    // Runs after the camera is placed, since it compares this frame's view with the last.
    _follow_cadence();
    _read_faces(!flight && outside.get() && !_panes.empty());
}

// The opening angles are set on each call, even when the mode stays the same, because they follow
// the camera's fov. At 90 degrees and a 16:9 picture they are 1.78 and 1.
void LiveWindow::_read_faces(bool on) {
    const float tan_up = std::tan(eng::deg_to_rad(cam->fov) * 0.5f);
    const eng::Vec2 tan_half(tan_up * float(viewport->size.x) / float(viewport->size.y), tan_up);
    for (const auto& pane : _panes) {
        pane->set_shader_parameter("read_faces", on ? 1.0f : 0.0f);
        pane->set_shader_parameter("tan_half", tan_half);
    }
    if (on == _reading_faces) return;
    _reading_faces = on;
    _apply_update_mode();
}

void LiveWindow::_follow_cadence() {
    const eng::Transform3D view = cam->global_transform();
    const bool still = view.origin == _last_view.origin && view.basis == _last_view.basis && cam->fov == _last_fov;
    _last_view = view;
    _last_fov = cam->fov;
    // A view that has not moved at all is redrawn at the slower cadence; any change of place,
    // direction or fov brings back a redraw each frame.
    viewport->update_every = still ? cadence : 1;
    viewport->update_phase = phase;
}

// Riding the flight's camera on the space layer, under the sky of the nearest planet.
void LiveWindow::_flight_view() {
    const Flight& f = *Flight::current;
    const SkyInfo sky = f.sky();
    cam->set_global_transform(f.cam->global_transform());
    cam->shadow_focus = f.cam->global_position();
    // Narrower than the pilot's view: 75 degrees become 60, and the chase view's widest 108 become
    // 86.4.
    cam->fov = std::min(0.8f * f.cam->fov, 90.0f);
    cam->h_offset = f.cam->h_offset;  // the re-entry shake
    cam->v_offset = f.cam->v_offset;
    // The tilt is worked out on the forward view, before the window's own side turn, so that
    // windows facing different ways share the same tilt.
    _planet_tilt(sky, f.ship->position());
    _side_turn();
    cam->cull_mask = Cosmos::LAYER;
    const float day = sky.atm > 0.0f ? _daylight() : 1.0f;
    _set_sky(sky.up, sky.alt, sky.r, sky.atm, sky.col, day, Cosmos::SUN_DIR);
}

void LiveWindow::_planet_tilt(const SkyInfo& sky, const Vec3& ship_pos) {
    const Vec3 c = sky.c - ship_pos;
    const float d = glm::length(c), r = sky.r;
    // The tilt fades in on approach: nothing from 8 planet radii outwards, half at 5.5, full from
    // 3 inwards.
    const float k = std::clamp((8.0f * r - d) / (5.0f * r), 0.0f, 1.0f);
    if (k <= 0.0f || d < 1.0f) return;
    eng::Transform3D t = cam->global_transform();
    const Vec3 f = -eng::safe_normalize(t.basis[2]), u = c / d;
    const float theta = std::acos(std::clamp(glm::dot(f, u), -1.0f, 1.0f));
    const float rho = std::asin(std::clamp(r / d, 0.0f, 1.0f));
    // theta is the angle from the view direction to the planet's centre and rho the planet's
    // apparent radius. At a distance of two radii rho is 30 degrees, so with theta at 70 the limb
    // lies 40 degrees off; that less the margin, up to the maximum, is the turn.
    const float amount =
        std::clamp(theta - rho - eng::deg_to_rad(LIMB_MARGIN_DEG), 0.0f, eng::deg_to_rad(MAX_TILT_DEG)) * k;
    const Vec3 axis = glm::cross(f, u);
    // With the planet dead ahead or dead astern the cross product vanishes and gives no axis to
    // turn about.
    if (glm::length(axis) <= 0.001f || amount <= 0.0f) return;
    t.basis = eng::basis_from_axis_angle(glm::normalize(axis), amount) * t.basis;
    cam->set_global_transform(t);
}

void LiveWindow::_ground_view() {
    auto* world = static_cast<World*>(interior.get()->world);
    cam->cull_mask = 1;
    cam->fov = FOV;
    cam->h_offset = cam->v_offset = 0.0f;
    // Used with a yaw of 0 when the world has no ship.
    Vec3 base = interior.get()->exterior_pos;
    float yaw = 0.0f;
    if (eng::Node3D* ship = world->ship.get()) {
        base = ship->global_position();
        // Scale is removed first, as it would spoil the angles read from the basis.
        yaw = eng::euler_from_basis(eng::orthonormalized(ship->global_transform().basis)).y;
    }
    // The parked ship's nose is +z while a camera looks along -z, hence the half turn.
    const eng::Mat3 view = eng::basis_from_euler({0.0f, yaw + eng::PI, 0.0f});
    const float t = float(_time);
    // The shake grows with height up to SHAKE_FULL and is zero on the ground, so a parked ship's
    // view stays still and _follow_cadence can slow its redraws.
    const Vec3 shake = Vec3(std::sin(41.0f * t), std::sin(53.0f * t), 0.0f) * std::min(lift / SHAKE_FULL, 1.0f) * SHAKE;
    const Vec3 at = base + Vec3(0.0f, ground_off.y + lift, 0.0f) + view * Vec3(0.0f, 0.0f, ground_off.z) + shake;
    cam->set_transform(eng::Transform3D(view, at));
    // Every window of the ship shares one shadow map, centred on the ship.
    cam->shadow_focus = base + Vec3(0.0f, lift, 0.0f);
    _side_turn();
    _set_sky({0, 1, 0}, lift, Flight::R_ORIGIN, 1.0f, _planet_colour(), _daylight(), GROUND_SUN);
}

void LiveWindow::_side_turn() {
    if (yaw_off == 0.0f) return;
    eng::Transform3D t = cam->transform();
    // Multiplied on the right, so the turn is about the camera's own up axis, tilted or not.
    t.basis = t.basis * eng::basis_from_axis_angle({0, 1, 0}, yaw_off);
    cam->set_transform(t);
}

void LiveWindow::_set_sky(const Vec3& up, float altitude, float radius, float atm, const Vec3& colour, float day,
                          const Vec3& sun) {
    const float ratio = radius / (radius + std::max(altitude, 0.0f));
    // The horizon sinks with height: radius 1000 at altitude 250 gives a ratio of 0.8 and a dip of
    // -0.6. At or below the ground it is 0.
    const float dip = -std::sqrt(std::max(0.0f, 1.0f - ratio * ratio));
    // Filled before the material test, because content() reads these values.
    params = {{"atm", atm}, {"stars", std::clamp(1.0f - atm * day, 0.0f, 1.0f)}, {"day", day}, {"alt", altitude}};
    if (!sky_mat) return;
    sky_mat->set_shader_parameter("up", up);
    sky_mat->set_shader_parameter("col", colour);
    sky_mat->set_shader_parameter("sun", sun);
    sky_mat->set_shader_parameter("atm", atm);
    sky_mat->set_shader_parameter("day", day);
    sky_mat->set_shader_parameter("dip", dip);
}

float LiveWindow::_daylight() const {
    auto* world = dynamic_cast<World*>(interior.get() ? interior.get()->world : nullptr);
    DayNight* dn = world ? world->day_night.get() : nullptr;
    // Without a day and night cycle it counts as full day; negative values are raised to 0.
    return dn ? std::max(float(dn->daylight()), 0.0f) : 1.0f;
}

Vec3 LiveWindow::_planet_colour() const {
    const UniverseManager* um = UniverseManager::get();
    const eng::Variant planet = um ? um->planet_info(um->displayed_planet) : eng::Variant::object();
    return Flight::atm_color_for(Flight::seed_of(planet, 7), Flight::kind_of_record(planet));
}

}  // namespace tv
