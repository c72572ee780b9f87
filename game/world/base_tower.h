#pragma once
// BaseTower: the beacon at the centre of the player's own land claim. A column with a glowing
// sphere and light on top; when the player stands close, a hint offers to call the parked ship.
// The tower is one of the things the HUD's "interact" chooses between: it never reads the key
// itself, so one press does one thing.
#include "engine/scene/node3d.h"

namespace eng {
class Label3D;
}

namespace tv {

class World;

class BaseTower : public eng::Node3D {
public:
    static constexpr float HINT_DISTANCE = 5.0f;
    static constexpr float SHIP_DISTANCE = 7.0f;
    // Low enough on the column that the camera looking down on the player from about 20 m keeps
    // the hint in its frame from wherever around the tower it is offered.
    static constexpr float HINT_HEIGHT = 6.0f;
    static inline const std::string HINT = "Appeler mon vaisseau  [F]";
    static inline const std::string PROMPT = "Appeler mon vaisseau";
    static inline const std::string ARRIVAL_TOAST = "Votre vaisseau arrive à la tour.";

    BaseTower() : eng::Node3D("BaseTower") {}

    World* world = nullptr;

    // Moves the parked ship to the ground 7 m from the tower along +x, keeping its orientation.
    void call_ship();
    // Whether "interact" calls the ship now: the player walks outside (not in a room) within
    // HINT_DISTANCE, and nothing else the player could act on is as near.
    bool offered() const;
    eng::Label3D* hint() const { return _hint; }

    void enter_tree() override;
    void process(double dt) override;

private:
    friend struct AccessKey;

    eng::Label3D* _hint = nullptr;
    bool _built = false;
};

}  // namespace tv
