#pragma once
// Reads the includes of a source tree and reports every arrow that goes against the folder
// order of game/ (a folder includes only its own tier and the tiers below it), that closes a
// cycle between folders of game/ (same tier included) or that makes engine/ depend on game/. The order itself is the "folder order:" line of docs/ARCHITECTURE.md,
// so the written order and the checked one cannot drift apart.
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace tvtest {

// Folders of game/, lowest tier first; folders in one tier may include each other.
struct FolderOrder {
    std::vector<std::vector<std::string>> tiers;
    // -1 for a folder the order does not name.
    int tier_of(const std::string& folder) const;
};

// Parses "core, story ← discovery, inventory ← world" (also accepts "<-").
FolderOrder parse_folder_order(const std::string& line);
// The order from the first line that starts with "folder order:" in a text file; no tiers when none.
FolderOrder read_folder_order(const std::filesystem::path& file);

// One include: "game/scanner/scanner.cpp -> game/world/world.h" (paths from the source root).
struct IncludeArrow {
    std::string from;
    std::string to;
    std::string text() const { return from + " -> " + to; }
    bool operator<(const IncludeArrow& o) const { return text() < o.text(); }
};

// Every include of a game/ file against the order (or from or to a folder it does not name) and
// every include of game/ from engine/. Files directly in game/ (main.cpp) sit above every folder.
std::vector<IncludeArrow> wrong_way_includes(const std::filesystem::path& source_root, const FolderOrder& order);

// Every include from one folder of game/ into another (files directly in game/ left out).
std::vector<IncludeArrow> cross_folder_includes(const std::filesystem::path& source_root);

// The arrows of `arrows` that lie on a cycle of the folder graph once the `allowed` arrows are
// left out: A -> B where folder B reaches folder A again.
std::vector<IncludeArrow> cycle_includes(const std::vector<IncludeArrow>& arrows, const std::set<std::string>& allowed);

// Whether `arrow` closes a cycle with the arrows that are not `allowed`: an allowed arrow for
// which this is false no longer keeps anything and can go from the list.
bool closes_cycle(const IncludeArrow& arrow, const std::vector<IncludeArrow>& arrows,
                  const std::set<std::string>& allowed);

// The arrows of an exceptions file: "from -> to" a line, "#" starts a comment.
std::set<std::string> read_exceptions(const std::filesystem::path& file);

}  // namespace tvtest
