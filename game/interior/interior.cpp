/*
 * Carries a room through its life: open places it in the world and starts enter, and leave starts
 * exit. Both coroutines do their swaps of player, camera and lights while the screen is black. The
 * static current admits one room at a time, and busy blocks leaving and interaction until a
 * transition has ended. What enter saves of the outside, namely position, yaw and light masks,
 * exit puts back before the room frees itself.
 */
#include "game/interior/interior.h"

#include <cstdlib>

#include "engine/core/scene_tree.h"
#include "engine/core/tween.h"
#include "engine/input/input.h"
#include "engine/physics/shape.h"
#include "engine/render/primitives.h"
#include "engine/scene/physics_body_3d.h"
#include "engine/scene/physics_collision_shape_3d.h"
#include "engine/ui/basic_controls.h"
#include "engine/ui/canvas_item.h"
#include "game/core/game_manager.h"
#include "game/core/world_host.h"
#include "game/interior/fps_body.h"
#include "game/player/player_controller.h"
#include "game/core/player_state.h"

namespace tv {

Interior* Interior::current = nullptr;

bool Interior::headless_display() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return driver && std::string(driver) == "offscreen";
}

Interior::Interior(std::string name) : eng::Node3D(std::move(name)) {}

// A room that open refused is destroyed while another is current, hence the comparison before
// clearing.
Interior::~Interior() {
    if (current == this) current = nullptr;
}

WorldHost* Interior::host() const { return dynamic_cast<WorldHost*>(world); }

std::function<void()> Interior::door_action() {
    return [this] { leave(); };
}

// The returned reference holds only until the list grows. enter adds the door after build, so a
// reference kept from build may no longer be valid; the id stays usable.
Usable& Interior::add_usable(const eng::Vec3& pos, const std::string& label, std::function<void()> cb, float radius,
                             const eng::Vec3& aim, float aim_r, const std::string& id) {
    Usable u;
    u.pos = pos;
    u.label = label;
    u.cb = std::move(cb);
    u.radius = radius;
    u.aim = aim;
    u.aim_r = aim_r;
    u.id = id;
    usables.push_back(std::move(u));
    return usables.back();
}

// --- entering and leaving ---

Interior* Interior::open(std::unique_ptr<Interior> room, eng::Node& world) {
    // On refusal the room is still owned by the parameter and is destroyed on return.
    if (!room || current || room->busy) return nullptr;
    // Busy and current are set before the coroutine starts, so a second open is refused from the
    // first moment and leave does nothing until enter has finished.
    room->busy = true;
    room->world = &world;
    current = room.get();
    room->set_position(FAR);
    // Ownership passes to the world here and room becomes null, so the code goes on with the
    // pointer that add_child returns.
    auto* placed = static_cast<Interior*>(world.add_child(std::move(room)));
    placed->start(placed->enter());
    return placed;
}

eng::Task<void> Interior::enter() {
    // The room is built first because the door usable reads door_pos, which build may set.
    build();
    add_usable(door_pos, door_label(), door_action(), 1.8f, door_aim(), 0.9f, "door");
    _make_fade();
    if (WorldHost* h = host(); h && h->player_node()) {
        // Saved before the player is frozen; _restore_player returns the player to this place.
        exterior_pos = h->player_node()->global_position();
        if (auto* p = dynamic_cast<PlayerController*>(h->player_node()); p && p->state) exterior_yaw = p->state->yaw;
    }
    co_await fade_to(1.0f);
    // From here to the fade-in the screen is black, which hides the player vanishing, the lights
    // changing and the camera switching.
    _freeze_player();
    _dim_planet_lights();
    auto fps = std::make_unique<FpsBody>(this);
    fps->set_position(spawn);
    body = static_cast<FpsBody*>(add_child(std::move(fps)));
    // Called after add_child, so the walker's camera is already under the room when it is made
    // current.
    body->activate();
    if (WorldHost* h = host()) h->set_fps(body.get());
    _before_reveal();
    co_await fade_to(0.0f);
    busy = false;
}

