#pragma once
// One board with its simulated owner, run frame by frame: touches in board coordinates, an optional
// JSON-lines event log, counts for the play report and invariant checks after every frame.

#include "tools/sim/SimFiles.h"
#include "tools/sim/SimOwner.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tk::sim {

struct PlayCounts {
    int moves = 0;      // swaps started
    int comboSteps = 0; // combo steps counted
    int largestCombo = 0;
    int fevers = 0;
    std::map<std::string, int> made; // hyper, roulette, rundog, splash
    std::map<std::string, int> used; // hyper (explosions), roulette, rundog, splash
    int reshuffles = 0;
};

// "0".."6" colours, "a".."g" hyper colours, "R" roulette, "D" rundog, "S" splash, "." empty.
char blockChar(const puzzle::PuzzleBlock2* block);
// Rows top first.
std::vector<std::string> boardRows(const puzzle::PuzzleBoard2& board);

class SimSession : public puzzle::PuzzleBoardObserver {
public:
    struct Options {
        long seed = 1;
        puzzle::_UsedItem items{};
        bool skipOpening = false;
        // Set to start from this board instead of a generated one.
        const std::vector<std::string>* boardRows = nullptr;
        int remainingSeconds = -1;
        // The invariant checks after every frame; off only to measure the board alone.
        bool checkInvariants = true;
    };
    explicit SimSession(const Options& options);
    ~SimSession() override;

    // Lines of the event log; without a sink nothing is formatted.
    void setLogSink(std::function<void(const std::string&)> sink) { log_ = std::move(sink); }
    void setInputRecorder(std::function<void(const TouchInput&)> recorder) {
        recorder_ = std::move(recorder);
    }

    void touchBegin(engine::Vec2 boardPoint);
    void touchMove(engine::Vec2 boardPoint);
    void touchEnd(engine::Vec2 boardPoint);
    // The stop-watch button.
    void requestTimeStop();
    void step();
    // The checks of the last frame, run again (they are pure: the same board gives the same answers).
    void checkNow() { checkInvariants(lastStateBefore_); }
    void run(float seconds);

    puzzle::PuzzleBoard2& board() { return *board_; }
    SimOwner& owner() { return *owner_; }
    long frame() const { return frame_; }
    double seconds() const { return frame_ * static_cast<double>(kFrameSeconds); }
    const PlayCounts& counts() const { return counts_; }
    // Broken invariants, each with the frame and a description.
    const std::vector<std::string>& brokenInvariants() const { return broken_; }
    int brokenCount() const { return brokenCount_; }
    std::vector<std::string> sounds;

    void onBoardEvent(const puzzle::BoardEvent& event) override;

    static constexpr float kFrameSeconds = 1.0f / 60.0f;

    // Brute force: does swapping some adjacent pair make a line, or is a special block standing?
    static bool boardHasMove(const puzzle::PuzzleBoard2& board);
    static bool boardHasLine(const puzzle::PuzzleBoard2& board);

private:
    void line(const std::string& text);
    void checkInvariants(puzzle::BoardState stateBefore);
    void takeSnapshot(std::vector<std::uintptr_t>& into) const;
    void structuralChecks(std::vector<std::string>& breaks) const;
    void breakInvariant(const std::string& what);

    std::unique_ptr<puzzle::PuzzleBoard2> board_;
    std::unique_ptr<SimOwner> owner_;
    std::function<void(const std::string&)> log_;
    std::function<void(const TouchInput&)> recorder_;
    long frame_ = 0;
    bool checks_ = true;
    puzzle::BoardState lastStateBefore_ = puzzle::BoardState::Main;
    // The last checked board and what its checks found.
    std::vector<std::uintptr_t> snapshot_;
    std::vector<std::uintptr_t> checkedSnapshot_;
    bool checkedIdle_ = false;
    bool checkedOnce_ = false;
    std::vector<std::string> lastBreaks_;
    long liveBefore_ = 0;
    PlayCounts counts_;
    std::vector<std::string> broken_;
    int brokenCount_ = 0;
};

} // namespace tk::sim
