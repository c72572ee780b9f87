/*
 * Resolves the folders tests use from environment variables, with compiled-in fallbacks for output
 * and resources and an empty string for the user directory.
 */
#include "tests/support/test_support.h"

#include <cstdlib>
#include <filesystem>

namespace tvtest {

namespace fs = std::filesystem;

std::string user_dir() {
    const char* dir = std::getenv("TV_USER_DIR");
    return dir ? dir : "";
}

std::string make_temp_dir(const std::string& hint) {
    static int counter = 0;
    fs::path dir = fs::path(user_dir()) / (hint + "_" + std::to_string(++counter));
    // The counter starts again at 1 in each process, so leftovers under the same name go first.
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir.string();
}

std::string output_dir(const std::string& sub) {
    const char* base = std::getenv("TV_TEST_OUTPUT");
    fs::path dir = fs::path(base ? base : TV_TEST_OUTPUT_DIR) / sub;
    fs::create_directories(dir);
    return dir.string();
}

std::string res_dir() {
    const char* dir = std::getenv("TV_RES_DIR");
    return dir ? dir : TV_TEST_RES_DIR;
}

}  // namespace tvtest
