#pragma once
// The puzzle: a 7 x 7 grid of blocks and its per-frame state machine. Plain C++ with no pictures:
// the owner feeds it the frame time, touches (in board coordinates) and a few flags; it answers
// through PuzzleBoardOwner. Randomness comes only from engine::Random, time only from dt.
//
// Map of the file pair:
//   creation and blocks       createBoard, resetBoard, setRouletteBlock, createBlock, addBlock
//   frame dispatch            updateBoard, mainUpdate and one function per stage
//   input and swaps           onTouch*, canFrickBlock, addFrickBlock, frickUpdate, hints
//   vanishing and falling     vanishBlock, deleteBlocks, setDropBlock, create/addDropBlocks, dropBlockUpdate
//   combos and score          canCountToCombo, isEndCombo, updateElapsedTimes, checkScore
//   specials and bonus        rondamDelete, blackDog, splash, respace, theWorld, fever, happy bonus

#include "engine/base/Geometry.h"
#include "puzzle/BlockFactory.h"
#include "puzzle/DecisionBlock.h"
#include "puzzle/PuzzleBlock2.h"
#include "puzzle/PuzzleBoardOwner.h"
#include "puzzle/VanishBlockEfect.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tk::puzzle {

// One swap in progress.
struct FlickBlocks {
    float timer = 0;
    DIRECTION direction = NONE;
    PuzzleBlock2* block = nullptr;
    PuzzleBlock2* target = nullptr;
    bool returning = false;
    float blockStart = 0;
    float targetStart = 0;
};

// One column's falling blocks.
struct DropBlocks {
    float clock = 0;
    int column = 0;
    bool finished = false;
    std::vector<PuzzleBlock2*> members;
    bool contains(const PuzzleBlock2* block) const;
    void remove(const PuzzleBlock2* block);
};

struct Cell {
    int column;
    int row;
    bool operator==(const Cell&) const = default;
};

// One hint: the cells of a swap that makes a line, at most five (the block two steps on, the
// destination's two sides and the one or two blocks that move). A plain array, so the move search
// allocates nothing.
class HintCandidate {
public:
    static constexpr int kMaxCells = 5;
    const Cell* begin() const { return cells_.data(); }
    const Cell* end() const { return cells_.data() + count_; }
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    const Cell& operator[](std::size_t index) const { return cells_[index]; }
    void push_back(Cell cell) { cells_[count_++] = cell; }
    void clear() { count_ = 0; }

private:
    std::array<Cell, kMaxCells> cells_{};
    std::uint8_t count_ = 0;
};

// Every hint of one board, in the order the search finds them: at most one for each block and
// direction.
class HintCandidates {
public:
    static constexpr int kCapacity = kBoardSize * kBoardSize * 4;
    const HintCandidate* begin() const { return items_.data(); }
    const HintCandidate* end() const { return items_.data() + count_; }
    std::size_t size() const { return static_cast<std::size_t>(count_); }
    bool empty() const { return count_ == 0; }
    const HintCandidate& operator[](std::size_t index) const { return items_[index]; }
    void clear() { count_ = 0; }
    HintCandidate& add() {
        HintCandidate& added = items_[static_cast<std::size_t>(count_++)];
        added.clear();
        return added;
    }

private:
    std::array<HintCandidate, kCapacity> items_;
    int count_ = 0;
};

// One running dog of a rundog block.
struct RunningDog {
    int column = -1;
    float y = 0;
    int frame = 0; // 0 or 1 of its frame pair
    bool shown = false;
};

class PuzzleBoard2 {
public:
    static std::unique_ptr<PuzzleBoard2> create();
    PuzzleBoard2();
    ~PuzzleBoard2();
    PuzzleBoard2(const PuzzleBoard2&) = delete;
    PuzzleBoard2& operator=(const PuzzleBoard2&) = delete;

    bool init();
    void setOwner(PuzzleBoardOwner* owner) { owner_ = owner; }
    void setObserver(PuzzleBoardObserver* observer) { observer_ = observer; }
    // Where the board's sounds go: its owner plays them (the play screen through its sound
    // engine, the simulator into its log); without a sink the board is silent.
    void setSoundSink(std::function<void(const std::string&)> sink) { soundSink_ = std::move(sink); }

    // The owner's operations.
    void setUsedItem(_UsedItem items);
    void createBoard();
    void resetBoard();
    void setRouletteBlock(int count);
    void updateBoard(float dt);
    bool onTouchBegan(engine::Vec2 boardPoint);
    void onTouchMoved(engine::Vec2 boardPoint);
    void onTouchEnded(engine::Vec2 boardPoint);
    void onTouchCancelled(engine::Vec2 boardPoint);
    void changeEndsState();
    void setAllNomalBlockDispFrame(int frame);
    void setAllNomalBlockLockExpression(bool locked);

    // Values the owner writes.
    float comboIdleThreshold = 3.0f;
    bool timeStopRequested = false;
    bool timeStopFinished = false;
    bool timeUp = false;
    bool timeUpLogoHidden = false;
    bool happyLogoHidden = false;
    void setBoardState(BoardState state);
    BoardState boardState() const { return state_; }

