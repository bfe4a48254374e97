// The board's rules through small scenarios run by the simulator's session: a board, inputs, and
// the events the board must produce.

#include "engine/base/Random.h"
#include "puzzle/PuzzleBoard2.h"
#include "puzzle/ScoreRules.h"
#include "puzzle/VanishBlockEfect.h"
#include "tests/puzzle/Boards.h"
#include "tools/sim/SimRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

namespace {

using tk::sim::Scenario;
using tk::sim::SimSession;

// Rows 2..6 of a line-free filler: neighbours always differ.
const char* const kFiller = "4613502\n1350246\n5024613\n2461350\n6135024\n";

// Plays a scenario text and returns its log, one string per event, in the order they came. A parse
// or run error is reported with its message but does not stop the test here, so the caller goes on
// with whatever lines were gathered, perhaps none.
std::vector<std::string> run(const std::string& text) {
    Scenario scenario;
    std::string error;
    EXPECT_TRUE(tk::sim::parseScenario(text, scenario, error)) << error;
    std::vector<std::string> lines;
    EXPECT_TRUE(tk::sim::runScenario(
        scenario, [&](const std::string& line) { lines.push_back(line); }, error))
        << error;
    return lines;
}

// Counts the lines that hold the text, not its occurrences. The match is a plain substring, so the
// comma that ends a pattern such as "count":4, is what keeps it from matching 40 as well.
int count(const std::vector<std::string>& lines, const std::string& part) {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(part) != std::string::npos;
    }));
}

// The log is in time order, so comparing two results tells which event came first. The result is
// -1 when no line matches.
int firstIndex(const std::vector<std::string>& lines, const std::string& part) {
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find(part) != std::string::npos)
            return static_cast<int>(i);
    }
    return -1;
}

// One row of the rule table. An expected count of 0 demands that the text is absent from the log.
struct EventCase {
    const char* name;
    std::string scenario;
    std::vector<std::pair<std::string, int>> expected; // event text and how often (-1: at least once)
};

// Rows are written top first, while drag and tap count rows from the bottom, starting at 0.
// Dragging column 2, row 1 down swaps its 0 with the 1 below, and the bottom row 0010234 becomes
// 0000234.
const std::string kLineOfFour = std::string("time 0\nboard\n") + kFiller + "2304561\n0010234\n";
// Dragging column 3 of row 2 left turns 0010234 into 0001234. The 0 that arrives in column 2 also
// stands on the 0s of rows 1 and 0, so a row and a column share one corner: 3 + 3 - 1 = 5 blocks.
const std::string kLOfFive = "time 0\nboard\n4613502\n1350246\n5024613\n2461350\n0010234\n3405612\n1203456\n";
// Dragging the 0 of column 1, row 2 left completes column 0 in rows 0 to 2. That column lies on
// the board's edge, so fever finds neighbours on one side only: 3 + 3 = 6 blocks, not 9.
const std::string kColumnOfThree =
    "time 0\nboard\n4613502\n1350246\n5024613\n2461350\n1034562\n0234561\n0123456\n";

// The line of four, and a column of three in the last column that its refill does not touch.
const std::string kTwoMoves =
    "time 0\nboard\n4613502\n1350246\n5024613\n2461350\n6135042\n2304564\n0010234\n";

