#pragma once
// The probes' report lines on standard output: values in their plain text form (booleans "true"
// or "false", a roster as {1: "Joueur", 2: "Invité"}, peer lists as [1, 2], positions as
// (x, y, z) in metres with two decimals), each line flushed at once so that a process that ends
// or is stopped early still shows what it had found.
#include <map>
#include <string>
#include <vector>

#include "engine/math/math.h"

namespace tv::probe_report {

inline const std::string OK = "OK", FAILED = "ÉCHEC";

inline const std::string& verdict(bool ok) { return ok ? OK : FAILED; }
inline std::string text(bool b) { return b ? "true" : "false"; }
std::string text(const std::map<int, std::string>& roster);
std::string text(const std::vector<int>& peers);
std::string text(const eng::Vec3& v);
void print(const std::string& line);

}  // namespace tv::probe_report
