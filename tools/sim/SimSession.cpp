/*
 * Runs one simulated play on a PuzzleBoard2 and its SimOwner, writes what they report as JSON
 * lines and counts, and checks the board for broken invariants. The constructor seeds the
 * generator, builds both objects and connects their callbacks. The caller then sends touches and
 * calls step(), which updates the owner, advances the frame number and runs the checks. Board
 * events arrive in onBoardEvent and owner events in the listener lambdas; both end in line(),
 * which writes nothing without a log sink.
 */
#include "tools/sim/SimSession.h"

#include "engine/base/Random.h"
#include "puzzle/ScoreRules.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace tk::sim {

using puzzle::BlockState;
using puzzle::BoardState;
using puzzle::kBoardSize;
using puzzle::PuzzleBlock2;

namespace {

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

// The returned words are also keys of counts_.made, and the run report looks them up by the same
// spelling. Any other type comes out as hyper.
const char* specialName(int type) {
    switch (type) {
    case puzzle::Roulette:
        return "roulette";
    case puzzle::Rundog:
        return "rundog";
    case puzzle::Splash:
        return "splash";
    default:
        return "hyper";
    }
}

} // namespace

// Uses the letters of the scenario format: type 3 is '3' as a plain block and 'd' as a hyper
// block. '.' is an empty cell and '?' a type that is neither normal nor one of the three specials.
char blockChar(const PuzzleBlock2* block) {
    if (block == nullptr) {
        return '.';
    }
    switch (block->type) {
    case puzzle::Roulette:
        return 'R';
    case puzzle::Rundog:
        return 'D';
    case puzzle::Splash:
        return 'S';
    default:
        break;
    }
    if (block->isNormal()) {
        return static_cast<char>((block->hyper ? 'a' : '0') + block->type);
    }
    return '?';
}

std::vector<std::string> boardRows(const puzzle::PuzzleBoard2& board) {
    std::vector<std::string> rows;
    for (int row = kBoardSize - 1; row >= 0; --row) {
        std::string text;
        for (int column = 0; column < kBoardSize; ++column) {
            text += blockChar(board.blockAt(column, row));
        }
        rows.push_back(text);
    }
    return rows;
}

// The seed is set before the board is created and filled, and the live block count is taken before
// this board can add to it. Both are shared by the whole program, so two sessions alive at once
// would disturb each other's random numbers and block count.
SimSession::SimSession(const Options& options) {
    engine::Random::seed(options.seed);
    checks_ = options.checkInvariants;
    liveBefore_ = PuzzleBlock2::liveCount();
    board_ = puzzle::PuzzleBoard2::create();
    board_->setObserver(this);
    board_->setSoundSink([this](const std::string& file) {
        sounds.push_back(file);
        line("\"event\":\"sound\",\"file\":\"" + file + "\"");
    });
    owner_ = std::make_unique<SimOwner>(*board_, options.items, options.skipOpening);
    owner_->listener.onScore = [this](int count, int combo, bool fever, int points, std::uint32_t total) {
        if (log_) {
            line("\"event\":\"score\",\"count\":" + std::to_string(count) +
                 ",\"combo\":" + std::to_string(combo) + ",\"fever\":" + (fever ? "true" : "false") +
                 ",\"points\":" + std::to_string(points) + ",\"total\":" + std::to_string(total));
        }
    };
    owner_->listener.onPopup = [this](engine::Vec2 point, int value, int shown) {
        if (log_) {
            line("\"event\":\"popup\",\"value\":" + std::to_string(value) + ",\"shown\":" +
                 std::to_string(shown) + ",\"x\":" + number(point.x) + ",\"y\":" + number(point.y));
        }
    };
    owner_->listener.onOwnerEvent = [this](const std::string& what) {
        if (log_) {
            line("\"event\":\"owner\",\"what\":\"" + what + "\"");
        }
    };
    // The label shows one less than the combo, and combo 1 gets none: combo 2 is logged as
    // "1Combo", combo 5 as "4Combo".
    owner_->listener.onComboLabel = [this](int combo) {
        if (log_ && combo >= 2) {
            line("\"event\":\"combo-label\",\"text\":\"" + std::to_string(combo - 1) + "Combo\"");
        }
    };
    board_->setUsedItem(options.items);
    if (options.boardRows != nullptr) {
        std::array<std::array<int, kBoardSize>, kBoardSize> types{};
        std::array<std::array<bool, kBoardSize>, kBoardSize> hyper{};
        std::string error;
        if (parseBoardRows(*options.boardRows, types, hyper, error)) {
            board_->loadBoard(types, hyper);
        }
    } else {
        board_->createBoard();
        if (options.items.n1) {
            board_->setRouletteBlock(3);
        }
    }
    // A negative value keeps the owner's own starting time; 0 is a real setting and starts with no
    // time left.
    if (options.remainingSeconds >= 0) {
        owner_->setRemainingSeconds(options.remainingSeconds);
    }
}