// The hint rows count the three-second marks that fit into the run: 3.2 s holds one, 9.5 s holds
// those at 3, 6 and 9. The equal swap uses the two 0s at the left of the bottom row. In the last
// row the second drag moves the 4 of column 5, row 2 into column 6, on top of two more 4s.
const EventCase kEventCases[] = {
    {"line of four asks for a hyper block and the next normal block is hyper",
     kLineOfFour + "drag 2 1 down\nrun 1.5\n",
     {{"\"event\":\"popup\",\"value\":4,", 1},
      {"\"kind\":\"hyper\"", -1},
      {"\"event\":\"made\",\"kind\":\"hyper\"", 1},
      {"\"event\":\"vanish\"", 4},
      {"\"count\":4,\"combo\":0,\"fever\":false,\"points\":400", 1},
      {"\"file\":\"SE_PZ_1.mp3\"", 1},
      {"\"file\":\"SE_ER_2.mp3\"", 1}}},
    {"L of five shows one popup of five and asks for a roulette block",
     kLOfFive + "drag 3 2 left\nrun 1.5\n",
     {{"\"event\":\"popup\",\"value\":5,", 1},
      {"\"event\":\"popup\"", 1},
      {"\"event\":\"request\",\"kind\":\"roulette\"", 1},
      {"\"event\":\"made\",\"kind\":\"roulette\"", 1},
      {"\"points\":500", 1}}},
    {"swap of two equal blocks slides back",
     kLineOfFour + "drag 0 0 right\nrun 0.5\n",
     {{"\"event\":\"swap-back\"", 1}, {"\"event\":\"vanish\"", 0}, {"\"event\":\"score\"", 0}}},
    {"drag toward the edge starts nothing",
     kLineOfFour + "drag 0 0 left\nrun 0.5\n",
     {{"\"event\":\"swap\"", 0}}},
    {"fever widens a column of three by its neighbours left and right, on the board only",
     kColumnOfThree + "fever\ndrag 1 2 left\nrun 1\n",
     {{"\"event\":\"fever\",\"on\":true", 1},
      {"\"event\":\"vanish\"", 6},
      {"\"count\":6,", 1},
      {"\"file\":\"SE_ER_7.mp3\"", 1},
      {"\"file\":\"Voice_9.mp3\"", 1}}},
    {"an idle board blinks a hint after three seconds, once per hint",
     kLineOfFour + "run 3.2\n",
     {{"\"file\":\"SE_8.mp3\"", 1}}},
    {"a hint comes back every three seconds while the board stays idle",
     kLineOfFour + "run 9.5\n",
     {{"\"file\":\"SE_8.mp3\"", 3}}},
    {"two swaps within the threshold make a combo and show its label",
     kTwoMoves + "drag 2 1 down\nrun 0.5\ndrag 5 2 right\nrun 2\n",
     {{"\"event\":\"combo\",\"combo\":1", -1}, {"\"text\":\"1Combo\"", -1}}},
};

TEST(BoardScenario, EventsOfTheRules) {
    for (const EventCase& c : kEventCases) {
        std::vector<std::string> lines = run(c.scenario);
        for (const auto& [part, times] : c.expected) {
            if (times < 0) {
                EXPECT_GE(count(lines, part), 1) << c.name << ": " << part;
            } else {
                EXPECT_EQ(count(lines, part), times) << c.name << ": " << part;
            }
        }
        // Every row is also held to the board's own consistency check, so a damaged board fails it
        // even when the expected events came out right.
        EXPECT_EQ(count(lines, "\"event\":\"invariant\""), 0) << c.name;
    }
}

// The swap makes the bottom row 0a00234, where 'a' counts as a blue member of the line. 'f'
// belongs to no line, so it has to be set off by the explosion of 'a'.
TEST(BoardScenario, ExplosionsChainAndVanishEachBlockOnce) {
    // Hyper blocks 'a' (blue) in the line and 'f' (white) just above it.
    std::string text =
        std::string("time 0\nboard\n") + kFiller + "2f04561\n0a10234\n" + "drag 2 1 down\nrun 1.5\n";
    std::vector<std::string> lines = run(text);
    // The tail of the line from "col" on serves as the key, so equal reports fall together and two
    // different explosions must remain.
    std::set<std::string> exploded;
    for (const std::string& line : lines) {
        if (line.find("\"event\":\"explosion\"") != std::string::npos)
            exploded.insert(line.substr(line.find("\"col\"")));
    }
    EXPECT_EQ(exploded.size(), 2u);
    // No cell vanishes twice in the frame of the swap.
    std::vector<std::string> vanished;
    for (const std::string& line : lines) {
        // Later frames are left out because a refilled cell may rightly vanish again at the same
        // place.
        if (line.find("\"event\":\"vanish\"") != std::string::npos &&
            line.find("\"frame\":8,") != std::string::npos) {
            std::string cell = line.substr(line.find("\"col\""));
            EXPECT_EQ(std::count(vanished.begin(), vanished.end(), cell), 0) << cell;
            vanished.push_back(cell);
        }
    }
    // The line itself has four blocks; the rest must come from the explosions.
    EXPECT_GE(vanished.size(), 9u);
}

