#pragma once
// UTF-8 helpers the interface needs: code points, caret positions and upper case with accents.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace eng::utf8 {

// Decodes text; an invalid byte becomes U+FFFD.
std::vector<char32_t> decode(std::string_view text);
std::string encode(const std::vector<char32_t>& cps);
void append(std::string& out, char32_t cp);
// Byte offset of the code point at index (clamped to the end).
size_t byte_offset(std::string_view text, size_t index);
size_t length(std::string_view text);
// Upper case of Latin letters, French accents and ligatures included.
std::string to_upper(std::string_view text);

}  // namespace eng::utf8
