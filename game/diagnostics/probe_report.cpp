/*
 * Builds each value's text by appending to an opening bracket, and sends finished lines to
 * standard output.
 */
#include "game/diagnostics/probe_report.h"

#include <cstdio>

#include "engine/core/format.h"

namespace tv::probe_report {

std::string text(const std::map<int, std::string>& roster) {
    std::string out = "{";
    // `out` starts as the bracket alone, so a size above 1 means an entry precedes; an empty
    // roster gives "{}".
    for (const auto& [pid, name] : roster) out += (out.size() > 1 ? ", " : "") + std::to_string(pid) + ": \"" + name + "\"";
    return out + "}";
}

std::string text(const std::vector<int>& peers) {
    std::string out = "[";
    for (int pid : peers) out += (out.size() > 1 ? ", " : "") + std::to_string(pid);
    return out + "]";
}

std::string text(const eng::Vec3& v) { return eng::format("(%.2f, %.2f, %.2f)", v.x, v.y, v.z); }

void print(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

}  // namespace tv::probe_report
