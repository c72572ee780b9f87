// Layout and drawing of a panel of 500 controls (rows of labels, buttons, bars and toggles).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "engine/core/scene_tree.h"
#include "engine/ui/basic_controls.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_renderer.h"
#include "engine/ui/container.h"
#include "engine/ui/gui.h"
#include "engine/ui/label.h"
#include "engine/ui/range_controls.h"
#include "tests/engine/ui/gl_canvas.h"

namespace {

using namespace eng;

// The nine children added per row plus the row box give 50 * 10 = 500. The grid and the panel
// around them come on top, so change this figure together with the children in build_panel().
constexpr int ROWS = 50;  // 1 row box + 9 controls each: 500 controls

// Adds the panel under parent, which owns it, and returns a borrowed pointer. Everything that
// varies depends on the row number alone, so repeated builds give the same tree and timings stay
// comparable.
Control* build_panel(Node* parent) {
    auto* panel = static_cast<PanelContainer*>(parent->add_child(std::make_unique<PanelContainer>("Bench")));
    panel->add_theme_stylebox_override("panel", make_flat_box(Color::hex("#0e1621"), Color::hex("#2dd4e0"), 12, 16));
    panel->set_anchors_and_offsets_preset(LayoutPreset::FullRect, 10);
    auto* grid = panel->add_new_child<GridContainer>();
    grid->set_columns(2);
    for (int r = 0; r < ROWS; ++r) {
        auto* row = grid->add_new_child<HBoxContainer>();
        row->set_h_size_flags(SIZE_EXPAND_FILL);
        row->add_new_child<Label>("Objet n° " + std::to_string(r));
        auto* desc = row->add_new_child<Label>("Minerai cristallin récolté près du lac gelé");
        desc->set_ellipsis(true);
        desc->set_h_size_flags(SIZE_EXPAND_FILL);
        row->add_new_child<Button>("Fabriquer");
        auto* off = row->add_new_child<Button>("✕");
        // Rows 0, 3, ... 48 are disabled, 17 of 50, so both button states are laid out and drawn.
        off->set_disabled(r % 3 == 0);
        auto* bar = row->add_new_child<ProgressBar>();
        // Values run from 0 in the first row to 98 in the last, which gives each bar a different
        // fill.
        bar->set_value(r * 2);
        bar->set_show_percentage(false);
        bar->set_custom_minimum_size({60, 8});
        bar->set_v_size_flags(SIZE_SHRINK_CENTER);
        auto* check = row->add_new_child<CheckBox>("Suivre");
        check->set_pressed(r % 2 == 0);
        row->add_new_child<CheckButton>("");
        row->add_new_child<ColorRect>(Color::hex("#34d3a6"))->set_custom_minimum_size({8, 8});
        row->add_new_child<Label>("·");
    }
    return panel;
}

// The x != n test leaves out the node the walk starts from, and the cast leaves out nodes that are
// not controls.
int count_controls(Node* n) {
    int c = 0;
    n->walk([&](Node* x) { c += dynamic_cast<Control*>(x) && x != n ? 1 : 0; });
    return c;
}

// A full layout pass over the panel (everything marked as changed).
void BM_Layout500(benchmark::State& state) {
    SceneTree tree;
    Control* panel = build_panel(tree.root());
    Gui& gui = Gui::for_tree(tree);
    gui.set_size({1600, 1000});
    // One forced pass before the loop keeps first-time work out of the measurement.
    gui.layout(true);
    for (auto _ : state) {
        // Needed before each pass: the layout() below is not forced, unlike the one above.
        Control::layout_changed();
        gui.layout();
    }
    state.counters["controls"] = count_controls(panel);
}
BENCHMARK(BM_Layout500)->Unit(benchmark::kMicrosecond);

// Building the panel from nothing and laying it out, as panels that rebuild on each change do.
void BM_BuildAndLayout500(benchmark::State& state) {
    SceneTree tree;
    Gui& gui = Gui::for_tree(tree);
    gui.set_size({1600, 1000});
    for (auto _ : state) {
        Control* panel = build_panel(tree.root());
        gui.layout();
        // Removing the panel is not timed. It must still happen in each iteration, or the next
        // build would add a second panel beside this one.
        state.PauseTiming();
        tree.root()->remove_child(panel);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildAndLayout500)->Unit(benchmark::kMicrosecond);

// Drawing a frame: `redraw` re-records every control's drawing first (a rebuilt panel).
void draw_bench(benchmark::State& state, bool redraw) {
    // The last argument, 0, keeps a driver already chosen in the environment. This has to come
    // before the canvas is created, since SDL reads the variable when its video part starts.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    uitest::GlCanvas canvas(1600, 1000);
    if (!canvas.ok()) {
        state.SkipWithError("no GL context");
        return;
    }
    SceneTree tree;
    Control* panel = build_panel(tree.root());
    ui::draw_canvas(tree, canvas.width(), canvas.height());
    // Waits for the first frame to complete, so its one-off costs do not run into the first timed
    // iteration.
    glFinish();
    for (auto _ : state) {
        if (redraw)
            panel->walk([](Node* n) {
                if (auto* c = dynamic_cast<CanvasItem*>(n)) c->queue_redraw();
            });
        ui::draw_canvas(tree, canvas.width(), canvas.height());
        // GL calls may return before the work is done; waiting here makes the time cover the
        // drawing itself and not just its submission.
        glFinish();
    }
    state.counters["batches"] = CanvasRenderer::get().last_batch_count();
}
void BM_Draw500(benchmark::State& state) { draw_bench(state, false); }
void BM_RedrawAndDraw500(benchmark::State& state) { draw_bench(state, true); }
BENCHMARK(BM_Draw500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RedrawAndDraw500)->Unit(benchmark::kMicrosecond);

}  // namespace
