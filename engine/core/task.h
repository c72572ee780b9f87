#pragma once
// Coroutine tasks: sequences that wait on frames, timers and signals.
//
//   eng::Task<void> Door::open_slowly() {
//       co_await eng::wait(0.5);
//       auto hit = co_await eng::wait_signal(sensor->triggered, 2.0);  // arguments, or nothing on timeout
//       int n = co_await count_visitors();                               // awaiting another Task<int>
//   }
//   door->start(door->open_slowly());
//
// A task runs inside Node::start() up to its first wait. It belongs to that node: when the node is
// freed the task is destroyed where it waits (its locals are destroyed) and never resumed. A node
// freed while its own task is running loses the task at the task's next wait.
#include <coroutine>
#include <cstdlib>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

#include "engine/core/object.h"
#include "engine/core/signal.h"

namespace eng {

class Node;

// One started task with every task it awaits; its owner node keeps it alive.
struct TaskState {
    std::coroutine_handle<> root;
    Node* owner = nullptr;
    std::weak_ptr<const void> owner_life;

    TaskState() = default;
    TaskState(const TaskState&) = delete;
    TaskState& operator=(const TaskState&) = delete;
    ~TaskState() {
        if (root) root.destroy();
    }
};

namespace detail {

struct TaskPromiseBase {
    std::weak_ptr<TaskState> state;
    std::coroutine_handle<> continuation;  // the task awaiting this one, if any

    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        template <class P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
            auto next = h.promise().continuation;
            return next ? next : std::noop_coroutine();
        }
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    // Game code reports failures without exceptions; one escaping a task is a bug.
    void unhandled_exception() noexcept { std::abort(); }
};

// Resumes a suspended frame of a task if the task still exists.
struct Resumer {
    std::weak_ptr<TaskState> state;
    std::coroutine_handle<> frame;
    void operator()() const;
};

template <class P>
Resumer resumer_for(std::coroutine_handle<P> h) {
    static_assert(std::is_base_of_v<TaskPromiseBase, P>, "eng awaiters work inside eng::Task only");
    return Resumer{h.promise().state, h};
}

// Resumes frame (of the task held by state) and, once the task is over, lets its owner drop it.
void run_task(const std::shared_ptr<TaskState>& state, std::coroutine_handle<> frame);
void resume_next_frame(Resumer r, bool physics);
// Resumes after seconds of the tree's clock; with a token, only while the token exists.
void resume_after(Resumer r, double seconds, bool process_always, const Object* token = nullptr);
// Resumes at the end of the frame if the token still exists (a signal that is gone will never fire).
void resume_deferred(Resumer r, std::weak_ptr<const void> token);

template <class T>
struct TaskPromise;

}  // namespace detail

template <class T = void>
class [[nodiscard]] Task {
public:
    using promise_type = detail::TaskPromise<T>;
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : _h(h) {}
    Task(Task&& other) noexcept : _h(std::exchange(other._h, {})) {}
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            if (_h) _h.destroy();
            _h = std::exchange(other._h, {});
        }
        return *this;
    }
    ~Task() {
        if (_h) _h.destroy();
    }

    bool valid() const { return bool(_h); }
    // Gives the frame away (Node::start takes it this way).
    Handle release() { return std::exchange(_h, {}); }

    // Awaiting a task runs it inside the awaiting one and gives its result.
    bool await_ready() const noexcept { return !_h || _h.done(); }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> awaiting) noexcept {
        _h.promise().continuation = awaiting;
        _h.promise().state = awaiting.promise().state;
        return _h;
    }
    T await_resume() {
        if constexpr (!std::is_void_v<T>) return std::move(*_h.promise().value);
    }

private:
    Handle _h;
};

namespace detail {

template <class T>
struct TaskPromise : TaskPromiseBase {
    std::optional<T> value;
    Task<T> get_return_object() { return Task<T>(std::coroutine_handle<TaskPromise>::from_promise(*this)); }
    void return_value(T v) { value.emplace(std::move(v)); }
};

template <>
struct TaskPromise<void> : TaskPromiseBase {
    Task<void> get_return_object() { return Task<void>(std::coroutine_handle<TaskPromise>::from_promise(*this)); }
    void return_void() {}
};

struct FrameAwaiter {
    bool physics;
    bool await_ready() const noexcept { return false; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) {
        resume_next_frame(resumer_for(h), physics);
    }
    void await_resume() const noexcept {}
};

struct TimeAwaiter {
    double seconds;
    bool process_always;
    bool await_ready() const noexcept { return false; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) {
        resume_after(resumer_for(h), seconds, process_always);
    }
    void await_resume() const noexcept {}
};

template <class... Args>
class SignalAwaiter {
public:
    using Result = std::optional<std::tuple<std::decay_t<Args>...>>;

    SignalAwaiter(Signal<Args...>& signal, double timeout, bool process_always)
        : _signal(&signal), _timeout(timeout), _process_always(process_always) {}

    bool await_ready() const noexcept { return false; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) {
        Resumer resume = resumer_for(h);
        // Every way out is owned by the token, which lives in the waiting frame: whichever comes
        // first resumes the task, and the frame's awaiter (token included) is gone after.
        _signal->connect_watching(
            _token.get(),
            [this, resume](Args... args) {
                _result.emplace(args...);
                resume();
            },
            CONNECT_ONE_SHOT, [token = _token->life(), resume] { resume_deferred(resume, token); });
        if (_timeout > 0) resume_after(resume, _timeout, _process_always, _token.get());
    }
    Result await_resume() { return std::move(_result); }

private:
    Signal<Args...>* _signal;
    double _timeout;
    bool _process_always;
    Result _result;
    std::unique_ptr<Object> _token = std::make_unique<Object>();
};

}  // namespace detail

// Resumes at the start of the next process step (paused or not).
inline detail::FrameAwaiter next_frame() { return {false}; }
// Resumes at the start of the next physics tick (paused or not).
inline detail::FrameAwaiter physics_frame() { return {true}; }
// Resumes after seconds of process time; the clock stops while the tree is paused unless process_always.
inline detail::TimeAwaiter wait(double seconds, bool process_always = false) { return {seconds, process_always}; }
// Resumes with the signal's arguments when it is emitted, or with nothing after timeout seconds
// (timeout <= 0: no time limit) or at the end of the frame in which the signal is destroyed.
// The timeout clock follows the tree's pause like wait().
template <class... Args>
detail::SignalAwaiter<Args...> wait_signal(Signal<Args...>& signal, double timeout = 0, bool process_always = false) {
    return detail::SignalAwaiter<Args...>(signal, timeout, process_always);
}

}  // namespace eng
