#pragma once
// The program's log. Warnings are failures of our own work that the player need not see.
#include <functional>
#include <string_view>

namespace eng {

enum class LogLevel { Info, Warning, Error };

void log_info(std::string_view message);
void log_warning(std::string_view message);
void log_error(std::string_view message);

// Tests capture the log; the sink receives every line. Passing nullptr restores stderr.
using LogSink = std::function<void(LogLevel, std::string_view)>;
void set_log_sink(LogSink sink);

}  // namespace eng