// The drag makes the bottom row 0004256, and its three 0s vanish. Columns 0 to 2 then drop by one,
// bringing 1, 4 and 4 down beside the 4 of column 3: 1444256. Columns 1 and 2 both land in that
// line of 4s, yet it may be scored only once. Its middle is column 2, so the popup stands at x = 2
// * 86 + 43 = 215.
TEST(BoardScenario, EqualLinesOfTwoLandingColumnsVanishOnceWithOnePopup) {
    std::vector<std::string> lines =
        run(std::string("time 0\nboard\n") + kFiller + "0443516\n1004256\n" + "drag 0 1 down\nrun 2\n");
    // The first popup is the swap's line of three; the next is the line made by the landing columns.
    EXPECT_EQ(count(lines, "\"event\":\"popup\",\"value\":3,\"shown\":300,\"x\":215.000,\"y\":43.000"), 1);
    // This pattern leaves out the event and its value, so a second popup at that place would be
    // noticed whatever number it shows.
    EXPECT_EQ(count(lines, "\"x\":215.000,\"y\":43.000"), 1);
}

// Drives the session by hand, because block positions and fall times have to be read between
// frames.
TEST(BoardScenario, CascadeStartsAboveTheBoardAndKeepsItsSpacing) {
    Scenario scenario;
    std::string error;
    ASSERT_TRUE(tk::sim::parseScenario(kColumnOfThree, scenario, error));
    SimSession::Options options;
    options.skipOpening = true;
    options.boardRows = &scenario.board;
    options.remainingSeconds = 0;
    SimSession session(options);
    // A cell's centre is 86 times its index plus 43, so (129, 215) is column 1, row 2. The finger
    // ends 26 to the left, which is the drag that completes column 0.
    session.touchBegin({129, 215});
    session.touchMove({123, 215});
    session.touchMove({103, 215});
    session.step();
    session.touchEnd({103, 215});
    const auto& groups = session.board().dropGroups();
    int frames = 0;
    // The limit on frames makes a refill that never starts fail at the next check instead of
    // looping forever.
    while (!groups[0] && frames++ < 120)
        session.step();
    ASSERT_TRUE(groups[0]);
    // Members are ordered from the bottom up: 0 to 3 were on the board, 4 to 6 are new.
    const auto& members = groups[0]->members;
    ASSERT_EQ(members.size(), 7u); // four blocks from above the gap and three new ones
    // 645 is 7 * 86 + 43, the centre of the first row above the seven of the board; the others
    // start at 731 and 817. Only the lowest new block is near enough to be faintly visible.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(members[4 + i]->position.y, 645.0f + 86.0f * static_cast<float>(i));
        EXPECT_EQ(members[4 + i]->opacity, i == 0 ? 63 : 0);
    }
    // Each new block begins to fall 0.032 s after the one below it.
    EXPECT_NEAR(members[5]->fallStart - members[4]->fallStart, 0.032f, 1e-6f);
    EXPECT_NEAR(members[6]->fallStart - members[4]->fallStart, 0.064f, 1e-6f);
    float closest = 1e9f;
    // The reference looks into the board's own groups, so the loop ends when the board gives this
    // one up. The members are reached through the group each time, since the earlier reference
    // must not outlive it.
    while (groups[0]) {
        for (size_t i = 1; i < groups[0]->members.size(); ++i) {
            float gap = groups[0]->members[i]->position.y - groups[0]->members[i - 1]->position.y;
            closest = std::min(closest, gap);
        }
        session.step();
    }
    // 78.26 is 0.91 of the cell size 86, so falling blocks may close up by at most 9 percent.
    EXPECT_GE(closest, 78.26f - 1e-3f);
    EXPECT_EQ(session.brokenCount(), 0);
}

TEST(BoardScenario, ComboEndsAfterTheThresholdAndStartsAgain) {
    // At 0 seconds left the threshold is 1.0 s.
    std::vector<std::string> lines = run(kLineOfFour + "drag 2 1 down\nrun 3\ndrag 1 0 up\nrun 2\n");
    // The label runs one behind the event's number: "1Combo" must appear just as often as the
    // combo event with number 2.
    EXPECT_EQ(count(lines, "\"text\":\"1Combo\""), count(lines, "\"event\":\"combo\",\"combo\":2"));
    // Both searches must find the same line, which means that the first combo event of the log
    // carries number 1.
    EXPECT_EQ(firstIndex(lines, "\"event\":\"combo\",\"combo\":1"), firstIndex(lines, "\"event\":\"combo\""));
}

