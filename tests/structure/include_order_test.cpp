// The folder order of game/ and the wall between engine/ and game/: the project's own tree
// against its written order and its list of exceptions, and the checker itself on small trees.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "tests/structure/include_order.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;
using tvtest::FolderOrder;
using tvtest::IncludeArrow;

namespace {

// These three are initialised from top to bottom, so SOURCE_ROOT has to stay first: the other two
// paths are built from it.
const fs::path SOURCE_ROOT = TV_SOURCE_DIR;
const fs::path ORDER_FILE = SOURCE_ROOT / "docs/ARCHITECTURE.md";
const fs::path EXCEPTIONS_FILE = SOURCE_ROOT / "tests/structure/include_exceptions.txt";

// Replaces a file that already exists, which the tests use to change a tree halfway. The stream is
// a temporary that closes at the end of the statement, so the text is on disk before the next
// scan.
void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

// IncludeArrow has no equality operator, and as strings the lists can be compared whole and are
// readable in a failure message.
std::vector<std::string> texts(const std::vector<IncludeArrow>& arrows) {
    std::vector<std::string> out;
    for (const IncludeArrow& a : arrows) out.push_back(a.text());
    return out;
}

}  // namespace

TEST(FolderOrder, EveryGameFolderHasItsPlaceInTheWrittenOrder) {
    const FolderOrder order = tvtest::read_folder_order(ORDER_FILE);
    // Stops here when there are no tiers, since otherwise every folder below would be reported as
    // missing and hide the real cause.
    ASSERT_FALSE(order.tiers.empty()) << "no \"folder order:\" line in " << ORDER_FILE;
    EXPECT_EQ(order.tier_of("core"), 0);
    // Only the direct subfolders need a place, because a deeper path such as game/ui/panels counts
    // as its first folder, ui.
    for (const auto& e : fs::directory_iterator(SOURCE_ROOT / "game"))
        if (e.is_directory())
            EXPECT_GE(order.tier_of(e.path().filename().string()), 0)
                << "game/" << e.path().filename().string() << " is missing from the folder order";
}

// A new wrong-way include or cycle between folders fails here; so does an exception that no
// longer happens or no longer closes a cycle, so that the list only shrinks.
TEST(FolderOrder, ProjectIncludesFollowTheOrderSaveTheListedExceptions) {
    const FolderOrder order = tvtest::read_folder_order(ORDER_FILE);
    const std::set<std::string> allowed = tvtest::read_exceptions(EXCEPTIONS_FILE);
    std::set<std::string> against_order;
    for (const IncludeArrow& a : tvtest::wrong_way_includes(SOURCE_ROOT, order)) {
        // Collected whether or not the arrow is allowed, since the loop over the exceptions below
        // needs to know which of them still happen.
        against_order.insert(a.text());
        EXPECT_TRUE(allowed.count(a.text()))
            << "wrong-way include: " << a.text() << " (see docs/ARCHITECTURE.md, folder order)";
    }
    const std::vector<IncludeArrow> arrows = tvtest::cross_folder_includes(SOURCE_ROOT);
    // Allowed arrows are taken out before the search, so a cycle that a listed exception breaks
    // does not fail here.
    for (const IncludeArrow& a : tvtest::cycle_includes(arrows, allowed))
        ADD_FAILURE() << "include on a cycle between folders: " << a.text()
                      << " (move what both need down to the lower folder)";
    // An exception earns its place by going against the order or by closing a cycle. A malformed
    // line, which read_exceptions keeps as written, does neither and so fails here as well.
    for (const std::string& arrow : allowed) {
        const auto it = std::find_if(arrows.begin(), arrows.end(), [&](const IncludeArrow& a) { return a.text() == arrow; });
        // Arrows from engine/ are not in the cross-folder list, so an exception for one can only
        // be justified by against_order.
        const bool keeps_cycle = it != arrows.end() && tvtest::closes_cycle(*it, arrows, allowed);
        EXPECT_TRUE(against_order.count(arrow) || keeps_cycle)
            << "listed exception no longer happens, remove it from " << EXCEPTIONS_FILE.filename() << ": " << arrow;
    }
}

