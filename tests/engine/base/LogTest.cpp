/*
 * Checks that a sink can log from inside its own call: the nested line reaches the same sink, and
 * the tag test ends the recursion.
 */
#include "engine/base/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(Log, ASinkMayLogItselfAndLinesKeepTheirTags) {
    std::vector<std::string> lines;
    auto previous = engine::setLogSink([&](std::string_view tag, std::string_view line) {
        lines.push_back(std::string(tag) + ": " + std::string(line));
        if (tag == "outer") {
            engine::logf("inner", "seen %zu", line.size());
        }
    });
    engine::logLine("outer", "hello");
    // The sink holds a reference to lines, so it must be replaced before lines is destroyed.
    engine::setLogSink(previous);
    EXPECT_EQ(lines, (std::vector<std::string>{"outer: hello", "inner: seen 5"}));
}