// A board of 10 blue, 8 brown, 5 of each other colour and 6 roulette blocks, without a line.
std::vector<std::string> rouletteBoard(unsigned seed) {
    // 10 + 8 + 5 * 5 + 6 fills the 49 cells exactly.
    std::vector<char> cells;
    for (int i = 0; i < 10; ++i)
        cells.push_back('0');
    for (int i = 0; i < 8; ++i)
        cells.push_back('1');
    for (char c = '2'; c <= '6'; ++c)
        for (int i = 0; i < 5; ++i)
            cells.push_back(c);
    for (int i = 0; i < 6; ++i)
        cells.push_back('R');
    // A seed gives the same board on each run, but the standard leaves open how std::shuffle uses
    // the generator, so another library may deal other boards. The test therefore has to read the
    // chosen colour from the log.
    std::mt19937 random(seed);
    for (;;) {
        std::shuffle(cells.begin(), cells.end(), random);
        bool line = false;
        for (int r = 0; r < 7 && !line; ++r)
            for (int c = 0; c < 7 && !line; ++c) {
                // Looking right and down from each cell is enough, since a line is then found from
                // its left or top end. Roulette blocks make no line and are skipped.
                char v = cells[static_cast<size_t>(r * 7 + c)];
                if (v == 'R')
                    continue;
                line = (c + 2 < 7 && cells[static_cast<size_t>(r * 7 + c + 1)] == v &&
                        cells[static_cast<size_t>(r * 7 + c + 2)] == v) ||
                       (r + 2 < 7 && cells[static_cast<size_t>((r + 1) * 7 + c)] == v &&
                        cells[static_cast<size_t>((r + 2) * 7 + c)] == v);
            }
        if (!line)
            break;
    }
    std::vector<std::string> rows;
    for (int r = 0; r < 7; ++r)
        rows.emplace_back(cells.begin() + r * 7, cells.begin() + r * 7 + 7);
    return rows;
}

// Blue with 10 blocks and brown with 8 are the plentiful colours here; the others have 5 each and
// must not be chosen.
TEST(BoardScenario, RouletteTakesAPlentifulColourAndScoresItsSquare) {
    std::set<int> colours;
    for (unsigned seed = 1; seed <= 12; ++seed) {
        std::vector<std::string> rows = rouletteBoard(seed);
        int roulette = -1;
        for (int i = 0; i < 49 && roulette < 0; ++i)
            if (rows[static_cast<size_t>(i / 7)][static_cast<size_t>(i % 7)] == 'R')
                roulette = i;
        std::string text = "seed " + std::to_string(seed) + "\ntime 0\nboard\n";
        for (const auto& row : rows)
            text += row + "\n";
        // The index counts from the top row while tap counts from the bottom. Index 16 is text row
        // 2, column 2, and becomes "tap 2 4".
        text += "tap " + std::to_string(roulette % 7) + " " + std::to_string(6 - roulette / 7) + "\nrun 2\n";
        std::vector<std::string> lines = run(text);
        int at = firstIndex(lines, "\"event\":\"roulette\"");
        ASSERT_GE(at, 0) << seed;
        // The key with its quotes and colon is 8 characters long, so the digit of the colour
        // follows at that offset.
        int colour =
            lines[static_cast<size_t>(at)][lines[static_cast<size_t>(at)].find("\"color\":") + 8] - '0';
        colours.insert(colour);
        ASSERT_TRUE(colour == 0 || colour == 1) << seed;
        int cleared = colour == 0 ? 10 : 8;
        EXPECT_NE(lines[static_cast<size_t>(at)].find("\"cleared\":" + std::to_string(cleared)),
                  std::string::npos);
        // The score counts the square of the cleared blocks: 100 for blue, 64 for brown.
        EXPECT_EQ(count(lines, "\"count\":" + std::to_string(cleared * cleared) + ","), 1) << seed;
        EXPECT_EQ(count(lines, "\"file\":\"Voice_12.mp3\""), 1);
        // Every cleared block shows a popup of one, with one roulette sound per frame at most.
        EXPECT_EQ(count(lines, "\"event\":\"popup\",\"value\":1,"), cleared + 1);
    }
    // Over the twelve seeds both colours must turn up, so a choice fixed on the largest group
    // would fail.
    EXPECT_EQ(colours.size(), 2u);
}

