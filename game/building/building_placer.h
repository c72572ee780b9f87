#pragma once
// BuildingPlacer: the placement mode of the planet scene (its child "BuildingPlacer"). It shows a
// translucent preview of the chosen building, the ghost, where it would stand, judges the spot
// every frame (check, with a French reason when refused), and on confirmation pays the cost and
// creates the building. Classic buildings stand on a circular footprint and turn by eighths of a
// turn; modular base pieces snap to their grid, turn by quarter turns, take the level of nearby
// pieces and overlap only pieces of other layers.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/signal.h"
#include "engine/render/material.h"
#include "engine/scene/node3d.h"
#include "game/inventory/building_data.h"

namespace tv {

class WorldHost;

class BuildingPlacer : public eng::Node3D {
public:
    static constexpr float MODULE_STEP = 1.5707963267948966f;   // π/2
    static constexpr float CLASSIC_STEP = 0.7853981633974483f;  // π/4
    static constexpr float MOUSE_REACH = 25.0f;
    static constexpr float FRONT_GAP = 2.5f;
    static constexpr float LEVEL_REACH = 8.0f;
    static constexpr int SLOPE_SAMPLES = 8;
    static constexpr float CLASSIC_SLOPE = 1.8f;
    static constexpr float STRUCTURE_SLOPE = 2.5f;
    static constexpr float STRUCTURE_GAP = 1.5f;
    static constexpr float LAKE_LEVEL = -3.2f;
    static constexpr float LOWEST = LAKE_LEVEL + 0.3f;
    static constexpr float CLASSIC_SPACING = 2.2f;
    static constexpr float OVERLAP_TOLERANCE = 0.1f;
    static inline const eng::Vec4 VALID_COLOR{0.2f, 0.83f, 0.65f, 0.35f};
    static inline const eng::Vec4 REFUSED_COLOR{1.0f, 0.35f, 0.3f, 0.35f};

    BuildingPlacer();

    bool active = false;
    std::optional<BuildingData> data;
    bool valid = false;
    std::string reason;
    // The planet scene; GameManager.world when unset.
    WorldHost* world = nullptr;

    // placement_started once data holds the building being placed; placement_ended(placed).
    eng::Signal<> placement_started;
    eng::Signal<bool> placement_ended;

    void start(const BuildingData& building);
    void cancel();
    void rotate_ghost();
    bool confirm();
    bool place_at(eng::Vec3 position, float rotation);
    std::string check(const eng::Vec3& position) const { return check(position, _rotation); }
    std::string check(const eng::Vec3& position, float rotation) const;
    eng::Vec3 module_position(const eng::Vec3& raw) const;
    float level_at(float x, float z) const;
    float rotation() const { return _rotation; }
    eng::Node3D* ghost() const { return _ghost.get(); }
    const std::shared_ptr<eng::StandardMaterial>& ghost_material() const { return _ghost_material; }
    // Where the ghost stands this frame (the mouse's ground point or the spot in front of the player).
    eng::Vec3 preview_position() const;

    static eng::Vec3 snap_xz(const eng::Vec3& position, double step);
    static float snap_rot(float angle);
    // Half the footprint as (along x, along z), swapped on a quarter turn.
    static eng::Vec2 half_extents(const BuildingData& building, float rotation);

    // The claim rule: why the active character may not build here ("" when it may).
    static std::string claim_reason(const eng::Vec3& position);
    // In a shared world of a dedicated server the server places buildings: the session sends the
    // request (MultiplayerManager::request_build) and its answer arrives with the session. When
    // set, this stands in for the session's request.
    static inline std::function<bool(const std::string& type, const eng::Vec3& pos, float rot)> request_build;

    void process(double dt) override;
    void unhandled_input(eng::InputEvent& ev) override;

private:
    WorldHost* _world() const;
    std::string _check_classic(const eng::Vec3& position) const;
    std::string _check_module(const eng::Vec3& position, float rotation) const;
    void _build_ghost();
    void _remove_ghost();
    void _toast(const std::string& text, const std::string& kind) const;
    bool _hand_to_server(const eng::Vec3& position, float rotation);
    void _place_locally(const eng::Vec3& position, float rotation);

    float _rotation = 0.0f;
    eng::Ref<eng::Node3D> _ghost;
    std::shared_ptr<eng::StandardMaterial> _ghost_material;
};

}  // namespace tv
