#pragma once
// Screenshot: the world capture run mode (--tv-shot), a plain node added last to the planet scene.
// It waits, opens the panels named by --tv-shot-panel= (recording three discoveries of its own
// source first), stages one view (cockpit, flight, travel screen, or else a scanner pulse), writes
// the game window to --tv-shot-path= or "screenshot.png" in the user data folder, prints
// "SCREENSHOT <path>" and ends the program: code 0, or 1 with a warning when no picture was written.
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

    struct Plan {
        std::vector<std::string> panels;  // in command-line order
        std::string staging;              // "cockpit", "flight", "space" or "pulse"
        std::string path;                 // where the file goes
        std::string report_path;          // as the report prints it
    };
    static Plan plan_of(const std::vector<std::string>& args);
    // Writes the last drawn frame; prints the report on success, warns and gives false otherwise.
    static bool write_picture(const Plan& plan);

    Screenshot();
    void enter_tree() override;

private:
    eng::Task<void> _run();
};

void register_screenshot();

}  // namespace tv