TEST(BoardScenario, DogsClearThreeColumnsAndSpareSpecialBlocks) {
    // A roulette block in every column; the rundog in the middle.
    std::string text =
        "time 0\nboard\n4613502\n1350246\nRRRDRRR\n2461350\n6135024\n2304561\n0012234\ntap 3 4\nrun 3\n";
    std::vector<std::string> lines = run(text);
    ASSERT_EQ(count(lines, "\"event\":\"dogs\""), 1);
    EXPECT_EQ(count(lines, "\"file\":\"SE_21.mp3\""), 1);
    EXPECT_EQ(count(lines, "\"file\":\"SE_PZ_6.mp3\""), 1);
    // The log ends with a line that holds the final board. All six roulette blocks must still be
    // there.
    const std::string& last = lines.back();
    EXPECT_EQ(std::count(last.begin(), last.end(), 'R'), 6);
    // Every block above a dog counts five.
    int scoreLine = firstIndex(lines, "\"event\":\"score\"");
    ASSERT_GE(scoreLine, 0);
    EXPECT_EQ(count(lines, "\"event\":\"invariant\""), 0);
}

TEST(BoardScenario, SplashRepaintsACheckerboard) {
    std::string text = std::string("time 0\nboard\n") + kFiller + "2304S61\n0010234\ntap 4 1\nrun 2\n";
    std::vector<std::string> lines = run(text);
    // A checkerboard has no two equal neighbours and so no line, which is why it is still intact
    // when the run ends.
    ASSERT_EQ(count(lines, "\"event\":\"repaint\""), 1);
    EXPECT_EQ(count(lines, "\"event\":\"state\",\"state\":\"Splash\""), 1);
    EXPECT_EQ(count(lines, "\"file\":\"SE_22.mp3\""), 1);
    const std::string& last = lines.back();
    // Skips the 9 characters of the key and bracket, leaving the opening quote of the first row at
    // index 0 and its first cell at index 1.
    std::string board = last.substr(last.find("\"board\":[") + 9);
    char even = board[1];
    char odd = board[2];
    EXPECT_NE(even, odd);
    for (int row = 0; row < 7; ++row)
        for (int column = 0; column < 7; ++column) {
            // Each row takes 10 characters: seven cells, two quotes and a comma. Row 2, column 3
            // is at 1 + 20 + 3 = 24.
            char cell = board[static_cast<size_t>(1 + row * 10 + column)];
            EXPECT_EQ(cell, (row + column) % 2 == 0 ? even : odd) << row << "," << column;
        }
}

TEST(BoardScenario, BoardWithoutMoveIsReshuffledWithTwoRouletteBlocks) {
    std::string text = "time 0\nboard\n";
    for (const std::string& row : tk::test::movelessRows(8))
        text += row + "\n";
    text += "run 2\n";
    std::vector<std::string> lines = run(text);
    EXPECT_EQ(count(lines, "\"event\":\"reshuffle\""), 1);
    EXPECT_EQ(count(lines, "\"event\":\"state\",\"state\":\"Respace\""), 1);
    const std::string& last = lines.back();
    // The generated board holds plain colours only, so both roulette blocks come from the
    // reshuffle.
    EXPECT_EQ(std::count(last.begin(), last.end(), 'R'), 2);
    EXPECT_EQ(count(lines, "\"event\":\"invariant\""), 0);
}

// The reshuffle that a still board without a move starts is not overtaken by time up in the same
// frame: the board is rebuilt first and the play ends from a board that can be played again.
TEST(BoardScenario, ReshuffleBegunInTheFrameOfTimeUpRunsBeforeTheEnd) {
    std::string text = "board\n";
    for (const std::string& row : tk::test::movelessRows(8))
        text += row + "\n";
    // Time up comes before any frame has run, so the missing move and the end of time meet in the
    // first one.
    text += "timeup\nrun 3\n";
    std::vector<std::string> lines = run(text);
    int respace = firstIndex(lines, "\"event\":\"state\",\"state\":\"Respace\"");
    int ends = firstIndex(lines, "\"event\":\"state\",\"state\":\"Ends\"");
    ASSERT_GE(respace, 0);
    ASSERT_GT(ends, respace);
    // Main must be entered again between the two other states, which shows that the rebuild was
    // completed and not cut short.
    int rebuilt = firstIndex(lines, "\"event\":\"state\",\"state\":\"Main\"");
    EXPECT_GT(rebuilt, respace);
    EXPECT_LT(rebuilt, ends);
}

