// The program's way into one screen, signed in through the real login against the development
// server: tumblekit --screen NAME --as IDENTITY, headless.
#include "DevServer.h"
#include "engine/render/ImagePixels.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

// Fixture that runs the program as a child process against a development server of its own. The
// server's address goes into each command line, so run() can be used only while server_ is up.
class DesktopScreenServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // server_ is a member, so it was constructed before SetUp is called. A fatal failure here
        // makes GoogleTest skip the test body, which could only fail in more confusing ways.
        ASSERT_TRUE(server_.running()) << "the development server did not start";
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The name has no test in it, so tests in one process use the same path in turn; clearing
        // it below gives each an empty start.
        folder_ = fs::temp_directory_path() / ("tk-desktop-screen-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Returns the exit code, or -1 when the program could not be started or did not exit normally.
    // `output` is replaced with both output streams; `arguments` passes through the shell, so
    // paths in it need quotes.
    int run(const std::string& arguments, std::string& output) {
        std::string command = std::string("'") + TK_TUMBLEKIT_PROGRAM + "' --data-dir '" +
                              (folder_ / "data").string() + "' --server-url=" + server_.baseUrl() + " " +
                              arguments + " 2>&1";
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

    // GoogleTest makes a new fixture object for each test, so the tests do not share a server.
    integration::DevServer server_;
    fs::path folder_;
};

TEST_F(DesktopScreenServerTest, ASeedIdentitySignsInAndTheItemSelectionOpens) {
    std::string output;
    fs::path shot = folder_ / "item-select.png";
    ASSERT_EQ(run("--screen item-select --as aiko --screenshot '" + shot.string() + "' --after 3", output), 0)
        << output;
    // Aiko is the seed world's first player.
    EXPECT_NE(output.find("signed in as aiko (uid 1)"), std::string::npos) << output;
    EXPECT_NE(output.find("screen item-select"), std::string::npos) << output;
    std::ifstream in(shot, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    auto image = engine::decodeImage(bytes, error);
    ASSERT_TRUE(image) << error;
    std::set<std::uint32_t> colours;
    // Looks at every 97th pixel, four bytes each, and ignores alpha; more than 20 colours mean
    // that something was drawn.
    for (std::size_t at = 0; at + 4 <= image->rgba.size(); at += 4 * 97) {
        colours.insert(image->rgba[at] << 16 | image->rgba[at + 1] << 8 | image->rgba[at + 2]);
    }
    EXPECT_GT(colours.size(), 20u);
}

TEST_F(DesktopScreenServerTest, AnUnknownIdentityIsRefusedWithTheReason) {
    std::string output;
    // No screenshot is asked for in this run, so --offscreen is given outright.
    EXPECT_EQ(run("--screen item-select --as nobody --after 3 --offscreen", output), 1) << output;
    EXPECT_NE(output.find("--as nobody:"), std::string::npos) << output;
    // The line that reports an opened screen must be missing: a refused sign-in may not fall
    // through to the screen.
    EXPECT_EQ(output.find("tumblekit: screen item-select"), std::string::npos) << output;
}

} // namespace
