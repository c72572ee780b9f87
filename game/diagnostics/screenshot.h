#pragma once
// Screenshot: the world capture run mode (--tv-shot), a plain node added last to the planet scene.
// It waits, opens the panels named by --tv-shot-panel= (recording three discoveries of its own
// source first and selecting the first flora entry in the codex), stages one view (cockpit, flight,
// flight under the navigation screen, travel screen, or else a scanner pulse), runs the layout
// check, writes the game window to the last --tv-shot-path= or "screenshot.png" in the user data folder, prints "SCREENSHOT <path>" and ends the program with
// code 0; when the file cannot be written it prints the path and the reason on standard error and
// ends with code 1.
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/task.h"

namespace tv {

class Screenshot : public eng::Node {
public:
    static inline const std::string DEFAULT_FILE = "screenshot.png";
    // The discovery source of the entries a panel capture records.
    static inline const std::string SOURCE = "capture";
    static inline const std::vector<std::string> RECORDED = {"FLO-0001", "MAT-0001", "MIN-0001"};

    struct Plan {
        std::vector<std::string> panels;  // in command-line order
        std::string staging;              // "cockpit", "flight", "nav", "space" or "pulse"
        std::string path;                 // where the file goes, as the report prints it
    };
    static Plan plan_of(const std::vector<std::string>& args);

    Screenshot();
    void enter_tree() override;

private:
    eng::Task<void> _run();
};

void register_screenshot();

}  // namespace tv
