// The simulator program as a developer runs it: a scenario's frames rendered to pictures.

#include "engine/render/ImagePixels.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

// Returns the program's exit code, or -1 if it could not be started or did not exit normally. The
// output of an earlier call is replaced.
int runSim(const std::string& arguments, std::string& output) {
    // The quotes keep a path with spaces in one piece, and error messages are joined to the normal
    // output so that tests can search both.
    std::string command = std::string("'") + TK_SIM_PROGRAM + "' " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        return -1;
    }
    char buffer[512];
    output.clear();
    // Reads until the program closes its output; lines longer than the buffer arrive in pieces and
    // are joined again.
    while (std::fgets(buffer, sizeof buffer, pipe)) {
        output += buffer;
    }
    int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SimProgram, ScenarioFramesAreWrittenAsPicturesOfTheBoard) {
    // The process id keeps test runs at the same time apart, and clearing the folder first means
    // that only this run's pictures are counted.
    fs::path folder = fs::temp_directory_path() / ("tk-sim-frames-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    std::string output;
    std::string scenario = std::string(TK_SOURCE_DIR) + "/tools/sim/scenarios/second-roulette.txt";
    ASSERT_EQ(
        runSim("scenario '" + scenario + "' --frames '" + folder.string() + "' --frame-step 60", output), 0)
        << output;
    EXPECT_NE(output.find("\"event\":\"final\""), std::string::npos) << output;

    int pictures = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
        std::string error;
        auto image = engine::decodeImage(bytes, error);
        ASSERT_TRUE(image) << entry.path() << ": " << error;
        EXPECT_EQ(image->width, 640);
        EXPECT_EQ(image->height, 960);
        // Seven block colours and the background: a board, not an empty frame.
        std::set<std::uint32_t> colours;
        // Every 31st pixel is enough: about 19,820 samples of the 614,400 in a picture.
        for (std::size_t at = 0; at + 4 <= image->rgba.size(); at += 4 * 31) {
            colours.insert(image->rgba[at] << 16 | image->rgba[at + 1] << 8 | image->rgba[at + 2]);
        }
        EXPECT_GT(colours.size(), 50u);
        ++pictures;
    }
    EXPECT_GE(pictures, 3);
    fs::remove_all(folder);

    // A step of 0 must be refused with exit code 2 and a message that names the option.
    EXPECT_EQ(runSim("scenario '" + scenario + "' --frame-step 0", output), 2);
    EXPECT_NE(output.find("--frame-step"), std::string::npos) << output;
}

} // namespace