    // A board built from a table of types (tests, scenarios): [row][column], row 0 at the bottom;
    // types 0..9, hyper marks a normal block hyper. No line check, no move check.
    void loadBoard(const std::array<std::array<int, kBoardSize>, kBoardSize>& types,
                   const std::array<std::array<bool, kBoardSize>, kBoardSize>& hyper);

    // Fever from now on, as if the fifth combo step had just been counted (scenarios).
    void startFeverNow();

    // Used by the blocks, the factory, the selector and the match detector.
    int getCreateBlockType();
    void setHyperBlock(PuzzleBlock2* block);
    void addVanishBurst(int effectType, engine::Vec2 point);
    void rouletteBlockBurst(PuzzleBlock2& block);
    void vanishBlock(PuzzleBlock2* block);
    void showScore(engine::Vec2 point, int value);
    void showScore(const std::vector<PuzzleBlock2*>& cells);
    void vanishHyper(PuzzleBlock2* hyper);
    void checkVanish(PuzzleBlock2* block);
    // Lists the hint candidates and answers whether any move exists (a special block is one).
    bool sarchVanishedBlosk();
    // Whether any move exists, without listing hints or touching them; the same answer as
    // sarchVanishedBlosk.
    bool hasAnyMove() const;
    void playSound(const std::string& file);
    void emit(BoardEventKind kind, int column = -1, int row = -1, int value = 0, int extra = 0,
              int third = 0);
    void requestHyper();
    void requestRoulette();
    bool isFever() const { return feverOn_; }
    int& vanishCountRef() { return vanishCount_; }
    int& specialVanishCountRef() { return specialVanishCount_; }

    // Reading the board (view layer, simulator, tests).
    PuzzleBlock2* blockAt(int column, int row) const {
        return isOnBoard(column, row) ? grid_[row][column] : nullptr;
    }
    // The type the board keeps for a cell beside its block (-1 when empty), for the move search; it
    // always equals the type of blockAt's block.
    int cellType(int column, int row) const {
        return isOnBoard(column, row) ? cellTypes_[static_cast<std::size_t>(paddedIndex(column, row))] : -1;
    }
    const std::vector<std::unique_ptr<PuzzleBlock2>>& allBlocks() const { return blocks_; }
    const std::array<std::unique_ptr<DropBlocks>, kBoardSize>& dropGroups() const { return drops_; }
    const std::vector<PuzzleBlock2*>& rouletteFalling() const { return rouletteFalling_; }
    const std::vector<std::unique_ptr<EfectData>>& effects() const { return effects_; }
    const std::vector<std::unique_ptr<FlickBlocks>>& swaps() const { return flicks_; }
    const HintCandidates& hintCandidates() const { return candidates_; }
    int chosenHint() const { return chosenHint_; }
    const std::array<RunningDog, 3>& dogs() const { return dogs_; }
    SpecialMode specialMode() const { return mode_; }
    int comboCount() const { return comboCount_; }
    int feverCounter() const { return feverCounter_; }
    float feverLength() const { return feverLength_; }
    float feverTimer() const { return feverTimer_; }
    float comboIdleTimer() const { return comboIdleTimer_; }
    bool hyperRequested() const { return hyperRequest_; }
    bool rouletteRequested() const { return rouletteRequest_; }
    bool rundogRequested() const { return rundogRequest_; }
    bool splashRequested() const { return splashRequest_; }
    bool dogsRunning() const { return dogsRunning_; }
    bool refillNeeded(int column) const { return refillNeeded_[column]; }
    BlockSelector& selector() { return selector_; }
    DecisionBlock& decision() { return *decision_; }
    bool isNoAction() const;
    PuzzleBlock2* touchedBlock() const { return touched_; }
    DIRECTION chosenDirection() const { return direction_; }

    static constexpr float kSwapSeconds = 0.125f;
    static constexpr float kDropSpacing = 78.26f;
    static constexpr float kFallStagger = 0.032f;
    static constexpr float kFallAwaySeconds = 0.7f;
    static constexpr float kFeverLength = 3.0f;

private:
    // Blocks.
    std::unique_ptr<PuzzleBlock2> makeBlock(int type, bool useFactory);
    PuzzleBlock2* adopt(std::unique_ptr<PuzzleBlock2> block);
    void addBlock(PuzzleBlock2* block);
    void deleteBlock(PuzzleBlock2* block);
    void destroyBlock(PuzzleBlock2* block);
    void deleteAllGridBlocks();
    void exchangeCells(PuzzleBlock2* first, PuzzleBlock2* second);
    DropBlocks* groupHolding(const PuzzleBlock2* block) const;

    // Frame stages.
    void mainUpdate(float dt);
    void animationBlocks(float dt);
    void efectUpdate(float dt);
    void endsUpdate(float dt);
    void finishUpdate();
    void restVanishCount();

    // Input and swaps.
    void canFrickBlock();
    void addFrickBlock(DIRECTION direction, int column, int row);
    void frickUpdate(float dt);
    bool advanceSwap(FlickBlocks& swap, float dt);
    void placeSwap(const FlickBlocks& swap, float blockAxis, float targetAxis);
    void showHints(float dt);
    void updateHints(float dt);
    void setHintsSprite();
    void resetHints();