// The body runs before the members are destroyed, so the board can no longer send events into a
// session that is being taken apart.
SimSession::~SimSession() {
    board_->setObserver(nullptr);
}

// text is one or more finished JSON fields without braces, such as "event":"swap-back". Nothing is
// escaped, so the values must not need it.
void SimSession::line(const std::string& text) {
    if (log_) {
        log_("{\"frame\":" + std::to_string(frame_) + ",\"t\":" + number(seconds()) + "," + text + "}");
    }
}

// Counts go up with or without a log, since runPlays reads them without one. What value, extra and
// third mean depends on the kind: a block type for a vanish, column numbers for the dogs, the
// running combo for a combo step.
void SimSession::onBoardEvent(const puzzle::BoardEvent& event) {
    using K = puzzle::BoardEventKind;
    std::string text;
    switch (event.kind) {
    case K::Vanish:
        if (log_) {
            text = "\"event\":\"vanish\",\"col\":" + std::to_string(event.column) +
                   ",\"row\":" + std::to_string(event.row) + ",\"type\":" + std::to_string(event.value);
        }
        break;
    case K::HyperRequest:
        text = "\"event\":\"request\",\"kind\":\"hyper\"";
        break;
    case K::RouletteRequest:
        text = "\"event\":\"request\",\"kind\":\"roulette\"";
        break;
    case K::RundogRequest:
        text = "\"event\":\"request\",\"kind\":\"rundog\"";
        break;
    case K::SplashRequest:
        text = "\"event\":\"request\",\"kind\":\"splash\"";
        break;
    case K::HyperMade:
        ++counts_.made["hyper"];
        text = "\"event\":\"made\",\"kind\":\"hyper\",\"type\":" + std::to_string(event.value);
        break;
    case K::SpecialMade:
        ++counts_.made[specialName(event.value)];
        text = std::string("\"event\":\"made\",\"kind\":\"") + specialName(event.value) + "\"";
        break;
    case K::Explosion:
        ++counts_.used["hyper"];
        text = "\"event\":\"explosion\",\"col\":" + std::to_string(event.column) +
               ",\"row\":" + std::to_string(event.row);
        break;
    case K::RouletteFired:
        ++counts_.used["roulette"];
        text = "\"event\":\"roulette\",\"color\":" + std::to_string(event.value) +
               ",\"cleared\":" + std::to_string(event.extra);
        break;
    case K::DogsRun:
        ++counts_.used["rundog"];
        text = "\"event\":\"dogs\",\"columns\":[" + std::to_string(event.value) + "," +
               std::to_string(event.extra) + "," + std::to_string(event.third) + "]";
        break;
    case K::SplashRepaint:
        ++counts_.used["splash"];
        text = "\"event\":\"repaint\",\"colors\":[" + std::to_string(event.value) + "," +
               std::to_string(event.extra) + "]";
        break;
    case K::Reshuffle:
        ++counts_.reshuffles;
        text = "\"event\":\"reshuffle\"";
        break;
    case K::ComboStep:
        // comboSteps counts steps and largestCombo keeps the highest number reached: steps 1, 2, 3
        // and then 1, 2 leave 5 and 3.
        ++counts_.comboSteps;
        counts_.largestCombo = std::max(counts_.largestCombo, event.value);
        text = "\"event\":\"combo\",\"combo\":" + std::to_string(event.value);
        break;
    case K::FeverOn:
        ++counts_.fevers;
        text = "\"event\":\"fever\",\"on\":true";
        break;
    case K::FeverOff:
        text = "\"event\":\"fever\",\"on\":false";
        break;
    case K::StateChange:
        text = std::string("\"event\":\"state\",\"state\":\"") +
               puzzle::boardStateName(static_cast<BoardState>(event.value)) + "\"";
        break;
    case K::SwapStarted:
        // Counted when the swap starts, so one that is sent back is still a move.
        ++counts_.moves;
        text = "\"event\":\"swap\",\"col\":" + std::to_string(event.column) +
               ",\"row\":" + std::to_string(event.row) + ",\"direction\":" + std::to_string(event.value);
        break;
    case K::SwapReturned:
        text = "\"event\":\"swap-back\"";
        break;
    }
    if (log_ && !text.empty()) {
        line(text);
    }
}