TEST(FolderOrderChecker, ParsesTiersLowestFirst) {
    // The same order in both arrow spellings and with uneven spacing, so the expectations hold for
    // each.
    for (const std::string line : {"core, story ← discovery ← world", "core,story <- discovery<-world"}) {
        const FolderOrder order = tvtest::parse_folder_order(line);
        ASSERT_EQ(order.tiers.size(), 3u) << line;
        EXPECT_EQ(order.tier_of("story"), 0) << line;
        EXPECT_EQ(order.tier_of("discovery"), 1) << line;
        EXPECT_EQ(order.tier_of("world"), 2) << line;
        EXPECT_EQ(order.tier_of("ship"), -1) << line;
    }
}

TEST(FolderOrderChecker, ReportsExactlyTheWrongWayArrowsOfAFixtureTree) {
    const fs::path root = tvtest::make_temp_dir("include-order");
    write(root / "docs/ARCHITECTURE.md", "intro\n\n    folder order: core, story ← scanner ← world\n");
    struct File {
        const char* path;
        const char* text;
    };
    // Each file tries one case. The scanner has blanks around its #, terrain.cpp mentions #include
    // in a comment and includes a neighbour by bare name, and main.cpp includes from above every
    // folder. core and story include each other, which the tier check permits because they share a
    // tier.
    const File files[] = {
        {"game/core/state.h", "#include <string>\n#include \"engine/core/node.h\"\n#include \"game/story/plot.h\"\n"},
        {"game/story/plot.h", "#include \"game/core/state.h\"\n"},
        {"game/scanner/scanner.cpp", "#include \"game/core/state.h\"\n  #  include \"game/world/world.h\"\n"},
        {"game/world/world.h", "#include \"game/scanner/scanner.h\"\n#include \"../core/state.h\"\n"},
        {"game/world/terrain.cpp", "// #include is not an include here\n#include \"world.h\"\n"},
        {"game/ui/panels/panel.cpp", "#include \"game/core/state.h\"\n"},
        {"game/core/late.cpp", "#include \"../world/world.h\"\n#include \"game/main_helpers.h\"\n"},
        {"game/main.cpp", "#include \"game/world/world.h\"\n#include \"game/ui/panels/panel.cpp\"\n"},
        {"engine/scene/node.h", "#include \"engine/core/node.h\"\n#include \"game/core/state.h\"\n"},
        {"game/main_helpers.h", "\n"},
    };
    // The whole tree must exist before the scan, because a relative include such as
    // "../world/world.h" is resolved only if its target is there.
    for (const File& f : files) write(root / f.path, f.text);

    const auto wrong = texts(tvtest::wrong_way_includes(root, tvtest::read_folder_order(root / "docs/ARCHITECTURE.md")));
    // The order matters, as the lists are compared element by element: engine/ first, then the
    // files of game/ by path, and the includes of one file in the order of its lines.
    const std::vector<std::string> expected = {
        "engine/scene/node.h -> game/core/state.h",        // the engine knows nothing of the game
        "game/core/late.cpp -> game/world/world.h",        // a relative include upward
        "game/core/late.cpp -> game/main_helpers.h",       // a folder reaching the top
        "game/scanner/scanner.cpp -> game/world/world.h",  // one tier up
        "game/ui/panels/panel.cpp -> game/core/state.h",   // a folder the order does not name
    };
    EXPECT_EQ(wrong, expected);

    // Adding one wrong-way include is caught.
    write(root / "game/story/plot.h", "#include \"game/core/state.h\"\n#include \"game/scanner/scanner.h\"\n");
    const auto after = texts(tvtest::wrong_way_includes(root, tvtest::read_folder_order(root / "docs/ARCHITECTURE.md")));
    // Exactly one more: the include that plot.h already had stays within its tier, so only the new
    // one from story up to scanner is added.
    EXPECT_EQ(after.size(), expected.size() + 1);
    EXPECT_NE(std::find(after.begin(), after.end(), "game/story/plot.h -> game/scanner/scanner.h"), after.end());
}

