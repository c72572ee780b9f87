#pragma once
// PlayDriver: the play journeys' run mode (--tv-play=<steps file>, pictures into the folder of
// --tv-play-out=). A node under the tree's root, so that it lives on from the main menu through
// every scene change. It plays the steps (play_steps.h) as a player would: every press, motion,
// wheel turn and typed text goes into the platform's event queue and reaches the game by the
// road of a real keyboard and mouse; what to click is found by reading the interface on screen.
// After each step it writes the window as "<NN>-<verb>.png" and runs the layout check on the
// screen as drawn: a fault found is printed and fails the step (after "layout report", it is
// only printed). It prints one line a step
// ("PLAY ok", "PLAY waiting", "PLAY skipped"), then "PLAY done" and ends with code 0 after the
// last step or the window's closing; the first failing step prints "PLAY FAIL" with the
// reason and ends the program with code 1.
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/task.h"
#include "engine/ui/layout_check.h"
#include "engine/ui/ui_types.h"
#include "game/diagnostics/play_steps.h"

namespace eng {
class SceneTree;
}

namespace tv {

class PlayDriver : public eng::Node {
public:
    static inline const std::string STEPS_OPTION = "--tv-play=";
    static inline const std::string OUT_OPTION = "--tv-play-out=";
    static constexpr double UNTIL_TIMEOUT = 10.0;
    // Seconds for the pointer to go once round a circle.
    static constexpr double CIRCLE_TURN = 4.0;
    // Window pixels between the screen's middle and a text walked to, to count as there.
    static constexpr float WALK_ARRIVED = 40.0f;

    PlayDriver(std::string steps_path, std::string out_dir);
    void enter_tree() override;
    void process(double dt) override;

private:
    eng::Task<void> _run();
    // Each step gives "" when it passed, else the reason.
    eng::Task<std::string> _step(const PlayStep& step);
    eng::Task<std::string> _click(eng::Vec2 pixel, int clicks = 1);
    eng::Task<std::string> _key(const std::string& name, double hold);
    eng::Task<std::string> _wait_for(const std::string& text, double timeout, bool shown);
    // Holds the walking keys toward a text standing in the world until the player stands under it
    // or `stop` is shown.
    eng::Task<std::string> _walk_to(const std::string& text, double timeout, std::string stop);
    eng::Task<void> _frames(int count);
    std::string _picture(const PlayStep& step, int index) const;
    // The layout check of the screen as drawn, each fault printed.
    std::vector<eng::LayoutFault> _layout_faults(const PlayStep& step);

    std::string _steps_path, _out_dir;
    double _clock = 0.0;
    bool _service = false;
    bool _layout_strict = true;
};

// Adds the driver under the root when the options ask for it.
void start_play_driver(eng::SceneTree& tree, const std::vector<std::string>& user_args);

}  // namespace tv
