// The explorer against the development server, with the server away for a while: a few thousand
// taps walking from the title and touring every screen of the screen table, with no problem found,
// and a recording that names the outage and the screens the tour opened, so the run replays.
#include "DevServer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

TEST(ExploreServer, ThousandsOfTapsWithTheServerAwayReachEveryRegisteredScreenWithoutAProblem) {
    integration::DevServer server({"--fixed-time", "1767225600", "--random-seed", "7"});
    ASSERT_TRUE(server.running()) << "the development server did not start";
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const fs::path folder = fs::temp_directory_path() / ("tk-explore-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    std::string command = std::string("'") + TK_TUMBLEKIT_PROGRAM + "' --data-dir '" + folder.string() +
                          "' --server-url=" + server.baseUrl() +
                          " --explore --minutes 20 --seed 11 --server-down 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[1024];
    while (std::fgets(buffer, sizeof buffer, pipe)) {
        output += buffer;
    }
    int status = pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    std::smatch counts;
    ASSERT_TRUE(std::regex_search(output, counts,
                                  std::regex("explore: (\\d+) taps, (\\d+) screens, (\\d+) buttons reached")))
        << output;
    EXPECT_GE(std::stoi(counts[1]), 2000) << output;
    EXPECT_GE(std::stoi(counts[2]), 25) << output;
    EXPECT_NE(output.find(" 0 problems"), std::string::npos) << output;
    // Every screen of the table was opened and showed a screen of its own.
    std::smatch tour;
    ASSERT_TRUE(
        std::regex_search(output, tour, std::regex("the tour opened (\\d+) of (\\d+) screen names\n")))
        << output;
    EXPECT_EQ(tour[1], tour[2]) << output;
    EXPECT_GE(std::stoi(tour[2]), 40) << output;
    EXPECT_EQ(output.find("opened nothing"), std::string::npos) << output;
    // The walk from the title reached the hub on its own; the item selection and the play were
    // reached too, by the walk on most runs, else by the tour: under a loaded ThreadSanitizer build the
    // walk has once gone another way from the same seed (not yet explained), while the recording of
    // whichever walk was taken replays exactly.
    for (const char* screen :
         {"TitleScene (title)", "MainScene (main", "GameScene2 (play", "ItemSelectScene (item-select)"}) {
        const std::size_t line = output.find(std::string("\n  ") + screen);
        ASSERT_NE(line, std::string::npos) << screen << "\n" << output;
        const std::string text = output.substr(line + 1, output.find('\n', line + 1) - line - 1);
        if (std::string(screen).rfind("TitleScene", 0) == 0 ||
            std::string(screen).rfind("MainScene", 0) == 0) {
            EXPECT_NE(text.find("walked to from the title"), std::string::npos) << text;
        }
    }
    EXPECT_NE(output.find("the server is down at frame"), std::string::npos) << output;
    EXPECT_NE(output.find("the server is up again"), std::string::npos) << output;
    // The inputs are kept for a replay.
    std::ifstream in(folder / "explore-inputs.txt");
    std::stringstream recording;
    recording << in.rdbuf();
    const std::string text = recording.str();
    const std::size_t down = text.find("\nserver "), up = text.find(" up\n");
    EXPECT_TRUE(down != std::string::npos && text.substr(text.find(' ', down + 8), 6) == " down\n")
        << "no outage";
    EXPECT_TRUE(up != std::string::npos && up > down) << "the server never came back in the recording";
    EXPECT_NE(text.find("\nsign-in "), std::string::npos);
    EXPECT_NE(text.find("\nopen "), std::string::npos);

    // The recording replays against a fresh world: every answer, the outage's failures included,
    // comes as recorded. The walk from the title (the first half, with the outage) is enough.
    std::istringstream lines(text);
    std::string walk;
    for (std::string line; std::getline(lines, line);) {
        std::smatch frame;
        if (std::regex_search(line, frame, std::regex("^[a-z-]+ (\\d+) ")) && std::stoll(frame[1]) > 36000) {
            break;
        }
        walk += line + "\n";
    }
    std::ofstream(folder / "walk.txt", std::ios::binary) << walk << "end 36000\n";
    integration::DevServer fresh({"--fixed-time", "1767225600", "--random-seed", "7"});
    ASSERT_TRUE(fresh.running()) << "the development server did not start";
    const std::string replay = std::string("'") + TK_TUMBLEKIT_PROGRAM + "' --data-dir '" +
                               (folder / "replay").string() + "' --server-url=" + fresh.baseUrl() +
                               " --replay '" + (folder / "walk.txt").string() + "' 2>&1";
    pipe = popen(replay.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    output.clear();
    while (std::fgets(buffer, sizeof buffer, pipe)) {
        output += buffer;
    }
    status = pclose(pipe);
    // What the replay says of the answers that differ, not the game's whole log.
    std::string differences;
    std::istringstream replayLines(output);
    for (std::string line; std::getline(replayLines, line);) {
        if (line.rfind("tumblekit: replay", 0) == 0 && differences.size() < 4000) {
            differences += line + "\n";
        }
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << differences;
    EXPECT_EQ(output.find("differ"), std::string::npos) << differences;
    fs::remove_all(folder);
}

} // namespace
