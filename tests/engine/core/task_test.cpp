/*
 * Tests coroutine tasks started on a node: each kind of wait, results passed between tasks, and
 * what happens when the owner, the signal or the whole tree goes away during a wait. start runs
 * the task up to its first wait, and later frames or emissions resume it. Probe collects
 * resumptions, log lines and the destruction of Guard locals, which shows whether a task's frame
 * was really torn down. A shared table of wait kinds runs through the same life-cycle tests.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/scene_tree.h"
#include "engine/core/task.h"

namespace {

using eng::Node;
using eng::Ref;
using eng::SceneTree;
using eng::Signal;
using eng::Task;

// Counts its destructions, to see that a task's locals go when the task is destroyed.
struct Guard {
    int* destroyed;
    explicit Guard(int* d) : destroyed(d) {}
    ~Guard() { ++*destroyed; }
};

// Lives outside the coroutines, so it can still be read after their frames are gone.
struct Probe {
    int destroyed = 0;
    int resumed = 0;
    std::vector<std::string> log;
};

enum class Wait { NextFrame, PhysicsFrame, Seconds, SecondsAlways, SignalForever, SignalWithTimeout, ChildTask };

struct Emitter : Node {
    Signal<int, std::string> fired;
};

Task<void> child_waits(Probe* probe) {
    Guard g(&probe->destroyed);
    co_await eng::wait(0.5);
    probe->log.push_back("child resumed");
}

// Waits once in the chosen way. resumed goes up only if the wait comes back, while the guard
// counts in both endings: running to the end or being destroyed during the wait.
Task<void> waits_once(Probe* probe, Wait how, Emitter* emitter) {
    Guard g(&probe->destroyed);
    switch (how) {
        case Wait::NextFrame: co_await eng::next_frame(); break;
        case Wait::PhysicsFrame: co_await eng::physics_frame(); break;
        case Wait::Seconds: co_await eng::wait(0.5); break;
        case Wait::SecondsAlways: co_await eng::wait(0.5, true); break;
        case Wait::SignalForever: co_await eng::wait_signal(emitter->fired); break;
        case Wait::SignalWithTimeout: co_await eng::wait_signal(emitter->fired, 0.5); break;
        case Wait::ChildTask: co_await child_waits(probe); break;
    }
    ++probe->resumed;
}

struct WaitCase {
    Wait how;
    const char* name;
    int guards;  // locals that a destroyed task must destroy
};
// The child task has 2 guards because the waiting parent and the child each hold one, and
// destroying the outer task must take the inner one with it.
const WaitCase kWaits[] = {
    {Wait::NextFrame, "next_frame", 1},          {Wait::PhysicsFrame, "physics_frame", 1},
    {Wait::Seconds, "wait", 1},                  {Wait::SecondsAlways, "wait always", 1},
    {Wait::SignalForever, "wait_signal", 1},     {Wait::SignalWithTimeout, "wait_signal timeout", 1},
    {Wait::ChildTask, "child task", 2},
};

void run_frames(SceneTree& tree, Emitter* emitter, int frames) {
    for (int i = 0; i < frames; ++i) {
        // Time moves before the emission, so a signal wait is resumed by the emission of the first
        // frame, well before its 0.5 s timeout.
        tree.advance(0.1);
        if (emitter) emitter->fired.emit(i, "x");
    }
}

// A tree with a node whose task waits in the given way.
struct WaitingTask {
    // The tree has to stay the first member: the initialisers of owner and emitter below use it,
    // and members are initialised in order of declaration.
    SceneTree tree;
    Node* owner = tree.root()->add_new_child<Node>("Owner");
    Emitter* emitter = tree.root()->add_new_child<Emitter>();
    Probe probe;
    explicit WaitingTask(Wait how) { owner->start(waits_once(&probe, how, emitter)); }
};

TEST(Task, EachWaitResumesOnce) {
    for (const WaitCase& c : kWaits) {
        WaitingTask w(c.how);
        EXPECT_EQ(w.probe.resumed, 0) << c.name;
        EXPECT_EQ(w.owner->task_count(), 1) << c.name;
        // Ten frames make 1 s, twice the longest wait, and emit ten times. A wait that stayed
        // registered after resuming would show up as a second resumption or a lasting task.
        run_frames(w.tree, w.emitter, 10);
        EXPECT_EQ(w.probe.resumed, 1) << c.name;
        EXPECT_EQ(w.probe.destroyed, c.guards) << c.name;
        EXPECT_EQ(w.owner->task_count(), 0) << c.name;
    }
}

TEST(Task, OwnerFreedWhileWaitingIsNeverResumed) {
    for (const WaitCase& c : kWaits) {
        WaitingTask w(c.how);
        EXPECT_EQ(w.probe.destroyed, 0) << c.name;
        // Only the owner goes. The emitter stays and keeps emitting below, so a leftover
        // connection or timer would try to resume a destroyed task.
        w.owner->queue_free();
        w.tree.flush_end_of_frame();
        EXPECT_EQ(w.probe.destroyed, c.guards) << c.name;
        run_frames(w.tree, w.emitter, 10);
        EXPECT_EQ(w.probe.resumed, 0) << c.name;
        EXPECT_TRUE(w.probe.log.empty()) << c.name;
    }
}

Task<void> frees_its_owner(Probe* probe, Node* owner) {
    Guard g(&probe->destroyed);
    probe->log.push_back("before");
    // Destroys the node that owns this very task while its body is running, so the frame cannot be
    // destroyed on the spot.
    owner->parent()->remove_child(owner).reset();
    probe->log.push_back("after free");  // still runs: the task goes at its next wait
    // The task ends here instead of waiting. The guard is therefore already counted when start
    // returns, and the last line is never logged.
    co_await eng::next_frame();
    probe->log.push_back("resumed");
}

TEST(Task, OwnerFreedByItsOwnTaskGoesAtTheNextWait) {
    SceneTree tree;
    auto* owner = tree.root()->add_new_child<Node>("Owner");
    Probe probe;
    owner->start(frees_its_owner(&probe, owner));
    EXPECT_EQ(probe.log, (std::vector<std::string>{"before", "after free"}));
    EXPECT_EQ(probe.destroyed, 1);
    run_frames(tree, nullptr, 3);
    EXPECT_EQ(probe.log.size(), 2u);
}

Task<int> add_later(int a, int b) {
    co_await eng::next_frame();
    co_return a + b;
}

Task<std::string> describe(Probe* probe) {
    int n = co_await add_later(2, 3);
    probe->log.push_back("sum " + std::to_string(n));
    int m = co_await add_later(n, 10);
    co_return "total " + std::to_string(m);
}

Task<void> outer(Probe* probe) {
    probe->log.push_back(co_await describe(probe));
}

TEST(Task, AwaitingATaskGivesItsResult) {
    SceneTree tree;
    auto* owner = tree.root()->add_new_child<Node>();
    Probe probe;
    owner->start(outer(&probe));
    EXPECT_TRUE(probe.log.empty());
    // This frame finishes the first add_later with 5; describe logs it and at once begins the
    // second. A next_frame wait begun during a frame must not end in that same frame, so the total
    // of 5 + 10 comes one advance later.
    tree.advance(0.016);
    EXPECT_EQ(probe.log, (std::vector<std::string>{"sum 5"}));
    tree.advance(0.016);
    EXPECT_EQ(probe.log, (std::vector<std::string>{"sum 5", "total 15"}));
    EXPECT_EQ(owner->task_count(), 0);
}

Task<void> no_wait(Probe* probe) {
    ++probe->resumed;
    co_return;
}

TEST(Task, ATaskThatNeverWaitsFinishesInsideStart) {
    // The node is in no tree: a task that does not wait needs no frames and leaves nothing behind
    // in the node's count.
    Node owner;
    Probe probe;
    owner.start(no_wait(&probe));
    EXPECT_EQ(probe.resumed, 1);
    EXPECT_EQ(owner.task_count(), 0);
}

Task<void> takes_signal(Emitter* emitter, double timeout, std::optional<std::tuple<int, std::string>>* out,
                        bool* done) {
    *out = co_await eng::wait_signal(emitter->fired, timeout);
    *done = true;
}

TEST(Task, WaitSignalGivesTheArgumentsOrNothing) {
    struct Case {
        double timeout;
        int emit_at_frame;  // frames of 0.1 s; -1: never
        bool got_args;
        int done_at_frame;
    };
    // A timeout of 0 means no time limit, as the last row shows. With 0.25 s the time is 0.1, 0.2,
    // then 0.3, so the wait ends empty on frame 3 and the emission on frame 5 finds nobody. An
    // emission resumes the task at once, hence done in the same frame.
    const Case cases[] = {{0, 2, true, 2}, {1.0, 2, true, 2}, {0.25, 5, false, 3}, {0, -1, false, -1}};
    for (const Case& c : cases) {
        SceneTree tree;
        auto* owner = tree.root()->add_new_child<Node>();
        auto* emitter = tree.root()->add_new_child<Emitter>();
        std::optional<std::tuple<int, std::string>> result;
        bool done = false;
        int done_at = -1;
        owner->start(takes_signal(emitter, c.timeout, &result, &done));
        for (int frame = 1; frame <= 8; ++frame) {
            tree.advance(0.1);
            if (frame == c.emit_at_frame) emitter->fired.emit(42, "hello");
            // Keeps the first frame at which the task was seen done; later frames must not
            // overwrite it.
            if (done && done_at < 0) done_at = frame;
        }
        EXPECT_EQ(done_at, c.done_at_frame) << c.timeout;
        EXPECT_EQ(result.has_value(), c.got_args) << c.timeout;
        if (c.got_args && result) {
            EXPECT_EQ(std::get<0>(*result), 42);
            EXPECT_EQ(std::get<1>(*result), "hello");
        }
        // The other way out no longer resumes it: a later emission changes nothing.
        emitter->fired.emit(1, "late");
        tree.advance(1.0);
        // In the last case the late emission is what ends the wait, so there too no connection may
        // remain.
        EXPECT_EQ(emitter->fired.connection_count(), 0) << c.timeout;
    }
}

TEST(Task, WaitSignalGivesNothingWhenTheSignalIsGone) {
    SceneTree tree;
    auto* owner = tree.root()->add_new_child<Node>();
    auto* emitter = tree.root()->add_new_child<Emitter>();
    std::optional<std::tuple<int, std::string>> result;
    bool done = false;
    owner->start(takes_signal(emitter, 0, &result, &done));
    // There is no timeout and no emission, so the destruction of the signal is the one thing that
    // can end this wait. The task must then resume with an empty result instead of hanging.
    emitter->queue_free();
    tree.advance(0.1);
    EXPECT_TRUE(done);
    EXPECT_FALSE(result);
    EXPECT_EQ(owner->task_count(), 0);
}

TEST(Task, WaitingOnItsOwnSignalWhenFreed) {
    SceneTree tree;
    auto* owner = tree.root()->add_new_child<Emitter>();
    std::optional<std::tuple<int, std::string>> result;
    bool done = false;
    owner->start(takes_signal(owner, 0, &result, &done));
    // The signal dies with the task's owner here. Unlike in the test before, its end must not
    // resume the task, whose node is going too.
    owner->queue_free();
    tree.advance(0.1);
    tree.advance(0.1);
    EXPECT_FALSE(done);
}

Task<void> counts_seconds(double seconds, bool always, bool* done) {
    co_await eng::wait(seconds, always);
    *done = true;
}

TEST(Task, WaitFollowsThePause) {
    struct Case {
        bool process_always;
        bool paused;
        bool done;
    };
    // Five frames of 0.1 s exceed the 0.3 s wait, so it fails to finish only where the pause holds
    // it back: paused and not process_always.
    const Case cases[] = {{false, false, true}, {false, true, false}, {true, true, true}, {true, false, true}};
    for (const Case& c : cases) {
        SceneTree tree;
        auto* owner = tree.root()->add_new_child<Node>();
        tree.set_paused(c.paused);
        bool done = false;
        owner->start(counts_seconds(0.3, c.process_always, &done));
        run_frames(tree, nullptr, 5);
        EXPECT_EQ(done, c.done) << c.process_always << c.paused;
    }
}

Task<void> counts_frames(int* frames) {
    // Never returns by itself; it ends when its task is destroyed along with the owner.
    for (;;) {
        co_await eng::next_frame();
        ++*frames;
    }
}

TEST(Task, NextFrameResumesOncePerFrameEvenWhenPaused) {
    SceneTree tree;
    auto* owner = tree.root()->add_new_child<Node>();
    // Even an owner that the pause stops from processing gets its frames: next_frame follows the
    // tree's frames, not the node's mode.
    owner->set_process_mode(eng::ProcessMode::Pausable);
    tree.set_paused(true);
    int frames = 0;
    owner->start(counts_frames(&frames));
    run_frames(tree, nullptr, 4);
    EXPECT_EQ(frames, 4);
}

TEST(Task, TreeDestroyedWithWaitingTasks) {
    // Declared outside the block so that the guards can still count into it while the tree is
    // being destroyed.
    Probe probe;
    {
        SceneTree tree;
        auto* emitter = tree.root()->add_new_child<Emitter>();
        for (const WaitCase& c : kWaits) tree.root()->add_new_child<Node>()->start(waits_once(&probe, c.how, emitter));
    }
    EXPECT_EQ(probe.resumed, 0);
    // Six kinds of wait hold one guard each and the child task holds two, which makes 8.
    EXPECT_EQ(probe.destroyed, 8);
}

}  // namespace
