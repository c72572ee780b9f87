#pragma once
// The dedicated server's valued options on the command line, "--name=value". An option's value
// ends before a second "=" (a value holding "=" is cut there and the cut is reported, so the
// caller can warn without showing the value). Numbers are whole numbers, 0 when the text holds
// none.
#include <string>
#include <vector>

namespace tv::server_options {

struct Value {
    bool found = false;
    bool cut = false;  // the text went on past a second "="
    std::string text;
};

// The first option "--<name>=..." (the last one with `last`).
Value find(const std::vector<std::string>& args, const std::string& name, bool last = false);
// The leading whole number of `text` (sign allowed, clamped to int), 0 when there is none.
int number(const std::string& text);

}  // namespace tv::server_options
