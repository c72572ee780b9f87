// Signal emission and scene-tree processing costs.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/scene_tree.h"
#include "engine/core/signal.h"

namespace {

// Handlers add to a counter outside themselves, and that counter is what keeps the measured work
// observable. The signal benchmark counts one item per handler call, so 10 handlers make 10 items
// per emit. The tree benchmarks fill a scene with Counter nodes through build_tree and then step
// it frame by frame.
void BM_SignalEmit(benchmark::State& state) {
    eng::Signal<int> sig;
    eng::Object owner;
    int64_t sum = 0;
    for (int i = 0; i < state.range(0); ++i) sig.connect(&owner, [&sum](int v) { sum += v; });
    for (auto _ : state) sig.emit(1);
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SignalEmit)->Arg(1)->Arg(10);

struct Counter : eng::Node {
    // Shared by the whole tree and not owned by the nodes.
    int64_t* ticks;
    explicit Counter(int64_t* t) : ticks(t) {}
    void process(double) override { ++*ticks; }
};

// 10,000 nodes: 100 groups of 99 children under the current scene.
void build_tree(eng::SceneTree& tree, int64_t* ticks) {
    auto scene = std::make_unique<eng::Node>("Scene");
    for (int g = 0; g < 100; ++g) {
        // The group nodes count too: 100 + 100 * 99 = 10,000 ticks a frame.
        auto* group = scene->add_new_child<Counter>(ticks);
        for (int c = 0; c < 99; ++c) group->add_new_child<Counter>(ticks);
    }
    tree.set_current_scene(std::move(scene));
}

void BM_ProcessTree10k(benchmark::State& state) {
    eng::SceneTree tree;
    int64_t ticks = 0;
    build_tree(tree, &ticks);
    for (auto _ : state) tree.step_process(1.0 / 60);
    benchmark::DoNotOptimize(ticks);
    // Already the total over all the frames, so it is not multiplied by the iterations.
    state.SetItemsProcessed(ticks);
}
BENCHMARK(BM_ProcessTree10k);

// The same with one node added and removed every frame, so the process order is rebuilt each time.
void BM_ProcessTree10kChanging(benchmark::State& state) {
    eng::SceneTree tree;
    int64_t ticks = 0;
    build_tree(tree, &ticks);
    for (auto _ : state) {
        eng::Node* n = tree.current_scene()->add_new_child<eng::Node>("Temp");
        tree.step_process(1.0 / 60);
        // remove_child hands back the ownership; reset destroys the node within the same frame.
        tree.current_scene()->remove_child(n).reset();
    }
    benchmark::DoNotOptimize(ticks);
}
BENCHMARK(BM_ProcessTree10kChanging);

}  // namespace
