#pragma once
// The root of every modular base piece's scene (slabs, corridors, rooms, doors, furniture): it
// loads the piece's model, makes it solid and walkable, and opens a door as the player comes near.
#include <memory>
#include <optional>
#include <vector>

#include "engine/scene/animation_player.h"
#include "engine/scene/physics_body_3d.h"
#include "engine/scene/physics_collision_shape_3d.h"
#include "game/inventory/building_data.h"
#include "game/building/building_setup.h"

namespace tv {

class BasePiece : public eng::Node3D, public BuildingSetup {
public:
    static constexpr float OPEN_DIST = 2.8f;
    static constexpr float CLOSE_DIST = 3.8f;
    static constexpr float HOLD_DIST = 3.5f;
    // A door without its clips slides up this far, in this time.
    static constexpr float SLIDE_HEIGHT = 3.0f;
    static constexpr float SLIDE_TIME = 0.5f;
    // Players walk on this collision layer.
    static constexpr uint32_t WALK_LAYER = 1;

    BasePiece() : eng::Node3D("BasePiece") {}

    std::optional<BuildingData> data;
    bool is_open = false;
    eng::Ref<eng::StaticBody3D> body;
    eng::Ref<eng::Node3D> model;
    eng::Ref<eng::AnimationPlayer> door_clips;  // only when the model has "open" and "close"
    bool held = false;

    void setup(const BuildingData& record) override { data = record; }
    // One triangle-mesh shape per mesh of the subtree (root included, depth first), placed by the
    // transforms from the mesh up to, and without, root.
    static std::vector<std::unique_ptr<eng::CollisionShape3D>> collision_shapes(const eng::Node& root);
    // A fresh instance of a packaged piece model (read once per path); null when it is missing.
    static std::unique_ptr<eng::Node3D> model_instance(const std::string& model_path);
    // Horizontally nearer than distance, and within 3.0 m of the height 1.2 m above the origin.
    bool near(const eng::Vec3& position, float distance) const;
    void set_open(bool open);
    void toggle_hold();

    void enter_tree() override;
    void process(double dt) override;
    void unhandled_input(eng::InputEvent& ev) override;

private:
    bool _is_door() const { return data && data->door; }
    void _load_model();

    bool _started = false;
    float _slide_target = 0.0f;
};

}  // namespace tv
