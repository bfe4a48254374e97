// The tumblekit program itself, run as a player runs it, headless (SDL's dummy drivers).
#include "engine/render/ImagePixels.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

// Fixture that starts the built program as a child process through the shell and judges it by its
// exit code, its printed text and the files it writes. The runs of one test share folder_,
// including the data folder in it, so a later run starts on whatever an earlier one left there.
class DesktopProgram : public ::testing::Test {
protected:
    void SetUp() override {
        // Set in the test's own process, since the child started by popen inherits this
        // environment; the 1 replaces a value that is already set.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The process id and the test name keep tests apart when several test processes run at the
        // same time.
        folder_ =
            fs::temp_directory_path() / ("tk-desktop-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids come round again, so a run that was cut short may have left a folder of this
        // name.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Runs the program with the arguments (after `environment`, a command such as "env -u X" that
    // runs it); returns its exit code, and its output in `output`.
    int run(const std::string& arguments, std::string& output, const std::string& environment = "") {
        // The shell splits this line, so paths are quoted here and callers must quote the paths
        // they put in `arguments`. popen's pipe carries standard output only; 2>&1 adds the error
        // messages the tests look for.
        std::string command = environment + " '" + TK_TUMBLEKIT_PROGRAM + "' --data-dir '" +
                              (folder_ / "data").string() + "' " + arguments + " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) {
            return -1;
        }
        char buffer[512];
        // Tests pass the same string to several runs; without this a message of an earlier run
        // could satisfy a later check.
        output.clear();
        // Reads to the end before pclose, as a child with much to say would otherwise block on a
        // full pipe or be cut off. A line longer than 511 characters comes in pieces and is joined
        // again here.
        while (std::fgets(buffer, sizeof buffer, pipe)) {
            output += buffer;
        }
        int status = pclose(pipe);
        // The exit code means something only after a normal exit; -1 cannot be mistaken for one,
        // as those run from 0 to 255.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Drops the decoder's error text, so callers must test the returned pointer before they use
    // the image.
    std::shared_ptr<engine::ImagePixels> readPng(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
        std::string error;
        return engine::decodeImage(bytes, error);
    }

    fs::path write(const std::string& name, const std::string& text) {
        // The unnamed stream is closed at the end of this statement, so the text is in the file
        // before a run is given its path.
        std::ofstream(folder_ / name) << text;
        return folder_ / name;
    }

    // Counts the colours in a sample of every 97th pixel, enough to tell a drawn picture from a
    // plain one. A 640x960 image has 614400 pixels, of which 6335 are looked at; 97 does not
    // divide the width, so the samples move across the columns.
    static int distinctColours(const engine::ImagePixels& image) {
        std::set<std::uint32_t> colours;
        for (std::size_t at = 0; at + 4 <= image.rgba.size(); at += 4 * 97) {
            // Packs red, green and blue into one number and leaves alpha out, so pixels that
            // differ only in alpha count as one colour.
            colours.insert(image.rgba[at] << 16 | image.rgba[at + 1] << 8 | image.rgba[at + 2]);
        }
        return int(colours.size());
    }

    fs::path folder_;
};

TEST_F(DesktopProgram, ScreenshotShowsTheFirstScreenAtTheSurfaceSize) {
    struct Case {
        const char* size;
        int width, height;
    };
    // One upright and one wide surface, so that a swap of width and height would show.
    for (const Case& c : {Case{"640x960", 640, 960}, Case{"1136x640", 1136, 640}}) {
        std::string output;
        fs::path shot = folder_ / (std::string(c.size) + ".png");
        ASSERT_EQ(run(std::string("--size ") + c.size + " --screenshot '" + shot.string() + "' --after 0.5",
                      output),
                  0)
            << output;
        auto image = readPng(shot);
        ASSERT_TRUE(image) << output;
        EXPECT_EQ(image->width, c.width);
        EXPECT_EQ(image->height, c.height);
        // A picture, not a cleared frame.
        EXPECT_GT(distinctColours(*image), 20);
    }
}

TEST_F(DesktopProgram, GalleryShowsEveryPageInBothOrientations) {
    for (const char* size : {"640x960", "960x640"}) {
        std::set<std::vector<std::uint8_t>> pages;
        // The number of pages is not written here: the loop asks for one page after another until
        // the program refuses.
        for (int page = 0;; ++page) {
            std::string output;
            fs::path shot = folder_ / ("gallery-" + std::to_string(page) + ".png");
            int status = run(std::string("--size ") + size + " --gallery --page " + std::to_string(page) +
                                 " --screenshot '" + shot.string() + "' --after 1",
                             output);
            if (status != 0) {
                // The first page past the end is refused with the range named.
                EXPECT_NE(output.find("the gallery has pages 0 to"), std::string::npos) << output;
                // Guards against a program that refuses everything: pages 0 and 1 at least must
                // have been shown before the refusal.
                EXPECT_GE(page, 2) << output;
                break;
            }
            EXPECT_NE(output.find(std::string("gallery page ") + std::to_string(page)), std::string::npos);
            // The first character tells the sizes apart: '6' for 640x960, '9' for 960x640.
            EXPECT_NE(output.find(size[0] == '6' ? "(portrait)" : "(landscape)"), std::string::npos)
                << output;
            auto image = readPng(shot);
            ASSERT_TRUE(image) << output;
            EXPECT_GT(distinctColours(*image), 20);
            // Holds whole pictures, so two pages with the same pixels count once.
            pages.insert(image->rgba);
        }
        EXPECT_GE(pages.size(), 2u) << "each page shows something of its own";
    }
}

TEST_F(DesktopProgram, ScreenshotSeriesCoversTheRun) {
    std::string output;
    fs::path shots = folder_ / "shots";
    ASSERT_EQ(run("--offscreen --screenshot-every 0.5 '" + shots.string() + "' --after 2", output), 0)
        << output;
    int count = 0;
    for (const auto& entry : fs::directory_iterator(shots)) {
        // The comparison adds 1 for a PNG and 0 for anything else in the folder.
        count += entry.path().extension() == ".png";
    }
    // Two seconds at one picture each half second: 2 / 0.5 = 4.
    EXPECT_EQ(count, 4);
}

TEST_F(DesktopProgram, ReplayAppliesTheRecordedInputsAtTheirFrames) {
    // The phone turns at frame 5; the replay ends at frame 30 with the screenshot.
    fs::path recording =
        write("run.txt", "tumblekit-input 1\nseed 5\nclock 1767225600.000000\nsurface 640 960\n"
                         "input 5 turn\ninput 8 touch-began 100 100\ninput 9 touch-ended 100 100\nend 30\n");
    std::string output;
    fs::path shot = folder_ / "turned.png";
    // There is no --after here; the recording's "end 30" is what stops the run.
    ASSERT_EQ(run("--replay '" + recording.string() + "' --screenshot '" + shot.string() + "'", output), 0)
        << output;
    EXPECT_NE(output.find("replay ended at frame 30"), std::string::npos) << output;
    auto image = readPng(shot);
    ASSERT_TRUE(image);
    // The recording starts at 640 by 960, so the turn must have swapped the sides by the time of
    // the picture.
    EXPECT_EQ(image->width, 960);
    EXPECT_EQ(image->height, 640);

    // In a window (SDL's dummy display) the same replay runs and ends by itself.
    ASSERT_EQ(run("--window --replay '" + recording.string() + "'", output), 0) << output;
}

// The board alone, played by a recording: the same recording gives the same picture, to the pixel.
TEST_F(DesktopProgram, BoardReplayReachesTheSameScreenEveryTime) {
    // A drag that makes a line of three (the seed's board), while the play runs.
    fs::path recording =
        write("board.txt", "tumblekit-input 1\nseed 9\nclock 1767225600.000000\nsurface 640 960\n"
                           "board 3\ninput 200 touch-began 232 625\ninput 204 touch-moved 270 625\n"
                           "input 206 touch-moved 318 625\ninput 208 touch-ended 318 625\nend 300\n");
    std::vector<std::vector<char>> pictures;
    // This counter hides the fixture's run(), hence the this-> in the call below.
    for (int run = 0; run < 2; ++run) {
        std::string output;
        fs::path shot = folder_ / ("board" + std::to_string(run) + ".png");
        ASSERT_EQ(
            this->run("--replay '" + recording.string() + "' --screenshot '" + shot.string() + "'", output),
            0)
            << output;
        std::ifstream in(shot, std::ios::binary);
        pictures.emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto image = readPng(shot);
        ASSERT_TRUE(image);
        // Two blank pictures would also be equal, so each must first show a good number of
        // colours.
        EXPECT_GT(distinctColours(*image), 40);
    }
    // Compares the PNG files byte for byte, which is stricter than comparing their pixels.
    EXPECT_EQ(pictures[0], pictures[1]);
}

// A window asked for where none can be shown ends at once, saying why, instead of running unseen.
// (The run is bounded: a program that went on would end at the time-out with another code.)
TEST_F(DesktopProgram, AWindowWithoutADisplayIsRefusedAtOnce) {
    struct Case {
        const char* name;
        const char* environment;
        const char* message;
    };
    // SetUp's dummy driver would stand in for a display, so both commands take SDL_VIDEODRIVER out
    // again. When its 60 seconds are over, timeout exits with 124, which fails the check for 1.
    const Case kCases[] = {
        {"no display named", "timeout 60 env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER",
         "--window: there is no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set)"},
        {"a display nobody serves", "timeout 60 env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:65000",
         "--window: cannot open a window"},
    };
    for (const Case& c : kCases) {
        std::string output;
        EXPECT_EQ(run("--window --gallery", output, c.environment), 1) << c.name << ": " << output;
        EXPECT_NE(output.find(c.message), std::string::npos) << c.name << ": " << output;
    }
}

// Two exit codes are told apart: 1 when a recording cannot be replayed, 2 when the command line
// itself is wrong.
TEST_F(DesktopProgram, RefusesAnOldRecordingAndBadOptionsWithAMessage) {
    fs::path old = write("old.txt", "tumblekit-input 0\nseed 1\n");
    std::string output;
    EXPECT_EQ(run("--replay '" + old.string() + "'", output), 1);
    EXPECT_NE(output.find("format version 0; this build replays versions 1 to 3 only"), std::string::npos)
        << output;
    EXPECT_EQ(run("--replay '" + (folder_ / "missing.txt").string() + "'", output), 1);
    EXPECT_NE(output.find("cannot read"), std::string::npos) << output;
    EXPECT_EQ(run("--size 12", output), 2);
    EXPECT_NE(output.find("--size takes WxH"), std::string::npos) << output;
}

} // namespace

namespace {

TEST_F(DesktopProgram, OneScreenOpensAloneByTheNameHelpLists) {
    std::string output;
    ASSERT_EQ(run("--help", output), 0);
    // The spaces on both sides match the name as an entry of its own, not as part of a longer one.
    EXPECT_NE(output.find("  item-select "), std::string::npos) << output;

    EXPECT_EQ(run("--screen no-such-screen", output), 1);
    EXPECT_NE(output.find("no screen named \"no-such-screen\""), std::string::npos) << output;
    // The refusal must also name screens that do exist, so that a mistyped name can be put right
    // from the message.
    EXPECT_NE(output.find("item-select"), std::string::npos) << output;

    // Without --as the screen opens as it is, before anyone signed in.
    fs::path shot = folder_ / "item-select.png";
    ASSERT_EQ(run("--screen item-select --screenshot '" + shot.string() + "' --after 1", output), 0)
        << output;
    EXPECT_NE(output.find("screen item-select"), std::string::npos) << output;
    auto image = readPng(shot);
    ASSERT_TRUE(image) << output;
    EXPECT_GT(distinctColours(*image), 20);
}

} // namespace
