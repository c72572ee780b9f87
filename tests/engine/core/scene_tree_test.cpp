/*
 * Checks the node tree from outside: tests build small trees, drive them with step_process,
 * physics_tick, advance or flush_end_of_frame, and compare what the nodes did with an expected
 * order. Most observation goes through a string log that nodes append to from their callbacks.
 * Much of the behaviour turns on timing: queued frees, scene changes and deferred calls take
 * effect at the end-of-frame flush, not where they are requested. Tests with several variants of
 * one rule run a table of cases, each on a fresh tree.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene_tree.h"

namespace {

using eng::Node;
using eng::ProcessMode;
using eng::Ref;
using eng::SceneTree;
using Log = std::vector<std::string>;

// Turns each callback into a line "event name" in a log owned by the test. The node holds a bare
// pointer, so the tests declare the log before the tree; it is then destroyed after the nodes that
// write to it.
struct Recorder : Node {
    Log* log;
    Recorder(std::string name, Log* l) : Node(std::move(name)), log(l) {}
    void enter_tree() override { log->push_back("enter " + name()); }
    void ready() override { log->push_back("ready " + name()); }
    void exit_tree() override { log->push_back("exit " + name()); }
    void process(double) override { log->push_back("process " + name()); }
    void physics_process(double) override { log->push_back("physics " + name()); }
};

int count(const Log& log, const std::string& line) { return int(std::count(log.begin(), log.end(), line)); }

TEST(SceneTree, EnterTopDownReadyBottomUpExitChildrenFirst) {
    Log log;
    SceneTree tree;
    auto a = std::make_unique<Recorder>("A", &log);
    // B is attached while A is still outside the tree, so neither has been entered yet. Adding A
    // below must bring in the whole subtree: enter runs parent first, ready runs child first, so A
    // can rely on B being ready.
    a->add_new_child<Recorder>("B", &log);
    Node* raw = tree.root()->add_child(std::move(a));
    EXPECT_EQ(log, (Log{"enter A", "enter B", "ready B", "ready A"}));
    log.clear();
    // remove_child hands the ownership back, and reset() frees the subtree at once instead of
    // leaving it detached.
    tree.root()->remove_child(raw).reset();
    EXPECT_EQ(log, (Log{"exit B", "exit A"}));
}

TEST(SceneTree, ProcessesInTreeOrderThenByPriority) {
    Log log;
    SceneTree tree;
    auto* a = tree.root()->add_new_child<Recorder>("A", &log);
    a->add_new_child<Recorder>("A1", &log);
    auto* b = tree.root()->add_new_child<Recorder>("B", &log);
    // Drops the enter and ready lines from building the tree, so the comparison sees processing
    // alone.
    log.clear();
    tree.step_process(0.016);
    EXPECT_EQ(log, (Log{"process A", "process A1", "process B"}));

    log.clear();
    // A lower priority runs earlier and outranks tree order. A and A1 still share a priority and
    // keep their tree order between them.
    b->set_process_priority(-1);
    tree.step_process(0.016);
    EXPECT_EQ(log, (Log{"process B", "process A", "process A1"}));

    // A structural change after priorities were sorted is seen on the next step.
    log.clear();
    // With equal priorities again, B can come first only through its new position as child 0. The
    // physics pass must see the move as well.
    b->set_process_priority(0);
    tree.root()->move_child(b, 0);
    tree.physics_tick();
    EXPECT_EQ(log, (Log{"physics B", "physics A", "physics A1"}));
}

TEST(SceneTree, ProcessModesUnderPause) {
    struct Case {
        ProcessMode parent, child;
        bool paused;
        bool child_runs;
    };
    // The child's own mode decides unless it is Inherit, in which case the parent's applies:
    // Always under a Disabled parent runs, Inherit under it does not. With Inherit on both, the
    // node behaves as Pausable, running in the first row and stopping under pause in the second.
    const Case cases[] = {
        {ProcessMode::Inherit, ProcessMode::Inherit, false, true},
        {ProcessMode::Inherit, ProcessMode::Inherit, true, false},
        {ProcessMode::Pausable, ProcessMode::Inherit, true, false},
        {ProcessMode::Always, ProcessMode::Inherit, true, true},
        {ProcessMode::Always, ProcessMode::Pausable, true, false},
        {ProcessMode::Pausable, ProcessMode::Always, true, true},
        {ProcessMode::WhenPaused, ProcessMode::Inherit, true, true},
        {ProcessMode::WhenPaused, ProcessMode::Inherit, false, false},
        {ProcessMode::Disabled, ProcessMode::Inherit, false, false},
        {ProcessMode::Disabled, ProcessMode::Inherit, true, false},
        {ProcessMode::Disabled, ProcessMode::Always, true, true},
        {ProcessMode::Always, ProcessMode::Disabled, false, false},
    };
    for (const Case& c : cases) {
        Log log;
        SceneTree tree;
        auto* parent = tree.root()->add_new_child<Node>("P");
        parent->set_process_mode(c.parent);
        auto* child = parent->add_new_child<Recorder>("C", &log);
        child->set_process_mode(c.child);
        tree.set_paused(c.paused);
        // One advance of 1/60 s is expected to give one process call and one physics call, which
        // is why both counts below are 1 or 0.
        tree.advance(1.0 / 60);
        EXPECT_EQ(count(log, "process C"), c.child_runs ? 1 : 0)
            << int(c.parent) << "/" << int(c.child) << " paused " << c.paused;
        EXPECT_EQ(count(log, "physics C"), c.child_runs ? 1 : 0);
        // The query must agree with what the walk really did.
        EXPECT_EQ(child->can_process(), c.child_runs);
    }
}

TEST(SceneTree, SwitchedOffProcessingIsSkipped) {
    Log log;
    SceneTree tree;
    auto* a = tree.root()->add_new_child<Recorder>("A", &log);
    // The switch covers process alone; the physics callback still has to run.
    a->set_process(false);
    tree.advance(1.0 / 60);
    EXPECT_EQ(count(log, "process A"), 0);
    EXPECT_EQ(count(log, "physics A"), 1);
}

// A node that frees another one (or itself) when it processes; order of children: First, Killer, Last.
TEST(SceneTree, QueueFreeDuringProcessing) {
    struct Killer : Node {
        std::string victim_path;
        void process(double) override {
            // The path is resolved on each call, so a victim that is already gone gives null and
            // is skipped.
            if (Node* v = get_node(victim_path)) v->queue_free();
        }
    };
    struct Case {
        std::string victim;          // path from the killer
        std::vector<std::string> gone;  // names freed at the end of the frame
        std::vector<std::string> processed;
    };
    // A queued node stops being processed at once, together with what is below it, though it stays
    // in memory until the flush. For ".." the walk has done First when Killer queues Parent, so
    // KillerChild and Last are dropped. Killer is no Recorder and so does not appear in the lists.
    const Case cases[] = {
        {".", {"Killer", "KillerChild"}, {"First", "Last"}},  // itself: its child no longer runs
        {"..", {"Parent"}, {"First"}},                        // its parent: nothing below it runs on
        {"../Last", {"Last"}, {"First", "KillerChild"}},      // a later sibling
        {"../First", {"First"}, {"First", "KillerChild", "Last"}},  // an earlier one, already processed
    };
    for (const Case& c : cases) {
        Log log;
        SceneTree tree;
        auto* parent = tree.root()->add_new_child<Node>("Parent");
        parent->add_new_child<Recorder>("First", &log);
        auto* killer = parent->add_new_child<Killer>();
        killer->set_name("Killer");
        killer->victim_path = c.victim;
        killer->add_new_child<Recorder>("KillerChild", &log);
        parent->add_new_child<Recorder>("Last", &log);
        log.clear();

        tree.step_process(0.016);
        // Keeps the process lines and cuts off the 8 characters of "process ", leaving names to
        // compare.
        Log processed;
        for (auto& line : log)
            if (line.rfind("process ", 0) == 0) processed.push_back(line.substr(8));
        EXPECT_EQ(processed, c.processed) << c.victim;

        // The queued nodes are destroyed here; before this call they could still be found by name.
        tree.flush_end_of_frame();
        for (const auto& name : c.gone) EXPECT_EQ(tree.root()->find_child(name), nullptr) << c.victim << " " << name;
        tree.advance(0.016);  // nothing dangling is walked afterwards
    }
}

TEST(SceneTree, ImmediateRemovalDuringProcessingIsSafe) {
    struct Remover : Node {
        Node* victim = nullptr;
        void process(double) override {
            // Frees the victim in the middle of the walk, not at the flush. V comes after the
            // remover in tree order, so the walk was about to reach a node that no longer exists.
            if (victim) victim->parent()->remove_child(victim).reset();
            // process may run again on a later step, and the pointer would then refer to a freed
            // node.
            victim = nullptr;
        }
    };
    Log log;
    SceneTree tree;
    auto* remover = tree.root()->add_new_child<Remover>();
    remover->victim = tree.root()->add_new_child<Recorder>("V", &log);
    tree.advance(0.016);
    EXPECT_EQ(count(log, "process V"), 0);
    EXPECT_EQ(count(log, "exit V"), 1);
}

TEST(SceneTree, QueueFreeOutsideTheTreeFreesAtTheEndOfTheFrame) {
    SceneTree tree;
    auto detached = std::make_unique<Node>("D");
    // The Ref turns false when its node is destroyed, so the test can ask about the child without
    // touching freed memory.
    Ref<Node> child = detached->add_new_child<Node>("C");
    child->queue_free();
    EXPECT_TRUE(child);
    // The detached parent never joined this tree, yet its queued child is freed by the flush and
    // removed from the parent's children.
    tree.flush_end_of_frame();
    EXPECT_FALSE(child);
    EXPECT_EQ(detached->child_count(), 0);
}

TEST(SceneTree, ChangeSceneWaitsForTheEndOfTheFrame) {
    Log log;
    SceneTree tree;
    tree.set_current_scene(std::make_unique<Recorder>("Old", &log));
    Ref<Node> old = tree.current_scene();
    tree.change_scene(std::make_unique<Recorder>("New", &log));
    // Old still gets its full step after the change was requested; the swap must not happen under
    // the running frame.
    tree.step_process(0.016);
    EXPECT_EQ(tree.current_scene(), old.get());
    EXPECT_EQ(count(log, "process Old"), 1);
    tree.flush_end_of_frame();
    // Old is destroyed by the flush that brings in New, and New has become a ready child of the
    // root by then.
    EXPECT_FALSE(old);
    ASSERT_NE(tree.current_scene(), nullptr);
    EXPECT_EQ(tree.current_scene()->name(), "New");
    EXPECT_EQ(tree.current_scene()->parent(), tree.root());
    EXPECT_EQ(count(log, "ready New"), 1);
}

TEST(SceneTree, GroupsFollowTreeMembershipAndOrder) {
    SceneTree tree;
    auto* a = tree.root()->add_new_child<Node>("A");
    auto* b = tree.root()->add_new_child<Node>("B");
    auto* a1 = a->add_new_child<Node>("A1");
    // Joins in the order B, A1, A on purpose: the result below must follow tree order, not the
    // order of joining.
    for (Node* n : {b, a1, a}) n->add_to_group("g");
    EXPECT_EQ(tree.get_nodes_in_group("g"), (std::vector<Node*>{a, a1, b}));

    // Moving a node changes the group's order without any call on the group itself.
    tree.root()->move_child(b, 0);
    EXPECT_EQ(tree.get_nodes_in_group("g"), (std::vector<Node*>{b, a, a1}));
    EXPECT_EQ(tree.get_first_node_in_group("g"), b);

    // Leaving the tree takes a node out of the tree's groups; it keeps its own and returns with them.
    auto held = tree.root()->remove_child(a);
    EXPECT_EQ(tree.get_nodes_in_group("g"), (std::vector<Node*>{b}));
    EXPECT_TRUE(held->is_in_group("g"));
    tree.root()->add_child(std::move(held));
    EXPECT_EQ(tree.get_nodes_in_group("g"), (std::vector<Node*>{b, a, a1}));

    b->remove_from_group("g");
    a->remove_from_group("g");
    a1->remove_from_group("g");
    EXPECT_TRUE(tree.get_nodes_in_group("g").empty());
    // A group exists as long as it has members; once the last one leaves, the name is unknown
    // again and lookups give an empty list or null.
    EXPECT_FALSE(tree.has_group("g"));
    EXPECT_EQ(tree.get_first_node_in_group("g"), nullptr);
}

TEST(SceneTree, FreedGroupMembersLeaveTheGroup) {
    SceneTree tree;
    auto* a = tree.root()->add_new_child<Node>("A");
    a->add_new_child<Node>("A1")->add_to_group("g");
    // The member is A1, but the node freed is its parent, so leaving the group must work for the
    // descendants of a freed node too.
    a->queue_free();
    tree.flush_end_of_frame();
    EXPECT_TRUE(tree.get_nodes_in_group("g").empty());
}

TEST(SceneTree, GetNodePaths) {
    SceneTree tree;
    auto* a = tree.root()->add_new_child<Node>("A");
    auto* b = a->add_new_child<Node>("B");
    auto* c = b->add_new_child<Node>("C");
    auto* d = tree.root()->add_new_child<Node>("D");
    struct Case {
        Node* from;
        std::string path;
        Node* expected;
    };
    // "../../../D" from C climbs over B and A to the root and then goes down to D. A leading slash
    // starts at the top, where the first name must be the root's own, so "/other/A" gives null. A
    // missing step anywhere in the path, or climbing above the root, gives null as well.
    const Case cases[] = {
        {a, "B/C", c},        {a, "B", b},           {c, "..", b},          {c, "../..", a},
        {c, "../../../D", d}, {c, "/root/D", d},     {d, "/root", tree.root()}, {d, "/root/A/B/C", c},
        {a, ".", a},          {a, "./B/./C", c},     {a, "X", nullptr},     {a, "B/X/C", nullptr},
        {d, "/other/A", nullptr}, {tree.root(), "..", nullptr},
    };
    for (const Case& k : cases) EXPECT_EQ(k.from->get_node(k.path), k.expected) << k.from->name() << " " << k.path;
    EXPECT_EQ(c->path(), "/root/A/B/C");
    // A node's path must lead back to that node.
    EXPECT_EQ(c->get_node(c->path()), c);
}

TEST(SceneTree, FindChildWildcards) {
    Node root("R");
    auto* lamp = root.add_new_child<Node>("Lamp");
    auto* lamp2 = lamp->add_new_child<Node>("Lamp2");
    auto* door = root.add_new_child<Node>("DoorFront");
    struct Case {
        std::string pattern;
        bool recursive;
        Node* expected;
    };
    // "*" stands for any run of characters and "?" for exactly one, so "Lamp?" skips Lamp and
    // finds Lamp2, and only when the search is recursive. The whole name has to match: "Door" does
    // not find DoorFront, and the long row of question marks exceeds its nine letters. "*" returns
    // the first match, Lamp, and "R" finds nothing because the starting node is not a candidate.
    const Case cases[] = {
        {"Lamp", true, lamp},       {"Lamp?", true, lamp2},      {"Lamp?", false, nullptr},
        {"*Front", true, door},     {"D*r*t", true, door},       {"*", true, lamp},
        {"L*2", true, lamp2},       {"Door", true, nullptr},     {"??????????", true, nullptr},
        {"*oo*", false, door},      {"R", true, nullptr},
    };
    for (const Case& k : cases) EXPECT_EQ(root.find_child(k.pattern, k.recursive), k.expected) << k.pattern;
}

TEST(SceneTree, ReparentRefusesToMakeACycle) {
    Node root("R");
    auto* a = root.add_new_child<Node>("A");
    auto* b = a->add_new_child<Node>("B");
    int errors = 0;
    // The comparison adds 1 for an error and 0 for other levels, so errors counts error messages.
    eng::set_log_sink([&](eng::LogLevel level, std::string_view) { errors += level == eng::LogLevel::Error; });
    // Under its own descendant, or under itself, A would be cut off from R in a loop. Both calls
    // must log an error and leave the tree as it was.
    a->reparent(b);
    a->reparent(a);
    // The sink refers to the local counter, so it has to be taken out before the test returns.
    eng::set_log_sink(nullptr);
    EXPECT_EQ(errors, 2);
    EXPECT_EQ(a->parent(), &root);
    // Moving up to an ancestor makes no loop and must still work.
    b->reparent(&root);
    EXPECT_EQ(b->parent(), &root);
    EXPECT_EQ(a->child_count(), 0);
}

TEST(SceneTree, CurrentIsTheNewestTreeStillAlive) {
    auto first = std::make_unique<SceneTree>();
    auto second = std::make_unique<SceneTree>();
    EXPECT_EQ(SceneTree::current(), second.get());
    // Destroying an older tree must not disturb the current one; destroying second later must
    // leave third in place.
    first.reset();
    EXPECT_EQ(SceneTree::current(), second.get());
    auto third = std::make_unique<SceneTree>();
    second.reset();
    EXPECT_EQ(SceneTree::current(), third.get());
}

TEST(SceneTree, TimersWithAndWithoutPause) {
    struct Case {
        bool process_always;
        bool paused;
        int frames_to_fire;  // frames of 0.25 s until a 1 s timer fires; 0 = never within 8
    };
    // 0.25 is exact in binary, so four frames add up to exactly 1 s with no rounding. A timer
    // waits out the pause only when process_always is false.
    const Case cases[] = {{true, false, 4}, {false, false, 4}, {true, true, 4}, {false, true, 0}};
    for (const Case& c : cases) {
        SceneTree tree;
        tree.set_paused(c.paused);
        int fired_at = 0;
        int frame = 0;
        auto timer = tree.create_timer(1.0, c.process_always);
        // The handler reads frame by reference and so records the frame it fires in. Frames count
        // from 1, which leaves 0 free to mean that it never fired.
        timer->timeout.connect([&] { fired_at = frame; });
        for (frame = 1; frame <= 8; ++frame) tree.advance(0.25);
        EXPECT_EQ(fired_at, c.frames_to_fire) << c.process_always << c.paused;
    }
}

TEST(SceneTree, PausedTimerResumesWhereItStopped) {
    SceneTree tree;
    bool fired = false;
    // The returned handle is dropped at the end of this statement, so the tree has to keep the
    // timer alive by itself.
    tree.create_timer(1.0, false)->timeout.connect([&] { fired = true; });
    tree.advance(0.75);
    tree.set_paused(true);
    // These 7.5 s pass under pause and must not count. The timer keeps its 0.75 s and needs just
    // the last 0.25 s after the pause.
    for (int i = 0; i < 10; ++i) tree.advance(0.75);
    EXPECT_FALSE(fired);
    tree.set_paused(false);
    tree.advance(0.25);
    EXPECT_TRUE(fired);
}

TEST(SceneTree, InputGoesDeepestLastFirstAndStopsWhenHandled) {
    struct Taker : Node {
        Log* log;
        bool take;
        Taker(std::string n, Log* l, bool t) : Node(std::move(n)), log(l), take(t) {}
        void input(eng::InputEvent& ev) override {
            log->push_back(name());
            if (take) ev.handled = true;
        }
        void unhandled_input(eng::InputEvent&) override { log->push_back("unhandled " + name()); }
    };
    Log log;
    SceneTree tree;
    auto* a = tree.root()->add_new_child<Taker>("A", &log, false);
    a->add_new_child<Taker>("A1", &log, false);
    auto* b = tree.root()->add_new_child<Taker>("B", &log, false);
    eng::InputEvent ev;
    // The order is tree order reversed: the last sibling first, and children before their parent.
    // The unhandled round starts only after every node has seen the event and none took it.
    tree.dispatch_input(ev);
    EXPECT_EQ(log, (Log{"B", "A1", "A", "unhandled B", "unhandled A1", "unhandled A"}));
    log.clear();
    // B is asked first and takes the event, so A1 and A never see it and no unhandled call
    // follows, not even on B.
    b->take = true;
    eng::InputEvent ev2;
    tree.dispatch_input(ev2);
    EXPECT_EQ(log, (Log{"B"}));
}

TEST(SceneTree, DeferredCallsRunAtTheEndOfTheFrame) {
    SceneTree tree;
    Log log;
    // The inner call is queued while the queue is being emptied and must run in that same flush,
    // not wait for the next one.
    tree.call_deferred([&] {
        log.push_back("first");
        tree.call_deferred([&] { log.push_back("queued while flushing"); });
    });
    tree.step_process(0.016);
    EXPECT_TRUE(log.empty());
    tree.flush_end_of_frame();
    EXPECT_EQ(log, (Log{"first", "queued while flushing"}));
}

}  // namespace
