/*
 * Scans source files for quoted includes and turns each into an arrow between two paths relative
 * to the root, then judges the arrows by the game/ folder at either end. The order check compares
 * tiers, while the cycle check folds the arrows of cross_folder_includes into a graph of folders
 * and searches it for a way back. Exceptions are matched with arrows by their text, so both sides
 * must spell paths and spacing alike. Nothing is cached between calls, and a missing folder or
 * file reads as empty rather than as an error.
 */
#include "tests/structure/include_order.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

namespace tvtest {

namespace fs = std::filesystem;

namespace {

// The backtick counts as blank so that a line written as inline code in Markdown still parses, and
// \r so that Windows line ends do no harm.
std::string trim(const std::string& s) {
    const auto begin = s.find_first_not_of(" \t\r`");
    if (begin == std::string::npos) return "";
    const auto end = s.find_last_not_of(" \t\r`");
    return s.substr(begin, end - begin + 1);
}

// Keeps empty parts and returns at least one: "a,,b" gives three parts and "" gives one empty
// part. The separator must not be empty, or the loop would not advance.
std::vector<std::string> split(const std::string& s, const std::string& sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at; (at = s.find(sep, start)) != std::string::npos; start = at + sep.size())
        parts.push_back(s.substr(start, at - start));
    parts.push_back(s.substr(start));
    return parts;
}

// "game/ui/panels/x.h" -> "ui"; "" for a file directly in game/.
std::string game_folder(const std::string& path) {
    const std::vector<std::string> parts = split(path, "/");
    // The first part is not checked, so "engine/scene/node.h" would give "scene"; callers test for
    // the "game/" prefix themselves.
    return parts.size() > 2 ? parts[1] : "";
}

bool is_source(const fs::path& p) {
    const std::string ext = p.extension().string();
    return ext == ".h" || ext == ".hpp" || ext == ".cpp" || ext == ".inl";
}

// The quoted includes of a file, as paths from the source root (a relative include is resolved
// against the file's own folder).
std::vector<std::string> quoted_includes(const fs::path& root, const fs::path& file) {
    // Anchored to the start of the line, so an include after // is not matched, while blanks
    // around the # are allowed. Lines are read without preprocessing, so an include inside an #if
    // counts too.
    static const std::regex include_line(R"(^\s*#\s*include\s*"([^"]+)\")");
    std::vector<std::string> found;
    std::ifstream in(file);
    std::smatch m;
    for (std::string line; std::getline(in, line);) {
        if (!std::regex_search(line, m, include_line)) continue;
        std::string target = m[1].str();
        // Rooted paths are kept as written, whether or not the file exists. Others are tried
        // beside the including file: "../core/state.h" from game/world/ becomes
        // "game/core/state.h". One that is not found there keeps its text and, lacking the prefix,
        // is passed over by the callers.
        if (target.rfind("game/", 0) != 0 && target.rfind("engine/", 0) != 0) {
            const fs::path beside = file.parent_path() / target;
            if (fs::exists(beside)) target = fs::relative(beside, root).lexically_normal().generic_string();
        }
        found.push_back(target);
    }
    return found;
}

std::vector<fs::path> sources_under(const fs::path& dir) {
    std::vector<fs::path> files;
    if (!fs::is_directory(dir)) return files;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file() && is_source(e.path())) files.push_back(e.path());
    // Directory iteration has no set order; sorting makes the reports stable enough to compare as
    // whole lists.
    std::sort(files.begin(), files.end());
    return files;
}

// Whether an include from folder `from` of game/ to folder `to` goes against the order.
bool against_order(const FolderOrder& order, const std::string& from, const std::string& to) {
    if (from.empty() || from == to) return false;  // the top (main.cpp), or inside one folder
    if (to.empty()) return true;                   // a folder including a file of the top
    // Tiers count upward from 0, so a higher number at the target is an include upward. A folder
    // that the order does not name has -1 and counts as wrong at either end.
    const int a = order.tier_of(from), b = order.tier_of(to);
    return a < 0 || b < 0 || b > a;
}

using FolderGraph = std::map<std::string, std::set<std::string>>;

// Many file arrows fold into one folder edge. Leaving out one arrow removes the edge only if no
// other file makes the same link.
FolderGraph folder_graph(const std::vector<IncludeArrow>& arrows, const std::set<std::string>& left_out) {
    FolderGraph graph;
    for (const IncludeArrow& a : arrows)
        if (!left_out.count(a.text())) graph[game_folder(a.from)].insert(game_folder(a.to));
    return graph;
}

// A depth-first search in which the seen set keeps it from circling for ever. It is true at once
// when both names are equal, so callers pass the ends of arrows between different folders.
bool reaches(const FolderGraph& graph, const std::string& from, const std::string& to) {
    std::set<std::string> seen{from};
    std::vector<std::string> open{from};
    while (!open.empty()) {
        const std::string at = open.back();
        open.pop_back();
        if (at == to) return true;
        if (auto it = graph.find(at); it != graph.end())
            for (const std::string& next : it->second)
                if (seen.insert(next).second) open.push_back(next);
    }
    return false;
}

}  // namespace

// A folder named twice belongs to the lowest tier that lists it.
int FolderOrder::tier_of(const std::string& folder) const {
    for (size_t i = 0; i < tiers.size(); ++i)
        if (std::find(tiers[i].begin(), tiers[i].end(), folder) != tiers[i].end()) return int(i);
    return -1;
}

FolderOrder parse_folder_order(const std::string& line) {
    std::string text = line;
    // Rewriting the arrow sign as "<-" first lets a single split handle both spellings, even mixed
    // in one line.
    for (size_t at; (at = text.find("←")) != std::string::npos;) text.replace(at, std::string("←").size(), "<-");
    FolderOrder order;
    for (const std::string& tier : split(text, "<-")) {
        std::vector<std::string> folders;
        for (const std::string& name : split(tier, ","))
            if (!trim(name).empty()) folders.push_back(trim(name));
        // An empty tier is dropped and takes no number, so a stray arrow does not shift the tiers
        // above it.
        if (!folders.empty()) order.tiers.push_back(folders);
    }
    return order;
}

FolderOrder read_folder_order(const fs::path& file) {
    static const std::string key = "folder order:";
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        // Trimming first lets the line be indented or quoted in the document. The first match
        // wins.
        const std::string t = trim(line);
        if (t.rfind(key, 0) == 0) return parse_folder_order(t.substr(key.size()));
    }
    return {};
}