void Interior::leave() {
    if (busy || current != this) return;
    start(exit());
}

eng::Task<void> Interior::exit() {
    // Checked again here because exit is public and can be started without leave. Setting busy
    // before the first wait keeps a second exit from running alongside.
    if (busy || current != this) co_return;
    busy = true;
    co_await fade_to(1.0f);
    _restore_player();
    _restore_planet_lights();
    if (!headless_display()) eng::Input::get().set_mouse_mode(eng::Input::MouseMode::Visible);
    // Cleared before left is emitted, so a listener can open another room at once.
    current = nullptr;
    // The fade-in outside outlives the room.
    if (auto* layer = _fade_layer.get(); layer && world) {
        // The layer is a child of the room and would be freed with it, leaving the outside to
        // appear without a fade. Under the world it lives on until the tween's callback frees it.
        layer->reparent(world);
        if (auto* fade = _fade.get()) {
            // A reference instead of a bare pointer: if the world has already dropped the layer,
            // the callback finds null and does nothing.
            eng::Ref<eng::CanvasLayer> keep = layer;
            eng::Tween* t = fade->create_tween();
            if (t) {
                t->tween_property([fade] { return fade->modulate().a; },
                                  [fade](float a) {
                                      eng::Color c = fade->modulate();
                                      c.a = a;
                                      fade->set_modulate(c);
                                  },
                                  0.0f, FADE_TIME);
                t->tween_callback([keep] {
                    if (auto* l = keep.get()) l->queue_free();
                });
            } else {
                layer->queue_free();
            }
        }
    }
    left.emit();
    queue_free();
}

void Interior::exit_tree() {
    if (current == this) current = nullptr;
}

void Interior::_make_fade() {
    auto layer = std::make_unique<eng::CanvasLayer>("Fade");
    layer->layer = FADE_LAYER;
    auto rect = std::make_unique<eng::ColorRect>(eng::Color{0, 0, 0, 1}, "Black");
    rect->set_anchors_preset(eng::LayoutPreset::FullRect);
    // The rectangle covers the whole screen even when transparent, so it must let mouse events
    // through to the interface.
    rect->set_mouse_filter(eng::MouseFilter::Ignore);
    // The colour stays opaque black and only the modulate alpha moves: 0 shows the scene, 1 hides
    // it.
    rect->set_modulate(eng::Color{1, 1, 1, 0});
    _fade = static_cast<eng::ColorRect*>(layer->add_child(std::move(rect)));
    _fade_layer = static_cast<eng::CanvasLayer*>(add_child(std::move(layer)));
}

float Interior::fade_alpha() const {
    auto* fade = _fade.get();
    return fade ? fade->modulate().a : 0.0f;
}

eng::Task<void> Interior::fade_to(float alpha) {
    auto* fade = _fade.get();
    if (!fade) co_return;
    eng::Tween* t = fade->create_tween();
    // Without a tween the final alpha is set directly, so enter and exit still reach the right end
    // state, only without the animation.
    if (!t) {
        eng::Color c = fade->modulate();
        c.a = alpha;
        fade->set_modulate(c);
        co_return;
    }
    t->tween_property([fade] { return fade->modulate().a; },
                      [fade](float a) {
                          eng::Color c = fade->modulate();
                          c.a = a;
                          fade->set_modulate(c);
                      },
                      alpha, FADE_TIME);
    // The wait is given 0.25 * 4 = 1 s, four times the length of the tween.
    co_await eng::wait_signal(t->finished, FADE_TIME * 4.0);
}

// --- the player outside ---

void Interior::_freeze_player() {
    WorldHost* h = host();
    eng::Node3D* p = h ? h->player_node() : nullptr;
    if (!p) return;
    p->hide();
    // Hiding alone would leave the player processing outside while the walker handles the same
    // input.
    p->set_process_mode(eng::ProcessMode::Disabled);
}