// Touches have to come through the session, not straight to the board, or a recording would miss
// them. The stamp is the frame that the next step() plays, the number replayFile compares before
// its own step.
void SimSession::touchBegin(engine::Vec2 point) {
    if (recorder_) {
        recorder_({frame_, TouchKind::Begin, point});
    }
    board_->onTouchBegan(point);
}

void SimSession::touchMove(engine::Vec2 point) {
    if (recorder_) {
        recorder_({frame_, TouchKind::Move, point});
    }
    board_->onTouchMoved(point);
}

void SimSession::touchEnd(engine::Vec2 point) {
    if (recorder_) {
        recorder_({frame_, TouchKind::End, point});
    }
    board_->onTouchEnded(point);
}

void SimSession::requestTimeStop() {
    if (recorder_) {
        recorder_({frame_, TouchKind::TimeStop, {}});
    }
    owner_->requestTimeStop();
}

// The state is read first because the idle check needs it from both ends of the frame. frame_ goes
// up after the update, so in the step from 41 to 42 events are logged with frame 41 and a broken
// invariant with 42.
void SimSession::step() {
    BoardState before = board_->boardState();
    owner_->update(kFrameSeconds);
    ++frame_;
    lastStateBefore_ = before;
    if (checks_) {
        checkInvariants(before);
    }
}

void SimSession::run(float seconds) {
    long frames = static_cast<long>(seconds * 60.0f + 0.5f);
    for (long i = 0; i < frames; ++i) {
        step();
    }
}

// The count has no limit while the stored texts stop at 20: a single break that lasts 50 frames
// counts 50 and leaves 20 texts.
void SimSession::breakInvariant(const std::string& what) {
    ++brokenCount_;
    if (broken_.size() < 20) {
        broken_.push_back("frame " + std::to_string(frame_) + ": " + what);
    }
    if (log_) {
        std::string rows;
        for (const std::string& row : boardRows(*board_)) {
            if (!rows.empty()) {
                rows += ',';
            }
            rows += "\"" + row + "\"";
        }
        line("\"event\":\"invariant\",\"what\":\"" + what + "\",\"board\":[" + rows + "]");
    }
}

// A run of three has a leftmost or lowest cell, so looking right and up from each cell finds it.
// Empty, special and moving blocks give -1 and break a run; hyper blocks match plain ones of the
// same type. On a board of 7, column 4 is the last start.
bool SimSession::boardHasLine(const puzzle::PuzzleBoard2& board) {
    auto idleNormal = [&](int column, int row) {
        const PuzzleBlock2* block = board.blockAt(column, row);
        return block != nullptr && block->isNormal() && block->state == BlockState::Idle ? block->type : -1;
    };
    for (int row = 0; row < kBoardSize; ++row) {
        for (int column = 0; column < kBoardSize; ++column) {
            int type = idleNormal(column, row);
            if (type < 0) {
                continue;
            }
            if (column + 2 < kBoardSize && idleNormal(column + 1, row) == type &&
                idleNormal(column + 2, row) == type) {
                return true;
            }
            if (row + 2 < kBoardSize && idleNormal(column, row + 1) == type &&
                idleNormal(column, row + 2) == type) {
                return true;
            }
        }
    }
    return false;
}

