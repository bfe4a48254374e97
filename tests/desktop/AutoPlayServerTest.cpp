// Two headless runs of the program, each with its own data folder, play a versus match to its end
// against one development server: tools/versus-match.sh starts one run per round (tumblekit
// --autoplay from the opponent selection), the turns as the server gives them. The test reads what
// the runs printed and holds the server's outcome to the scores the plays made.
#include "DevServer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A match line as a run prints it: "match 9 (Hugo Weber against Isla Novak): you win; round 1 S : O;
// ...; total S : O; points S : O", scores "-----" when not played (read as -1).
struct MatchSeen {
    std::string vsid, self, opponent, situation;
    std::array<std::array<int, 2>, 3> rounds{};
    std::array<int, 2> total{}, points{};
};

bool readMatch(const std::string& line, MatchSeen& match) {
    static const std::regex shape(
        R"(match (\S+) \((.+) against (.+)\): ([a-z ]+); round 1 (\S+) : (\S+); round 2 (\S+) : (\S+); )"
        R"(round 3 (\S+) : (\S+); total (\d+) : (\d+); points (\d+) : (\d+))");
    std::smatch found;
    if (!std::regex_search(line, found, shape)) {
        return false;
    }
    auto score = [](const std::string& text) {
        return text == "-----" || text == "hidden" ? -1 : std::stoi(text);
    };
    match.vsid = found[1];
    match.self = found[2];
    match.opponent = found[3];
    match.situation = found[4];
    for (int round = 0; round < 3; ++round) {
        match.rounds[round] = {score(found[5 + 2 * round]), score(found[6 + 2 * round])};
    }
    match.total = {std::stoi(found[11]), std::stoi(found[12])};
    match.points = {std::stoi(found[13]), std::stoi(found[14])};
    return true;
}

class AutoPlayServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.running()) << "the development server did not start";
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        folder_ = fs::temp_directory_path() / ("tk-autoplay-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    static int run(const std::string& command, std::string& output) {
        FILE* pipe = popen((command + " 2>&1").c_str(), "r");
        if (!pipe) {
            return -1;
        }
        char buffer[1024];
        output.clear();
        while (std::fgets(buffer, sizeof buffer, pipe)) {
            output += buffer;
        }
        const int status = pclose(pipe);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string game(const std::string& player, const std::string& arguments) const {
        return std::string("'") + TK_TUMBLEKIT_PROGRAM + "' --offscreen --server-url=" + server_.baseUrl() +
               " --data-dir '" + (folder_ / player).string() + "' --as " + player + " " + arguments;
    }

    integration::DevServer server_;
    fs::path folder_;
};