// Folders of one tier may include each other one way only: a cycle is caught whether it joins two
// folders or runs through three, and a listed arrow that breaks it stops counting once the rest of
// the cycle is gone.
TEST(FolderOrderChecker, CatchesCyclesBetweenFoldersOfOneTier) {
    const fs::path root = tvtest::make_temp_dir("include-cycles");
    write(root / "docs/ARCHITECTURE.md", "    folder order: core ← crafting, inventory, discovery\n");
    write(root / "game/core/state.h", "\n");
    write(root / "game/crafting/recipe.h", "#include \"game/core/state.h\"\n");
    // With the next file this makes a chain inside one tier: discovery includes inventory, which
    // includes crafting, which includes only core.
    write(root / "game/inventory/bag.h", "#include \"game/crafting/recipe.h\"\n");
    write(root / "game/discovery/codex.cpp", "#include \"game/inventory/bag.h\"\n");
    const auto order = tvtest::read_folder_order(root / "docs/ARCHITECTURE.md");
    // A function rather than a list, because the files change between the checks and each call has
    // to scan the tree again. The order is read once, as its document stays the same.
    const auto arrows = [&] { return tvtest::cross_folder_includes(root); };
    EXPECT_TRUE(tvtest::wrong_way_includes(root, order).empty());
    EXPECT_TRUE(tvtest::cycle_includes(arrows(), {}).empty()) << "a one-way chain is no cycle";

    const std::string back = "game/crafting/recipe.h -> game/discovery/codex.h";
    write(root / "game/discovery/codex.h", "\n");
    // Closes the loop: crafting now leads to discovery, then to inventory and back to crafting.
    write(root / "game/crafting/recipe.h", "#include \"game/core/state.h\"\n#include \"game/discovery/codex.h\"\n");
    EXPECT_TRUE(tvtest::wrong_way_includes(root, order).empty()) << "same tier: the tiers alone see nothing";
    // All three arrows of the loop are reported, sorted by the including file. The arrow from
    // crafting to core is absent because core leads nowhere.
    EXPECT_EQ(texts(tvtest::cycle_includes(arrows(), {})),
              (std::vector<std::string>{"game/crafting/recipe.h -> game/discovery/codex.h",
                                        "game/discovery/codex.cpp -> game/inventory/bag.h",
                                        "game/inventory/bag.h -> game/crafting/recipe.h"}));
    // Without the listed arrow only the one-way chain is left, so the other two arrows are no
    // longer reported either.
    EXPECT_TRUE(tvtest::cycle_includes(arrows(), {back}).empty());
    const IncludeArrow listed{"game/crafting/recipe.h", "game/discovery/codex.h"};
    // The listed arrow is outside the graph, yet discovery still reaches crafting through
    // inventory, so it is still needed.
    EXPECT_TRUE(tvtest::closes_cycle(listed, arrows(), {back}));

    // Cuts the way back: discovery now leads only to core, so the listed arrow can no longer close
    // anything.
    write(root / "game/discovery/codex.cpp", "#include \"game/core/state.h\"\n");
    EXPECT_FALSE(tvtest::closes_cycle(listed, arrows(), {back})) << "the listed arrow keeps nothing any more";
}

TEST(FolderOrderChecker, ReadsExceptionsWithCommentsAndSpacing) {
    const fs::path file = fs::path(tvtest::make_temp_dir("include-exceptions")) / "exceptions.txt";
    // One line that is all comment, one arrow with uneven spacing and a trailing comment, one
    // empty line and one of blanks: only the arrow may remain, with its spacing evened out.
    write(file, "# why this one stays\ngame/a/x.h  ->   game/b/y.h   # until b moves\n\n  \n");
    EXPECT_EQ(tvtest::read_exceptions(file), std::set<std::string>{"game/a/x.h -> game/b/y.h"});
}
