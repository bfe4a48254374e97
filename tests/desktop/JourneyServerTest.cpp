// The recorded journey of a first play (journeys/first-play.txt) replayed against a fresh
// development server: every answer and every picture is the recorded one, and a recording whose
// answer or picture differs names the request and field, or the frame.
#include "DevServer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class JourneyServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        folder_ = fs::temp_directory_path() / ("tk-journey-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override {
        if (!recording()) {
            fs::remove_all(folder_);
        }
    }
    static bool recording() {
        const char* asked = std::getenv("TK_RECORD_JOURNEY");
        return asked && *asked && std::string(asked) != "0";
    }

    // Replays a recording against a server of its own, with a fresh data folder.
    int replay(const fs::path& file, const std::string& more, std::string& output) {
        integration::DevServer server({"--fixed-time", "1767225600", "--random-seed", "7"});
        if (!server.running()) {
            output = "the development server did not start";
            return -1;
        }
        const fs::path data = folder_ / ("data-" + std::to_string(++runs_));
        const std::string command = std::string("'") + TK_TUMBLEKIT_PROGRAM + "' --data-dir '" +
                                    data.string() + "' --server-url=" + server.baseUrl() + " --replay '" +
                                    file.string() + "' " + more + " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) {
            return -1;
        }
        char buffer[512];
        output.clear();
        while (std::fgets(buffer, sizeof buffer, pipe)) {
            output += buffer;
        }
        const int status = pclose(pipe);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path folder_;
    int runs_ = 0;
};

TEST_F(JourneyServerTest, TheFirstPlayReplaysToTheRecordedAnswersAndPictures) {
    const fs::path journey = fs::path(TK_JOURNEYS_DIR) / "first-play.txt";
    const std::string recorded = readAll(journey);
    ASSERT_FALSE(recorded.empty()) << journey;
    const fs::path again = folder_ / "first-play.txt";
    std::string output;
    const int status = replay(journey, "--record '" + again.string() + "'", output);
    if (recording()) {
        // A screen changed on purpose differs from the old recording (status 3): the new one holds
        // what this build drew.
        ASSERT_TRUE(status == 0 || status == 3) << output;
        ASSERT_NE(output.find("replay: 10 pictures drawn"), std::string::npos) << output;
        fs::copy_file(again, journey, fs::copy_options::overwrite_existing);
        std::printf("recorded the journey again into %s; its pictures are in %s\n", journey.string().c_str(),
                    (folder_ / "data-1" / "pictures").string().c_str());
        return;
    }
    ASSERT_EQ(status, 0) << output;
    EXPECT_EQ(output.find("differ"), std::string::npos) << output;
    EXPECT_NE(output.find("replay: 10 pictures drawn"), std::string::npos) << output;
    // Recording it again gives the same file: the same answers, the same pictures.
    EXPECT_TRUE(readAll(again) == recorded) << "the replay recorded another journey: " << again;
}

TEST_F(JourneyServerTest, AnAnswerOrAPictureUnlikeTheRecordingIsNamed) {
    const std::string recorded = readAll(fs::path(TK_JOURNEYS_DIR) / "first-play.txt");
    // The guest login's uid and the title's picture changed; the run stops soon after both.
    std::string changed =
        std::regex_replace(recorded, std::regex("( user4/guest_login/ [^\\n]*?detail\\.uid=)[0-9a-f]{8}"),
                           "$1deadbeef", std::regex_constants::format_first_only);
    changed =
        std::regex_replace(changed, std::regex("\\npicture 300 [0-9a-f]{8}\\n"), "\npicture 300 00000000\n");
    std::istringstream lines(changed);
    std::string shortened;
    for (std::string line; std::getline(lines, line);) {
        std::smatch frame;
        if (std::regex_search(line, frame, std::regex("^[a-z-]+ (\\d+) ")) && std::stoi(frame[1]) > 800) {
            break;
        }
        shortened += line + "\n";
    }
    changed = shortened + "end 800\n";
    ASSERT_NE(changed.find("detail.uid=deadbeef"), std::string::npos);
    ASSERT_NE(changed.find("picture 300 00000000"), std::string::npos);
    const fs::path damaged = folder_ / "changed.txt";
    std::ofstream(damaged, std::ios::binary) << changed;
    std::string output;
    EXPECT_EQ(replay(damaged, "", output), 3) << output;
    EXPECT_NE(output.find("answer 1 (user4/guest_login/) differs from the recording in detail.uid"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("frame 300: the picture differs from the recording (drawn f"), std::string::npos)
        << output;
    EXPECT_NE(output.find("1 answer differed"), std::string::npos) << output;
    EXPECT_NE(output.find("1 picture differed"), std::string::npos) << output;
}

} // namespace
