/*
 * Starts coroutine tasks on a node and resumes them when a frame signal, timer or deferred call
 * comes round. The node holds the TaskState that owns the frames, while waits keep weak
 * references, so a late wake-up finds nothing to resume once the state is gone. Wake-ups pass
 * through run_task, which lets the owner drop a finished task.
 */
#include "engine/core/task.h"

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene_tree.h"

namespace eng {

namespace detail {

namespace {
SceneTree* tree_for(const std::weak_ptr<TaskState>& weak) {
    auto state = weak.lock();
    // The raw owner pointer is read only after owner_life shows that the node still exists.
    if (state && !state->owner_life.expired() && state->owner->tree()) return state->owner->tree();
    return SceneTree::current();
}
}  // namespace

void run_task(const std::shared_ptr<TaskState>& state, std::coroutine_handle<> frame) {
    // Holding the state keeps the frames alive while they run, even if the owner is freed meanwhile;
    // in that case the last holder is this one and the task is destroyed where it now waits.
    std::shared_ptr<TaskState> keep = state;
    frame.resume();
    // Tests root rather than frame, which may be a nested task whose caller has yet to finish.
    if (keep->root.done() && !keep->owner_life.expired()) keep->owner->_forget_task(keep.get());
}

void Resumer::operator()() const {
    if (auto s = state.lock()) run_task(s, frame);
}

void resume_next_frame(Resumer r, bool physics) {
    SceneTree* tree = tree_for(r.state);
    if (!tree) {
        log_error("task: waiting for a frame without a scene tree");
        return;
    }
    (physics ? tree->physics_frame : tree->process_frame).connect(std::move(r), CONNECT_ONE_SHOT);
}

void resume_after(Resumer r, double seconds, bool process_always, const Object* token) {
    SceneTree* tree = tree_for(r.state);
    if (!tree) {
        log_error("task: waiting for time without a scene tree");
        return;
    }
    tree->create_timer(seconds, process_always)->timeout.connect(token, std::move(r), CONNECT_ONE_SHOT);
}

void resume_deferred(Resumer r, std::weak_ptr<const void> token) {
    call_deferred([r = std::move(r), token = std::move(token)] {
        if (!token.expired()) r();
    });
}

}  // namespace detail

void Node::start(Task<void> task) {
    auto frame = task.release();
    if (!frame) return;
    auto state = std::make_shared<TaskState>();
    state->root = frame;
    state->owner = this;
    state->owner_life = life();
    // Set before the first run, because awaiters copy it from the promise to build their Resumer.
    frame.promise().state = state;
    // Stored before running, since a task that never waits is forgotten inside run_task.
    _tasks.push_back(state);
    detail::run_task(state, frame);
}

void Node::_forget_task(TaskState* state) {
    std::erase_if(_tasks, [state](const std::shared_ptr<TaskState>& s) { return s.get() == state; });
}

}  // namespace eng
