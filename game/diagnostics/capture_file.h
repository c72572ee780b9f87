#pragma once
// The one way both capture modes write their picture: the game window's last drawn frame as a PNG
// file, then the capture report "SCREENSHOT <path>" on standard output. A picture that cannot be
// written leaves no report: the path and the reason go to standard error, and the caller ends the
// program with code 1.
#include <string>
#include <vector>

namespace eng {
class SceneTree;
}

namespace tv {

// The path a capture writes: the last --tv-shot-path= value, else `default_file` in the user data
// folder as an absolute path.
std::string capture_path(const std::vector<std::string>& user_args, const std::string& default_file);

// Writes the window and prints the report (on success) or the failure line; true when written.
bool write_capture(const std::string& path);

// The layout check of the screen as last drawn: one line "MISE EN PAGE : <fault>" per fault on
// standard output, before the report; the number of faults.
inline const std::string LAYOUT_LINE = "MISE EN PAGE : ";
size_t report_layout(eng::SceneTree& tree);

}  // namespace tv
