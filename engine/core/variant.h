#pragma once
// Everything saved or sent as a dictionary or a list is a Variant: ordered JSON, which keeps
// the insertion order of keys (engine/core/indexed_map.h). Readers accept integers and reals
// alike and never trust types.
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/indexed_map.h"

namespace eng {

using Variant = nlohmann::basic_json<IndexedMap>;

// Text nested deeper than this is refused by parse_json; it keeps every later copy or walk of a
// parsed value, which recurse, far from the end of the stack.
constexpr int JSON_MAX_DEPTH = 256;

// The value when it is a dictionary (or list), otherwise a shared empty one.
const Variant& as_dict(const Variant& v);
const Variant& as_list(const Variant& v);

// Typed reads of d[key] with a default when the key is missing or holds another type.
// Numbers must be finite; get_int also refuses values outside the 64-bit range.
double get_number(const Variant& d, std::string_view key, double def = 0.0);
int64_t get_int(const Variant& d, std::string_view key, int64_t def = 0);
bool get_bool(const Variant& d, std::string_view key, bool def = false);
std::string get_string(const Variant& d, std::string_view key, const std::string& def = "");
const Variant& get_dict(const Variant& d, std::string_view key);
const Variant& get_list(const Variant& d, std::string_view key);

// Equality as readers see it: dictionaries match whatever their key order, and numbers match by
// value whether stored as integers or reals (1 == 1.0). Lists keep their order.
bool deep_equal(const Variant& a, const Variant& b);

// Parses JSON text; a parse failure, or nesting deeper than JSON_MAX_DEPTH, gives a discarded
// value (is_discarded()) and never throws.
Variant parse_json(std::string_view text);
// Serialises; indent < 0 gives compact text, "\t" indentation when use_tabs.
std::string to_json(const Variant& v, int indent = -1, bool use_tabs = false);

}  // namespace eng
