#pragma once
// A real planet scene on a test tree: the exploration services with the packaged content, then
// the planet scene built as the game builds it (local world, spawn chunks loaded, the player and
// its camera rig placed). advance() runs whole frames without drawing.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene_tree.h"
#include "game/player/camera_rig.h"
#include "game/player/player_controller.h"
#include "game/player/player_input.h"
#include "engine/scene/mesh_instance_3d.h"
#include "game/scanner/scannable_object.h"
#include "game/scanner/scanner.h"
#include "game/world/world.h"
#include "tests/game/exploration_fixture.h"

namespace tvtest {

class PlanetScene : public ExplorationWorld {
public:
    // before runs once the services exist, before the planet scene is built.
    explicit PlanetScene(std::vector<std::string> user_args = {}, std::function<void(PlanetScene&)> before = {}) {
        gm->user_args = std::move(user_args);
        if (before) before(*this);
        world = static_cast<tv::World*>(tree.set_current_scene(std::make_unique<tv::World>()));
    }
    // Virtual: the picture tests hold their scenes as the HUD scene they derive from.
    virtual ~PlanetScene() { tree.set_current_scene(nullptr); }

    void advance(double seconds, double step = 1.0 / 60.0) {
        for (double t = 0.0; t < seconds - 1e-9; t += step) tree.advance(step);
    }
    tv::PlayerController& player() { return *world->player.get(); }
    tv::Scanner& scanner() { return *world->player->scanner; }
    tv::CameraRig& rig() { return *world->camera_rig.get(); }
    std::vector<tv::ScannableObject*> scannables() {
        std::vector<tv::ScannableObject*> out;
        for (auto* n : tree.get_nodes_in_group("scannable"))
            if (auto* s = dynamic_cast<tv::ScannableObject*>(n)) out.push_back(s);
        return out;
    }
    // A scannable of a local record placed by hand (no chunk), at ground height.
    tv::ScannableObject* place(const std::string& code, float x, float z, const std::string& id = "") {
        auto data = world->data_for(code, "", code);
        return data ? world->spawn(data, world->ground(x, z), id) : nullptr;
    }

    tv::World* world = nullptr;
};

}  // namespace tvtest
