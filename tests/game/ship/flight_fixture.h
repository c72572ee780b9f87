#pragma once
// A flight in a tree of its own, under a plain world node, with a universe service whose clock the
// test sets. Steps are driven by hand with fixed time steps.
#include <memory>

#include "engine/core/scene_tree.h"
#include "engine/scene/node3d.h"
#include "game/ship/flight.h"
#include "game/universe/universe_manager.h"

namespace tvtest {

struct FlightFixture {
    eng::SceneTree tree;
    tv::UniverseManager* universe = nullptr;
    eng::Node3D* world = nullptr;
    tv::Flight* flight = nullptr;
    double now = 1000000.0;

    // A universe service with its clock, and a world node (the planet scene) under the root.
    FlightFixture() {
        universe = tree.root()->add_new_child<tv::UniverseManager>();
        universe->unix_now = [this] { return now; };
        universe->displayed_planet = 0;
        world = tree.root()->add_new_child<eng::Node3D>("World");
    }

    // Creates the flight as the cabin does; the hand-over fields are set by prepare.
    template <class Prepare>
    tv::Flight* launch(Prepare prepare) {
        auto f = std::make_unique<tv::Flight>();
        f->world = world;
        prepare(*f);
        flight = f.get();
        world->add_child(std::move(f));
        return flight;
    }
    tv::Flight* launch() {
        return launch([](tv::Flight&) {});
    }

    // Puts the ship at the departure centre + offset, nose along -z, at rest.
    void place(const eng::Vec3& offset, const eng::Vec3& velocity = eng::Vec3(0.0f)) {
        flight->ship->set_position(flight->origin_pos + offset);
        flight->ship->set_basis(eng::Mat3(1.0f));
        flight->velocity = velocity;
    }

    template <class Step>
    void repeat(int n, Step step) {
        for (int i = 0; i < n; ++i) step();
    }
};

}  // namespace tvtest
