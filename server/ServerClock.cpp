/*
 * Turns seconds since 1970 into the server's days, weeks and date texts and back, and words time
 * spans for display. Day numbers are shifted by zone_, and weeks and dates build on them;
 * weekEnd() and parseDate() take the shift off again to return plain times. The current time is
 * the system's or a fixed one, plus an adjustable offset.
 */
#include "server/ServerClock.h"

#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdio>

namespace tk::server {

namespace {

int64_t floorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    // Plain division rounds toward zero; this rounds down, so one second before 1970 is day -1
    // instead of day 0.
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Civil date of a day number (proleptic Gregorian), after H. Hinnant's days_from_civil inverse.
void civilFromDays(int64_t z, int& year, unsigned& month, unsigned& day) {
    // Counts from 1 March of year 0, which puts the leap day at the end of a year. Day 0 gives era
    // 4, yoe 369, doy 306 and so 1970-01-01.
    z += 719468;
    const int64_t era = floorDiv(z, 146097);
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = doy - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    // January and February close the March-based year, so they belong to the next calendar year.
    year = static_cast<int>(y + (month <= 2));
}

int64_t daysFromCivil(int year, unsigned month, unsigned day) {
    year -= month <= 2;
    const int64_t era = floorDiv(year, 400);
    const unsigned yoe = static_cast<unsigned>(year - era * 400);
    const unsigned doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

} // namespace

int64_t ServerClock::now() const {
    using namespace std::chrono;
    // 0 means no fixed time is set; the offset applies in both cases.
    if (fixed_ != 0)
        return fixed_ + offset_.load();
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count() + offset_.load();
}

int64_t ServerClock::dayNumber(int64_t time) const {
    return floorDiv(time + zone_, 86400);
}

// Day 0 (1970-01-01) was a Thursday, so Monday-based weeks begin at day 4 + 7k.
int64_t ServerClock::weekNumber(int64_t time) const {
    // Monday 1970-01-05 is day 4: (4 + 3) / 7 = 1, while the Sunday before gives 0.
    return floorDiv(dayNumber(time) + 3, 7);
}

int64_t ServerClock::weekEnd(int64_t week) const {
    // The first second of the next week, so the end is exclusive: week 0 ends as day 4 begins.
    return ((week + 1) * 7 - 3) * 86400 - zone_;
}

std::string ServerClock::dateText(int64_t time) const {
    int year = 0;
    unsigned month = 0, day = 0;
    civilFromDays(dayNumber(time), year, month, day);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", year, month, day);
    return text;
}

int64_t ServerClock::parseDate(const std::string& text) const {
    // "YYYY-MM-DD", digits only: no sign, no blank.
    int year = 0;
    unsigned month = 0, day = 0;
    auto field = [&](std::size_t at, std::size_t length, auto& value) {
        const char* begin = text.data() + at;
        auto [ptr, ec] = std::from_chars(begin, begin + length, value);
        // from_chars would accept "-123" as a year, so the first character must be a digit as
        // well.
        return ec == std::errc() && ptr == begin + length && std::isdigit(static_cast<unsigned char>(*begin));
    };
    if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !field(0, 4, year) || !field(5, 2, month) ||
        !field(8, 2, day) || month < 1 || month > 12 || day < 1 || day > 31)
        return -1;
    return daysFromCivil(year, month, day) * 86400 - zone_;
}

std::string durationText(int64_t seconds) {
    // Spans already over show as "0m".
    if (seconds < 0)
        seconds = 0;
    char text[32];
    // 90000 seconds give "1d 01h". Under an hour, minutes round up, so 61 seconds show "2m" and a
    // running countdown reaches "0m" only at its end.
    if (seconds >= 86400)
        std::snprintf(text, sizeof text, "%lldd %02lldh", static_cast<long long>(seconds / 86400),
                      static_cast<long long>(seconds % 86400 / 3600));
    else if (seconds >= 3600)
        std::snprintf(text, sizeof text, "%lldh %02lldm", static_cast<long long>(seconds / 3600),
                      static_cast<long long>(seconds % 3600 / 60));
    else
        std::snprintf(text, sizeof text, "%lldm", static_cast<long long>((seconds + 59) / 60));
    return text;
}

std::string agoText(int64_t seconds) {
    if (seconds < 0)
        seconds = 0;
    char text[32];
    // Days start at two, so 25 hours read "25 h ago"; all values round down.
    if (seconds >= 2 * 86400)
        std::snprintf(text, sizeof text, "%lld days ago", static_cast<long long>(seconds / 86400));
    else if (seconds >= 3600)
        std::snprintf(text, sizeof text, "%lld h ago", static_cast<long long>(seconds / 3600));
    else if (seconds >= 60)
        std::snprintf(text, sizeof text, "%lld min ago", static_cast<long long>(seconds / 60));
    else
        std::snprintf(text, sizeof text, "just now");
    return text;
}

} // namespace tk::server
