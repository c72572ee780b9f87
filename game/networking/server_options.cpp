/*
 * Looks up "--name=value" arguments and turns their text into an int held within the int range.
 */
#include "game/networking/server_options.h"

#include <climits>
#include <cstdlib>

namespace tv::server_options {

Value find(const std::vector<std::string>& args, const std::string& name, bool last) {
    const std::string prefix = "--" + name + "=";
    Value found;
    for (const std::string& arg : args) {
        if (arg.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string rest = arg.substr(prefix.size());
        // For "--port=80=x" the value is "80" and the second field is true; without another "=",
        // the whole rest is kept.
        const size_t second = rest.find('=');
        found = Value{true, second != std::string::npos, rest.substr(0, second)};
        if (!last) break;
    }
    return found;
}

int number(const std::string& text) {
    const char* start = text.c_str();
    while (*start == ' ' || *start == '\t') ++start;
    char* end = nullptr;
    const long long v = std::strtoll(start, &end, 10);
    if (end == start) return 0;
    // Out-of-range input saturates in strtoll, so it still ends at the int limits here.
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return int(v);
}

}  // namespace tv::server_options