std::vector<IncludeArrow> wrong_way_includes(const fs::path& root, const FolderOrder& order) {
    std::vector<IncludeArrow> wrong;
    // Any include of game/ from engine/ is wrong, so the order is not consulted here. These arrows
    // come first in the result, followed by those of game/, each group sorted by file.
    for (const fs::path& file : sources_under(root / "engine")) {
        const std::string from = fs::relative(file, root).generic_string();
        for (const std::string& to : quoted_includes(root, file))
            if (to.rfind("game/", 0) == 0) wrong.push_back({from, to});
    }
    for (const fs::path& file : sources_under(root / "game")) {
        const std::string from = fs::relative(file, root).generic_string();
        for (const std::string& to : quoted_includes(root, file))
            if (to.rfind("game/", 0) == 0 && against_order(order, game_folder(from), game_folder(to)))
                wrong.push_back({from, to});
    }
    return wrong;
}

std::vector<IncludeArrow> cross_folder_includes(const fs::path& root) {
    std::vector<IncludeArrow> arrows;
    for (const fs::path& file : sources_under(root / "game")) {
        const std::string from = fs::relative(file, root).generic_string();
        const std::string from_folder = game_folder(from);
        // Files directly in game/ have an empty folder name, which would become a node of its own
        // in the graph, so arrows touching them are left out.
        for (const std::string& to : quoted_includes(root, file))
            if (to.rfind("game/", 0) == 0 && !from_folder.empty() && !game_folder(to).empty() &&
                game_folder(to) != from_folder)
                arrows.push_back({from, to});
    }
    return arrows;
}

std::vector<IncludeArrow> cycle_includes(const std::vector<IncludeArrow>& arrows, const std::set<std::string>& allowed) {
    const FolderGraph graph = folder_graph(arrows, allowed);
    std::vector<IncludeArrow> on_cycle;
    // The arrow itself already leads from A to B, so a path from B back to A completes the cycle.
    // Each arrow on the cycle is reported, not just the one that closed it.
    for (const IncludeArrow& a : arrows)
        if (!allowed.count(a.text()) && reaches(graph, game_folder(a.to), game_folder(a.from))) on_cycle.push_back(a);
    return on_cycle;
}

bool closes_cycle(const IncludeArrow& arrow, const std::vector<IncludeArrow>& arrows,
                  const std::set<std::string>& allowed) {
    // Only the way back is searched, so the answer is the same whether or not the arrow itself is
    // among the allowed ones.
    return reaches(folder_graph(arrows, allowed), game_folder(arrow.to), game_folder(arrow.from));
}

std::set<std::string> read_exceptions(const fs::path& file) {
    std::set<std::string> arrows;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        // The comment is cut before trimming, so a line holding only a comment becomes empty and
        // is skipped.
        const std::string t = trim(line.substr(0, line.find('#')));
        if (t.empty()) continue;
        const std::vector<std::string> ends = split(t, "->");
        // Rebuilding the text gives the single spacing of IncludeArrow::text, on which the lookups
        // depend.
        if (ends.size() == 2) arrows.insert(IncludeArrow{trim(ends[0]), trim(ends[1])}.text());
        else arrows.insert(t);  // kept as written so that the test reports it as matching nothing
    }
    return arrows;
}

}  // namespace tvtest
