#pragma once
// Shared test helpers. The test main points TV_USER_DIR at a fresh temporary folder before any
// test runs, so no test ever touches a player's real files.
#include <string>

namespace tvtest {

// The temporary user data directory of this test program.
std::string user_dir();
// A fresh empty folder under the user data directory.
std::string make_temp_dir(const std::string& hint = "tmp");
// Where tests leave pictures: <build>/test-output/<sub>, created on demand.
std::string output_dir(const std::string& sub);
// The packaged root the build assembled.
std::string res_dir();

}  // namespace tvtest
