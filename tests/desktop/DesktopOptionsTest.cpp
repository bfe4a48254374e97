/*
 * Checks how parseDesktopOptions turns a list of arguments into a DesktopOptions and how it
 * reports a list it refuses. The parser returns an error text, empty on success, and fills the
 * object passed to it. One test feeds good command lines through a single object, one after the
 * other; the other runs a table of bad lines, each with a new object. The parser is called
 * directly, so no program or window is started.
 */
#include "desktop/DesktopOptions.h"

#include <gtest/gtest.h>

namespace tk::desktop {
namespace {

TEST(DesktopOptions, ReadsTheCommandLine) {
    DesktopOptions options;
    // ASSERT, not EXPECT: the checks below dereference runSeconds and seed, which a refused line
    // may leave empty. The line mixes both spellings, "--size 640x1136" and "--scale=0.5".
    ASSERT_EQ(
        parseDesktopOptions({"--size", "640x1136", "--scale=0.5", "--screenshot", "a.png", "--after", "2.5",
                             "--overlay", "--record", "run.txt", "--data-dir", "/tmp/d", "--seed", "42"},
                            options),
        "");
    EXPECT_EQ(options.width, 640);
    EXPECT_EQ(options.height, 1136);
    EXPECT_FLOAT_EQ(options.scale, 0.5f);
    EXPECT_EQ(options.screenshotFile, "a.png");
    EXPECT_DOUBLE_EQ(*options.runSeconds, 2.5);
    EXPECT_TRUE(options.overlay);
    // The line holds no --offscreen; its other options are enough to ask for it.
    EXPECT_TRUE(options.offscreenAsked());
    EXPECT_EQ(options.recordFile, "run.txt");
    EXPECT_EQ(options.dataFolder, "/tmp/d");
    EXPECT_EQ(*options.seed, 42);
    // Without --board the 42 goes to seed alone; in the next parse, with --board, the 7 goes to
    // boardSeed.
    EXPECT_FALSE(options.boardSeed);

    ASSERT_EQ(
        parseDesktopOptions(
            {"--board", "--seed", "7", "--items", "n1,r2", "--screenshot-every", "0.5", "shots"}, options),
        "");
    EXPECT_TRUE(options.board);
    EXPECT_EQ(*options.boardSeed, 7);
    EXPECT_EQ(options.boardItems, "n1,r2");
    EXPECT_DOUBLE_EQ(options.screenshotEverySeconds, 0.5);
    EXPECT_EQ(options.screenshotFolder, "shots");
    // The same object held 2.5 from the first parse, so a parse must also clear what its own
    // arguments do not name.
    EXPECT_FALSE(options.runSeconds);

    ASSERT_EQ(parseDesktopOptions({"--screen", "item-select", "--as=aiko"}, options), "");
    EXPECT_EQ(options.screen, "item-select");
    EXPECT_EQ(options.identity, "aiko");
    EXPECT_FALSE(options.autoplay);

    // An autoplay run is headless unless a window is asked for.
    ASSERT_EQ(
        parseDesktopOptions(
            {"--screen", "versus-opponent-select", "--as", "hugo", "--autoplay", "--opponent=Isla"}, options),
        "");
    EXPECT_TRUE(options.autoplay);
    EXPECT_EQ(options.opponent, "Isla");
    EXPECT_TRUE(options.offscreenAsked());
}

TEST(DesktopOptions, RefusesBadValuesWithTheOptionNamed) {
    struct Case {
        std::vector<std::string> arguments;
        // Looked for anywhere in the error, so the rest of the message can be reworded without
        // touching the table.
        const char* errorPart;
    };
    // Some lines are bad by themselves, others only in combination. --screenshot-every needs a
    // period and a folder, so "0 dir" fails on the period and "2" alone on the folder that is not
    // there.
    const Case kCases[] = {
        {{"--size", "640"}, "--size"},
        {{"--size", "10x10"}, "--size"},
        {{"--size"}, "--size"},
        {{"--scale", "0"}, "--scale"},
        {{"--scale", "x"}, "--scale"},
        {{"--after", "-1"}, "--after"},
        {{"--screenshot-every", "0", "dir"}, "--screenshot-every"},
        {{"--screenshot-every", "2"}, "--screenshot-every"},
        {{"--seed", "4x"}, "--seed"},
        {{"--record", "a", "--replay", "a"}, "writes over the file --replay reads"},
        {{"--items", "n1"}, "--board"},
        {{"--gallery", "--page", "-1"}, "--page"},
        {{"--gallery", "--board"}, "together"},
        {{"--window", "--screenshot", "a.png"}, "offscreen"},
        {{"--frobnicate"}, "unknown option --frobnicate"},
        {{"--as", "aiko"}, "--as goes with --screen"},
        {{"--server-program", "s"}, "--server-program goes with --atlas"},
        {{"--atlas", "out", "--screen", "main"}, "--atlas takes every screen itself"},
        {{"--atlas"}, "--atlas takes a folder"},
        {{"--screen"}, "--screen takes"},
        {{"--screen", "item-select", "--as"}, "--as takes"},
        {{"--screen", "item-select", "--gallery"}, "--screen cannot"},
        {{"--autoplay"}, "--autoplay plays from the screen it opens"},
        {{"--autoplay", "--screen", "versus-status", "--replay", "r.txt"}, "--autoplay plays from"},
        {{"--screen", "versus-status", "--opponent", "isla"}, "--opponent goes with --autoplay"},
        {{"--screen", "versus-status", "--autoplay", "--opponent"}, "--opponent takes"},
    };
    for (const Case& c : kCases) {
        // A new object for each case, so that nothing left by one refused line can change the
        // outcome of the next.
        DesktopOptions options;
        std::string error = parseDesktopOptions(c.arguments, options);
        EXPECT_NE(error.find(c.errorPart), std::string::npos)
            << ::testing::PrintToString(c.arguments) << " -> " << error;
    }
}

} // namespace
} // namespace tk::desktop
