#include "engine/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <locale.h>
#include <mutex>
#include <vector>

namespace engine {

namespace {

// Recursive: a sink may log itself (on its own thread) without deadlocking; sinks still run one at a
// time, so a capturing sink needs no lock of its own.
std::recursive_mutex sinkMutex;
LogSink currentSink;

// Switches this thread to the "C" locale while it formats, so a number always carries a point,
// whatever locale the process was given: the texts are stored, sent and read back locale-free.
class ClassicLocale {
public:
    ClassicLocale() : previous_(classic() ? uselocale(classic()) : nullptr) {}
    ~ClassicLocale() {
        if (previous_) {
            uselocale(previous_);
        }
    }
    ClassicLocale(const ClassicLocale&) = delete;
    ClassicLocale& operator=(const ClassicLocale&) = delete;

private:
    static locale_t classic() {
        static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        return locale;
    }
    locale_t previous_;
};

std::string formatList(const char* format, va_list arguments) {
    ClassicLocale classic;
    va_list copy;
    va_copy(copy, arguments);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length <= 0) {
        return {};
    }
    std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, arguments);
    return std::string(buffer.data(), static_cast<std::size_t>(length));
}

} // namespace

LogSink setLogSink(LogSink sink) {
    std::lock_guard lock(sinkMutex);
    LogSink previous = std::move(currentSink);
    currentSink = std::move(sink);
    return previous;
}

void logLine(std::string_view tag, std::string_view line) {
    std::lock_guard lock(sinkMutex);
    if (currentSink) {
        currentSink(tag, line);
        return;
    }
    std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(tag.size()), tag.data(),
                 static_cast<int>(line.size()), line.data());
}

void logf(const char* tag, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::string line = formatList(format, arguments);
    va_end(arguments);
    logLine(tag, line);
}

std::string formatText(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::string text = formatList(format, arguments);
    va_end(arguments);
    return text;
}

} // namespace engine
