/*
 * Converts loosely typed codex fields to display text, with value_text as the converter shared by
 * count_field and properties, and an empty string meaning there is nothing to show.
 */
#include "game/ui/panels/codex_entry_text.h"

#include <cmath>

#include "engine/core/text.h"

namespace tv::codex_text {

namespace {

std::string value_text(const eng::Variant& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number_integer()) return std::to_string(v.get<int64_t>());
    if (v.is_number_float()) {
        const double d = v.get<double>();
        // NaN and infinity count as no value, otherwise they would be printed as words.
        if (!std::isfinite(d)) return "";
        // Whole floats lose their decimals, 3.0 giving "3"; the bound keeps the cast to int64_t in
        // range.
        if (d == std::floor(d) && std::fabs(d) < 1e15) return std::to_string(int64_t(d));
        std::string s = std::to_string(d);
        while (!s.empty() && s.back() == '0') s.pop_back();
        return s;
    }
    return "";
}

}  // namespace

std::string field(const eng::Variant& entry, const char* key) { return eng::get_string(entry, key); }

std::string count_field(const eng::Variant& entry, const char* key) {
    // Both tests must precede the subscript, so that it is reached only on an object holding the
    // key.
    if (!entry.is_object() || !entry.contains(key)) return "";
    return value_text(entry[key]);
}

std::vector<std::pair<std::string, std::string>> properties(const eng::Variant& entry) {
    std::vector<std::pair<std::string, std::string>> out;
    const eng::Variant& props = eng::get_dict(entry, "properties");
    if (!props.is_object()) return out;
    for (auto it = props.begin(); it != props.end(); ++it) {
        std::string value = value_text(it.value());
        if (!value.empty()) out.emplace_back(it.key(), std::move(value));
    }
    return out;
}

std::string date_text(const std::string& at, size_t chars) {
    std::string s = at;
    if (size_t t = s.find('T'); t != std::string::npos) s[t] = ' ';
    // A cut at 16 keeps "YYYY-MM-DD HH:MM" and npos keeps everything.
    return chars == std::string::npos ? s : eng::text::substr_chars(s, 0, chars);
}

}  // namespace tv::codex_text