// Tries swaps on a copy of the types and leaves the board alone. A special block answers true,
// because it can be set off without a line, and an empty cell answers false; whichever the scan
// meets first decides.
bool SimSession::boardHasMove(const puzzle::PuzzleBoard2& board) {
    int types[kBoardSize][kBoardSize];
    for (int row = 0; row < kBoardSize; ++row) {
        for (int column = 0; column < kBoardSize; ++column) {
            const PuzzleBlock2* block = board.blockAt(column, row);
            if (block == nullptr) {
                return false;
            }
            if (block->isSpecial()) {
                return true;
            }
            types[row][column] = block->type;
        }
    }
    // Counts the run through one cell both ways, the cell included. With types 2 2 5 2, swapping
    // the last two gives 2 2 2 5, and the count at the third cell is 3.
    auto lineThrough = [&](int column, int row) {
        int type = types[row][column];
        int horizontal = 1;
        for (int c = column + 1; c < kBoardSize && types[row][c] == type; ++c)
            ++horizontal;
        for (int c = column - 1; c >= 0 && types[row][c] == type; --c)
            ++horizontal;
        int vertical = 1;
        for (int r = row + 1; r < kBoardSize && types[r][column] == type; ++r)
            ++vertical;
        for (int r = row - 1; r >= 0 && types[r][column] == type; --r)
            ++vertical;
        return horizontal >= 3 || vertical >= 3;
    };
    for (int row = 0; row < kBoardSize; ++row) {
        for (int column = 0; column < kBoardSize; ++column) {
            for (int step = 0; step < 2; ++step) {
                int otherColumn = column + (step == 0 ? 1 : 0);
                int otherRow = row + (step == 1 ? 1 : 0);
                if (otherColumn >= kBoardSize || otherRow >= kBoardSize) {
                    continue;
                }
                std::swap(types[row][column], types[otherRow][otherColumn]);
                // Either swapped block may complete a line, so both cells are tested. The swap is
                // undone before the result is used, so later tries start from the same types.
                bool line = lineThrough(column, row) || lineThrough(otherColumn, otherRow);
                std::swap(types[row][column], types[otherRow][otherColumn]);
                if (line) {
                    return true;
                }
            }
        }
    }
    return false;
}

// Everything the structural checks read: the blocks the board owns, what each cell holds and the
// cell each of those blocks thinks it is in, the falling groups and the roulette's falling list,
// and the live block count. Two frames with equal snapshots have equal check results.
void SimSession::takeSnapshot(std::vector<std::uintptr_t>& into) const {
    const puzzle::PuzzleBoard2& board = *board_;
    into.clear();
    into.push_back(static_cast<std::uintptr_t>(PuzzleBlock2::liveCount()));
    into.push_back(board.allBlocks().size());
    // Only owned blocks are read: a cell may hold a deleted one, which the checks then report.
    for (const auto& block : board.allBlocks()) {
        into.push_back(reinterpret_cast<std::uintptr_t>(block.get()));
        // Packs four small values into one word, with offsets that keep -1 from setting all the
        // bits: column 3, row 2, type 5 become 4 << 32, 3 << 16 and 7 << 4. This needs a 64-bit
        // uintptr_t and a state below 16.
        into.push_back(static_cast<std::uintptr_t>(block->column + 1) << 32 |
                       static_cast<std::uintptr_t>(block->row + 1) << 16 |
                       static_cast<std::uintptr_t>(block->type + 2) << 4 |
                       static_cast<std::uintptr_t>(block->state));
    }
    for (int row = 0; row < kBoardSize; ++row) {
        for (int column = 0; column < kBoardSize; ++column) {
            into.push_back(reinterpret_cast<std::uintptr_t>(board.blockAt(column, row)));
            into.push_back(static_cast<std::uintptr_t>(board.cellType(column, row) + 2));
        }
    }
    for (const auto& group : board.dropGroups()) {
        // 0 stands for a missing group. A real one has its column plus 1 in the upper half, so the
        // two differ, and the member count keeps neighbouring lists apart.
        if (!group) {
            into.push_back(0);
            continue;
        }
        into.push_back(static_cast<std::uintptr_t>(group->column + 1) << 32 | group->members.size());
        for (const PuzzleBlock2* block : group->members) {
            into.push_back(reinterpret_cast<std::uintptr_t>(block));
        }
    }
    into.push_back(board.rouletteFalling().size());
    for (const PuzzleBlock2* block : board.rouletteFalling()) {
        into.push_back(reinterpret_cast<std::uintptr_t>(block));
    }
}

