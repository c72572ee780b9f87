/*
 * Computes easing curves and runs tweens, which are lists of step groups played in turn.
 * Tween::step hands the frame time to the steps of the current group, and each step reports
 * whether it is done and how much time it left. Once the whole group is done, the next one starts
 * in the same call with the remaining time, so short steps do not lose time at frame borders.
 * Setters and callbacks run inside step, so the tween's state can change while it is being
 * advanced.
 */
#include "engine/core/tween.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/node.h"

namespace eng {

namespace {

constexpr double kPi = std::numbers::pi;

// Four parabola pieces sharing one steepness; the added constants lift each piece so that they
// join. The last one ends at 1: (1 - 2.625 / 2.75)² * 7.5625 is 0.015625, plus 0.984375.
double bounce_out(double t) {
    constexpr double n = 7.5625, d = 2.75;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5 / d;
        return n * t * t + 0.75;
    }
    if (t < 2.5 / d) {
        t -= 2.25 / d;
        return n * t * t + 0.9375;
    }
    t -= 2.625 / d;
    return n * t * t + 0.984375;
}

// The "in" form of each transition; out, in-out and out-in follow from it.
double ease_in(Trans trans, double t) {
    switch (trans) {
        case Trans::Linear: return t;
        case Trans::Sine: return 1 - std::cos(t * kPi / 2);
        case Trans::Quad: return t * t;
        case Trans::Cubic: return t * t * t;
        case Trans::Quart: return t * t * t * t;
        case Trans::Quint: return t * t * t * t * t;
        // The power alone would give 2^-10 at t = 0, not 0.
        case Trans::Expo: return t <= 0 ? 0 : std::pow(2.0, 10 * t - 10);
        case Trans::Circ: return 1 - std::sqrt(std::max(0.0, 1 - t * t));
        case Trans::Back: {
            constexpr double s = 1.70158;
            return t * t * ((s + 1) * t - s);
        }
        case Trans::Elastic:
            if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
            return -std::pow(2.0, 10 * t - 10) * std::sin((t * 10 - 10.75) * (2 * kPi / 3));
        case Trans::Bounce: return 1 - bounce_out(1 - t);
    }
    return t;
}

// The in curve turned by half a turn: Quad at t = 0.5 gives 1 - 0.25 = 0.75.
double ease_out(Trans trans, double t) { return 1 - ease_in(trans, 1 - t); }

}  // namespace

double ease_value(Trans trans, Ease ease, double t) {
    t = std::clamp(t, 0.0, 1.0);
    switch (ease) {
        case Ease::In: return ease_in(trans, t);
        case Ease::Out: return ease_out(trans, t);
        // Each half plays a full curve at double speed and half height, and the two meet at 0.5.
        case Ease::InOut: return t < 0.5 ? ease_in(trans, 2 * t) / 2 : 0.5 + ease_out(trans, 2 * t - 1) / 2;
        case Ease::OutIn: return t < 0.5 ? ease_out(trans, 2 * t) / 2 : 0.5 + ease_in(trans, 2 * t - 1) / 2;
    }
    return t;
}

// --- steps ---

bool PropertyTweener::step(double& dt) {
    // A finished step is still called while others in its group run; it then leaves dt whole.
    if (_done) return true;
    if (_delay > 0) {
        if (dt < _delay) {
            _delay -= dt;
            dt = 0;
            return false;
        }
        dt -= _delay;
        _delay = 0;
    }
    if (!_started) {
        _started = true;
        capture_start();
    }
    _elapsed += dt;
    // A duration of 0 ends here on the first step, so the division below is not reached with 0.
    if (_elapsed >= _duration) {
        dt = _elapsed - _duration;
        _done = true;
        // Sets the target itself rather than an interpolated value, so no rounding error remains.
        apply_end();
        return true;
    }
    dt = 0;
    apply(ease_value(_trans, _ease, _elapsed / _duration));
    return false;
}

namespace {

class IntervalTweener final : public Tweener {
public:
    explicit IntervalTweener(double seconds) : _left(seconds) {}
    bool step(double& dt) override {
        if (_left > dt) {
            _left -= dt;
            dt = 0;
            return false;
        }
        dt -= std::max(0.0, _left);
        _left = 0;
        return true;
    }

private:
    double _left;
};

class CallbackTweener final : public Tweener {
public:
    explicit CallbackTweener(std::function<void()> fn) : _fn(std::move(fn)) {}
    bool step(double&) override {
        if (!_called) {
            // Set before the call, so that a callback which leads back here does not run twice.
            _called = true;
            if (_fn) _fn();
        }
        return true;
    }

private:
    std::function<void()> _fn;
    bool _called = false;
};

}  // namespace

// --- the tween ---

Tween::Tween(Node* node) : _node(node) {}

bool Tween::is_valid() const { return !_killed && !_finished && _node.get() != nullptr; }

void Tween::_append(std::unique_ptr<Tweener> step) {
    // Joining needs a last group that has not been passed yet; otherwise the step opens a new
    // group, as the first step does even after parallel().
    const bool alongside = (_parallel_mode || _next_parallel) && !_groups.empty() && _current < _groups.size();
    _next_parallel = false;
    if (alongside)
        _groups.back().push_back(std::move(step));
    else
        _groups.emplace_back().push_back(std::move(step));
}

Tween* Tween::tween_interval(double seconds) {
    _append(std::make_unique<IntervalTweener>(seconds));
    return this;
}

Tween* Tween::tween_callback(std::function<void()> fn) {
    _append(std::make_unique<CallbackTweener>(std::move(fn)));
    return this;
}

Tween* Tween::parallel() {
    _next_parallel = true;
    return this;
}

Tween* Tween::set_parallel(bool on) {
    _parallel_mode = on;
    return this;
}

Tween* Tween::chain() {
    _next_parallel = false;
    // In parallel mode the next step joins the last group, so an empty one is opened for it.
    if (_parallel_mode) _groups.emplace_back();
    return this;
}

Tween* Tween::set_trans(Trans trans) {
    _default_trans = trans;
    return this;
}

Tween* Tween::set_ease(Ease ease) {
    _default_ease = ease;
    return this;
}

bool Tween::step(double dt) {
    if (!is_valid()) return true;
    // Steps call user code, which may kill this tween or free its node: check after each one.
    while (_current < _groups.size()) {
        const size_t group = _current;
        bool group_done = true;
        double left_over = dt;
        // Indexed afresh on each pass because a callback may append steps, which can move the
        // vectors.
        for (size_t i = 0; i < _groups[group].size(); ++i) {
            double budget = dt;
            bool done = _groups[group][i]->step(budget);
            if (!is_valid()) return true;
            if (done)
                left_over = std::min(left_over, budget);
            else
                group_done = false;
        }
        if (!group_done) return false;
        ++_current;
        // The slowest step decides what is left: with dt = 0.25, an interval of 0.1 beside a
        // callback leaves 0.15 for the next group.
        dt = left_over;
    }
    // Set before the signal, so handlers already see is_valid() as false.
    _finished = true;
    finished.emit();
    return true;
}

}  // namespace eng
