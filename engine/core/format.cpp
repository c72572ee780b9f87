/*
 * Turns a format text and a list of typed arguments into one string. format_args copies the
 * literal text, parses what follows each '%' and hands the directive with the next unused argument
 * to format_one, which picks a formatter by conversion letter and argument kind. The formatters
 * build their text first and apply the width last, through pad, with integers and reals going by
 * way of emit_number. Output is appended to the caller's string, and nothing is kept between
 * calls.
 */
#include "engine/core/format.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "engine/core/log.h"
#include "engine/core/text.h"

namespace eng::detail {

namespace {

using Kind = FormatArg::Kind;

// A width of 0 means no minimum. An absent precision differs from an explicit 0: "%f" gets six
// decimals, "%.0f" none.
struct Directive {
    bool left = false, plus = false, space = false, zero = false, alt = false;
    size_t width = 0;
    std::optional<int> precision;
    char conv = 0;
};

// Reads one directive after its '%'; the position moves past it. False when it is not one.
bool parse_directive(std::string_view fmt, size_t& pos, Directive& dir) {
    auto digits = [&]() {
        size_t n = 0;
        while (pos < fmt.size() && fmt[pos] >= '0' && fmt[pos] <= '9') {
            // The value sticks at 4096 however many digits follow, so a huge width can neither
            // overflow nor ask for a huge fill; the remaining digits are still consumed.
            n = std::min<size_t>(n * 10 + size_t(fmt[pos] - '0'), 4096);
            ++pos;
        }
        return n;
    };
    // Flags may come in any order and repeat. Leading zeros are taken here, so "%05d" gives the
    // zero flag and width 5.
    for (; pos < fmt.size(); ++pos) {
        char c = fmt[pos];
        if (c == '-') dir.left = true;
        else if (c == '+') dir.plus = true;
        else if (c == ' ') dir.space = true;
        else if (c == '0') dir.zero = true;
        else if (c == '#') dir.alt = true;
        else break;
    }
    dir.width = digits();
    if (pos < fmt.size() && fmt[pos] == '.') {
        ++pos;
        // A point without digits counts as precision 0.
        dir.precision = int(digits());
    }
    while (pos < fmt.size() && (fmt[pos] == 'l' || fmt[pos] == 'h' || fmt[pos] == 'z')) ++pos;
    // The text ended inside the directive; the caller copies what was read, so "50%" keeps its
    // last character.
    if (pos >= fmt.size()) return false;
    dir.conv = fmt[pos++];
    return std::string_view("sdiuxXocfFeEgG%").find(dir.conv) != std::string_view::npos;
}

// The width is a minimum, so a longer body is not cut.
void pad(std::string& out, const Directive& dir, std::string_view body) {
    size_t n = text::char_count(body);
    size_t fill = dir.width > n ? dir.width - n : 0;
    if (!dir.left) out.append(fill, ' ');
    out += body;
    if (dir.left) out.append(fill, ' ');
}

// A float is converted as a float: 0.1f widened to double would print as 0.10000000149011612
// instead of 0.1.
std::string shortest(double d, bool is_float) {
    char buf[64];
    auto r = is_float ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(d))
                      : std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, r.ptr);
}

std::string as_text(const FormatArg& a) {
    switch (a.kind) {
        case Kind::Text: return std::string(a.text);
        case Kind::Bool: return a.u ? "true" : "false";
        case Kind::Int: return std::to_string(a.i);
        case Kind::UInt: return std::to_string(a.u);
        case Kind::Float:
        case Kind::Double: return std::isfinite(a.d) ? shortest(a.d, a.kind == Kind::Float) : (std::isnan(a.d) ? "nan" : a.d > 0 ? "inf" : "-inf");
    }
    return "";
}

// Sign, prefix and digits, padded: zeros go between the sign and the digits.
void emit_number(std::string& out, const Directive& dir, bool negative, std::string_view prefix, std::string digits,
                 bool zero_allowed) {
    std::string sign = negative ? "-" : dir.plus ? "+" : dir.space ? " " : "";
    std::string head = sign + std::string(prefix);
    size_t len = head.size() + digits.size();
    // With "%+05d" and 42 the head is "+" and the length 3, so two zeros give "+0042" and pad
    // finds nothing left to fill.
    if (dir.zero && !dir.left && zero_allowed && dir.width > len) digits.insert(0, dir.width - len, '0');
    pad(out, dir, head + digits);
}

