/*
 * Sends every log line through one write function, which passes it to the installed sink or, while
 * none is set, prints it to stderr, prefixed for warnings and errors.
 */
#include "engine/core/log.h"

#include <cstdio>
#include <string>

namespace eng {

namespace {
// Built on first use, so logging works even during the static initialization of other files.
LogSink& sink() {
    static LogSink s;
    return s;
}

void write(LogLevel level, std::string_view message) {
    if (sink()) {
        sink()(level, message);
        return;
    }
    const char* prefix = level == LogLevel::Info ? "" : (level == LogLevel::Warning ? "WARNING: " : "ERROR: ");
    std::fprintf(stderr, "%s%.*s\n", prefix, int(message.size()), message.data());
}
}  // namespace

void log_info(std::string_view message) { write(LogLevel::Info, message); }
void log_warning(std::string_view message) { write(LogLevel::Warning, message); }
void log_error(std::string_view message) { write(LogLevel::Error, message); }
void set_log_sink(LogSink s) { sink() = std::move(s); }

}  // namespace eng