void SimSession::checkInvariants(BoardState stateBefore) {
    const puzzle::PuzzleBoard2& board = *board_;
    // A line or a lack of moves can be a passing state while the board is busy, so these two
    // checks wait until it was in Main at both ends of the frame with nothing going on.
    bool idle = stateBefore == BoardState::Main && board.boardState() == BoardState::Main &&
                board.isNoAction() && board.specialMode() == puzzle::SpecialMode::None;
    takeSnapshot(snapshot_);
    // The checks are pure functions of the snapshot and of whether the board is idle: an unchanged
    // board repeats the last answers (each broken invariant is reported again, frame by frame).
    if (!checkedOnce_ || snapshot_ != checkedSnapshot_ || idle != checkedIdle_) {
        lastBreaks_.clear();
        structuralChecks(lastBreaks_);
        if (idle) {
            if (boardHasLine(board)) {
                lastBreaks_.push_back("idle board shows a line");
            }
            if (!boardHasMove(board)) {
                lastBreaks_.push_back("idle board has no move and is not reshuffled");
            }
        }
        checkedSnapshot_.swap(snapshot_);
        checkedIdle_ = idle;
        checkedOnce_ = true;
    }
    for (const std::string& what : lastBreaks_) {
        breakInvariant(what);
    }
}

namespace {

// The board's blocks by address, for the structural checks: an open-addressed table whose slots
// count as empty unless stamped with the current round, so a round starts without clearing it.
class BlockTable {
public:
    // Must change together with the shift in slotOf: 64 - 54 leaves the top 10 bits, which give
    // indexes 0 to 1023.
    static constexpr std::size_t kSlots = 1024;
    // False when the table is too full to take more (the caller falls back to a plain set).
    bool startRound(std::size_t expected) {
        // Raising the round makes old stamps stale at once, and as the first round is 1, the
        // initial zeros count as empty. Staying at most half full leaves the free slots that
        // slotOf needs to end its search.
        ++round_;
        count_ = 0;
        return expected <= kSlots / 2;
    }
    void insert(const PuzzleBlock2* block) {
        std::size_t at = slotOf(block);
        if (stamp_[at] != round_) {
            stamp_[at] = round_;
            keys_[at] = block;
            reached_[at] = 0;
            ++count_;
        }
    }
    bool contains(const PuzzleBlock2* block) const { return stamp_[slotOf(block)] == round_; }
    // Marks an owned block reached; false when it already was.
    bool reach(const PuzzleBlock2* block) {
        std::size_t at = slotOf(block);
        if (reached_[at] == round_) {
            return false;
        }
        reached_[at] = round_;
        return true;
    }
    std::size_t size() const { return count_; }

private:
    // Drops the lowest four address bits, multiplies to spread the rest and starts at the top ten
    // bits. It then moves on, wrapping from 1023 to 0, to the block's slot or the first free one;
    // the stamp tells callers which.
    std::size_t slotOf(const PuzzleBlock2* block) const {
        std::size_t at = static_cast<std::size_t>(
            (reinterpret_cast<std::uintptr_t>(block) >> 4) * 0x9E3779B97F4A7C15ULL >> 54);
        while (stamp_[at] == round_ && keys_[at] != block) {
            at = (at + 1) % kSlots;
        }
        return at;
    }

    std::array<const PuzzleBlock2*, kSlots> keys_{};
    std::array<std::uint32_t, kSlots> stamp_{};
    std::array<std::uint32_t, kSlots> reached_{};
    std::uint32_t round_ = 0;
    std::size_t count_ = 0;
};

} // namespace

