/*
 * Checks and cleans values that arrive as variants before they become C++ types. One predicate
 * decides whether a value has a given kind, and argument lists, positions and roster names all go
 * through it. Text is stripped of control characters first and shortened afterwards, so dropped
 * characters never use up the length limit.
 */
#include "game/networking/peer_args.h"

#include <cmath>
#include <cstdlib>

#include "engine/core/text.h"
#include "engine/ui/utf8.h"

namespace tv::peer_args {

namespace {

bool finite_number(const eng::Variant& v) { return v.is_number() && std::isfinite(v.get<double>()); }

bool has_kind(const eng::Variant& v, Arg kind) {
    switch (kind) {
        // The limit counts bytes, not characters, so accented text reaches it sooner.
        case Arg::Text: return v.is_string() && v.get_ref<const std::string&>().size() <= MAX_TEXT_BYTES;
        case Arg::Real: return finite_number(v);
        case Arg::Int: return v.is_number_integer();
        case Arg::Bool: return v.is_boolean();
        case Arg::Vec3:
            return v.is_array() && v.size() == 3 && finite_number(v[0]) && finite_number(v[1]) && finite_number(v[2]);
        case Arg::Dict: return v.is_object();
        case Arg::List: return v.is_array();
    }
    return false;
}

std::string without_controls(const std::string& text) {
    std::vector<char32_t> kept;
    // Works on code points, so multi-byte characters stay whole. Controls vanish without a
    // replacement: "a\nb" becomes "ab".
    for (char32_t c : eng::utf8::decode(text))
        if (c >= 0x20 && c != 0x7f && !(c >= 0x80 && c < 0xa0) && c != 0x2028 && c != 0x2029) kept.push_back(c);
    return eng::utf8::encode(kept);
}

}  // namespace

bool match(const eng::Variant& args, const std::vector<Arg>& kinds) {
    if (!args.is_array() || args.size() != kinds.size()) return false;
    size_t i = 0;
    for (Arg kind : kinds)
        if (!has_kind(args[i++], kind)) return false;
    return true;
}

double real(const eng::Variant& v) { return v.is_number() ? v.get<double>() : 0.0; }

// Needs an array of at least three elements; a non-number among them becomes 0.
eng::Vec3 vec3(const eng::Variant& v) { return {float(real(v[0])), float(real(v[1])), float(real(v[2]))}; }

std::optional<eng::Vec3> world_position(const eng::Variant& v) {
    // Must precede the bounds: it makes the indexing valid, and a NaN would pass every ">"
    // comparison below.
    if (!has_kind(v, Arg::Vec3)) return std::nullopt;
    if (std::abs(real(v[0])) > MAX_COORD || std::abs(real(v[2])) > MAX_COORD || std::abs(real(v[1])) > MAX_HEIGHT)
        return std::nullopt;
    return vec3(v);
}

std::string clip(const std::string& text, size_t max_chars) {
    // The second trim removes a blank exposed by the cut: "ab cd" clipped to 3 gives "ab ", then
    // "ab".
    return eng::text::trim(eng::text::substr_chars(eng::text::trim(text), 0, max_chars));
}

std::string chat_text(const std::string& text) { return clip(without_controls(text), MAX_CHAT_CHARS); }

std::string player_name(const std::string& text) {
    std::string name = clip(without_controls(text), MAX_NAME_CHARS);
    return name.empty() ? "?" : name;
}

std::optional<std::map<int, std::string>> roster(const eng::Variant& v, size_t max_entries) {
    if (!v.is_object() || v.size() > max_entries) return std::nullopt;
    std::map<int, std::string> out;
    for (auto it = v.begin(); it != v.end(); ++it) {
        const std::string& key = it.key();
        // Ten digits hold 2147483647 and cannot overflow the 64-bit parse; a larger value such as
        // 9999999999 is refused by the range check below.
        if (key.empty() || key.size() > 10 || key.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
        long long id = std::strtoll(key.c_str(), nullptr, 10);
        if (id < 1 || id > MAX_PEER_ID || !has_kind(it.value(), Arg::Text)) return std::nullopt;
        out[int(id)] = player_name(it.value().get<std::string>());
    }
    return out;
}

eng::Variant roster_variant(const std::map<int, std::string>& players) {
    eng::Variant out = eng::Variant::object();
    for (const auto& [id, name] : players) out[std::to_string(id)] = name;
    return out;
}

}  // namespace tv::peer_args
