// Resource packs: a pack is unpacked whole or not at all, and nothing in it can reach outside.
#include <gtest/gtest.h>

#include "engine/assets/resource_pack.h"
#include "engine/core/fs.h"
#include "tests/support/test_support.h"
#include "tests/support/zip_writer.h"

using namespace eng;
using tvtest::ZipEntry;

namespace {

// A valid file, placed first in the refused packs that use it, so that a refusal coming later in
// the archive would reveal a file already written.
const ZipEntry GOOD_FILE{"resources/items/corail.json", "{\"id\": \"corail\"}"};

// One pack to build and the verdict expected from both the check and the unpacking. Empty braces
// for limits mean the default caps.
struct PackCase {
    const char* what;
    std::vector<ZipEntry> entries;
    PackLimits limits;
    bool accepted;
};

}  // namespace

TEST(ResourcePackTest, EntryNames) {
    struct Case {
        const char* name;
        bool ok;
    };
    // Two dots are refused only as a whole path component: "a/..b/c" and "..." pass, while "a/.."
    // fails even though it would stay inside the destination. Backslashes and drive letters are
    // refused on every platform, not just where they have a meaning.
    const Case cases[] = {
        {"resources/items/a.json", true}, {"a/", true},          {"a/..b/c", true},   {"...", true},
        {"", false},                      {"/etc/passwd", false}, {"..", false},       {"a/../../b", false},
        {"a/..", false},                  {"a\\b", false},        {"C:/x", false},     {"c:x", false},
    };
    for (const auto& c : cases) EXPECT_EQ(pack_entry_problem(c.name).empty(), c.ok) << c.name;
}

