#pragma once
// Tagged debug lines for the platform log. The sink is replaceable (tests capture lines; the
// desktop writes to stderr). Lines must never carry a secret: tokens and ids are masked by callers.

#include <functional>
#include <string>
#include <string_view>

namespace engine {

using LogSink = std::function<void(std::string_view tag, std::string_view line)>;

// Replaces the sink; an empty function restores the default (stderr). Returns the previous sink.
LogSink setLogSink(LogSink sink);
void logLine(std::string_view tag, std::string_view line);
// printf-style, always in the "C" locale (numbers with a point, whatever the process's locale).
void logf(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));
std::string formatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace engine
