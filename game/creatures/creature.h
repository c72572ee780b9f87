#pragma once
// A living animal on a fauna scannable object: it hides the object's own model, builds a
// procedural body in its place and moves the object itself. Peaceful creatures wander and graze,
// skittish ones flee a near player, hostile ones hunt the player at night and hurt on contact;
// a scanner pulse drives them off. The individual follows from the object's node id.
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/rng.h"
#include "engine/math/color.h"
#include "engine/scene/node3d.h"

namespace tv {

class CreatureManager;
class ScannableData;
class ScannableObject;

class Creature : public eng::Node3D {
public:
    enum class Mode { PEACEFUL, SKITTISH, HOSTILE };

    static constexpr float SIGHT = 28.0f;
    static constexpr float FLEE_DIST = 10.0f;
    static constexpr float CONTACT = 1.5f;
    static constexpr float STOP_RATIO = 0.8f;
    static constexpr float CHASE_SPEED = 5.0f;
    static constexpr float FLEE_SPEED = 6.0f;
    static constexpr float WALK_SPEED = 1.6f;
    static constexpr float HOSTILE_WALK_RATIO = 0.6f;
    static constexpr float DAMAGE = 8.0f;
    static constexpr double HIT_INTERVAL = 1.2;
    static constexpr float ACTIVE_RANGE = 90.0f;
    static constexpr float WANDER_BOX = 12.0f;
    static constexpr double PAUSE_MIN = 2.5;
    static constexpr double PAUSE_MAX = 6.0;
    static constexpr float ARRIVAL = 0.5f;
    static constexpr float SHORE_MARGIN = 0.15f;
    static constexpr float FLOAT_HEIGHT = 2.2f;
    static constexpr float FLOAT_BOB = 0.35f;
    static constexpr float GRAZE_PITCH = 0.28f;

    static inline const std::string GROUP = "creature";

    Creature() : eng::Node3D("Creature") {}

    static Mode mode_of(const ScannableData& species);
    static std::string family_of(const ScannableData& species);

    Mode mode = Mode::PEACEFUL;
    std::string family = "grazer";
    bool auto_ = true;  // `auto`: off, the owner calls think
    double repel_t = 0.0;
    double calm_t = 0.0;
    bool chasing = false;
    bool fleeing = false;
    bool moving = false;
    ScannableObject* obj = nullptr;  // the creature manager reads where its creatures stand
    // The manager that attached this creature; hits go to it.
    eng::Ref<CreatureManager> manager;

    bool is_hostile() const { return mode == Mode::HOSTILE; }
    void think(double delta, const eng::Vec3& player_position, bool night);

    void enter_tree() override;
    void process(double dt) override;

private:
    friend struct AccessKey;

    void _build_body();
    void _wander(double delta, float& speed, eng::Vec3& dir);
    void _move(double delta, const eng::Vec3& dir, float speed);
    void _animate(double delta);
    bool _is_floater() const { return family == "floater"; }

    eng::Node3D* _pivot = nullptr;
    eng::Node3D* _body = nullptr;
    std::vector<eng::Node3D*> _legs;
    eng::Vec3 _target{0.0f};
    double _pause = 0.0;
    double _phase = 0.0;
    double _hit_cooldown = 0.0;
    double _clock = 0.0;
    bool _grazing = false;
    eng::Color _eye;
    eng::Rng _rng;
    bool _built = false;
};

}  // namespace tv