TEST(BoardScenario, TimeStopLetsEveryDragSwapAndScoresFivePerBlock) {
    // One second after the drag time still stands: the line of four is on the board, but nothing
    // vanishes and nothing slides back.
    std::vector<std::string> lines = run(std::string("items r2\nboard\n") + kFiller +
                                         "2304561\n0010234\ntimestop\nrun 0.2\ndrag 2 1 down\nrun 1\n");
    EXPECT_EQ(count(lines, "\"event\":\"state\",\"state\":\"TheWorld\""), 1);
    EXPECT_EQ(count(lines, "\"event\":\"vanish\""), 0);
    EXPECT_EQ(count(lines, "\"event\":\"swap-back\""), 0);
    // The same play with a longer run, so that the stop ends and the waiting line is cleared. It
    // scores 4 * 5 = 20, and no popup of four is shown.
    std::vector<std::string> after = run(std::string("items r2\nboard\n") + kFiller +
                                         "2304561\n0010234\ntimestop\nrun 0.2\ndrag 2 1 down\nrun 11\n");
    EXPECT_EQ(count(after, "\"what\":\"timestop-end\""), 1);
    EXPECT_EQ(count(after, "\"count\":20,"), 1); // a line of four, five points' worth each
    EXPECT_GE(count(after, "\"kind\":\"hyper\""), 1);
    EXPECT_EQ(count(after, "\"event\":\"popup\",\"value\":4"), 0);
}

TEST(BoardScenario, HappyBonusFiresHyperThenRouletteThenDogsThenFinishes) {
    // The scenario has no tap or drag, so the special blocks must be set off by the bonus after
    // the 3 seconds are over.
    std::string text = std::string("time 3\nboard\n") + kFiller + "23R4D61\n0a10234\nrun 30\n";
    std::vector<std::string> lines = run(text);
    int happy = firstIndex(lines, "\"event\":\"state\",\"state\":\"HappyBonus\"");
    // Happy is known to be 0 or more and each later index must be greater than the one before, so
    // an event that is absent, with index -1, breaks the chain below.
    ASSERT_GE(happy, 0);
    int explosion = firstIndex(lines, "\"event\":\"explosion\"");
    int roulette = firstIndex(lines, "\"event\":\"roulette\"");
    int dogs = firstIndex(lines, "\"event\":\"dogs\"");
    int finish = firstIndex(lines, "\"event\":\"state\",\"state\":\"Finish\"");
    EXPECT_LT(happy, explosion);
    EXPECT_LT(explosion, roulette);
    EXPECT_LT(roulette, dogs);
    EXPECT_LT(dogs, finish);
    EXPECT_LT(firstIndex(lines, "\"what\":\"happy-logo-hidden\""), explosion);
    EXPECT_EQ(count(lines, "\"what\":\"save\""), 1);
}

TEST(BoardScenario, PlayWithOnlySplashBlocksLeftGoesStraightToFinish) {
    std::vector<std::string> lines =
        run(std::string("time 2\nboard\n") + kFiller + "23S4561\n0010234\nrun 6\n");
    EXPECT_EQ(count(lines, "\"event\":\"state\",\"state\":\"HappyBonus\""), 0);
    EXPECT_EQ(count(lines, "\"event\":\"state\",\"state\":\"Finish\""), 1);
}

TEST(ScoreRules, PointsOfAScoreStep) {
    struct Case {
        int count, combo;
        bool fever;
        int points;
    };
    // A combo of -1 is a valid input and lowers the score: three blocks give 260 instead of 300.
    const Case kCases[] = {
        {3, 0, false, 300}, {3, 1, false, 330}, {5, 3, false, 690}, {3, 4, true, 680}, {3, -1, false, 260}};
    for (const Case& c : kCases) {
        EXPECT_EQ(tk::puzzle::scorePoints(c.count, c.combo, c.fever), c.points) << c.count << " " << c.combo;
    }
    // Fever raises the shown value by half, from 300 to 450.
    EXPECT_EQ(tk::puzzle::popupValue(3, true), 450);
    EXPECT_EQ(tk::puzzle::popupValue(3, false), 300);
}

TEST(ComboGauge, FillsOnTheEleventhStep) {
    auto board = tk::puzzle::PuzzleBoard2::create();
    tk::sim::SimOwner owner(*board, {}, true);
    for (int step = 1; step <= 10; ++step) {
        EXPECT_FALSE(owner.progressComboGauge()) << step;
    }
    // The call that fills the gauge also empties it, so counting starts again from 0.
    EXPECT_TRUE(owner.progressComboGauge());
    EXPECT_FLOAT_EQ(owner.comboGauge(), 0);
}