// Lists the owned blocks, visits the places that may hold one (cells, falling groups, the
// roulette's falling list) and compares the two. Findings go into breaks; checkInvariants counts
// and logs them. Above 512 blocks it reports that alone.
void SimSession::structuralChecks(std::vector<std::string>& breaks) const {
    auto breakInvariant = [&](const std::string& what) { breaks.push_back(what); };
    const puzzle::PuzzleBoard2& board = *board_;
    // Kept between calls so that its arrays, 16 KB with 64-bit pointers, are not set up afresh for
    // each check; one per thread.
    static thread_local BlockTable owned;
    if (!owned.startRound(board.allBlocks().size())) {
        breakInvariant("the board holds " + std::to_string(board.allBlocks().size()) +
                       " blocks, too many to check");
        return;
    }
    for (const auto& block : board.allBlocks()) {
        owned.insert(block.get());
    }
    std::size_t reachedOwned = 0;
    // Blocks reached that the board no longer owns (reported already), each once.
    std::vector<const PuzzleBlock2*> reachedDeleted;
    auto reach = [&](const PuzzleBlock2* block) {
        if (owned.contains(block)) {
            if (owned.reach(block)) {
                ++reachedOwned;
                return true;
            }
            return false;
        }
        if (std::find(reachedDeleted.begin(), reachedDeleted.end(), block) == reachedDeleted.end()) {
            reachedDeleted.push_back(block);
            return true;
        }
        return false;
    };
    for (int row = 0; row < kBoardSize; ++row) {
        for (int column = 0; column < kBoardSize; ++column) {
            const PuzzleBlock2* block = board.blockAt(column, row);
            if (block == nullptr) {
                if (board.cellType(column, row) != -1) {
                    breakInvariant("cell (" + std::to_string(column) + "," + std::to_string(row) +
                                   ") keeps a type its block does not have");
                }
                continue;
            }
            // The address is looked up before any field is read, because a deleted block must not
            // be dereferenced.
            if (!owned.contains(block)) {
                breakInvariant("cell holds a deleted block");
                continue;
            }
            if (board.cellType(column, row) != block->type) {
                breakInvariant("cell (" + std::to_string(column) + "," + std::to_string(row) +
                               ") keeps a type its block does not have");
            }
            if (block->column != column || block->row != row) {
                breakInvariant("cell (" + std::to_string(column) + "," + std::to_string(row) +
                               ") holds a block at (" + std::to_string(block->column) + "," +
                               std::to_string(block->row) + ")");
            }
            // Cells are walked before the groups, so a block already reached here was met in
            // another cell. With groups first, a block in a group and a cell would be taken for a
            // double.
            if (!reach(block)) {
                breakInvariant("block in two cells");
            }
        }
    }
    for (const auto& group : board.dropGroups()) {
        if (!group) {
            continue;
        }
        for (const PuzzleBlock2* block : group->members) {
            if (!owned.contains(block)) {
                breakInvariant("falling group holds a deleted block");
            }
            if (block->column != group->column) {
                breakInvariant("falling group of column " + std::to_string(group->column) +
                               " holds a block of column " + std::to_string(block->column));
            }
            // The result is ignored: a block also met in a cell is counted once.
            reach(block);
        }
    }
    for (const PuzzleBlock2* block : board.rouletteFalling()) {
        reach(block);
    }
    // An owned block found in none of these places is lost to play: 49 owned and 48 of them
    // reached reports 1 unreachable.
    std::size_t reached = reachedOwned + reachedDeleted.size();
    if (reached != owned.size()) {
        breakInvariant("block leaked: " + std::to_string(owned.size() - reached) + " unreachable");
    }
    // Taking off the count from before the session leaves the blocks made since. With 49 live
    // before and 98 now, the board must own 49; another number means blocks exist outside its
    // list.
    if (PuzzleBlock2::liveCount() - liveBefore_ != static_cast<long>(owned.size())) {
        breakInvariant("block count disagrees with the board's blocks");
    }
}

} // namespace tk::sim
