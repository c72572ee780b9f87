#pragma once
// What chunk streaming, scannable objects, the scanner, the player, creatures, the building placer
// and the walk-in interiors use of the planet scene (its root implements this): the player's
// position and facing, ground height and biomes, scannable records and spawns, buildings,
// creatures, whether the interface or the placer holds the input, and the hand-over of the view to
// a room.
#include <memory>
#include <optional>
#include <string>

#include "engine/core/variant.h"
#include "engine/math/math.h"

namespace eng {
class Node;
class Node3D;
}

namespace tv {

class BiomeData;
class ScannableData;
class ScannableObject;

class WorldHost {
public:
    // The height of the lake surface (the brine); walkers keep ashore of it, floaters above it.
    static constexpr float LAKE_LEVEL = -3.2f;

    virtual ~WorldHost() = default;
    // False while the scene has no player yet.
    virtual bool player_position(eng::Vec3& out) const = 0;
    virtual float height_at(float x, float z) const = 0;
    virtual std::shared_ptr<const ScannableData> data_for(const std::string& code, const std::string& kind,
                                                          const std::string& display,
                                                          const std::string& rarity = "") = 0;
    virtual ScannableObject* spawn(std::shared_ptr<const ScannableData> data, const eng::Vec3& position,
                                   const std::string& id = "", eng::Node* parent = nullptr) = 0;
    virtual eng::Node* spawn_building(const eng::Variant& entry) = 0;
    // The creature manager's try_attach; false when the scene has no creature manager.
    virtual bool has_creatures() const { return false; }
    virtual void try_attach(ScannableObject&) {}
    // The planet's day-night cycle is in its night; false without a cycle.
    virtual bool is_night() const { return false; }
    // Sets the player down, at rest, on the ground at (offset_x, offset_z) from the parked ship
    // and `lift` above it, with the camera snapped behind; nothing without a ship or a player.
    virtual void place_player_by_ship(float /*offset_x*/, float /*offset_z*/, float /*lift*/) {}
    // The biome the terrain has at a point; null without a terrain or biomes.
    virtual std::shared_ptr<const BiomeData> biome_at(float, float) const { return nullptr; }
    // A HUD panel or the pause menu is open.
    virtual bool interface_panel_open() const { return false; }

    // --- building placement ---
    // The player's horizontal facing (unit length); false without a player.
    virtual bool player_facing(eng::Vec3&) const { return false; }
    // The ground point under the mouse (none in touch mode, without camera or over the sky).
    virtual std::optional<eng::Vec3> mouse_ground_point() const { return std::nullopt; }
    // The building placer is placing.
    virtual bool is_placing() const { return false; }

    // --- walk-in interiors ---
    // The on-foot player body, or null.
    virtual eng::Node3D* player_node() const { return nullptr; }
    // Makes the third-person camera current again and snaps it to the player.
    virtual void restore_outdoor_camera() {}
    // Hands the first-person body to the HUD (null takes it back).
    virtual void set_fps(eng::Node*) {}
    // A HUD panel or the pause menu is open, or a text field has the focus: the mouse stays free.
    virtual bool interface_holds_mouse() const { return false; }
};

// GameManager.world as a host; null when no planet scene exists.
WorldHost* world_host();

}  // namespace tv