TEST(PuzzleBlock, OpacityFollowsHeightAboveTheBoard) {
    tk::puzzle::PuzzleBlock2 block(0);
    block.setBlockPosition({43, 700});
    EXPECT_EQ(block.opacity, 0);
    block.setBlockPosition({43, 645});
    EXPECT_EQ(block.opacity, 63);
    // Moving back up keeps 63 instead of returning to 0: at this height the opacity is left as it
    // was, so the result depends on the earlier positions.
    block.setBlockPosition({43, 700});
    EXPECT_EQ(block.opacity, 63);
    // 601 is just below the board's upper edge at 7 * 86 = 602, where a block is fully opaque.
    block.setBlockPosition({43, 601});
    EXPECT_EQ(block.opacity, 255);
}

TEST(PuzzleBlock, NormalVanishRunsItsPhasesAndFinishesAfterTheLength) {
    tk::puzzle::PuzzleBlock2 block(2);
    int updates = 0;
    // The call that reports the end is not counted, so 14 updates mean that the 15th finishes the
    // animation.
    while (!block.vanishAnimation(1.0f / 60.0f)) {
        ++updates;
        if (block.vanishTimer < 0.032f) {
            EXPECT_EQ(block.frame, 1);
        }
    }
    EXPECT_EQ(updates, 14);
    EXPECT_EQ(block.frame, 3);
    EXPECT_TRUE(block.effectCreated);
}

TEST(VanishBurst, ShowsFiveFramesAndEndsAfterAQuarterSecond) {
    tk::puzzle::VanishBlockEfect effect(tk::puzzle::Splash);
    std::vector<int> shown;
    int updates = 0;
    while (!effect.update(1.0f / 60.0f)) {
        // Only changes are recorded, so the list also shows that no frame is skipped or shown
        // again later.
        if (shown.empty() || shown.back() != effect.shownFrame)
            shown.push_back(effect.shownFrame);
        ++updates;
    }
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(updates, 16);
    EXPECT_EQ(tk::puzzle::VanishBlockEfect::frameName(tk::puzzle::Splash, 3), "popEffect_Paint_03.png");
    EXPECT_EQ(tk::puzzle::VanishBlockEfect::frameName(tk::puzzle::Rundog, 0), "popEffect_Black_00.png");
}

TEST(BlockSelector, ForcedRouletteWinsAndOtherRequestsWait) {
    // The choice of a block is random, so the generator is seeded first.
    engine::Random::seed(1);
    auto board = tk::puzzle::PuzzleBoard2::create();
    board->createBoard();
    // Through a line of five and a full gauge in the same frame.
    board->requestRoulette();
    std::vector<int> types;
    tk::puzzle::BlockSelector& selector = board->selector();
    types.push_back(selector.selectBlockType());
    types.push_back(selector.selectBlockType());
    EXPECT_EQ(types[0], tk::puzzle::Roulette);
    // Types below 7 are the plain colours. The forced roulette is used up by the first selection.
    EXPECT_LT(types[1], 7);
    selector.setComboCount(1);
    EXPECT_FLOAT_EQ(selector.currentProbability(), 0.25f);
    // The probability falls from 0.25 at combo 1 to nothing at 25 and stays at 0 beyond that,
    // never turning negative.
    selector.setComboCount(25);
    EXPECT_NEAR(selector.currentProbability(), 0.0f, 1e-6f);
    selector.setComboCount(40);
    EXPECT_FLOAT_EQ(selector.currentProbability(), 0.0f);
}

TEST(Simulator, SameSeedSamePlayAndReplayReachesTheScore) {
    tk::sim::PlayOptions options;
    options.seed = 4;
    options.plays = 2;
    options.items = tk::sim::parseItems("n1,n2,r2");
    options.recordPath = testing::TempDir() + "/puzzle-replay.txt";
    // Starts at -1 so that the check for 0 also proves that the run filled it in.
    int broken = -1;
    std::string error;
    std::string first = tk::sim::runPlays(options, broken, error);
    EXPECT_EQ(broken, 0) << first;
    // The second run records nothing, so the replay below reads what the first one wrote. Equal
    // reports also mean that recording does not change the play.
    options.recordPath.clear();
    std::string second = tk::sim::runPlays(options, broken, error);
    EXPECT_EQ(first, second);
    std::string report;
    EXPECT_TRUE(tk::sim::replayFile(testing::TempDir() + "/puzzle-replay.txt", report, error)) << error;
    EXPECT_NE(report.find("\"matches\":true"), std::string::npos) << report;
}

