/*
 * Covers how a signal behaves when its connections, their owners or the signal itself change while
 * it is emitting. Handlers append to a log or raise a counter, and the tests compare who was
 * called and how many connections remain. The deferred tests split emission from delivery: emit
 * queues the call and flush_deferred_calls runs it, which leaves room for things to change in
 * between.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/deferred.h"
#include "engine/core/node.h"
#include "engine/core/signal.h"

namespace {

using eng::Object;
using eng::Signal;
using Log = std::vector<std::string>;

TEST(Signal, ReentrantEmissionCallsEveryConnectionAtEachLevel) {
    Signal<int> sig;
    Log log;
    sig.connect([&](int depth) {
        log.push_back("a" + std::to_string(depth));
        // The nested emission runs to its end before the outer one goes on to the second handler,
        // so the b lines come out deepest first: b2, b1, b0.
        if (depth < 2) sig.emit(depth + 1);
    });
    sig.connect([&](int depth) { log.push_back("b" + std::to_string(depth)); });
    sig.emit(0);
    EXPECT_EQ(log, (Log{"a0", "a1", "a2", "b2", "b1", "b0"}));
}

TEST(Signal, ChangesDuringAnEmission) {
    // What a handler does to the connections during an emission, and who gets called in that emission.
    struct Case {
        std::string action;
        Log called;
        int connections_after;
    };
    // A removal takes effect within the running emission, while a handler added during it waits
    // for the next one. That is why "connect new" calls two handlers but leaves three connections.
    const Case cases[] = {
        {"disconnect later", {"first"}, 1},
        {"disconnect self", {"first", "second"}, 1},
        {"connect new", {"first", "second"}, 3},
        {"disconnect all", {"first"}, 0},
    };
    for (const Case& c : cases) {
        Signal<> sig;
        Log log;
        uint64_t first = 0, second = 0;
        // The handler reads both ids by reference. They are filled in by the time emit runs,
        // although second is still 0 when this connection is made.
        first = sig.connect([&] {
            log.push_back("first");
            if (c.action == "disconnect later") sig.disconnect(second);
            if (c.action == "disconnect self") sig.disconnect(first);
            if (c.action == "connect new") sig.connect([&] { log.push_back("new"); });
            if (c.action == "disconnect all") sig.disconnect_all();
        });
        second = sig.connect([&] { log.push_back("second"); });
        sig.emit();
        EXPECT_EQ(log, c.called) << c.action;
        EXPECT_EQ(sig.connection_count(), c.connections_after) << c.action;
    }
}

TEST(Signal, ConnectionsDieWithTheirOwner) {
    Signal<> sig;
    int calls = 0;
    auto owner = std::make_unique<Object>();
    Object other;
    sig.connect(owner.get(), [&] { ++calls; });
    sig.connect(&other, [&] { calls += 10; });
    // Destroying the owner removes its connection with no call on the signal. The other handler
    // adds 10, so the total tells which of the two ran.
    owner.reset();
    EXPECT_EQ(sig.connection_count(), 1);
    sig.emit();
    EXPECT_EQ(calls, 10);
    sig.disconnect_owner(&other);
    sig.emit();
    EXPECT_EQ(calls, 10);
}

TEST(Signal, OwnerFreedDuringTheEmissionIsNotCalledAfterwards) {
    Signal<> sig;
    Log log;
    auto victim = std::make_unique<Object>();
    sig.connect([&] {
        log.push_back("killer");
        // The victim's connection is next in line, so the emission has to notice the removal and
        // not rely on a list taken at its start.
        victim.reset();
    });
    sig.connect(victim.get(), [&] { log.push_back("victim"); });
    sig.emit();
    EXPECT_EQ(log, (Log{"killer"}));
}

TEST(Signal, ANodeBeingFreedNoLongerHearsItsChildren) {
    // A child's destructor emits a signal its parent listens to; the parent is already gone by then.
    struct Noisy : eng::Node {
        Signal<>* on_death;
        explicit Noisy(Signal<>* s) : on_death(s) {}
        ~Noisy() override { on_death->emit(); }
    };
    Signal<> death;
    int heard = 0;
    auto parent = std::make_unique<eng::Node>("P");
    parent->add_new_child<Noisy>(&death);
    death.connect(parent.get(), [&] { ++heard; });
    parent.reset();
    // The connections owned by the parent must be gone before its children are destroyed, or the
    // handler would run for a half-destroyed node.
    EXPECT_EQ(heard, 0);
}

TEST(Signal, SignalDestroyedByItsOwnHandlerStopsTheEmission) {
    auto sig = std::make_unique<Signal<>>();
    Log log;
    sig->connect([&] {
        log.push_back("first");
        // This destroys the signal while its emit is still on the stack, so emit may not touch the
        // signal once the handler returns.
        sig.reset();
    });
    sig->connect([&] { log.push_back("second"); });
    sig->emit();
    EXPECT_EQ(log, (Log{"first"}));
}

TEST(Signal, OneShotRunsOnceEvenWhenReentered) {
    Signal<> sig;
    int calls = 0;
    sig.connect(
        [&] {
            ++calls;
            // The connection must be dropped before its handler runs; otherwise this call would
            // reach the same handler again without end.
            sig.emit();
        },
        eng::CONNECT_ONE_SHOT);
    sig.emit();
    sig.emit();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(sig.connection_count(), 0);
}

TEST(Signal, DeferredConnections) {
    struct Case {
        std::string what;  // what happens between the emission and the end of the frame
        int calls;
    };
    // A pending call is cancelled when its owner dies or its connection is cut, but it survives
    // the signal. In that last case the argument 7 must still arrive, so it has to be kept with
    // the queued call.
    const Case cases[] = {{"nothing", 1}, {"owner freed", 0}, {"disconnected", 0}, {"signal destroyed", 1}};
    for (const Case& c : cases) {
        auto sig = std::make_unique<Signal<int>>();
        auto owner = std::make_unique<Object>();
        int got = 0, calls = 0;
        uint64_t id = sig->connect(owner.get(), [&](int v) {
            got = v;
            ++calls;
        }, eng::CONNECT_DEFERRED);
        sig->emit(7);
        EXPECT_EQ(calls, 0) << c.what;
        if (c.what == "owner freed") owner.reset();
        if (c.what == "disconnected") sig->disconnect(id);
        if (c.what == "signal destroyed") sig.reset();
        eng::flush_deferred_calls();
        EXPECT_EQ(calls, c.calls) << c.what;
        if (c.calls) {
            EXPECT_EQ(got, 7);
        }
    }
}

TEST(Signal, DeferredOneShotIsCalledOnce) {
    Signal<> sig;
    int calls = 0;
    sig.connect([&] { ++calls; }, eng::CONNECT_DEFERRED | eng::CONNECT_ONE_SHOT);
    // Both emissions come before the flush, so the one-shot has to be used up when it is queued,
    // not when it is called.
    sig.emit();
    sig.emit();
    eng::flush_deferred_calls();
    EXPECT_EQ(calls, 1);
}

}  // namespace
