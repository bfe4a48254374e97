#pragma once
// The server's idea of now: the system clock plus an offset that tests and the admin path move
// forward. Days and weeks are counted in server time (UTC plus the configured zone offset); a week
// starts on Monday 00:00.

#include <atomic>
#include <cstdint>
#include <string>

namespace tk::server {

class ServerClock {
public:
    // fixedTime 0: the system clock runs; otherwise time stands at fixedTime (plus the offset) and
    // moves only when advanced, which keeps tests free of second boundaries.
    ServerClock(int64_t offsetSeconds, int64_t zoneSeconds, int64_t fixedTime = 0)
        : offset_(offsetSeconds), zone_(zoneSeconds), fixed_(fixedTime) {}

    int64_t now() const; // seconds since the epoch
    void advance(int64_t seconds) { offset_ += seconds; }
    void setOffset(int64_t seconds) { offset_ = seconds; }
    int64_t offset() const { return offset_; }

    // Whole days since 1970-01-01 in server time.
    int64_t dayNumber(int64_t time) const;
    // The number of the Monday-based week holding the time, and the time its next week starts.
    int64_t weekNumber(int64_t time) const;
    int64_t weekEnd(int64_t week) const;
    // "2026-12-22" for the server day of the time.
    std::string dateText(int64_t time) const;
    std::string today() const { return dateText(now()); }
    // The start of the server day given as "YYYY-MM-DD"; -1 when the text is not such a date.
    int64_t parseDate(const std::string& text) const;

private:
    std::atomic<int64_t> offset_;
    int64_t zone_;
    int64_t fixed_;
};

// "2d 05h", "3h 07m", "12m": a waiting time as the client shows it.
std::string durationText(int64_t seconds);
// "5 min ago", "3 h ago", "2 days ago".
std::string agoText(int64_t seconds);

} // namespace tk::server
