// Building the main menu (its four sheets included) and the customisation screen, each laid out
// once at 1280 × 720, as when they open. The services they read live for the whole run.
#include <benchmark/benchmark.h>

#include <memory>

#include "game/ui/customize_screen.h"
#include "tests/game/ui/menu_world.h"

namespace {

tvtest::MenuWorld& world() {
    static tvtest::MenuWorld w;
    return w;
}

template <class Screen>
void build_and_lay_out(benchmark::State& state) {
    tvtest::MenuWorld& w = world();
    w.sign_in();
    eng::Gui& gui = eng::Gui::for_tree(w.tree);
    gui.set_size({1280, 720});
    for (auto _ : state) {
        eng::Node* screen = w.tree.root()->add_child(std::make_unique<Screen>());
        gui.layout(true);
        benchmark::DoNotOptimize(screen);
        w.tree.root()->remove_child(screen).reset();
    }
}

void BM_MainMenuWithSheets(benchmark::State& state) { build_and_lay_out<tv::MainMenu>(state); }
void BM_CustomizeScreen(benchmark::State& state) { build_and_lay_out<tv::CustomizeScreen>(state); }

BENCHMARK(BM_MainMenuWithSheets)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CustomizeScreen)->Unit(benchmark::kMillisecond);

}  // namespace