    // Vanishing, falling, combos.
    void deleteBlocks(float dt);
    void updateDropVanish(float dt);
    void setDropBlock();
    void createDropBlocks(int column);
    void addDropBlock(int column);
    void dropBlockUpdate(float dt);
    void updateGroup(DropBlocks& group);
    PuzzleBlock2* makeFallingBlock(int column, float y, bool cannotFlick);
    void canCountToCombo();
    void isEndCombo();
    void updateElapsedTimes(float dt);
    void checkScore();
    void playVanishSound();

    // Specials and bonus states.
    void rondamDelete(float dt);
    int selectRouletteDelete();
    void blackDog(float dt);
    void dogsSweep(RunningDog& dog, bool& soundPlayed);
    void decisionItems(float dt);
    void splashAllReplaceBlock();
    void splashUpdate(float dt);
    void dropAway();
    void allReplaceBlock();
    void respaceUpdate(float dt);
    void theWorldUpdate(float dt);
    void canChangeFever();
    void isFinishedFever();
    bool sarchSpBlock() const;
    PuzzleBlock2* getSpBlock(int kind) const;
    void vanishHappyBlock(float dt);
    void happyBounusUpdate(float dt);

    // Move search.
    // Every write of a cell goes through setCell, and a block that changes its type in a cell
    // through refreshCell, so the compact copies of the types below stay exact.
    void setCell(int column, int row, PuzzleBlock2* block);
    void refreshCell(const PuzzleBlock2* block);
    void storeType(int column, int row, int type);

    // The types with a border three cells wide, so that every probe of the move search is one load
    // without a bounds check: colours 0..6, specials 7..9, an empty cell -1, outside the board -2.
    static constexpr int kTypeBorder = 3;
    static constexpr int kTypeStride = kBoardSize + 2 * kTypeBorder;
    static constexpr int paddedIndex(int column, int row) {
        return (row + kTypeBorder) * kTypeStride + column + kTypeBorder;
    }

    PuzzleBlock2* grid_[kBoardSize][kBoardSize] = {};
    std::array<std::int8_t, kTypeStride * kTypeStride> cellTypes_;
    // One bit for each cell, bit 8 * column + row, for each colour and for the special blocks.
    std::array<std::uint64_t, kColorCount> colourBits_{};
    std::uint64_t specialBits_ = 0;
    std::vector<std::unique_ptr<PuzzleBlock2>> blocks_;
    PuzzleBoardOwner* owner_ = nullptr;
    PuzzleBoardObserver* observer_ = nullptr;
    std::function<void(const std::string&)> soundSink_;
    BlockFactory factory_;
    BlockSelector selector_;
    std::unique_ptr<DecisionBlock> decision_;
    BoardState state_ = BoardState::Main;
    SpecialMode mode_ = SpecialMode::None;

    std::vector<std::unique_ptr<FlickBlocks>> flicks_;
    PuzzleBlock2* touched_ = nullptr;
    engine::Vec2 touchStart_;
    engine::Vec2 accumulated_;
    DIRECTION direction_ = NONE;

    std::array<std::unique_ptr<DropBlocks>, kBoardSize> drops_;
    std::array<bool, kBoardSize> refillNeeded_{};
    std::vector<PuzzleBlock2*> rouletteFalling_;

    int vanishCount_ = 0;
    int specialVanishCount_ = 0;
    int comboCount_ = 0;
    float comboIdleTimer_ = 0;

    bool feverOn_ = false;
    int feverCounter_ = 0;
    float feverTimer_ = 0;
    float feverLength_ = kFeverLength;

    bool hyperRequest_ = false;
    bool rouletteRequest_ = false;
    bool rundogRequest_ = false;
    bool splashRequest_ = false;

    bool rouletteTapped_ = false;
    PuzzleBlock2* rouletteBlock_ = nullptr;
    PuzzleBlock2* dogBlock_ = nullptr;
    PuzzleBlock2* splashBlock_ = nullptr;
    bool splashVanishStarted_ = false;
    bool dogsRunning_ = false;
    std::array<RunningDog, 3> dogs_{};
    float dogRunTimer_ = 0;
    float dogFrameTimer_ = 0;
    bool dogRunSound_ = false;

    _UsedItem usedItem_{};
    float splashTimer_ = 0;
    int splashLeft_ = 0;
    bool splashQueued_ = false;

    HintCandidates candidates_;
    int chosenHint_ = -1;
    float hintIdleTimer_ = 0;
    float hintTimer_ = 0;
    int blinkCount_ = 0;
    bool hintSoundPlayed_ = false;
    bool hintResetRequest_ = false;

    bool movesRecheck_ = false;
    int happyPhase_ = 0;
    float happyTimer_ = 0;
    std::vector<std::unique_ptr<EfectData>> effects_;
    float fallAwayTimer_ = 0;
    bool rouletteSoundPlayed_ = false;
};

} // namespace tk::puzzle