TEST(ResourcePackTest, ThePackIsUnpackedWholeOrNotAtAll) {
    // With these caps, 120 bytes break the limit of 100 per entry although the whole pack stays
    // under 150. Two files of 80 pass one by one but total 160, which is over; 80 + 1 fits both
    // caps.
    PackLimits small;
    small.max_entry_bytes = 100;
    small.max_total_bytes = 150;
    const std::string big(120, 'x'), medium(80, 'y');
    // The octal modes carry the Unix file type: 0120000 marks a symbolic link, whose data is its
    // target, and 0010000 a named pipe. Only ordinary files and folders are accepted.
    const PackCase cases[] = {
        {"files and folders", {GOOD_FILE, {"assets/", ""}, {"assets/a/b.bin", medium}}, {}, true},
        {"absolute entry", {GOOD_FILE, {"/tmp/evil.json", "x"}}, {}, false},
        {"climbs out", {GOOD_FILE, {"resources/../../evil.json", "x"}}, {}, false},
        {"backslash", {GOOD_FILE, {"resources\\evil.json", "x"}}, {}, false},
        {"drive letter", {GOOD_FILE, {"C:/evil.json", "x"}}, {}, false},
        {"link", {GOOD_FILE, {"resources/link", "/etc/passwd", 0120777}}, {}, false},
        {"named pipe", {GOOD_FILE, {"resources/pipe", "", 0010644}}, {}, false},
        {"one file over its cap", {GOOD_FILE, {"a.bin", big}}, small, false},
        {"all files over the cap", {{"a.bin", medium}, {"b.bin", medium}}, small, false},
        {"files within the caps", {{"a.bin", medium}, {"b.bin", "z"}}, small, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string dir = tvtest::make_temp_dir("pack");
        // The destination is a subfolder of the temporary folder, so an entry that climbs one
        // level too far would land at dir/evil.json, where the test looks for it.
        std::string pack = dir + "/patch.pck", dest = dir + "/out";
        ASSERT_TRUE(tvtest::write_zip(pack, c.entries));
        ASSERT_TRUE(fs::make_dirs(dest));
        // The check made before a pack is offered agrees with the unpacking and writes nothing.
        EXPECT_EQ(resource_pack_problem(pack, c.limits).empty(), c.accepted);
        // This has to be read before the unpacking starts, otherwise files written by the check
        // could not be told from unpacked ones.
        EXPECT_TRUE(fs::list_dir(dest).empty());
        std::string problem = unpack_resource_pack(pack, dest, c.limits);
        EXPECT_EQ(problem.empty(), c.accepted) << problem;
        if (!c.accepted) {
            // The good first entry must be absent as well: a refusal leaves the destination as
            // empty as it was.
            EXPECT_TRUE(fs::list_dir(dest).empty());
            EXPECT_FALSE(fs::exists(dir + "/evil.json"));
            continue;
        }
        for (const auto& e : c.entries) {
            std::string text;
            // A name ending in a slash is a folder entry; it has no content to compare, so only
            // its existence is checked.
            if (e.name.back() == '/') {
                EXPECT_TRUE(fs::is_dir(dest + "/" + e.name)) << e.name;
            } else {
                EXPECT_TRUE(fs::read_text(dest + "/" + e.name, text)) << e.name;
                EXPECT_EQ(text, e.data);
            }
        }
    }
}

TEST(ResourcePackTest, ABrokenArchiveOrAFolderInUseIsRefused) {
    std::string dir = tvtest::make_temp_dir("pack");
    ASSERT_TRUE(fs::make_dirs(dir + "/out"));
    // The text begins with the signature of a zip entry, so looking at the first four bytes is not
    // enough to refuse it.
    ASSERT_TRUE(fs::write_text(dir + "/junk.pck", "PK\x03\x04 not really a zip"));
    EXPECT_FALSE(unpack_resource_pack(dir + "/junk.pck", dir + "/out").empty());
    EXPECT_FALSE(unpack_resource_pack(dir + "/missing.pck", dir + "/out").empty());

    // A pack cut short: its central directory is gone.
    ASSERT_TRUE(tvtest::write_zip(dir + "/whole.pck", {GOOD_FILE, {"b.bin", std::string(5000, 'b')}}, false));
    std::string whole;
    ASSERT_TRUE(fs::read_text(dir + "/whole.pck", whole));
    ASSERT_TRUE(fs::write_text(dir + "/cut.pck", whole.substr(0, whole.size() / 2)));
    EXPECT_FALSE(unpack_resource_pack(dir + "/cut.pck", dir + "/out").empty());
    EXPECT_TRUE(fs::list_dir(dir + "/out").empty());
    for (const char* refused : {"junk.pck", "missing.pck", "cut.pck"})
        EXPECT_FALSE(resource_pack_problem(dir + "/" + refused).empty()) << refused;
    // The uncut pack passes the check, which shows that the refusal below comes from the
    // destination and not from the archive.
    EXPECT_EQ(resource_pack_problem(dir + "/whole.pck"), "");

    // Unpacking needs an empty destination. The file already there must survive the refusal, and
    // nothing may be added beside it.
    ASSERT_TRUE(fs::write_text(dir + "/out/already.txt", "x"));
    EXPECT_FALSE(unpack_resource_pack(dir + "/whole.pck", dir + "/out").empty());
    EXPECT_EQ(fs::list_dir(dir + "/out"), std::vector<std::string>{"already.txt"});
}

// An entry whose data no longer matches its checksum refuses the pack, and nothing stays behind.
TEST(ResourcePackTest, ACorruptedEntryLeavesNothing) {
    std::string dir = tvtest::make_temp_dir("pack");
    std::string pack = dir + "/patch.pck";
    ASSERT_TRUE(tvtest::write_zip(pack, {GOOD_FILE, {"b.bin", std::string(5000, 'b')}}, false));
    std::string bytes;
    ASSERT_TRUE(fs::read_text(pack, bytes));
    // The entry's bytes appear unpacked in the archive, so a run of 100 letters finds the data of
    // b.bin; the assertion below stops the test if it does not.
    size_t at = bytes.find(std::string(100, 'b'));
    ASSERT_NE(at, std::string::npos);
    // Changing one byte inside the run keeps sizes and headers intact, so only the checksum can
    // give the damage away.
    bytes[at + 50] = 'c';  // the CRC no longer matches
    ASSERT_TRUE(fs::write_text(pack, bytes));
    ASSERT_TRUE(fs::make_dirs(dir + "/out"));
    // The check alone must notice it too, which means that it has to go through the entry data and
    // not just the list of names and sizes.
    EXPECT_FALSE(resource_pack_problem(pack).empty());
    EXPECT_FALSE(unpack_resource_pack(pack, dir + "/out").empty());
    EXPECT_TRUE(fs::list_dir(dir + "/out").empty());
}
