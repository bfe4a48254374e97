// The explorer against the development server, with the server away through the middle of the
// run: it reaches the title, the hub, a play and the screens around them, and reports no problem.
#include "DevServer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

TEST(ExploreServer, AMinuteFromTheTitleWithTheServerAwayReachesTheGameWithoutAProblem) {
    integration::DevServer server({"--fixed-time", "1767225600", "--random-seed", "7"});
    ASSERT_TRUE(server.running()) << "the development server did not start";
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const fs::path folder = fs::temp_directory_path() / ("tk-explore-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    std::string command = std::string("'") + TK_TUMBLEKIT_PROGRAM + "' --data-dir '" + folder.string() +
                          "' --server-url=" + server.baseUrl() +
                          " --explore --minutes 1 --seed 11 --server-down 2>&1";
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
    EXPECT_GE(std::stoi(counts[1]), 100) << output;
    EXPECT_GE(std::stoi(counts[2]), 8) << output;
    EXPECT_NE(output.find(" 0 problems"), std::string::npos) << output;
    for (const char* screen : {"TitleScene:", "MainScene:"}) {
        EXPECT_NE(output.find(screen), std::string::npos) << screen << "\n" << output;
    }
    EXPECT_NE(output.find("the server is down at frame"), std::string::npos) << output;
    EXPECT_NE(output.find("the server is up again"), std::string::npos) << output;
    // The inputs are kept for a replay.
    EXPECT_TRUE(fs::exists(folder / "explore-inputs.txt"));
    fs::remove_all(folder);
}

} // namespace
