#pragma once
// Interior: the base of every walk-in room (the laboratory's room, the ship's cabin). A room is
// built as a child of the planet scene far below the world and entered and left through a fade
// to black; while inside, the on-foot player is hidden and frozen, the planet's directional
// lights leave the room and space unlit, and an FpsBody walks the room. The room offers usables:
// spots with a prompt where "interact" does something. Only one room is current at a time.
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/signal.h"
#include "engine/core/task.h"
#include "engine/render/material.h"
#include "engine/scene/light_3d.h"
#include "engine/scene/mesh_instance_3d.h"
#include "engine/scene/node3d.h"

namespace eng {
class ColorRect;
class CanvasLayer;
}

namespace tv {

class FpsBody;
class WorldHost;

// A spot of the room where "interact" does something.
struct Usable {
    static constexpr float INF = std::numeric_limits<float>::infinity();
    eng::Vec3 pos{0.0f};  // room-local floor point for the choice by proximity
    std::string label;
    std::function<void()> cb;
    float radius = 1.8f;
    eng::Vec3 aim{INF};  // room-local centre to aim at; infinite: cannot be aimed at
    float aim_r = 0.25f;
    std::string id;
    std::vector<eng::Ref<eng::MeshInstance3D>> meshes;  // highlighted by the room's owner while chosen
    // A surface usable: distance along the line of sight where it meets the surface, < 0 on a miss.
    std::function<float(const eng::Vec3& origin, const eng::Vec3& dir)> hit;

    bool aimable() const { return std::isfinite(aim.x) && std::isfinite(aim.y) && std::isfinite(aim.z); }
};

class Interior : public eng::Node3D {
public:
    static inline const eng::Vec3 FAR{0.0f, -3000.0f, 0.0f};
    static constexpr unsigned MASK_BITS = 6;  // interiors (2) and space (4)
    static constexpr int FADE_LAYER = 90;
    static constexpr double FADE_TIME = 0.25;
    static constexpr unsigned ROOM_LAYER = 2;
    // The active room, or null.
    static Interior* current;

    explicit Interior(std::string name = "Interior");
    ~Interior() override;

    eng::Node* world = nullptr;
    eng::Ref<FpsBody> body;
    eng::Vec3 exterior_pos{0.0f};
    float exterior_yaw = 0.0f;
    eng::Vec3 spawn{0.0f, 0.1f, 0.0f};
    eng::Vec3 door_pos{0.0f};
    std::vector<Usable> usables;
    bool busy = false;
    std::string grab_id;
    bool aim_mode = false;
    // Emitted once the room has been left (the room is freed at the end of that frame).
    eng::Signal<> left;

    // --- what rooms replace ---
    virtual void build() {}
    virtual void grab_motion(const eng::Vec2&) {}
    virtual void grab_wheel(int) {}
    virtual std::string grab_prompt() const { return ""; }
    virtual void grab_release() { grab_id.clear(); }
    virtual eng::Vec3 door_aim() const { return eng::Vec3(Usable::INF); }
    virtual std::string door_label() const { return "Sortir"; }
    virtual std::function<void()> door_action();
    Usable& add_usable(const eng::Vec3& pos, const std::string& label, std::function<void()> cb, float radius = 1.8f,
                       const eng::Vec3& aim = eng::Vec3(Usable::INF), float aim_r = 0.25f, const std::string& id = "");

    // Puts the room under the planet scene and starts entering it; null (and the room dropped)
    // when a room is current already.
    static Interior* open(std::unique_ptr<Interior> room, eng::Node& world);
    // Starts leaving (nothing while busy or when this room is not current).
    void leave();
    eng::Task<void> exit();
    eng::Task<void> fade_to(float alpha);
    float fade_alpha() const;

    // Captures the mouse when nothing on screen needs it, frees it otherwise; never headless.
    static void update_mouse(const WorldHost* host);
    // A run without a display (the offscreen video driver): the mouse is never captured or shown.
    static bool headless_display();

    // --- building blocks of rooms ---
    eng::MeshInstance3D* box(const eng::Vec3& size, const eng::Vec3& position, std::shared_ptr<eng::Material> material,
                             bool solid = true);
    static std::shared_ptr<eng::StandardMaterial> glow_mat(const eng::Vec3& colour, float energy = 2.5f);
    eng::OmniLight3D* lamp(const eng::Vec3& position, const eng::Vec3& colour, float range = 7.0f,
                           float energy = 1.4f);

    void exit_tree() override;

protected:
    virtual eng::Task<void> enter();
    // Called once the walker stands in the room, just before the fade lifts.
    virtual void _before_reveal() {}
    WorldHost* host() const;

private:
    void _make_fade();
    void _freeze_player();
    void _restore_player();
    void _dim_planet_lights();
    void _restore_planet_lights();

    eng::Ref<eng::CanvasLayer> _fade_layer;
    eng::Ref<eng::ColorRect> _fade;
    std::vector<std::pair<eng::Ref<eng::DirectionalLight3D>, unsigned>> _saved_lights;
};

}  // namespace tv