void format_integer(std::string& out, const Directive& dir, const FormatArg& a) {
    bool negative = false;
    uint64_t mag = 0;
    if (a.kind == Kind::Int) {
        negative = a.i < 0;
        // Negating as unsigned gives the right magnitude even for the smallest int64_t, whose
        // positive value does not fit the signed type.
        mag = negative ? 0 - static_cast<uint64_t>(a.i) : static_cast<uint64_t>(a.i);
    } else if (a.kind == Kind::Float || a.kind == Kind::Double) {
        double t = std::trunc(a.d);
        // Infinities, NaN and magnitudes close to 2^64 or beyond are kept away from the cast to
        // uint64_t, which is undefined for values out of range.
        if (!std::isfinite(t) || std::fabs(t) >= 1.8e19) {
            pad(out, dir, as_text(a));
            return;
        }
        negative = t < 0;
        mag = static_cast<uint64_t>(std::fabs(t));
    } else {
        mag = a.u;
    }
    // The sign stays apart from the digits in every base, so -255 with %x gives "-ff", not a two's
    // complement pattern.
    int base = dir.conv == 'x' || dir.conv == 'X' ? 16 : dir.conv == 'o' ? 8 : 10;
    char buf[72];
    auto r = std::to_chars(buf, buf + sizeof buf, mag, base);
    std::string digits(buf, r.ptr);
    if (dir.conv == 'X') {
        for (char& c : digits) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    // Precision is a minimum digit count: 7 with "%.3d" gives "007", and 0 with "%.0d" gives no
    // digits.
    if (dir.precision) {
        if (*dir.precision == 0 && mag == 0) digits.clear();
        if (digits.size() < size_t(*dir.precision)) digits.insert(0, size_t(*dir.precision) - digits.size(), '0');
    }
    std::string_view prefix;
    if (dir.alt && mag != 0) prefix = dir.conv == 'x' ? "0x" : dir.conv == 'X' ? "0X" : dir.conv == 'o' ? "0" : "";
    emit_number(out, dir, negative, prefix, digits, !dir.precision);
}

void format_real(std::string& out, const Directive& dir, double d) {
    char c = dir.conv;
    bool upper = c == 'F' || c == 'E' || c == 'G';
    if (!std::isfinite(d)) {
        std::string s = std::isnan(d) ? "nan" : "inf";
        if (upper) s = text::to_upper(s);
        // Zero filling is off here, so a wide infinity gets spaces.
        emit_number(out, dir, std::signbit(d) && !std::isnan(d), "", s, false);
        return;
    }
    int precision = dir.precision.value_or(6);
    std::chars_format f = (c == 'f' || c == 'F') ? std::chars_format::fixed
                          : (c == 'e' || c == 'E') ? std::chars_format::scientific
                                                   : std::chars_format::general;
    std::string buf(512, '\0');
    auto r = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(d), f, precision);
    // to_chars fails when the result does not fit the 512 characters; the shortest form is used
    // then, whatever the precision.
    if (r.ec != std::errc()) {
        buf = shortest(std::fabs(d), false);
    } else {
        buf.resize(size_t(r.ptr - buf.data()));
    }
    if (dir.alt && precision == 0 && f == std::chars_format::fixed) buf += '.';
    if (upper) buf = text::to_upper(buf);
    // signbit, unlike d < 0, keeps the sign of -0.0.
    emit_number(out, dir, std::signbit(d), "", buf, true);
}

void format_char(std::string& out, const Directive& dir, const FormatArg& a) {
    std::string s;
    if (a.kind == Kind::Text) {
        size_t i = 0;
        // next_char moves i past the first character, so all its bytes are taken; an empty text
        // leaves i at 0.
        if (!a.text.empty()) text::next_char(a.text, i);
        s = std::string(a.text.substr(0, i));
    } else if (a.kind == Kind::Int || a.kind == Kind::UInt) {
        uint64_t cp = a.kind == Kind::Int ? static_cast<uint64_t>(a.i) : a.u;
        // A negative number becomes a huge unsigned one and fails this range check too. The body
        // then stays empty but is still padded.
        if (cp > 0 && cp < 0x110000) text::append_char(s, static_cast<char32_t>(cp));
    } else {
        s = as_text(a);
    }
    pad(out, dir, s);
}

void format_one(std::string& out, const Directive& dir, const FormatArg& a) {
    char c = dir.conv;
    bool numeric = a.kind != Kind::Text;
    if (c == 's') {
        std::string s = as_text(a);
        if (dir.precision) s = text::substr_chars(s, 0, size_t(*dir.precision));
        pad(out, dir, s);
    } else if (c == 'c') {
        format_char(out, dir, a);
    } else if (!numeric) {
        log_warning("format: text given for %" + std::string(1, c));
        pad(out, dir, a.text);
    } else if (std::string_view("diuxXo").find(c) != std::string_view::npos) {
        format_integer(out, dir, a);
    } else {
        double d = a.kind == Kind::Int ? double(a.i) : (a.kind == Kind::UInt || a.kind == Kind::Bool) ? double(a.u) : a.d;
        format_real(out, dir, d);
    }
}

}  // namespace

std::string format_args(std::string_view fmt, const FormatArg* args, size_t count) {
    std::string out;
    out.reserve(fmt.size() + 16 * count);
    size_t used = 0;
    bool missing = false;
    for (size_t pos = 0; pos < fmt.size();) {
        size_t pct = fmt.find('%', pos);
        out += fmt.substr(pos, pct == std::string_view::npos ? std::string_view::npos : pct - pos);
        if (pct == std::string_view::npos) break;
        pos = pct + 1;
        Directive dir;
        if (!parse_directive(fmt, pos, dir)) {
            // An unknown directive uses up no argument, so the next valid one receives it.
            out += fmt.substr(pct, pos - pct);
            continue;
        }
        if (dir.conv == '%') {
            out += '%';
        } else if (used < count) {
            format_one(out, dir, args[used++]);
        } else {
            missing = true;
            out += fmt.substr(pct, pos - pct);
        }
    }
    if (missing || used < count) {
        log_warning("format: " + std::to_string(count) + " argument(s) for \"" + std::string(fmt) + "\"");
    }
    return out;
}

}  // namespace eng::detail
