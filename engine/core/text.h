#pragma once
// UTF-8 text helpers. Counts, positions and widths are in characters (code points), not bytes.
// Bytes that are not valid UTF-8 count as one character each and pass through unchanged.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace eng::text {

size_t char_count(std::string_view s);
// Case mapping of ASCII, Latin-1 and Latin Extended-A letters (é <-> É, œ <-> Œ, ÿ <-> Ÿ, ...);
// other characters are kept. ß has no one-letter capital and stays.
std::string to_upper(std::string_view s);
std::string to_lower(std::string_view s);
// Without leading and trailing blanks (space, tab, line breaks, form feed, vertical tab).
std::string trim(std::string_view s);
// At most `count` characters from character `start`; "" when start is past the end.
std::string substr_chars(std::string_view s, size_t start, size_t count = std::string_view::npos);
// The parts between occurrences of delim; empty parts are kept unless allow_empty is false.
// An empty delim gives the whole text as one part.
std::vector<std::string> split(std::string_view s, std::string_view delim, bool allow_empty = true);
std::string join(const std::vector<std::string>& parts, std::string_view sep);
// Every occurrence of `from` replaced, scanning left to right; an empty `from` changes nothing.
std::string replace_all(std::string_view s, std::string_view from, std::string_view to);
bool starts_with(std::string_view s, std::string_view prefix);
bool ends_with(std::string_view s, std::string_view suffix);
// Prefixed with `fill` until it is `width` characters long.
std::string pad_left(std::string_view s, size_t width, char fill = ' ');

// Lower case with the accents of Latin-1 and Latin Extended-A letters taken off (é -> e,
// ç -> c, œ -> oe, ß -> ss): the text as an alphabetical order reads it.
std::string fold_for_sort(std::string_view s);
// Natural, case-insensitive order: runs of digits compare as numbers ("Spore 2" < "Spore 10"),
// accented letters sort with their base letter. Negative, zero or positive like strcmp.
int natural_compare(std::string_view a, std::string_view b);

// Decodes the character at s[i] and moves i past it; an invalid byte gives INVALID and moves one.
constexpr char32_t INVALID = 0xFFFD;
char32_t next_char(std::string_view s, size_t& i);
void append_char(std::string& out, char32_t c);

}  // namespace eng::text
