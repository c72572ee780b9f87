// The main of every test program: a private user data directory, then GoogleTest.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "tessaroven-test-XXXXXX").string();
    if (char* dir = mkdtemp(pattern.data())) setenv("TV_USER_DIR", dir, 1);
    if (!std::getenv("TV_RES_DIR")) setenv("TV_RES_DIR", TV_TEST_RES_DIR, 1);
    ::testing::InitGoogleTest(&argc, argv);
    int rc = RUN_ALL_TESTS();
    if (const char* dir = std::getenv("TV_USER_DIR")) {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    return rc;
}
