/*
 * Works on UTF-8 text held in plain byte strings. Code that counts or changes characters walks the
 * bytes with next_char, which moves an index past one code point, and writes results back with
 * append_char. Searching, splitting, joining and trimming work directly on bytes and need no
 * decoding. Sorting builds on the case mapping: natural_compare folds both texts with
 * fold_for_sort, which lowers them first and then looks up base letters in two tables. No state is
 * kept between calls.
 */
#include "engine/core/text.h"

namespace eng::text {

namespace {

bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// These are all ASCII, while the bytes of a multi-byte character are 0x80 or above, so trim can go
// byte by byte without cutting a character in half.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Latin Extended-A pairs a capital and its small letter on neighbouring code points;
// the capital is on the even one in these ranges and on the odd one in the others.
bool pair_even_upper(char32_t c) {
    // U+0130 and U+0131 (dotted capital I, dotless small i) pair with ASCII letters instead.
    return (c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177);
}
bool pair_odd_upper(char32_t c) { return (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E); }

// U+00F7 is the division sign, sitting among the Latin-1 letters, and the capital of U+00FF lies
// outside that block at U+0178. In the paired ranges the low bit tells the case: U+0101 gives
// U+0100, and U+013A gives U+0139.
char32_t upper(char32_t c) {
    if (c >= 'a' && c <= 'z') return c - 32;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
    if (c == 0xFF) return 0x178;
    if (pair_even_upper(c) && (c & 1)) return c - 1;
    if (pair_odd_upper(c) && !(c & 1)) return c - 1;
    return c;
}

char32_t lower(char32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 32;
    // U+00D7 is the multiplication sign. The range ends before U+00DF, the sharp s, which is
    // already a small letter.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    if (c == 0x178) return 0xFF;
    if (pair_even_upper(c) && !(c & 1)) return c + 1;
    if (pair_odd_upper(c) && (c & 1)) return c + 1;
    return c;
}

template <class Map>
std::string map_chars(std::string_view s, Map map) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        size_t start = i;
        char32_t c = next_char(s, i);
        char32_t m = map(c);
        if (m == c) {
            out.append(s.substr(start, i - start));  // keeps invalid bytes as they were
        } else {
            append_char(out, m);
        }
    }
    return out;
}

// The byte offset of character number n (s.size() when there are fewer).
size_t byte_offset(std::string_view s, size_t n) {
    size_t i = 0;
    // A count of npos runs to the end of the text, which is how substr_chars returns the whole
    // rest by default.
    while (n > 0 && i < s.size()) {
        next_char(s, i);
        --n;
    }
    return i;
}

}  // namespace

// The caller must make sure that i < s.size(). Every path moves i by at least one, so loops over a
// text come to an end.
char32_t next_char(std::string_view s, size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (len == 1) {
        ++i;
        return c;
    }
    // Length 0 means a byte that cannot start a character. A sequence cut off by the end of the
    // text is handled the same way.
    if (len == 0 || i + len > s.size()) {
        ++i;
        return INVALID;
    }
    // The mask keeps the lead byte's payload bits. For C3 A9 the length is 2 and the mask 0x1F, so
    // the lead gives 3, and (3 << 6) | 0x29 is 0xE9.
    char32_t cp = c & (0x7F >> len);
    for (size_t k = 1; k < len; ++k) {
        unsigned char cc = static_cast<unsigned char>(s[i + k]);
        if (!is_continuation(cc)) {
            // Moving past the lead byte alone keeps the characters after a broken sequence: E2 41
            // 42 gives INVALID, then A, then B.
            ++i;
            return INVALID;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    i += len;
    return cp;
}

void append_char(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

size_t char_count(std::string_view s) {
    size_t n = 0;
    for (size_t i = 0; i < s.size(); ++n) next_char(s, i);
    return n;
}

std::string to_upper(std::string_view s) { return map_chars(s, upper); }
std::string to_lower(std::string_view s) { return map_chars(s, lower); }

std::string trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && is_blank(s[b])) ++b;
    while (e > b && is_blank(s[e - 1])) --e;
    return std::string(s.substr(b, e - b));
}

std::string substr_chars(std::string_view s, size_t start, size_t count) {
    size_t b = byte_offset(s, start);
    std::string_view rest = s.substr(b);
    return std::string(rest.substr(0, byte_offset(rest, count)));
}

std::vector<std::string> split(std::string_view s, std::string_view delim, bool allow_empty) {
    std::vector<std::string> parts;
    auto add = [&](std::string_view part) {
        if (allow_empty || !part.empty()) parts.emplace_back(part);
    };
    // An empty delimiter would be found at position 0 again and again, and the loop below would
    // not end.
    if (delim.empty()) {
        add(s);
        return parts;
    }
    size_t pos;
    while ((pos = s.find(delim)) != std::string_view::npos) {
        add(s.substr(0, pos));
        s.remove_prefix(pos + delim.size());
    }
    // What follows the last delimiter is a part too: "a," split at "," gives "a" and "", the
    // latter dropped when allow_empty is false.
    add(s);
    return parts;
}

std::string join(const std::vector<std::string>& parts, std::string_view sep) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += sep;
        out += parts[i];
    }
    return out;
}