TEST_F(AutoPlayServerTest, TwoRunsPlayAWholeMatchInTurnsAndTheOutcomeIsWhatTheScoresGive) {
    std::string output;
    const std::string command = std::string("TUMBLEKIT='") + TK_TUMBLEKIT_PROGRAM +
                                "' TUMBLEKIT_MATCH_DIR='" + folder_.string() + "' bash '" +
                                TK_VERSUS_MATCH_SCRIPT + "' " + server_.baseUrl() + " hugo isla";
    ASSERT_EQ(run(command, output), 0) << output;

    // Every round as the run that played it printed it: who, the play's score, the match after it.
    std::vector<std::string> order;
    std::map<std::string, std::vector<int>> played;
    std::map<std::string, MatchSeen> seen;
    std::istringstream lines(output);
    std::string line;
    static const std::regex playedLine(R"(^(\w+) played: score (\d+); (match .*)$)");
    static const std::regex seesLine(R"(^(\w+) sees: (match .*)$)");
    while (std::getline(lines, line)) {
        std::smatch found;
        MatchSeen match;
        if (std::regex_match(line, found, playedLine)) {
            ASSERT_TRUE(readMatch(found[3], match)) << line;
            const std::string player = found[1];
            const int score = std::stoi(found[2]);
            order.push_back(player);
            played[player].push_back(score);
            // The round just played is the player's latest, with the play's score.
            const std::size_t round = played[player].size() - 1;
            EXPECT_EQ(match.rounds[round][0], score) << line;
        } else if (std::regex_match(line, found, seesLine)) {
            ASSERT_TRUE(readMatch(found[2], match)) << line;
            seen[found[1]] = match;
        }
    }
    // A1, B1 B2, A2 A3, B3.
    EXPECT_EQ(order, (std::vector<std::string>{"hugo", "isla", "isla", "hugo", "hugo", "isla"})) << output;
    ASSERT_EQ(played["hugo"].size(), 3u) << output;
    ASSERT_EQ(played["isla"].size(), 3u) << output;
    ASSERT_EQ(seen.size(), 2u) << output;

    // The outcome the scores give: 3 points to the higher score of a round, 1 to the lower, 2 each
    // for a tie; the higher total of points wins.
    int hugoPoints = 0, islaPoints = 0, hugoTotal = 0, islaTotal = 0;
    for (int round = 0; round < 3; ++round) {
        const int hugo = played["hugo"][round], isla = played["isla"][round];
        hugoPoints += hugo > isla ? 3 : hugo < isla ? 1 : 2;
        islaPoints += isla > hugo ? 3 : isla < hugo ? 1 : 2;
        hugoTotal += hugo;
        islaTotal += isla;
        EXPECT_EQ(seen["hugo"].rounds[round], (std::array<int, 2>{hugo, isla})) << "round " << round + 1;
        EXPECT_EQ(seen["isla"].rounds[round], (std::array<int, 2>{isla, hugo})) << "round " << round + 1;
    }
    const std::string forHugo = hugoPoints > islaPoints   ? "you win"
                                : hugoPoints < islaPoints ? "you lose"
                                                          : "draw";
    const std::string forIsla = forHugo == "you win"    ? "you lose"
                                : forHugo == "you lose" ? "you win"
                                                        : "draw";
    EXPECT_EQ(seen["hugo"].situation, forHugo);
    EXPECT_EQ(seen["isla"].situation, forIsla);
    EXPECT_EQ(seen["hugo"].points, (std::array<int, 2>{hugoPoints, islaPoints}));
    EXPECT_EQ(seen["isla"].points, (std::array<int, 2>{islaPoints, hugoPoints}));
    EXPECT_EQ(seen["hugo"].total, (std::array<int, 2>{hugoTotal, islaTotal}));
    EXPECT_EQ(seen["hugo"].vsid, seen["isla"].vsid);
    EXPECT_EQ(seen["hugo"].self, "Hugo Weber");
    EXPECT_EQ(seen["hugo"].opponent, "Isla Novak");
}

// A run that cannot play a round says why and ends with a non-zero status, before any play.
TEST_F(AutoPlayServerTest, ARunWithNothingToPlayOrNoSuchFriendSaysWhy) {
    struct Case {
        const char* player;
        const char* arguments;
        int status;
        const char* says;
    };
    const Case kCases[] = {
        // Grace's match against Isla waits for Isla.
        {"grace", "--screen versus-status-their-turn --autoplay", 2,
         "autoplay: nothing to play: match 8 (Grace Lee against Isla Novak): their turn; round 1 380000 : "
         "-----"},
        {"hugo", "--screen versus-opponent-select --autoplay --opponent nobody", 1,
         "autoplay: no friend called \"nobody\" on the opponent selection (Isla Novak, Grace Lee)"},
    };
    for (const Case& c : kCases) {
        std::string output;
        EXPECT_EQ(run(game(c.player, c.arguments), output), c.status) << output;
        EXPECT_NE(output.find(c.says), std::string::npos) << output;
        EXPECT_EQ(output.find("played a round"), std::string::npos) << output;
    }
}

} // namespace
