#pragma once
// Tweens: timed sequences of property changes, pauses and calls, bound to a node.
//
//   Tween* t = node->create_tween();
//   t->tween_property([=] { return panel->alpha; }, [=](float a) { panel->alpha = a; }, 1.0f, 0.3)
//       .set_trans(Trans::Sine).set_ease(Ease::Out);
//   t->parallel()->tween_property(...);          // runs alongside the previous step
//   t->tween_interval(0.5);
//   t->tween_callback([=] { panel->hide(); });
//
// A tween starts on the frame it is made, steps after the nodes have processed and runs only when
// its node may process (so it stops with the paused tree unless the node processes always). It is
// deleted once finished or killed, or when its node is freed: keep a Ref<Tween>, not the pointer.
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/signal.h"

namespace eng {

class Node;
class SceneTree;

enum class Trans { Linear, Sine, Quad, Cubic, Quart, Quint, Expo, Circ, Back, Elastic, Bounce };
enum class Ease { In, Out, InOut, OutIn };

// The eased fraction at t in [0, 1]: 0 at t = 0, 1 at t = 1 (back and elastic overshoot between).
double ease_value(Trans trans, Ease ease, double t);

// Interpolation of tweened values: a member lerp() when the type has one (colours), else a + (b - a) * k.
template <class T>
T tween_lerp(const T& a, const T& b, double k) {
    if constexpr (requires { a.lerp(b, float(k)); })
        return a.lerp(b, float(k));
    else if constexpr (std::is_arithmetic_v<T>)
        return T(a + (b - a) * k);
    else
        return a + (b - a) * float(k);
}

// One step of a tween. step() uses up time from dt and returns true once finished, leaving in dt
// the time it did not need.
class Tweener {
public:
    virtual ~Tweener() = default;
    virtual bool step(double& dt) = 0;
};

class PropertyTweener : public Tweener {
public:
    PropertyTweener& set_trans(Trans trans) {
        _trans = trans;
        return *this;
    }
    PropertyTweener& set_ease(Ease ease) {
        _ease = ease;
        return *this;
    }
    // Waits this long before reading the start value and moving.
    PropertyTweener& set_delay(double seconds) {
        _delay = seconds;
        return *this;
    }
    bool step(double& dt) override;

protected:
    PropertyTweener(double duration, Trans trans, Ease ease) : _duration(duration), _trans(trans), _ease(ease) {}
    virtual void capture_start() = 0;
    virtual void apply(double k) = 0;
    virtual void apply_end() = 0;

private:
    double _duration;
    Trans _trans;
    Ease _ease;
    double _delay = 0;
    double _elapsed = 0;
    bool _started = false;
    bool _done = false;
};

template <class T>
class ValueTweener final : public PropertyTweener {
public:
    ValueTweener(std::function<T()> get, std::function<void(const T&)> set, T target, double duration, Trans trans,
                 Ease ease)
        : PropertyTweener(duration, trans, ease), _get(std::move(get)), _set(std::move(set)), _to(std::move(target)) {}

private:
    void capture_start() override { _from = _get(); }
    void apply(double k) override { _set(tween_lerp(_from, _to, k)); }
    void apply_end() override { _set(_to); }

    std::function<T()> _get;
    std::function<void(const T&)> _set;
    T _from{};
    T _to;
};

class Tween : public Object {
public:
    // Moves a value from what getter returns when the step starts to target over duration seconds.
    template <class Get, class Set>
    PropertyTweener& tween_property(Get getter, Set setter, std::decay_t<std::invoke_result_t<Get>> target,
                                    double duration) {
        using T = std::decay_t<std::invoke_result_t<Get>>;
        auto step = std::make_unique<ValueTweener<T>>(std::move(getter), std::move(setter), std::move(target),
                                                      duration, _default_trans, _default_ease);
        auto& ref = *step;
        _append(std::move(step));
        return ref;
    }
    Tween* tween_interval(double seconds);
    Tween* tween_callback(std::function<void()> fn);

    // The next step runs alongside the previous one instead of after it.
    Tween* parallel();
    // Every following step runs alongside the previous one (until chain() or set_parallel(false)).
    Tween* set_parallel(bool on = true);
    // The next step runs after everything before it, even in parallel mode.
    Tween* chain();
    // Defaults for the property steps added afterwards (linear, in-out to begin with).
    Tween* set_trans(Trans trans);
    Tween* set_ease(Ease ease);

    // Stops for good, without emitting finished.
    void kill() { _killed = true; }
    // Neither finished, killed nor orphaned by its node.
    bool is_valid() const;
    bool is_running() const { return is_valid(); }
    Node* node() const { return _node.get(); }

    Signal<> finished;

private:
    friend class SceneTree;
    // Advances the tween by dt; returns true when the tween is over.
    bool step(double dt);
    explicit Tween(Node* node);
    void _append(std::unique_ptr<Tweener> step);

    Ref<Node> _node;
    std::vector<std::vector<std::unique_ptr<Tweener>>> _groups;  // groups run in turn, a group's steps together
    size_t _current = 0;
    bool _parallel_mode = false;
    bool _next_parallel = false;
    Trans _default_trans = Trans::Linear;
    Ease _default_ease = Ease::InOut;
    bool _killed = false;
    bool _finished = false;
};

}  // namespace eng
