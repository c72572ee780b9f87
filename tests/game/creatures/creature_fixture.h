#pragma once
// A real planet scene with helpers to bring a creature of a made-up species to life near the player.
#include <memory>
#include <string>

#include "engine/scene/node3d.h"
#include "game/creatures/creature.h"
#include "game/creatures/creature_manager.h"
#include "game/discovery/scannable_data.h"
#include "game/world/day_night.h"
#include "tests/game/planet_scene_fixture.h"

namespace tvtest {

inline std::shared_ptr<tv::ScannableData> species(const std::string& code, const std::string& asset_ref,
                                                  const std::string& rarity = "common") {
    auto r = std::make_shared<tv::ScannableData>();
    r->code = code;
    r->display_name = code;
    r->category = "fauna";
    r->rarity = rarity;
    r->asset_ref = asset_ref;
    return r;
}

class CreatureScene : public PlanetScene {
public:
    // The streamed fauna around the spawn already fills the cap: those creatures stand still, and
    // room is made for the tests' own.
    CreatureScene() {
        for (auto* n : tree.get_nodes_in_group(tv::Creature::GROUP)) static_cast<tv::Creature*>(n)->auto_ = false;
        manager().max_active = manager().active_count() + 20;
    }
    tv::CreatureManager& manager() { return *static_cast<tv::CreatureManager*>(world->creatures.get()); }
    eng::Vec3 player_at() { return player().global_position(); }
    void set_night(bool night) { world->day_night->time = night ? 0.75 : 0.25; }

    // A fauna object of the species at (dx, dz) from the player, with its creature (null at the cap).
    tv::Creature* spawn(const std::shared_ptr<tv::ScannableData>& data, float dx, float dz,
                        const std::string& id) {
        eng::Vec3 p = player_at();
        last_object = world->spawn(data, world->ground(p.x + dx, p.z + dz), id);
        return last_object ? manager().try_attach(*last_object) : nullptr;
    }
    static float flat_distance(const eng::Vec3& a, const eng::Vec3& b) {
        return glm::length(eng::Vec2(a.x - b.x, a.z - b.z));
    }
    float distance_to_player(const tv::Creature& c) { return flat_distance(c.obj->global_position(), player_at()); }

    tv::ScannableObject* last_object = nullptr;
};

}  // namespace tvtest
