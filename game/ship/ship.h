#pragma once
// Ship: the player's ship parked on the planet — what the player walks up to and boards, and the
// body the outside view lifts into hover flight. Its look comes from the model catalogue (the
// number the player chose, AppearanceManager.ship); a model file that is missing or unreadable
// gives a hull of primitive shapes. The body (model or hull, landing legs, flame) rises and sinks
// with take_off and touch_down while the collider and the light stay on the ground.
// Frame: y up, z towards the nose. Every ship joins the group "ship".
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/aabb.h"
#include "engine/scene/node3d.h"

namespace eng {
class Tween;
class StandardMaterial;
}

namespace tv {

class EngineFlame;
class World;

class Ship : public eng::Node3D {
public:
    static inline const std::string GROUP = "ship";
    static inline const std::string MODEL_PATH = "assets/ships/ship_16.glb";
    static constexpr float MODEL_SCALE = 6.5f;  // every model's length, m
    static constexpr float MAX_WIDTH = 9.0f;    // unless that would make it wider than this
    static constexpr float MODEL_LIFT = 0.45f;  // the model's lowest point above the ship's origin
    static constexpr float LIFT_HEIGHT = 40.0f;
    static constexpr double LIFT_TIME = 1.6, DESCENT_TIME = 1.2;
    static constexpr float TAKEOFF_POWER = 1.2f;

    // --- the catalogue, shared by every view of a ship ---
    // The planet scene's parked ship; null without a scene or a ship.
    static Ship* parked(const World* world);
    // "assets/ships/ship_<n>.glb" when that packaged file exists, else MODEL_PATH.
    static std::string model_path(int n);
    static std::string ship_name(int n);
    // The merged box of every mesh under node, in the given frame (node's own transform included);
    // the empty box when there is no mesh.
    static eng::Aabb model_aabb(const eng::Node& node, const eng::Transform3D& frame = eng::Transform3D());
    // Puts model n (n < 0: the chosen one) under parent in a pivot at height y, scaled to
    // MODEL_SCALE long (capped at MAX_WIDTH wide), bottom (or, centered, centre) on the pivot;
    // the pivot carries the factor as meta "norm". Null, with nothing added, when no model loads
    // or its box is empty or not finite.
    static eng::Node3D* add_model(eng::Node& parent, float y = MODEL_LIFT, bool centered = false, int n = -1);

    Ship();
    ~Ship() override;

    // The lift to 40 m and the way back down; callers may wait for the tween's end.
    eng::Tween* take_off();
    eng::Tween* touch_down();

    eng::Node3D* body() const { return _body.get(); }
    EngineFlame* flame() const { return _flame.get(); }
    int built_ship() const { return _built_ship; }

    void enter_tree() override;
    void exit_tree() override;

private:
    friend struct AccessKey;
    void _build();
    void _build_hull(const std::shared_ptr<eng::StandardMaterial>& hull,
                     const std::shared_ptr<eng::StandardMaterial>& dark,
                     const std::shared_ptr<eng::StandardMaterial>& glow);
    void _add_legs(const std::shared_ptr<eng::StandardMaterial>& dark);
    void _add_extras();
    void _on_appearance_changed();

    eng::Ref<eng::Node3D> _body;
    eng::Ref<EngineFlame> _flame;
    int _built_ship = -1;
    std::vector<eng::Ref<eng::Node>> _extras;  // collider and light: on the ship node, freed on a rebuild
    eng::Ref<eng::Tween> _motion;
    eng::Object _listener;  // the appearance connection ends with the ship
};

}  // namespace tv