std::string replace_all(std::string_view s, std::string_view from, std::string_view to) {
    if (from.empty()) return std::string(s);
    std::string out;
    size_t pos;
    while ((pos = s.find(from)) != std::string_view::npos) {
        out += s.substr(0, pos);
        out += to;
        // The search resumes after the match in the source, so inserted text is not scanned again:
        // "aa" to "a" turns "aaaa" into "aa".
        s.remove_prefix(pos + from.size());
    }
    out += s;
    return out;
}

bool starts_with(std::string_view s, std::string_view prefix) { return s.starts_with(prefix); }
bool ends_with(std::string_view s, std::string_view suffix) { return s.ends_with(suffix); }

std::string pad_left(std::string_view s, size_t width, char fill) {
    size_t n = char_count(s);
    std::string out = n < width ? std::string(width - n, fill) : std::string();
    out += s;
    return out;
}

namespace {

// Base letters of U+00E0..U+00FF and of U+0100..U+017F ('?' for the letters written with two).
constexpr std::string_view LATIN1_BASE = "aaaaaa?ceeeeiiiidnooooo\xF7ouuuuy\xFEy";
constexpr std::string_view EXTENDED_A_BASE =
    "aaaaaaccccccccddddeeeeeeeeeegggggggghhhhiiiiiiiiii??jjkkkllllllllllnnnnnnnnnoooooo??rrrrrrssssssss"
    "ttttttuuuuuuuuuuuuwwyyyzzzzzzs";

void append_folded(std::string& out, char32_t c) {
    switch (c) {
        case U'\u00E6': out += "ae"; return;
        case U'\u0153': out += "oe"; return;
        case U'\u0133': out += "ij"; return;
        case U'\u00DF': out += "ss"; return;
        default: break;
    }
    char base = 0;
    if (c >= 0xE0 && c <= 0xFF) base = LATIN1_BASE[c - 0xE0];
    if (c >= 0x100 && c <= 0x17F) base = EXTENDED_A_BASE[c - 0x100];
    // Codes without a single base letter, such as the division sign, are written out unchanged.
    if (base >= 'a' && base <= 'z')
        out += base;
    else
        append_char(out, c);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string fold_for_sort(std::string_view s) {
    const std::string lower = to_lower(s);
    std::string out;
    out.reserve(lower.size());
    for (size_t i = 0; i < lower.size();) append_folded(out, next_char(lower, i));
    return out;
}

// A result of 0 means equal after folding, not identical: "Spore 02" and "spore 2" compare equal.
int natural_compare(std::string_view a, std::string_view b) {
    const std::string x = fold_for_sort(a), y = fold_for_sort(b);
    size_t i = 0, j = 0;
    while (i < x.size() && j < y.size()) {
        if (is_digit(x[i]) && is_digit(y[j])) {
            size_t ie = i, je = j;
            while (ie < x.size() && is_digit(x[ie])) ++ie;
            while (je < y.size() && is_digit(y[je])) ++je;
            size_t iz = i, jz = j;  // leading zeros do not change the number
            while (iz + 1 < ie && x[iz] == '0') ++iz;
            while (jz + 1 < je && y[jz] == '0') ++jz;
            // With leading zeros skipped (one digit is kept, so "000" is "0"), the longer run is
            // the larger number. Runs of equal length compare digit by digit as text, so no
            // integer is built that could overflow.
            if (ie - iz != je - jz) return ie - iz < je - jz ? -1 : 1;
            if (int c = x.compare(iz, ie - iz, y, jz, je - jz)) return c < 0 ? -1 : 1;
            i = ie;
            j = je;
            continue;
        }
        // The casts matter where char is signed: bytes from 0x80 up would otherwise sort before
        // ASCII.
        if (x[i] != y[j]) return static_cast<unsigned char>(x[i]) < static_cast<unsigned char>(y[j]) ? -1 : 1;
        ++i;
        ++j;
    }
    // One text is used up and equal so far, so the shorter one sorts first.
    if (i < x.size() || j < y.size()) return i < x.size() ? 1 : -1;
    return 0;
}

}  // namespace eng::text
