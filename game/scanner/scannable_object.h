#pragma once
// One scannable thing placed in the world: its procedural model with collision and light, the
// scan marker shown when a pulse reaches it, harvest charges with wall-clock regrowth (kept in the
// game's depletion map), and the idle wander of an animal that no creature behaviour drives.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/rng.h"
#include "engine/core/signal.h"
#include "engine/scene/node3d.h"

namespace eng {
class Label3D;
}

namespace tv {

class ScannableData;

class ScannableObject : public eng::Node3D {
public:
    static constexpr int MAX_CHARGES = 3;
    static constexpr double REGROW_SECONDS = 150.0;
    static constexpr double MARKER_TIME = 6.0;
    static constexpr float WANDER_SPEED = 1.6f;
    static constexpr float FLEE_SPEED = 4.0f;
    static constexpr float FLEE_DISTANCE = 6.0f;

    ScannableObject() : eng::Node3D("ScannableObject") {}

    std::shared_ptr<const ScannableData> data;
    std::string node_id;
    std::string point_id;
    eng::Vec3 home{0.0f};
    int charges = MAX_CHARGES;
    double regrow_at = 0.0;
    double regrow_seconds = REGROW_SECONDS;
    bool creature = false;

    eng::Signal<> pinged;
    eng::Signal<int> harvested;

    // Unix seconds; tests replace it.
    static std::function<double()> unix_now;

    float marker_height() const;
    bool is_fauna() const;
    void ping();
    bool can_harvest() const;
    int64_t harvest();

    void enter_tree() override;
    void process(double dt) override;

    eng::Node3D* model = nullptr;  // a creature hides it and stands in its place

private:
    friend struct AccessKey;

    std::string _asset() const;
    void _set_depleted_look(bool depleted);
    void _animate_anomaly();
    void _idle_motion(double dt);

    eng::Label3D* _marker = nullptr;
    double _marker_left = 0.0;
    eng::Vec3 _target{0.0f};
    double _wait = 0.0;
    eng::Rng _rng;
    double _time = 0.0;
    bool _built = false;
};

}  // namespace tv
