/*
 * Checks the SHA-256 hex digest against fixed vectors, first on strings in memory and then on the
 * same bytes written to files, so both entry points must agree.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/fs.h"
#include "engine/core/sha256.h"
#include "tests/support/test_support.h"

namespace {

struct Vector {
    std::string input;
    const char* digest;
};

// The inputs cover no data, a message shorter than one 64-byte block, one of 56 bytes whose
// padding spills into a second block, a long run of blocks, and bytes that are not text.
const Vector vectors[] = {
    {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    {std::string("\0\xff", 2), "06eb7d6a69ee19e5fbdf749018d3d2abfa04bcbd1365db312eb86dc7169389b8"},
};

TEST(Sha256, TextVectors) {
    for (const Vector& v : vectors) EXPECT_EQ(eng::sha256_hex(v.input), v.digest) << v.input.size();
}

TEST(Sha256, FileMatchesItsTextAndMissingGivesEmpty) {
    std::string dir = tvtest::make_temp_dir("sha");
    for (size_t i = 0; i < std::size(vectors); ++i) {
        std::string path = dir + "/f" + std::to_string(i);
        ASSERT_TRUE(eng::fs::write_text(path, vectors[i].input));
        EXPECT_EQ(eng::sha256_file_hex(path), vectors[i].digest) << i;
    }
    EXPECT_EQ(eng::sha256_file_hex(dir + "/missing"), "");
    // A directory cannot be hashed as a file and gives the empty string, just as a missing path
    // does.
    EXPECT_EQ(eng::sha256_file_hex(dir), "");
}

}  // namespace
