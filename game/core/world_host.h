#pragma once
// What chunk streaming and scannable objects use of the planet scene (its root implements this):
// the player's position, ground height, scannable records and spawns, buildings, creatures.
#include <memory>
#include <string>

#include "engine/core/variant.h"
#include "engine/math/math.h"

namespace eng {
class Node;
}

namespace tv {

class ScannableData;
class ScannableObject;

class WorldHost {
public:
    virtual ~WorldHost() = default;
    // False while the scene has no player yet.
    virtual bool player_position(eng::Vec3& out) const = 0;
    virtual float height_at(float x, float z) const = 0;
    virtual std::shared_ptr<const ScannableData> _data_for(const std::string& code, const std::string& kind,
                                                           const std::string& display,
                                                           const std::string& rarity = "") = 0;
    virtual ScannableObject* _spawn(std::shared_ptr<const ScannableData> data, const eng::Vec3& position,
                                    const std::string& id = "", eng::Node* parent = nullptr) = 0;
    virtual eng::Node* spawn_building(const eng::Variant& entry) = 0;
    // The creature manager's try_attach; false when the scene has no creature manager.
    virtual bool has_creatures() const { return false; }
    virtual void try_attach(ScannableObject&) {}
};

// GameManager.world as a host; null when no planet scene exists.
WorldHost* world_host();

}  // namespace tv
