#pragma once
// A stand-in planet for the building placer: the terrain is a function, the player a point, and
// spawned buildings are only counted. The exploration services come from the packaged content.
#include <functional>
#include <memory>
#include <optional>

#include "game/building/building_placer.h"
#include "game/core/world_host.h"
#include "tests/game/exploration_fixture.h"
#include "tests/support/null_world_host.h"

namespace tvtest {

class PlacerHost : public NullWorldHost {
public:
    std::function<float(float, float)> ground = [](float, float) { return 0.0f; };
    std::optional<eng::Vec3> player = eng::Vec3(50.0f, 0.0f, 50.0f);
    eng::Vec3 facing{0.0f, 0.0f, 1.0f};
    std::optional<eng::Vec3> mouse;
    int spawned = 0;

    bool player_position(eng::Vec3& out) const override {
        if (player) out = *player;
        return player.has_value();
    }
    bool player_facing(eng::Vec3& out) const override {
        out = facing;
        return player.has_value();
    }
    std::optional<eng::Vec3> mouse_ground_point() const override { return mouse; }
    float height_at(float x, float z) const override { return ground(x, z); }
    eng::Node* spawn_building(const eng::Variant&) override {
        ++spawned;
        return nullptr;
    }
};

// The services, a placer on the tree and its stand-in planet.
class PlacerWorld : public ExplorationWorld {
public:
    PlacerWorld() {
        placer = tree.root()->add_new_child<tv::BuildingPlacer>();
        placer->world = &host;
    }
    const tv::BuildingData& building(const std::string& id) { return *inv->building_by_id(id); }
    // Enough of everything for any building of the catalogue.
    void rich() {
        for (const char* id : {"quartz", "fibre", "sel_noir", "fougere", "resine", "corail"}) inv->add(id, 99 - inv->count(id));
    }
    void select(const std::string& id) { placer->data = building(id); }

    PlacerHost host;
    tv::BuildingPlacer* placer = nullptr;
};

}  // namespace tvtest
