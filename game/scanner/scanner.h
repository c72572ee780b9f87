#pragma once
// Scanner: the player's hand scanner. While the aim is held it shows a cone on the ground, picks
// the best scannable object inside it and adds scan progress to that object's codex code every
// frame, with a beam to it. A pulse sends an expanding wave: objects within its radius get
// progress as it reaches them and show their marker, and the biome underfoot gets progress.
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/signal.h"
#include "engine/math/math.h"
#include "engine/scene/node3d.h"

namespace eng {
class MeshInstance3D;
}

namespace tv {

class PlayerController;
class ScannableObject;

class Scanner : public eng::Node3D {
public:
    static constexpr float RANGE = 16.0f;
    static constexpr float CONE = 40.0f;  // degrees, full aperture
    static constexpr float WAVE_RADIUS = 26.0f;
    static constexpr double WAVE_TIME = 1.3;
    static constexpr double PULSE_COOLDOWN = 1.4;
    static constexpr float REPEL_RADIUS = 18.0f;
    static constexpr double REPEL_SECONDS = 4.0;
    static constexpr double BIOME_STEP = 0.34;
    static constexpr double AIMED_BONUS = 2.0;
    static constexpr float CONE_HEIGHT = 0.15f;
    static constexpr int CONE_SEGMENTS = 16;
    static constexpr float BEAM_RADIUS = 0.025f;
    static constexpr const char* WAVE_SHADER = "shaders/scan_wave.glsl";

    Scanner();

    bool aiming = false;
    eng::Vec3 aim_dir{0.0f, 0.0f, 1.0f};
    eng::Ref<ScannableObject> target;
    double cooldown = 0.0;
    PlayerController* player = nullptr;
    struct Ping {
        eng::Ref<ScannableObject> object;
        double time_left = 0.0;
        double bonus = 1.0;
    };
    std::vector<Ping> pings;

    eng::MeshInstance3D* cone = nullptr;
    eng::MeshInstance3D* beam = nullptr;

    eng::Signal<ScannableObject*> target_changed;
    eng::Signal<eng::Vec3> pulse_emitted;
    eng::Signal<std::string, double> biome_progress;

    bool pulse();
    // The aimed reach with the bag's scanner bonus.
    float reach() const;
    ScannableObject* best_target() const;

    void process(double dt) override;
    void unhandled_input(eng::InputEvent& ev) override;

private:
    friend struct AccessKey;

    void _update_aim();
    void _wave_hit(ScannableObject& object, double bonus);
    void _place_beam(const ScannableObject& object);
    void _start_wave(const eng::Vec3& origin);
};

}  // namespace tv
