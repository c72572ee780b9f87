#pragma once
// How the codex panel reads the fields of a codex entry: a field of the wrong type counts as
// empty, whether the entry came from the packaged records or from the web service.
#include <string>
#include <utility>
#include <vector>

#include "engine/core/variant.h"

namespace tv::codex_text {

// The field when it is a text, else "".
std::string field(const eng::Variant& entry, const char* key);
// A text or a whole number as text (observer counts), else "".
std::string count_field(const eng::Variant& entry, const char* key);
// (name, value) of the entry's properties in their order; values that are neither text nor number are left out.
std::vector<std::pair<std::string, std::string>> properties(const eng::Variant& entry);
// A date-time with the "T" between date and time replaced by a space; cut to `chars` when given.
std::string date_text(const std::string& at, size_t chars = std::string::npos);

}  // namespace tv::codex_text