void Interior::_restore_player() {
    WorldHost* h = host();
    eng::Node3D* p = h ? h->player_node() : nullptr;
    if (!p) return;
    p->set_global_position(exterior_pos);
    if (auto* pc = dynamic_cast<PlayerController*>(p)) {
        // Speed is zeroed in both the controller and its state, so motion from before the entry
        // does not carry on after leaving.
        pc->velocity = eng::Vec3(0.0f);
        pc->yaw = exterior_yaw;
        if (pc->state) pc->state->update_motion(exterior_pos, exterior_yaw, eng::Vec3(0.0f));
    }
    p->show();
    p->set_process_mode(eng::ProcessMode::Inherit);
    h->restore_outdoor_camera();
    // The walker is freed with the room, so the host must let go of it here.
    h->set_fps(nullptr);
}

void Interior::_dim_planet_lights() {
    _saved_lights.clear();
    if (!world) return;
    world->walk([this](eng::Node* n) {
        // Lights below the room are skipped; those outside lose the room and space bits. A mask of
        // 7 becomes 7 & ~6 = 1, and the saved 7 is written back on leaving.
        if (auto* light = dynamic_cast<eng::DirectionalLight3D*>(n); light && !is_ancestor_of(light)) {
            _saved_lights.emplace_back(light, light->light_cull_mask);
            light->light_cull_mask &= ~MASK_BITS;
        }
    });
}

void Interior::_restore_planet_lights() {
    // A light freed in the meantime yields null and is passed over.
    for (auto& [light, mask] : _saved_lights)
        if (auto* l = light.get()) l->light_cull_mask = mask;
    _saved_lights.clear();
}

// --- the mouse ---

void Interior::update_mouse(const WorldHost* host) {
    if (headless_display()) return;
    auto* gm = GameManager::get();
    // A missing manager counts as no touch screen and a missing host as no open interface, so
    // capture is the default.
    const bool capture = !(gm && gm->is_touch) && !(host && host->interface_holds_mouse());
    const auto want = capture ? eng::Input::MouseMode::Captured : eng::Input::MouseMode::Visible;
    // The walker calls this every frame, so the mode is set only when it differs.
    if (eng::Input::get().mouse_mode() != want) eng::Input::get().set_mouse_mode(want);
}

// --- building blocks ---

eng::MeshInstance3D* Interior::box(const eng::Vec3& size, const eng::Vec3& position,
                                   std::shared_ptr<eng::Material> material, bool solid) {
    auto mesh = std::make_unique<eng::MeshInstance3D>("Box", eng::box_mesh(size));
    mesh->material_override = std::move(material);
    // This layer is one of the bits that _dim_planet_lights removes, which keeps sunlight off the
    // room's boxes.
    mesh->layers = ROOM_LAYER;
    mesh->set_position(position);
    if (solid) {
        auto body = std::make_unique<eng::StaticBody3D>("Solid");
        // The collision shape has the mesh's size and hangs below it, so moving the box moves its
        // obstacle too.
        body->add_child(std::make_unique<eng::CollisionShape3D>(eng::Shape3D::box(size)));
        mesh->add_child(std::move(body));
    }
    return static_cast<eng::MeshInstance3D*>(add_child(std::move(mesh)));
}

std::shared_ptr<eng::StandardMaterial> Interior::glow_mat(const eng::Vec3& colour, float energy) {
    auto m = std::make_shared<eng::StandardMaterial>();
    m->albedo = eng::Vec4(colour, 1.0f);
    m->emission_enabled = true;
    m->emission = eng::Vec4(colour, 1.0f);
    m->emission_energy = energy;
    return m;
}

eng::OmniLight3D* Interior::lamp(const eng::Vec3& position, const eng::Vec3& colour, float range, float energy) {
    auto light = std::make_unique<eng::OmniLight3D>("Lamp");
    light->light_color = eng::Vec4(colour, 1.0f);
    light->range = range;
    light->light_energy = energy;
    light->shadow_enabled = false;
    light->set_position(position);
    return static_cast<eng::OmniLight3D*>(add_child(std::move(light)));
}

}  // namespace tv