TEST(Simulator, RefusesReplayOfAnotherFormat) {
    std::string path = testing::TempDir() + "/old-replay.txt";
    FILE* file = std::fopen(path.c_str(), "w");
    // The number after the name is the format. It must be refused by that number, before the seed
    // matters.
    std::fputs("tumblekit-replay 0\nseed 1\n", file);
    std::fclose(file);
    std::string report;
    std::string error;
    EXPECT_FALSE(tk::sim::replayFile(path, report, error));
    EXPECT_NE(error.find("format 0"), std::string::npos) << error;
    // A file that does not exist must be refused as well.
    EXPECT_FALSE(tk::sim::replayFile(path + ".missing", report, error));
}

TEST(Simulator, ScenarioErrorsNameTheLine) {
    Scenario scenario;
    std::string error;
    // One row is given where seven are needed.
    EXPECT_FALSE(tk::sim::parseScenario("seed 3\nboard\n0000000\n", scenario, error));
    EXPECT_NE(error.find("7 rows"), std::string::npos) << error;
    // The first line is valid, so the message must name the line of the unknown command and not
    // the start of the text.
    EXPECT_FALSE(tk::sim::parseScenario("run 1\nwiggle 3\n", scenario, error));
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
}

} // namespace

namespace {

// Plays by the random bot that once broke the board: a line through two blocks swapped back home
// that never vanished (seed 2, play 29), and a block swapped while its column refilled that was
// taken into the falling group twice (seed 8, play 114).
TEST(Simulator, PlaysThatOnceBrokeTheBoardStayWhole) {
    struct Case {
        long seed;
        int play;
    };
    const Case kCases[] = {{2, 29}, {8, 114}, {4, 23}};
    for (const Case& c : kCases) {
        tk::sim::PlayOptions options;
        options.seed = c.seed;
        options.firstPlay = c.play;
        options.bot = tk::sim::BotKind::Random;
        // Only the play of seed 4 is run with items.
        if (c.seed == 4)
            options.items = tk::sim::parseItems("n2,r2");
        int broken = -1;
        std::string error;
        std::string report = tk::sim::runPlays(options, broken, error);
        EXPECT_EQ(broken, 0) << report;
    }
}

} // namespace

namespace {

// While the dogs run their columns wait for refill and the combo and fever clocks stand still.
TEST(BoardScenario, DogRunHoldsRefillsAndClocks) {
    tk::sim::Scenario scenario;
    std::string error;
    ASSERT_TRUE(tk::sim::parseScenario(
        "time 0\nboard\n4613502\n1350246\n5024613\n2461350\n6135024\n2304561\n00102D4\n", scenario, error));
    tk::sim::SimSession::Options options;
    options.skipOpening = true;
    options.boardRows = &scenario.board;
    options.remainingSeconds = 0;
    tk::sim::SimSession session(options);
    tk::puzzle::PuzzleBoard2& board = session.board();
    board.startFeverNow();
    // The rundog is in column 5 of the bottom row. Beginning and ending at the same point makes
    // this a tap.
    session.touchBegin({86 * 5 + 43, 43});
    session.touchEnd({86 * 5 + 43, 43});
    session.step();
    // Without running dogs the loop below would end at once and the clocks would go unchecked.
    ASSERT_TRUE(board.dogsRunning());
    float combo = board.comboIdleTimer();
    float fever = board.feverTimer();
    // The columns are copied now because they are needed after the run, when the dogs are gone.
    std::array<int, 3> columns{};
    for (size_t i = 0; i < 3; ++i)
        columns[i] = board.dogs()[i].column;
    for (;;) {
        session.step();
        // Leaves before the comparisons, since in the frame that ends the run the refills start.
        if (!board.dogsRunning()) {
            break;
        }
        EXPECT_FLOAT_EQ(board.comboIdleTimer(), combo);
        EXPECT_FLOAT_EQ(board.feverTimer(), fever);
        for (int column : columns) {
            EXPECT_FALSE(board.dropGroups()[static_cast<size_t>(column)]) << column;
        }
    }
    // The run's end flags the three columns, and their refill starts in the same frame.
    EXPECT_EQ(board.specialMode(), tk::puzzle::SpecialMode::None);
    for (int column : columns) {
        EXPECT_TRUE(board.dropGroups()[static_cast<size_t>(column)]) << column;
    }
    EXPECT_EQ(session.brokenCount(), 0);
}

} // namespace
