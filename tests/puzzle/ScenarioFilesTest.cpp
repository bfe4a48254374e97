// The scenario files shipped with the simulator: the board's edge cases where a block is held,
// moved or fired while its column is changing.

#include "tools/sim/SimRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

std::vector<std::string> runFile(const std::string& name) {
    std::ifstream file(std::string(TK_SOURCE_DIR) + "/tools/sim/scenarios/" + name);
    EXPECT_TRUE(file) << name;
    std::stringstream text;
    text << file.rdbuf();
    tk::sim::Scenario scenario;
    std::string error;
    EXPECT_TRUE(tk::sim::parseScenario(text.str(), scenario, error)) << error;
    std::vector<std::string> lines;
    EXPECT_TRUE(tk::sim::runScenario(
        scenario, [&](const std::string& line) { lines.push_back(line); }, error))
        << error;
    return lines;
}

int count(const std::vector<std::string>& lines, const std::string& part) {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(part) != std::string::npos;
    }));
}

struct FileCase {
    const char* file;
    const char* event;
    int times;
};

const FileCase kFileCases[] = {
    // The held block is gone: its later drag starts no second swap.
    {"held-block-vanishes.txt", "\"event\":\"swap\"", 1},
    // The sideways swap lands and makes its line while the column beside it refills.
    {"sideways-swap-over-a-gap.txt", "\"event\":\"vanish\",\"col\":4,\"row\":1", 1},
    // The first roulette block fired does not keep the second from firing.
    {"second-roulette.txt", "\"event\":\"roulette\"", 2},
    // The reshuffle begun with time up rebuilds the board before the play ends.
    {"reshuffle-at-time-up.txt", "\"event\":\"state\",\"state\":\"Main\"", 1},
};

TEST(ScenarioFiles, EdgeCasesKeepTheBoardWhole) {
    for (const FileCase& c : kFileCases) {
        std::vector<std::string> lines = runFile(c.file);
        ASSERT_FALSE(lines.empty()) << c.file;
        EXPECT_EQ(count(lines, c.event), c.times) << c.file;
        EXPECT_EQ(count(lines, "\"event\":\"invariant\""), 0) << c.file;
        const std::string& last = lines.back();
        EXPECT_NE(last.find("\"brokenInvariants\":0"), std::string::npos) << c.file;
        EXPECT_EQ(last.find('.'), std::string::npos) << c.file << ": " << last;
    }
}

} // namespace
