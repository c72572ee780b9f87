#pragma once
// Particles simulated on the CPU and drawn as instances of a mesh. Emission from a point, sphere,
// box or ring; initial velocity and scale ranges; gravity; world space unless local_coords; a
// warm-up (preprocess) on first emission; one-shot bursts that emit finished when done.
#include <memory>
#include <random>
#include <vector>

#include "engine/render/multimesh.h"
#include "engine/scene/visual_instance_3d.h"

namespace eng {

class CPUParticles3D : public GeometryInstance3D {
public:
    enum class EmissionShape { Point, Sphere, Box, Ring };

    CPUParticles3D() : GeometryInstance3D("CPUParticles3D") {}
    explicit CPUParticles3D(std::string name) : GeometryInstance3D(std::move(name)) {}

    std::shared_ptr<Mesh> mesh;
    int amount = 8;
    double lifetime = 1.0;
    bool one_shot = false;
    float explosiveness = 0.0f;  // 0: spread over the lifetime, 1: all at once
    double preprocess = 0.0;     // seconds simulated before the first frame
    bool local_coords = false;
    EmissionShape emission_shape = EmissionShape::Point;
    float emission_sphere_radius = 1.0f;
    Vec3 emission_box_extents{1, 1, 1};
    Vec3 emission_ring_axis{0, 0, 1};
    float emission_ring_radius = 1.0f;
    float emission_ring_inner_radius = 0.0f;
    float emission_ring_height = 0.0f;
    Vec3 direction{1, 0, 0};
    float spread = 45.0f;  // degrees
    float initial_velocity_min = 0.0f, initial_velocity_max = 0.0f;
    Vec3 gravity{0, -9.8f, 0};
    float scale_amount_min = 1.0f, scale_amount_max = 1.0f;
    Vec4 color{1, 1, 1, 1};  // sRGB, the instance colour (needs a material with vertex colours)

    bool emitting() const { return _emitting; }
    void set_emitting(bool on);
    // Starts over: clears the particles and emits again.
    void restart();
    int alive_count() const;
    // Simulates dt seconds (process() calls it).
    void advance(double dt);
    void seed(uint32_t s) { _rng.seed(s); }

    Signal<> finished;

    void process(double dt) override { advance(dt); }
    void add_to_scene(RenderScene& scene) override;

private:
    struct Particle {
        Vec3 position{0}, velocity{0};
        float age = 0, scale = 1;
        bool alive = false;
    };
    void _spawn(Particle& p);
    void _step(double dt);
    float _rand(float a, float b) { return a + (b - a) * std::uniform_real_distribution<float>(0, 1)(_rng); }

    std::vector<Particle> _particles;
    std::shared_ptr<MultiMesh> _multimesh = std::make_shared<MultiMesh>();
    std::minstd_rand _rng{12345};
    double _cycle = 0;
    bool _emitting = true;
    bool _warmed = false;
    bool _cycle_done = false;
};

}  // namespace eng
