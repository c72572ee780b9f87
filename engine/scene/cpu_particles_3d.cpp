/*
 * Simulates a pool of particle slots on the CPU and queues the living ones as a single multimesh
 * item. advance() cuts time into short steps; each _step() ages and moves the living particles,
 * then refills the slots whose turn has come on the shared _cycle clock. _spawn() overwrites a
 * slot in place, so the pool grows or shrinks only when amount changes or restart() empties it.
 */
#include "engine/scene/cpu_particles_3d.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
constexpr double MAX_STEP = 1.0 / 30.0;
}

// Only a one-shot going from off to on rewinds the clock. Particles still in flight are kept,
// unlike in restart().
void CPUParticles3D::set_emitting(bool on) {
    if (on && !_emitting && one_shot) {
        _cycle = 0;
        _cycle_done = false;
    }
    _emitting = on;
}

void CPUParticles3D::restart() {
    _particles.clear();
    _cycle = 0;
    _cycle_done = false;
    // Makes the next advance() run the preprocess warm-up again.
    _warmed = false;
    _emitting = true;
}

int CPUParticles3D::alive_count() const {
    return int(std::count_if(_particles.begin(), _particles.end(), [](const Particle& p) { return p.alive; }));
}

void CPUParticles3D::_spawn(Particle& p) {
    Vec3 pos(0);
    switch (emission_shape) {
        case EmissionShape::Point: break;
        case EmissionShape::Sphere: {
            Vec3 d = safe_normalize(Vec3(_rand(-1, 1), _rand(-1, 1), _rand(-1, 1)));
            // The cube root spreads distances by volume instead of crowding the centre: a draw of
            // 0.125 lands at half the radius.
            pos = d * emission_sphere_radius * std::cbrt(_rand(0, 1));
            break;
        }
        case EmissionShape::Box:
            pos = Vec3(_rand(-1, 1), _rand(-1, 1), _rand(-1, 1)) * emission_box_extents;
            break;
        case EmissionShape::Ring: {
            Vec3 axis = safe_normalize(emission_ring_axis);
            if (axis == Vec3(0)) axis = {0, 0, 1};
            // An up vector parallel to the axis would define no basis, so a nearly vertical axis
            // uses x instead.
            Mat3 frame = basis_looking_at(axis, std::abs(axis.y) > 0.9f ? Vec3(1, 0, 0) : Vec3(0, 1, 0));
            float a = _rand(0, TAU);
            // Runs from the inner to the outer radius: with radii 1 and 3, a draw of 0.25 gives
            // 0.5 * 2 + 1 = 2.
            float r = std::sqrt(_rand(0, 1)) * (emission_ring_radius - emission_ring_inner_radius) +
                      emission_ring_inner_radius;
            pos = frame * Vec3(std::cos(a) * r, std::sin(a) * r, _rand(-0.5f, 0.5f) * emission_ring_height);
            break;
        }
    }
    // A direction within the spread cone around `direction`.
    Vec3 dir = safe_normalize(direction);
    if (dir == Vec3(0)) dir = {1, 0, 0};
    Mat3 cone = basis_looking_at(dir, std::abs(dir.y) > 0.9f ? Vec3(1, 0, 0) : Vec3(0, 1, 0));
    float polar = deg_to_rad(spread) * _rand(0, 1), az = _rand(0, TAU);
    Vec3 v = cone * Vec3(std::sin(polar) * std::cos(az), std::sin(polar) * std::sin(az), -std::cos(polar));
    v *= _rand(initial_velocity_min, initial_velocity_max);
    // World-space particles take the emitter's transform once, at birth, so moving the emitter
    // later does not drag them along.
    if (!local_coords) {
        Transform3D g = global_transform();
        pos = g.xform(pos);
        v = g.basis * v;
    }
    p.position = pos;
    p.velocity = v;
    p.age = 0;
    p.scale = _rand(scale_amount_min, scale_amount_max);
    p.alive = true;
}

void CPUParticles3D::_step(double dt) {
    if (int(_particles.size()) != std::max(amount, 0)) _particles.resize(std::max(amount, 0));
    // The floor keeps the divisions by life below from dividing by zero.
    double life = std::max(lifetime, 1e-3);
    double before = _cycle;
    if (_emitting && !_cycle_done) _cycle += dt;
    int n = int(_particles.size());
    for (int i = 0; i < n; ++i) {
        Particle& p = _particles[i];
        if (p.alive) {
            p.age += float(dt);
            if (p.age >= life) p.alive = false;
            p.velocity += gravity * float(dt);
            p.position += p.velocity * float(dt);
        }
        if (!_emitting || _cycle_done) continue;
        // Particle i is due at this phase of every cycle.
        double phase = life * (1.0 - explosiveness) * i / std::max(n, 1);
        double cycles_before = std::floor((before - phase) / life), cycles_now = std::floor((_cycle - phase) / life);
        // Due when this step passes the phase itself or a whole lifetime after it. With life 1 and
        // phase 0.25, a step from 1.24 to 1.27 takes the floor from 0 to 1.
        bool due = (before <= phase && _cycle > phase) || (before > phase && cycles_now > cycles_before);
        if (due && (!one_shot || _cycle <= life + phase)) _spawn(p);
    }
    // _cycle then stops but stays past life, so this test repeats each step until the last
    // particle has died. _emitting is cleared before the signal so that a listener can start a new
    // burst.
    if (one_shot && _emitting && _cycle >= life) {
        _cycle_done = true;
        if (alive_count() == 0) {
            _emitting = false;
            finished.emit();
        }
    }
}

void CPUParticles3D::advance(double dt) {
    if (!_warmed) {
        _warmed = true;
        for (double t = preprocess; t > 0; t -= MAX_STEP) _step(std::min(t, MAX_STEP));
    }
    while (dt > 0) {
        double step = std::min(dt, MAX_STEP);
        _step(step);
        dt -= step;
    }
}

void CPUParticles3D::add_to_scene(RenderScene& scene) {
    if (!mesh) return;
    std::vector<const Particle*> alive;
    for (auto& p : _particles)
        if (p.alive) alive.push_back(&p);
    if (alive.empty()) return;
    _multimesh->mesh = mesh;
    if (_multimesh->instance_count() != int(alive.size())) _multimesh->set_instance_count(int(alive.size()));
    for (size_t i = 0; i < alive.size(); ++i) {
        _multimesh->set_instance_transform(int(i), Transform3D(basis_scaled(Vec3(alive[i]->scale)), alive[i]->position));
        _multimesh->set_instance_color(int(i), color);
    }
    DrawItem item = make_item();
    // The positions are already in world space; the node's transform must not be applied again.
    if (!local_coords) item.transform = Transform3D();
    item.multimesh = _multimesh;
    scene.items.push_back(std::move(item));
}

}  // namespace eng
