/*
 * Drives tweens by advancing a scene tree by chosen amounts of time and reading what their setters
 * wrote. The easing curves are checked first as plain functions, then whole tweens are built on a
 * node, with getters and setters that capture local variables. Steps are added before the tree
 * advances, and nothing moves until it does. The later tests cover how a tween ends: by finishing,
 * by being killed, or with its node.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/scene_tree.h"
#include "engine/core/tween.h"

namespace {

using eng::Ease;
using eng::Node;
using eng::Ref;
using eng::SceneTree;
using eng::Trans;
using eng::Tween;

// Both lists are written by hand, so a new curve or ease is covered by the endpoint test only once
// it is added here.
const Trans kAllTrans[] = {Trans::Linear, Trans::Sine,  Trans::Quad, Trans::Cubic,   Trans::Quart, Trans::Quint,
                           Trans::Expo,   Trans::Circ,  Trans::Back, Trans::Elastic, Trans::Bounce};
const Ease kAllEases[] = {Ease::In, Ease::Out, Ease::InOut, Ease::OutIn};

TEST(Tween, EveryEasingStartsAtZeroAndEndsAtOne) {
    for (Trans trans : kAllTrans)
        for (Ease ease : kAllEases) {
            EXPECT_NEAR(eng::ease_value(trans, ease, 0.0), 0.0, 1e-9) << int(trans) << "/" << int(ease);
            EXPECT_NEAR(eng::ease_value(trans, ease, 1.0), 1.0, 1e-9) << int(trans) << "/" << int(ease);
            // The symmetric forms pass through the middle at half time.
            if (ease == Ease::InOut || ease == Ease::OutIn) {
                EXPECT_NEAR(eng::ease_value(trans, ease, 0.5), 0.5, 1e-9) << int(trans) << "/" << int(ease);
            }
        }
}

TEST(Tween, EasingMidpoints) {
    struct Case {
        Trans trans;
        Ease ease;
        double t, expected;
    };
    // InOut runs the In curve at double speed over the first half, scaled to half height: Quad at
    // 0.25 gives 0.5 * 0.5 / 2 = 0.125. OutIn does the same with Out: 0.75 / 2 = 0.375. Back dips
    // below 0 and Elastic passes 1, so results must not be clamped; only the time is.
    const Case cases[] = {
        {Trans::Linear, Ease::In, 0.3, 0.3},        {Trans::Linear, Ease::OutIn, 0.3, 0.3},
        {Trans::Quad, Ease::In, 0.5, 0.25},         {Trans::Quad, Ease::Out, 0.5, 0.75},
        {Trans::Quad, Ease::InOut, 0.25, 0.125},    {Trans::Quad, Ease::OutIn, 0.25, 0.375},
        {Trans::Cubic, Ease::In, 0.5, 0.125},       {Trans::Quart, Ease::In, 0.5, 0.0625},
        {Trans::Quint, Ease::Out, 0.5, 0.96875},    {Trans::Sine, Ease::In, 0.5, 1 - std::sqrt(0.5)},
        {Trans::Sine, Ease::Out, 0.5, std::sqrt(0.5)}, {Trans::Expo, Ease::In, 0.5, 0.03125},
        {Trans::Circ, Ease::In, 0.5, 1 - std::sqrt(0.75)}, {Trans::Back, Ease::In, 0.5, -0.0876975},
        {Trans::Bounce, Ease::Out, 0.5, 0.765625},  {Trans::Bounce, Ease::In, 0.5, 0.234375},
        {Trans::Elastic, Ease::Out, 0.5, 1.015625},
        {Trans::Quad, Ease::In, -1.0, 0.0},         {Trans::Quad, Ease::In, 2.0, 1.0},  // clamped
    };
    for (const Case& c : cases)
        EXPECT_NEAR(eng::ease_value(c.trans, c.ease, c.t), c.expected, 1e-6) << int(c.trans) << "/" << int(c.ease);
}

// Value types the tween interpolates: plain arithmetic, vectors with operators, colours with lerp().
struct V2 {
    float x = 0, y = 0;
    V2 operator+(const V2& o) const { return {x + o.x, y + o.y}; }
    V2 operator-(const V2& o) const { return {x - o.x, y - o.y}; }
    V2 operator*(float k) const { return {x * k, y * k}; }
};
// Has no arithmetic operators, so the tween can blend it only through lerp().
struct Rgba {
    float r = 0, g = 0, b = 0, a = 1;
    Rgba lerp(const Rgba& to, float t) const {
        return {r + (to.r - r) * t, g + (to.g - g) * t, b + (to.b - b) * t, a + (to.a - a) * t};
    }
};

// The tree must stay declared before the node, since members are initialised in order and the node
// is created from the tree's root.
struct TweenOnNode : ::testing::Test {
    SceneTree tree;
    Node* node = tree.root()->add_new_child<Node>("N");
};

TEST_F(TweenOnNode, PropertyStepsRunFromTheCurrentValueToTheTarget) {
    float f = 2;
    V2 v{1, 1};
    Rgba c{0, 0, 0, 0};
    Tween* t = node->create_tween();
    // Without this the three steps would run one after another, and only f would have moved at
    // half time.
    t->set_parallel();
    t->tween_property([&] { return f; }, [&](float x) { f = x; }, 6.0f, 1.0);
    t->tween_property([&] { return v; }, [&](const V2& x) { v = x; }, V2{3, -1}, 1.0);
    t->tween_property([&] { return c; }, [&](const Rgba& x) { c = x; }, Rgba{1, 0.5f, 0.25f, 1}, 1.0)
        .set_trans(Trans::Quad)
        .set_ease(Ease::In);
    // Half way, f is 2 + (6 - 2) * 0.5 = 4, while the colour is at 0.5 * 0.5 = 0.25 of its path.
    tree.advance(0.5);
    EXPECT_FLOAT_EQ(f, 4);
    EXPECT_FLOAT_EQ(v.x, 2);
    EXPECT_FLOAT_EQ(v.y, 0);
    EXPECT_FLOAT_EQ(c.r, 0.25f);  // quad in at half time
    EXPECT_FLOAT_EQ(c.a, 0.25f);
    // The total of 1.25 overshoots the duration. The last write must be the target itself, hence
    // the exact comparisons.
    tree.advance(0.75);
    EXPECT_EQ(f, 6.0f);
    EXPECT_EQ(v.x, 3.0f);
    EXPECT_EQ(c.g, 0.5f);
    EXPECT_EQ(c.b, 0.25f);
}

TEST_F(TweenOnNode, StepsRunInTurnAndCarryTheTimeLeftOver) {
    std::vector<std::string> log;
    float x = 0;
    Tween* t = node->create_tween();
    t->tween_property([&] { return x; }, [&](float v) { x = v; }, 1.0f, 1.0);
    t->tween_callback([&] { log.push_back("after move"); });
    t->tween_interval(0.5);
    t->tween_callback([&] { log.push_back("after pause"); });
    // The getter is read when this step begins, after the first has left x at 1, so the way back
    // runs from 1 to 0.
    t->tween_property([&] { return x; }, [&](float v) { x = v; }, 0.0f, 1.0);
    int finished = 0;
    t->finished.connect([&] { ++finished; });

    tree.advance(0.7);
    EXPECT_FLOAT_EQ(x, 0.7f);
    tree.advance(0.7);  // 1.4: moved, called back, 0.4 into the pause
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"after move"}));
    tree.advance(0.2);  // 1.6: pause over, 0.1 into the way back
    EXPECT_EQ(log, (std::vector<std::string>{"after move", "after pause"}));
    EXPECT_NEAR(x, 0.9f, 1e-5);
    EXPECT_EQ(finished, 0);
    // The steps last 1 + 0.5 + 1 = 2.5 in total and the clock is now at 2.6, so the tween ends
    // inside this call.
    tree.advance(1.0);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(finished, 1);
    // More time must not emit the signal again, and the tree no longer holds the tween.
    tree.advance(1.0);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(tree.tween_count(), 0);
}

TEST_F(TweenOnNode, ParallelStepsEndTogetherWithTheLongest) {
    float a = 0, b = 0, c = 0;
    Tween* t = node->create_tween();
    t->tween_property([&] { return a; }, [&](float v) { a = v; }, 1.0f, 1.0);
    // parallel() joins the next step to the one before it. The pair lasts as long as its longer
    // member, so c waits until 1.0 although b is done at 0.5.
    t->parallel()->tween_property([&] { return b; }, [&](float v) { b = v; }, 1.0f, 0.5);
    t->tween_property([&] { return c; }, [&](float v) { c = v; }, 1.0f, 1.0);
    tree.advance(0.5);
    EXPECT_FLOAT_EQ(a, 0.5f);
    EXPECT_EQ(b, 1.0f);
    EXPECT_EQ(c, 0.0f);
    // At 1.25 the pair ended 0.25 ago, and that remainder goes to c.
    tree.advance(0.75);
    EXPECT_EQ(a, 1.0f);
    EXPECT_FLOAT_EQ(c, 0.25f);
}

TEST_F(TweenOnNode, KillStopsWithoutFinishing) {
    float x = 0;
    bool finished = false;
    // A Ref rather than a raw pointer, because the tree deletes the tween and the last check still
    // has to look at it.
    Ref<Tween> t = node->create_tween();
    t->tween_property([&] { return x; }, [&](float v) { x = v; }, 1.0f, 1.0);
    t->finished.connect([&] { finished = true; });
    tree.advance(0.25);
    t->kill();
    // kill() takes effect at once, but the object can still be queried until the tree advances.
    EXPECT_FALSE(t->is_valid());
    tree.advance(1.0);
    EXPECT_FLOAT_EQ(x, 0.25f);
    EXPECT_FALSE(finished);
    EXPECT_FALSE(t);  // deleted by the tree
}

TEST(Tween, FollowsItsNodeThroughThePause) {
    struct Case {
        eng::ProcessMode mode;
        bool paused;
        bool moves;
    };
    const Case cases[] = {
        {eng::ProcessMode::Inherit, false, true},    {eng::ProcessMode::Inherit, true, false},
        {eng::ProcessMode::Pausable, true, false},   {eng::ProcessMode::Always, true, true},
        {eng::ProcessMode::WhenPaused, true, true},  {eng::ProcessMode::WhenPaused, false, false},
        {eng::ProcessMode::Disabled, false, false},
    };
    // Each row gets its own tree, so neither the pause nor a tween carries over from the row
    // before.
    for (const Case& c : cases) {
        SceneTree tree;
        auto* node = tree.root()->add_new_child<Node>();
        node->set_process_mode(c.mode);
        tree.set_paused(c.paused);
        float x = 0;
        node->create_tween()->tween_property([&] { return x; }, [&](float v) { x = v; }, 1.0f, 1.0);
        tree.advance(0.5);
        EXPECT_EQ(x > 0, c.moves) << int(c.mode) << " paused " << c.paused;
    }
}

TEST_F(TweenOnNode, DiesWithItsNode) {
    float x = 0;
    // Counting setter calls also catches a write that leaves x at the same value.
    int sets = 0;
    Ref<Tween> t = node->create_tween();
    t->tween_property([&] { return x; }, [&](float v) {
        x = v;
        ++sets;
    }, 1.0f, 1.0);
    tree.advance(0.25);
    EXPECT_EQ(sets, 1);
    node->queue_free();
    tree.advance(0.25);  // the node is queued: the tween no longer steps
    EXPECT_EQ(sets, 1);
    EXPECT_FALSE(t);
    tree.advance(0.25);
    EXPECT_EQ(sets, 1);
}

TEST_F(TweenOnNode, ACallbackThatFreesTheNodeStopsTheOtherSteps) {
    int sets = 0;
    float x = 0;
    Tween* t = node->create_tween();
    // The removed child is handed back and dropped at once, so the node dies while its own tween
    // is stepping. The fixture's node pointer is dangling from here on and must not be used again.
    t->tween_callback([this] { node->parent()->remove_child(node).reset(); });
    t->parallel()->tween_property([&] { return x; }, [&](float v) {
        x = v;
        ++sets;
    }, 1.0f, 1.0);
    tree.advance(0.25);
    tree.advance(0.25);
    // The parallel step was due in the same advance as the callback, yet it must not write once
    // the node is gone.
    EXPECT_EQ(sets, 0);
    EXPECT_EQ(tree.tween_count(), 0);
}

TEST_F(TweenOnNode, DelayedPropertyReadsItsStartWhenItBegins) {
    float x = 0;
    Tween* t = node->create_tween();
    t->tween_property([&] { return x; }, [&](float v) { x = v; }, 10.0f, 1.0).set_delay(0.5);
    x = 5;  // changed before the step begins
    // Still inside the delay: the setter is not called, so x keeps the value written from outside.
    tree.advance(0.25);
    EXPECT_EQ(x, 5.0f);
    tree.advance(0.75);  // 0.5 into the move
    // The move starts from 5, giving 5 + (10 - 5) * 0.5 = 7.5. A start read at creation would give
    // 5.
    EXPECT_FLOAT_EQ(x, 7.5f);
}

TEST_F(TweenOnNode, AnEmptyTweenFinishesAtOnce) {
    bool finished = false;
    // The handler is connected after creation and still runs, so an empty tween finishes on the
    // first advance and not when it is made.
    node->create_tween()->finished.connect([&] { finished = true; });
    tree.advance(0.016);
    EXPECT_TRUE(finished);
}

}  // namespace
