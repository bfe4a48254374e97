// The simulator's checks after every frame: each fault is reported in every frame it lasts, also
// when the board has not changed since the last check, and not once the fault is gone.

#include "tools/sim/SimSession.h"

#include <gtest/gtest.h>

namespace {

using tk::sim::SimSession;

int reportsOf(const SimSession& session, const std::string& what) {
    int count = 0;
    for (const std::string& line : session.brokenInvariants())
        count += line.find(what) != std::string::npos;
    return count;
}

TEST(SimChecks, FaultsAreReportedEveryFrameTheyLast) {
    SimSession::Options options;
    options.seed = 5;
    options.skipOpening = true;
    options.remainingSeconds = 30;
    SimSession session(options);
    session.run(1.0f);
    ASSERT_EQ(session.brokenCount(), 0);

    struct Fault {
        const char* what;
        void (*apply)(tk::puzzle::PuzzleBlock2&, bool undo);
    };
    const Fault faults[] = {
        {"holds a block at", [](tk::puzzle::PuzzleBlock2& b, bool undo) { b.row = undo ? 3 : 4; }},
        {"keeps a type its block does not have",
         [](tk::puzzle::PuzzleBlock2& b, bool undo) {
             static int kept = 0;
             if (!undo)
                 kept = b.type;
             b.type = undo ? kept : (kept + 1) % 7;
         }},
    };
    for (const Fault& fault : faults) {
        tk::puzzle::PuzzleBlock2* block = session.board().blockAt(2, 3);
        ASSERT_NE(block, nullptr);
        int before = session.brokenCount();
        fault.apply(*block, false);
        for (int frame = 0; frame < 3; ++frame)
            session.step();
        EXPECT_GE(session.brokenCount() - before, 3) << fault.what;
        EXPECT_GE(reportsOf(session, fault.what), 1) << fault.what;
        fault.apply(*block, true);
        session.step();
        int after = session.brokenCount();
        for (int frame = 0; frame < 3; ++frame)
            session.step();
        EXPECT_EQ(session.brokenCount(), after) << fault.what;
    }
}

TEST(SimChecks, AnIdleBoardWithALineIsReported) {
    // A line in the bottom row that no swap made: the board leaves it standing.
    std::vector<std::string> rows = {"0123456", "1234560", "2345601", "3456012",
                                     "4560123", "5601234", "1110235"};
    SimSession::Options options;
    options.skipOpening = true;
    options.remainingSeconds = 30;
    options.boardRows = &rows;
    SimSession session(options);
    for (int frame = 0; frame < 3; ++frame)
        session.step();
    EXPECT_GE(reportsOf(session, "idle board shows a line"), 1);
}

} // namespace
