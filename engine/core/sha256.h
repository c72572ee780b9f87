#pragma once
// SHA-256 digests in lower-case hexadecimal.
#include <string>
#include <string_view>

namespace eng {

std::string sha256_hex(std::string_view data);
// The digest of a file's bytes, read in pieces; "" when the file cannot be read.
std::string sha256_file_hex(const std::string& path);

}  // namespace eng
