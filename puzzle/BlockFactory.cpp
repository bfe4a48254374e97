#include "puzzle/BlockFactory.h"

#include "engine/base/Random.h"
#include "puzzle/KestInterpolation.h"
#include "puzzle/PuzzleBoard2.h"

#include <cmath>
#include <cstdint>

namespace tk::puzzle {

int BlockSelector::selectBlockType() {
    int forced = board_.getCreateBlockType();
    if (forced != 0) {
        return forced;
    }
    if (lastColor_ >= 0 && static_cast<double>(engine::Random::next()) <
                               static_cast<double>(currentProbability_) * 2147483648.0) {
        return lastColor_;
    }
    lastColor_ = static_cast<int>(engine::Random::next() % kColorCount);
    return lastColor_;
}

namespace {

// The process generator's own step (lrand48's), run on a local copy of its state. The state is kept
// modulo 2^64 here; its low 48 bits are the generator's, and a draw is bits 17 to 47.
constexpr std::uint64_t kMultiplier = 0x5DEECE66DULL;
constexpr std::uint64_t kIncrement = 0xB;
constexpr std::uint64_t kStateMask = (std::uint64_t{1} << 48) - 1;
constexpr std::uint64_t kDrawBits = kStateMask & ~((std::uint64_t{1} << 17) - 1);
// Several steps at once: n steps multiply by a^n and add c (a^(n-1) + ... + a + 1).
constexpr std::uint64_t kMultiplier2 = kMultiplier * kMultiplier;
constexpr std::uint64_t kIncrement2 = kMultiplier * kIncrement + kIncrement;
constexpr std::uint64_t kMultiplier3 = kMultiplier2 * kMultiplier;
constexpr std::uint64_t kIncrement3 = kMultiplier * kIncrement2 + kIncrement;
constexpr std::uint64_t kMultiplier4 = kMultiplier3 * kMultiplier;
constexpr std::uint64_t kIncrement4 = kMultiplier * kIncrement3 + kIncrement;

constexpr std::uint64_t stepOnce(std::uint64_t state) {
    return kMultiplier * state + kIncrement;
}
constexpr std::uint64_t stepTwice(std::uint64_t state) {
    return kMultiplier2 * state + kIncrement2;
}
constexpr std::uint64_t stepThrice(std::uint64_t state) {
    return kMultiplier3 * state + kIncrement3;
}
constexpr std::uint64_t stepFour(std::uint64_t state) {
    return kMultiplier4 * state + kIncrement4;
}
static_assert(stepThrice(12345) == stepOnce(stepOnce(stepOnce(12345))));
static_assert(stepFour(12345) == stepTwice(stepTwice(12345)));

// `a` when `first`, else `b`, without a branch: which one it is is as good as random, and the
// compilers we use turn a plain choice into a jump that is mispredicted a quarter of the time.
inline std::uint64_t pick(bool first, std::uint64_t a, std::uint64_t b) {
#if defined(__x86_64__)
    const std::uint64_t flag = first;
    asm("test %[flag], %[flag]\n\tcmovne %[a], %[b]" : [b] "+r"(b) : [a] "r"(a), [flag] "r"(flag) : "cc");
    return b;
#else
    return first ? a : b;
#endif
}
constexpr int drawOf(std::uint64_t state) {
    return static_cast<int>((state & kStateMask) >> 17);
}

} // namespace

void BlockSelector::drawLineFreeTable(DecisionBlock::TypeTable& types) {
    for (;;) {
        setComboCount(1);
        if (board_.rouletteRequested() || board_.rundogRequested() || board_.splashRequested()) {
            // A forced type takes a cell: draw this table the plain way.
            for (int column = 0; column < kBoardSize; ++column) {
                for (int row = 0; row < kBoardSize; ++row) {
                    types[row][column] = selectBlockType();
                }
            }
            if (!DecisionBlock::isMach3Block(types)) {
                return;
            }
            continue;
        }
        if (drawFastTable(types)) {
            return;
        }
    }
}

bool BlockSelector::drawFastTable(DecisionBlock::TypeTable& types) {
    // A draw r repeats the last colour when r < p * 2^31; for a whole number r that is r < ceil(p * 2^31).
    const auto threshold =
        static_cast<std::uint64_t>(std::ceil(static_cast<double>(currentProbability_) * 2147483648.0));
    const std::uint64_t repeatBelow = threshold << 17;
    auto repeats = [&](std::uint64_t state) { return (state & kDrawBits) < repeatBelow; };
    std::uint64_t state = engine::Random::state();
    int color = lastColor_;
    int cell = 0;
    if (color < 0) {
        // No colour yet to repeat: the first cell draws its colour at once.
        state = stepOnce(state);
        color = drawOf(state) % kColorCount;
        types[0][0] = color;
        cell = 1;
    }
    bool line = false;
    for (; cell < kBoardSize * kBoardSize; ++cell) {
        const std::uint64_t once = stepOnce(state);
        const std::uint64_t twice = stepTwice(state);
        const bool repeat = repeats(once);
        state = pick(repeat, once, twice);
        const int drawn = drawOf(twice) % kColorCount;
        color = repeat ? color : drawn;
        const int column = cell / kBoardSize;
        const int row = cell % kBoardSize;
        types[row][column] = color;
        if ((row >= 2 && types[row - 1][column] == color && types[row - 2][column] == color) ||
            (column >= 2 && types[row][column - 1] == color && types[row][column - 2] == color)) {
            line = true;
            ++cell;
            break;
        }
    }
    if (line) {
        // The rest of the table only moves the generator on, two cells at a time: the four states
        // two cells can end in are worked out at once and the draws choose among them.
        std::uint64_t lastDrawn = 0;
        bool drawn = false;
        for (; cell + 1 < kBoardSize * kBoardSize; cell += 2) {
            const std::uint64_t s1 = stepOnce(state);
            const std::uint64_t s2 = stepTwice(state);
            const std::uint64_t s3 = stepThrice(state);
            const std::uint64_t s4 = stepFour(state);
            const bool firstRepeats = repeats(s1);
            const bool secondAfterRepeat = repeats(s2);
            const bool secondAfterDraw = repeats(s3);
            const bool secondRepeats = firstRepeats ? secondAfterRepeat : secondAfterDraw;
            // The second cell's own state when it draws, and the first cell's when it does.
            const std::uint64_t secondDraw = pick(firstRepeats, s3, s4);
            state = pick(firstRepeats, pick(secondAfterRepeat, s2, s3), pick(secondAfterDraw, s3, s4));
            lastDrawn = pick(secondRepeats, pick(firstRepeats, lastDrawn, s2), secondDraw);
            drawn = drawn || !(firstRepeats && secondRepeats);
        }
        if (cell < kBoardSize * kBoardSize) {
            const std::uint64_t once = stepOnce(state);
            const std::uint64_t twice = stepTwice(state);
            const bool repeat = repeats(once);
            state = pick(repeat, once, twice);
            lastDrawn = pick(repeat, lastDrawn, twice);
            drawn = drawn || !repeat;
        }
        if (drawn) {
            color = drawOf(lastDrawn) % kColorCount;
        }
    }
    engine::Random::setState(state & kStateMask);
    lastColor_ = color;
    return !line;
}

void BlockSelector::setComboCount(int combo) {
    currentProbability_ =
        KestInterpolation::sinEaseOut(static_cast<float>(combo), 1, 25, baseProbability_, 0);
}

void BlockFactory::setCreator(int type, std::unique_ptr<ICreator<PuzzleBlock2>> creator) {
    creators_[type] = std::move(creator);
}

std::unique_ptr<PuzzleBlock2> BlockFactory::createBlock(int type) {
    if (isSpecialType(type)) {
        auto found = creators_.find(type);
        if (found == creators_.end()) {
            return nullptr;
        }
        return found->second->create();
    }
    auto block = std::make_unique<PuzzleBlock2>(type);
    board_.setHyperBlock(block.get());
    return block;
}

} // namespace tk::puzzle
