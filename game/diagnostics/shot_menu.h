#pragma once
// MenuCapture: the menu capture run mode's node (--tv-shot-menu). Added by the main menu once it
// is built; 1.5 s later, once that frame is drawn, it writes the game window as PNG to the last
// --tv-shot-path= value (else "shot_menu.png" in the user data directory), prints
// "SCREENSHOT <path>" and ends the program: code 0, or 1 with a message when the file could not
// be written.
#include <string>
#include <vector>

#include "engine/core/node.h"

namespace tv {

class MenuCapture : public eng::Node {
public:
    static constexpr double DELAY = 1.5;
    static inline const std::string FILE_NAME = "shot_menu.png";

    MenuCapture() : eng::Node("shot_menu") {}

    // The file the capture writes for these user options.
    static std::string target_path(const std::vector<std::string>& user_args);
    // Writes the picture and ends the program with the outcome's exit code.
    void finish();

    void enter_tree() override;
    void process(double dt) override;

private:
    double _waited = 0.0;
    bool _due = false;
    bool _done = false;
};

// Fills the menu's hook for its capture node.
void register_menu_capture();

}  // namespace tv
