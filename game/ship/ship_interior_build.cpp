// The cabin's build: the cockpit's shell and lights, the three window views on their panes, the
// airlock with its ramp, the rear view and the porthole, the console's controls with their
// indicator lights, the thrust handle and the wheel, and the three tones.
#include "engine/audio/audio_stream_player.h"
#include "engine/audio/tone.h"
#include "engine/render/primitives.h"
#include "engine/scene/sub_viewport.h"
#include "game/core/game_manager.h"
#include "game/interior/fps_body.h"
#include "game/ship/live_window.h"
#include "game/ship/outside_view.h"
#include "game/ship/ship_interior.h"

namespace tv {

namespace {

using eng::Vec3;

const Vec3 CYAN{0.2f, 0.85f, 0.95f};
const Vec3 BLUE{0.15f, 0.3f, 0.9f};
// The console block's top is at y 0.9 and the blue strip on it ends at 0.935, so keys 0.08 high
// centred at 0.97 rise from the strip to 1.01. A row at z -4.62 keeps them near the walker's edge
// of the console, which is at -4.4.
constexpr float ROW_Y = 0.97f, ROW_Z = -4.62f;

std::shared_ptr<eng::StandardMaterial> hull_mat() {
    auto m = std::make_shared<eng::StandardMaterial>();
    m->albedo = {0.1f, 0.14f, 0.22f, 1.0f};
    m->metallic = 0.5f;
    m->roughness = 0.5f;
    return m;
}

bool touch_mode() {
    const GameManager* gm = GameManager::get();
    return gm && gm->is_touch;
}

}  // namespace

// The order matters. The cabin makes nav_screen, which the terminal in _build_controls takes as
// its mesh, and the windows make the front view, which the airlock's rear view takes as master and
// whose picture the porthole shows.
void ShipInterior::build() {
    aim_mode = true;
    spawn = CHAMBER;
    door_pos = DOOR_POS;
    _build_cabin();
    _build_windows();
    _build_airlock();
    _build_controls();
    _build_tones();
    _build_wall();
}

void ShipInterior::_build_cabin() {
    auto hull = hull_mat();
    auto cyan = glow_mat(CYAN, 2.8f), blue = glow_mat(BLUE, 2.0f);
    // Each box is given as a size and a centre. A slab 0.2 thick centred at y -0.1 puts the
    // floor's surface at y 0, the height from which the other pieces are measured.
    box({6, 0.2f, 10}, {0, -0.1f, -1}, hull);
    box({6, 0.2f, 10}, {0, 3.1f, -1}, hull);
    for (float s : {-1.0f, 1.0f}) box({0.2f, 3.2f, 10}, {3.1f * s, 1.5f, -1}, hull);
    // The two pieces cover x 0.8 to 3.2 on either side and the lintel starts at y 2.3, which
    // leaves a doorway 1.6 wide and 2.3 high into the airlock.
    for (float s : {-1.0f, 1.0f}) box({2.4f, 3.2f, 0.2f}, {2.0f * s, 1.5f, 4.1f}, hull);
    box({1.6f, 0.8f, 0.2f}, {0, 2.7f, 4.1f}, hull);
    // The sill ends at y 0.9 and the header starts at 2.98. The front pane, 2.08 high and centred
    // at 1.94, fills exactly that gap, so a change to GLASS_SIZE or to one of these boxes has to
    // be carried into the others.
    box({6.4f, 0.9f, 0.2f}, {0, 0.45f, -6.1f}, hull);
    box({6.4f, 0.12f, 0.2f}, {0, 3.04f, -6.1f}, hull);
    for (float s : {-1.0f, 1.0f}) box({0.07f, 2.08f, 0.14f}, {2.0f * s, 1.94f, -6.02f}, hull, false);
    box({6, 2.08f, 0.1f}, {0, 1.94f, -6.15f}, glow_mat({0.01f, 0.02f, 0.07f}, 0.6f), false);
    box({5.2f, 0.9f, 1.0f}, {0, 0.45f, -4.9f}, hull);
    box({5.0f, 0.03f, 0.8f}, {0, 0.92f, -4.9f}, blue, false);
    box({0.5f, 1.2f, 1.4f}, {-2.65f, 0.6f, 0}, hull);
    nav_screen = box({0.05f, 0.6f, 1.0f}, {-2.38f, 1.2f, 0}, glow_mat(CYAN, 2.8f), false);  // highlighted alone
    _engine_light = box({0.14f, 0.04f, 0.14f}, {-0.95f, 0.95f, -5.05f}, glow_mat(LIGHT_RED, 3.0f), false);
    _ready_light = box({0.14f, 0.04f, 0.14f}, {0.95f, 0.95f, -5.05f}, glow_mat(LIGHT_RED, 3.0f), false);
    for (float s : {-1.0f, 1.0f}) {
        box({0.05f, 0.08f, 9.6f}, {2.94f * s, 2.8f, -1}, cyan, false);
        box({0.05f, 0.08f, 9.6f}, {2.94f * s, 0.3f, -1}, blue, false);
    }
    box({5.6f, 0.05f, 0.1f}, {0, 3.0f, -1}, cyan, false);
    lamp({0, 2.7f, 1.5f}, {0.3f, 0.8f, 1.0f}, 8.0f, 1.6f);
    lamp({0, 2.5f, -3.5f}, {0.2f, 0.4f, 1.0f}, 7.0f, 1.8f);
    lamp({-2.0f, 1.4f, 0}, {0.2f, 0.9f, 1.0f}, 4.0f, 1.2f);
}

// A picture quad on the room's layer, turned about the vertical.
static eng::MeshInstance3D* pane(Interior& room, const eng::Vec2& size, const Vec3& at, float turn,
                                 std::shared_ptr<eng::Material> material) {
    auto quad = std::make_unique<eng::MeshInstance3D>("Pane", eng::quad_mesh(size));
    quad->material_override = std::move(material);
    quad->layers = Interior::ROOM_LAYER;
    quad->cast_shadow = false;
    quad->set_position(at);
    // With no turn the picture faces +z, into the cabin from the front wall. The right side pane
    // is turned by -90° and so faces -x, again inwards; the rear pane is turned by 180° to face
    // the airlock.
    quad->set_rotation({0.0f, turn, 0.0f});
    return static_cast<eng::MeshInstance3D*>(room.add_child(std::move(quad)));
}

void ShipInterior::_build_windows() {
    // Before the windows, so that the faces are drawn before the windows read them in a frame.
    auto* outside = add_new_child<OutsideView>();
    auto* front = add_new_child<LiveWindow>();
    front->cadence = 2;  // in flight the panes take turns while the ship stands: front, left, front, right
    front->setup(*this);
    // The front view is set up before the outside view receives it, and takes the outside view in
    // return once that one is set up. The side views below take the same outside view, so the
    // faces are shared.
    outside->setup(*this, *front);
    front->take_outside(*outside);
    window = front;
    glass = pane(*this, GLASS_SIZE, {0, 1.94f, -6.04f}, 0.0f, front->make_material());
    const bool touch = touch_mode();
    for (float s : {-1.0f, 1.0f}) {
        auto side = std::make_unique<LiveWindow>();
        // For the right pane (s = 1) the view turns by -90°, to starboard; for the left one by
        // +90°. The quad below takes the same angle, so picture and pane agree.
        side->yaw_off = -s * eng::PI * 0.5f;
        // The touch picture has about a third of the pixels of the other one: 448 x 256 against
        // 768 x 440.
        side->size = touch ? eng::IVec2(448, 256) : eng::IVec2(768, 440);
        side->master = front;
        side->cadence = 4;
        side->phase = s < 0.0f ? 1 : 3;
        auto* placed = static_cast<LiveWindow*>(add_child(std::move(side)));
        placed->setup(*this);
        placed->take_outside(*outside);
        side_windows.emplace_back(placed);
        // The pane at x 2.95 stands just inside the glowing box, whose near face is at 2.97. The
        // box is 0.12 larger both ways, so a rim of 0.06 shows round the picture.
        pane(*this, {2.8f, 1.6f}, {s * 2.95f, 1.94f, -4.3f}, -s * eng::PI * 0.5f, placed->make_material());
        box({0.04f, 1.72f, 2.92f}, {s * 2.99f, 1.94f, -4.3f}, glow_mat({0.2f, 0.7f, 0.8f}, 1.2f), false);
    }
}

void ShipInterior::_build_airlock() {
    auto hull = hull_mat();
    box({2.4f, 0.2f, 2.6f}, {0, -0.1f, 5.4f}, hull);
    box({2.4f, 0.2f, 2.6f}, {0, 3.1f, 5.4f}, hull);
    for (float s : {-1.0f, 1.0f}) box({0.2f, 3.2f, 2.6f}, {1.1f * s, 1.5f, 5.4f}, hull);
    // This header starts at y 2.3 and the side walls' inner faces are at x -1 and 1, which gives
    // the outer opening the 2.0 by 2.3 of the door panel below.
    box({2.4f, 0.9f, 0.2f}, {0, 2.75f, 6.7f}, hull);
    auto* hinge = add_new_child<eng::Node3D>("RampHinge");
    hinge->set_position({0, 0, 6.65f});
    _hinge = hinge;
    // The door is built on the room, then moved onto the hinge with its collider.
    auto on_hinge = [hinge](eng::MeshInstance3D* piece, const Vec3& at) {
        // The position is set after the move because it is meant relative to the hinge. The
        // panel's centre at 1.15, half its height of 2.3, puts its lower edge on the pivot, so
        // turning the hinge swings the door down as a ramp.
        piece->reparent(hinge);
        piece->set_position(at);
    };
    on_hinge(box({2.0f, 2.3f, 0.12f}, Vec3(0), glow_mat({0.2f, 0.35f, 0.5f}, 0.8f)), {0, 1.15f, 0});
    // The strips lie on the door's inner face (z -0.07, the panel being 0.12 thick), which becomes
    // the upper side when the ramp is down.
    for (float s : {-1.0f, 1.0f})
        on_hinge(box({0.05f, 2.2f, 0.03f}, Vec3(0), glow_mat({0.3f, 0.9f, 0.7f}, 2.0f), false), {0.95f * s, 1.15f, -0.07f});
    _airlock_light = box({0.3f, 0.12f, 0.05f}, {0, 2.7f, 4.2f}, glow_mat(LIGHT_GREEN, 3.0f), false);
    box({0.02f, 0.82f, 0.82f}, {-1.0f, 1.7f, 5.3f}, glow_mat({0.2f, 0.7f, 0.8f}, 1.5f), false);

    const bool touch = touch_mode();
    auto rear = std::make_unique<LiveWindow>();
    rear->yaw_off = eng::PI;
    rear->ground_off = {0, 1.3f, 3.6f};
    rear->size = touch ? eng::IVec2(448, 320) : eng::IVec2(768, 560);
    rear->resolution_scale = 1.0f;  // seen large, close up through the airlock
    rear->master = window;
    rear->cadence = 2;
    rear->phase = 1;  // between the front pane's frames
    auto* placed = static_cast<LiveWindow*>(add_child(std::move(rear)));
    placed->setup(*this);
    rear_window = placed;
    // At 107° the tip of the 2.3 long ramp reaches about z 8.85, so a pane at 10.5 stands clear of
    // it, and a walker counts as gone at RAMP_END, 7.6, well before reaching the picture.
    pane(*this, {9.0f, 6.5f}, {0, 0.6f, 10.5f}, eng::PI, placed->make_material());
    // The porthole draws on the front window's view through a second material with its own
    // parameters, so it needs no LiveWindow of its own.
    pane(*this, {0.7f, 0.7f}, {-0.97f, 1.7f, 5.3f}, eng::PI * 0.5f, window.get()->make_material(0.28f, 0.36f));
    lamp({0, 2.2f, 7.6f}, {1.0f, 0.9f, 0.75f}, 5.0f, 1.0f);
    lamp({0, 2.6f, 5.3f}, {0.5f, 0.8f, 1.0f}, 4.0f, 1.0f);
    // Comes after the hinge and its pieces exist. The cabin starts with the ramp down, set at once
    // and not swung.
    _set_ramp(true, true);
}

void ShipInterior::_build_controls() {
    struct Button {
        const char* id;
        const char* label;
        float x;
        bool large;
        std::function<void()> action;
    };
    // Neighbouring small keys are 0.4 apart with an aim radius of 0.15, and a large one is at
    // least 0.45 from the next with 0.19, so the aim spheres do not overlap. The tightest place is
    // the thrust handle: 0.28 + 0.15 = 0.43 against about 0.45 to "manual". Check these sums
    // before moving a control or widening its radius.
    const Button row[] = {
        {"manual", "Vol manuel", -1.75f, false, [this] { _lever_manual(); }},
        {"brake", "Frein", -1.35f, false, [this] { _lever_brake(); }},
        {"cruise", "Croisière", -0.95f, false, [this] { _lever_cruise(); }},
        {"console", "Console de vol", -0.5f, true, [this] { console_interact(); }},
        {"land", "Atterrir", 0.5f, true, [this] { lever_land(); }},
        {"assist", "Assistance", 0.95f, false, [this] { _lever_assist(); }},
        {"cm", "Cap -5°", 1.35f, false, [this] { _lever_course(-5.0f); }},
        {"cp", "Cap +5°", 1.75f, false, [this] { _lever_course(5.0f); }},
        {"dest", "Cap sur la destination", 2.15f, false, [this] { _lever_dest(); }},
    };
    for (const Button& b : row) _button(b.id, b.label, {b.x, ROW_Y, ROW_Z}, b.large ? 0.19f : 0.15f, b.large, b.action);

    auto grip = glow_mat(CYAN, 2.4f);
    auto* slot = box({0.12f, 0.04f, 0.55f}, {-2.2f, 0.95f, -4.65f}, glow_mat(BLUE, 2.0f), false);
    auto* handle = box({0.1f, 0.14f, 0.1f}, {-2.2f, 1.02f, -4.45f}, grip, false);
    _thrust_handle = handle;
    Usable& thrust = add_usable({-2.2f, 0, -4.65f}, "Manette de poussée", [this] { held_controls.grab_start("thrust"); }, 1.8f,
                                {-2.2f, 1.0f, -4.65f}, 0.28f, "thrust");
    // Both pieces belong to the control, though the handle alone is kept in _thrust_handle. The
    // slot runs from z -4.925 to -4.375 and the handle starts near the walker's end, at -4.45.
    thrust.meshes = {slot, handle};
    _led("thrust", {-2.2f, 0.97f, -4.95f});

    box({0.1f, 0.55f, 0.1f}, {0, 1.2f, -4.95f}, hull_mat(), false);
    // Ring and spokes are children of one node, so turning that node turns the whole wheel.
    // held_controls gets the same node for use while the wheel is held.
    auto* wheel = add_new_child<eng::Node3D>("Wheel");
    wheel->set_position({0, 1.5f, -4.75f});
    _wheel = wheel;
    held_controls.wheel_node = _wheel;
    std::vector<eng::Ref<eng::MeshInstance3D>> wheel_meshes;
    auto* ring = wheel->add_new_child<eng::MeshInstance3D>("Ring", eng::torus_mesh(0.25f, 0.31f, 32, 8));
    ring->material_override = glow_mat(BLUE, 1.6f);
    ring->layers = ROOM_LAYER;
    ring->set_rotation({eng::PI * 0.5f, 0, 0});  // its axis towards the pilot
    wheel_meshes.emplace_back(ring);
    auto spoke_mat = hull_mat();
    // Each spoke spans the full diameter, so three of them at 60° steps give six arms. Half the
    // length, 0.27, ends inside the ring's tube, which runs from 0.25 to 0.31.
    for (float deg : {0.0f, 60.0f, 120.0f}) {
        auto* spoke = wheel->add_new_child<eng::MeshInstance3D>("Spoke", eng::box_mesh({0.54f, 0.04f, 0.04f}));
        spoke->material_override = spoke_mat;
        spoke->layers = ROOM_LAYER;
        spoke->set_rotation({0, 0, eng::deg_to_rad(deg)});
        wheel_meshes.emplace_back(spoke);
    }
    Usable& w = add_usable({0, 0, -4.75f}, "Volant", [this] { held_controls.grab_start("wheel"); }, 1.8f, {0, 1.5f, -4.75f}, 0.34f, "wheel");
    w.meshes = wheel_meshes;
    _led("wheel", {0, 1.03f, -4.99f});

    Usable& terminal = add_usable({-2.3f, 0, 0}, "Terminal de navigation (plein écran)", [this] { open_nav(); }, 1.8f,
                                  {-2.3f, 1.2f, 0}, 0.6f, "nav");
    terminal.meshes = {nav_screen};
    _highlight = glow_mat({0.5f, 0.95f, 1.0f}, 2.2f);
    _highlight->albedo.a = 0.45f;
    _highlight->transparency = eng::Transparency::Alpha;
}

eng::MeshInstance3D* ShipInterior::_button(const std::string& id, const std::string& label, const Vec3& aim, float aim_r,
                                           bool large, std::function<void()> action) {
    auto* mesh = box(large ? Vec3(0.34f, 0.08f, 0.24f) : Vec3(0.22f, 0.08f, 0.2f), aim, hull_mat(), false);
    _buttons[id] = mesh;
    // The lambda copies id and action, since the caller's row array is gone when build() has
    // finished, while the control lives on with the room.
    Usable& u = add_usable({aim.x, 0, aim.z}, label, [this, id, action] { _press(id, action); }, 1.8f, aim, aim_r, id);
    u.meshes = {mesh};
    // The light sits behind its key as the walker sees it: for "console", aimed at z -4.62, it
    // lands at y 1.03, z -4.84. It is stored under the same id as the key, so ids must be unique.
    _led(id, {aim.x, aim.y + 0.06f, aim.z - 0.22f});
    return mesh;
}

void ShipInterior::_led(const std::string& id, const Vec3& at) {
    _leds[id] = box({0.08f, 0.03f, 0.08f}, at, glow_mat({0.3f, 0.3f, 0.4f}, 2.0f), false);
}

void ShipInterior::_build_tones() {
    auto player = std::make_unique<eng::AudioStreamPlayer>("CabinTones");
    player->set_volume_db(TONE_DB);
    _sound = static_cast<eng::AudioStreamPlayer*>(add_child(std::move(player)));
    _tones["low"] = eng::fading_tone_stream(330.0, 0.18);
    _tones["high"] = eng::fading_tone_stream(660.0, 0.22);
    _tones["hum"] = eng::fading_tone_stream(90.0, 1.2);
}

// The wall screen's off-screen view (no 3D of its own) on its panel, framed, and its surface control.
void ShipInterior::_build_wall() {
    auto view = std::make_unique<eng::SubViewport>("WallScreen");
    // 1280 x 720 and the 2.6 x 1.46 panel have nearly the same ratio (1.778 and 1.781), so the
    // picture is not visibly stretched. Change WALL_PX and WALL_SIZE together.
    view->size = WALL_PX;
    view->update_mode = eng::SubViewport::UpdateMode::Always;
    wall_vp = static_cast<eng::SubViewport*>(add_child(std::move(view)));
    _attach_wall_view(*wall_vp.get());
    auto screen = std::make_shared<eng::StandardMaterial>();
    screen->unshaded = true;
    screen->albedo_texture = wall_vp->get_texture();
    screen->uv_scale = {1.0f, -1.0f};  // the view's first row is at the bottom
    // With the scale of -1 this turns v into 1 - v: row 0 reads from 1 and row 1 from 0. Without
    // the offset the coordinates would run from 0 to -1.
    screen->uv_offset = {0.0f, 1.0f};
    wall_mesh = pane(*this, WALL_SIZE, WALL_POS, eng::PI * 0.5f, screen);
    box({0.04f, 1.56f, 2.7f}, {-2.99f, 1.95f, 0}, glow_mat({0.2f, 0.7f, 0.8f}, 1.4f), false);
    Usable& wall = add_usable({-2.3f, 0, 0}, "Écran de navigation (F / clic = choisir)", [this] { wall_click(); },
                              1.8f, WALL_POS, 0.0f, "wall");
    // The aim radius above is 0 because the panel is a wide rectangle that a sphere would fit
    // badly; this test gives the distance along the ray, or -1 on a miss. The terminal shares the
    // same standing point, so the view ray tells the two apart.
    wall.hit = [this](const Vec3& origin, const Vec3& dir) { return wall_hit(origin, dir); };
}

std::vector<int16_t> ShipInterior::_tone(double freq, double dur) { return eng::fading_tone(freq, dur); }

}  // namespace tv
