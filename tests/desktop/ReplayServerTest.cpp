// Replays of a run that talks to the development server: the host's answers reach the game on the
// frames the recording names, so the replay draws the same screen byte for byte, and an answer
// that is not the recorded one is reported by its request and field.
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

// A fresh seed world for every run, its clock standing still and its chances seeded, so two runs
// ask the same world the same questions.
std::vector<std::string> fixedWorld() {
    return {"--fixed-time", "1767225600", "--random-seed", "7"};
}

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ReplayServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        folder_ = fs::temp_directory_path() / ("tk-replay-server-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Runs the program against a server of its own; the data folder is fresh each time.
    int run(const std::string& arguments, std::string& output) {
        integration::DevServer server(fixedWorld());
        if (!server.running()) {
            output = "the development server did not start";
            return -1;
        }
        fs::path data = folder_ / ("data-" + std::to_string(++runs_));
        std::string command = std::string("'") + TK_TUMBLEKIT_PROGRAM + "' --data-dir '" + data.string() +
                              "' --server-url=" + server.baseUrl() + " " + arguments + " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) {
            return -1;
        }
        char buffer[512];
        output.clear();
        while (std::fgets(buffer, sizeof buffer, pipe)) {
            output += buffer;
        }
        int status = pclose(pipe);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path folder_;
    int runs_ = 0;
};

TEST_F(ReplayServerTest, ASignedInScreenReplaysToTheSamePictureAndAChangedAnswerIsNamed) {
    const fs::path recording = folder_ / "run.txt";
    const fs::path recorded = folder_ / "recorded.png";
    std::string output;
    ASSERT_EQ(run("--screen item-select --as aiko --seed 5 --offscreen --after 3 --record '" +
                      recording.string() + "' --screenshot '" + recorded.string() + "'",
                  output),
              0)
        << output;
    const std::string text = readAll(recording);
    // The sign-in's answers and the item list's are recorded with their frames and fields.
    std::smatch login;
    ASSERT_TRUE(
        std::regex_search(text, login, std::regex("answer (\\d+) (user4/[a-z_]+/) header=[0-9a-f]{8}")))
        << text;
    EXPECT_NE(text.find(" game4/itemList "), std::string::npos) << text;

    const fs::path replayed = folder_ / "replayed.png";
    ASSERT_EQ(run("--replay '" + recording.string() + "' --screenshot '" + replayed.string() + "'", output),
              0)
        << output;
    EXPECT_EQ(output.find("differ"), std::string::npos) << output;
    ASSERT_FALSE(readAll(recorded).empty());
    EXPECT_TRUE(readAll(recorded) == readAll(replayed)) << "the replay drew another picture";

    // The same recording with one field of the item list's answer changed.
    std::string changed =
        std::regex_replace(text, std::regex("( game4/itemList [^\\n]*?detail\\.[A-Za-z_]+=)[0-9a-f]{8}"),
                           "$1deadbeef", std::regex_constants::format_first_only);
    ASSERT_NE(changed, text);
    const fs::path damaged = folder_ / "changed.txt";
    std::ofstream(damaged, std::ios::binary) << changed;
    EXPECT_EQ(run("--replay '" + damaged.string() + "' --offscreen", output), 3) << output;
    EXPECT_TRUE(
        std::regex_search(output, std::regex("answer \\d+ \\(game4/itemList\\) differs from the recording in "
                                             "detail\\.[A-Za-z_]+")))
        << output;
    EXPECT_NE(output.find("1 answer differed from the recording"), std::string::npos) << output;
}

} // namespace
