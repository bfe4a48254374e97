/*
 * Runs a 7 by 7 block board frame by frame: touches, swaps, vanishing, falling, combos, special
 * blocks and the search for moves. In the Main state a match marks blocks Vanishing, deleteBlocks
 * frees them once their animation ends and flags the column, setDropBlock turns the flag into a
 * falling group, and landed groups are searched for new lines. blocks_ owns the blocks, while the
 * grid, groups, swaps and pending specials hold plain pointers that destroyBlock has to clear.
 * setCell keeps the grid, the type table and the colour bits in step, and the move search reads
 * the last two.
 */
#include "puzzle/PuzzleBoard2.h"

#include "engine/base/Random.h"
#include "puzzle/KestInterpolation.h"

#include <algorithm>
#include <cmath>

namespace tk::puzzle {

const char* boardStateName(BoardState state) {
    switch (state) {
    case BoardState::Main:
        return "Main";
    case BoardState::Respace:
        return "Respace";
    case BoardState::Splash:
        return "Splash";
    case BoardState::TheWorld:
        return "TheWorld";
    case BoardState::Ends:
        return "Ends";
    case BoardState::HappyBonus:
        return "HappyBonus";
    case BoardState::Finish:
        return "Finish";
    }
    return "?";
}

bool DropBlocks::contains(const PuzzleBlock2* block) const {
    return std::find(members.begin(), members.end(), block) != members.end();
}

void DropBlocks::remove(const PuzzleBlock2* block) {
    // Keeps the order of the remaining members, which updateGroup relies on when it compares a
    // block with those before it. A block that is not a member changes nothing.
    members.erase(std::remove(members.begin(), members.end(), block), members.end());
}

// ---------------------------------------------------------------------------------------------
// Creation and blocks

std::unique_ptr<PuzzleBoard2> PuzzleBoard2::create() {
    auto board = std::make_unique<PuzzleBoard2>();
    if (!board->init()) {
        return nullptr;
    }
    return board;
}

PuzzleBoard2::PuzzleBoard2()
    : factory_(*this), selector_(*this), decision_(std::make_unique<DecisionBlock>(*this)) {
    // -2 marks cells outside the board and -1 an empty cell. Neither equals a colour, so the hint
    // search can read one step past the edge without a range check.
    cellTypes_.fill(-2);
    for (int row = 0; row < kBoardSize; ++row) {
        for (int column = 0; column < kBoardSize; ++column) {
            cellTypes_[static_cast<std::size_t>(paddedIndex(column, row))] = -1;
        }
    }
}

PuzzleBoard2::~PuzzleBoard2() = default;

bool PuzzleBoard2::init() {
    // makeBlock sends special types through the factory, so their creators have to be registered
    // before a board is filled.
    factory_.setCreator(Roulette, std::make_unique<BlockCreator<RouletteBlock>>());
    factory_.setCreator(Rundog, std::make_unique<BlockCreator<RundogBlock>>());
    factory_.setCreator(Splash, std::make_unique<BlockCreator<SplashBlock>>());
    return true;
}

void PuzzleBoard2::emit(BoardEventKind kind, int column, int row, int value, int extra, int third) {
    if (observer_ != nullptr) {
        observer_->onBoardEvent({kind, column, row, value, extra, third});
    }
}

void PuzzleBoard2::playSound(const std::string& file) {
    if (soundSink_) {
        soundSink_(file);
    }
}

void PuzzleBoard2::setBoardState(BoardState state) {
    // The event is sent only on a real change; setting the current state again is silent.
    if (state != state_) {
        state_ = state;
        emit(BoardEventKind::StateChange, -1, -1, static_cast<int>(state));
    }
}

int PuzzleBoard2::getCreateBlockType() {
    // One call serves one request, roulette before rundog before splash, and the others wait for
    // later calls. The requests are flags, not counters: asking twice before a block is made
    // yields one block. 0 means nothing was asked for.
    if (rouletteRequest_) {
        rouletteRequest_ = false;
        return Roulette;
    }
    if (rundogRequest_) {
        rundogRequest_ = false;
        return Rundog;
    }
    if (splashRequest_) {
        splashRequest_ = false;
        return Splash;
    }
    return 0;
}

void PuzzleBoard2::setHyperBlock(PuzzleBlock2* block) {
    // The request is spent on the first block passed in.
    if (hyperRequest_) {
        block->hyper = true;
        hyperRequest_ = false;
    }
}

void PuzzleBoard2::requestHyper() {
    hyperRequest_ = true;
    emit(BoardEventKind::HyperRequest);
}

void PuzzleBoard2::requestRoulette() {
    rouletteRequest_ = true;
    emit(BoardEventKind::RouletteRequest);
}

std::unique_ptr<PuzzleBlock2> PuzzleBoard2::makeBlock(int type, bool useFactory) {
    // Special types use the factory even when the caller did not ask for it, because a plain
    // PuzzleBlock2 would lack their animation and vanishing. The events below report the type the
    // finished block has.
    std::unique_ptr<PuzzleBlock2> block =
        useFactory || isSpecialType(type) ? factory_.createBlock(type) : std::make_unique<PuzzleBlock2>(type);
    if (block && block->isSpecial()) {
        emit(BoardEventKind::SpecialMade, -1, -1, block->type);
    }
    if (block && block->hyper) {
        emit(BoardEventKind::HyperMade, -1, -1, block->type);
    }
    return block;
}

PuzzleBlock2* PuzzleBoard2::adopt(std::unique_ptr<PuzzleBlock2> block) {
    // The raw pointer stays valid when blocks_ grows, since only the owning pointers move. The
    // block is used at once, so makeBlock must not have returned null.
    PuzzleBlock2* raw = block.get();
    raw->setGameBord(this);
    blocks_.push_back(std::move(block));
    return raw;
}

void PuzzleBoard2::addBlock(PuzzleBlock2* block) {
    // Column, row and type must be set before this call: the first two give the position and cell,
    // the type goes into the cell tables.
    block->setBlockPosition({cellCentre(block->column), cellCentre(block->row)});
    setCell(block->column, block->row, block);
}

void PuzzleBoard2::storeType(int column, int row, int type) {
    std::int8_t& stored = cellTypes_[static_cast<std::size_t>(paddedIndex(column, row))];
    // Eight bits per column, one per row: column 2, row 3 is bit 19. The old type's bit is cleared
    // before the new one is set, so a cell stands in at most one mask.
    const std::uint64_t bit = std::uint64_t{1} << (8 * column + row);
    if (isNormalType(stored)) {
        colourBits_[static_cast<std::size_t>(stored)] &= ~bit;
    } else if (isSpecialType(stored)) {
        specialBits_ &= ~bit;
    }
    if (isNormalType(type)) {
        colourBits_[static_cast<std::size_t>(type)] |= bit;
    } else if (isSpecialType(type)) {
        specialBits_ |= bit;
    }
    stored = static_cast<std::int8_t>(type);
}

void PuzzleBoard2::setCell(int column, int row, PuzzleBlock2* block) {
    grid_[row][column] = block;
    // Every change of a cell should pass through here; writing grid_ alone would leave the move
    // search working on old types.
    storeType(column, row, block != nullptr ? block->type : -1);
}

void PuzzleBoard2::refreshCell(const PuzzleBlock2* block) {
    // Needed when a block changes its type in place. A falling block can carry the column and row
    // of a cell that another block holds, hence the comparison of pointers before anything is
    // stored.
    if (isOnBoard(block->column, block->row) && grid_[block->row][block->column] == block) {
        storeType(block->column, block->row, block->type);
    }
}

DropBlocks* PuzzleBoard2::groupHolding(const PuzzleBlock2* block) const {
    for (const auto& group : drops_) {
        if (group && group->contains(block)) {
            return group.get();
        }
    }
    return nullptr;
}

// Frees a block and forgets every reference the board holds to it, so that nothing can reach a
// deleted block afterwards (a held touch, a pending special, a swap or a falling group).
void PuzzleBoard2::destroyBlock(PuzzleBlock2* block) {
    // The cell is cleared only if it really holds this block; a falling block has a row number
    // without occupying the cell.
    if (isOnBoard(block->column, block->row) && grid_[block->row][block->column] == block) {
        setCell(block->column, block->row, nullptr);
    }
    for (auto& group : drops_) {
        if (group) {
            group->remove(block);
        }
    }
    rouletteFalling_.erase(std::remove(rouletteFalling_.begin(), rouletteFalling_.end(), block),
                           rouletteFalling_.end());
    for (auto it = flicks_.begin(); it != flicks_.end();) {
        FlickBlocks& swap = **it;
        if (swap.block == block || swap.target == block) {
            // The swap ends with the deleted block. Its partner goes back to Idle, as no swap is
            // left to release it, unless something else has already changed its state.
            PuzzleBlock2* partner = swap.block == block ? swap.target : swap.block;
            if (partner->state == BlockState::Flicking) {
                partner->state = BlockState::Idle;
            }
            it = flicks_.erase(it);
        } else {
            ++it;
        }
    }
    if (touched_ == block) {
        touched_ = nullptr;
    }
    if (rouletteBlock_ == block) {
        rouletteBlock_ = nullptr;
        // The tap goes with its block, otherwise mainUpdate would fire a roulette that no longer
        // exists.
        rouletteTapped_ = false;
    }
    if (dogBlock_ == block) {
        dogBlock_ = nullptr;
    }
    if (splashBlock_ == block) {
        splashBlock_ = nullptr;
    }
    auto owned =
        std::find_if(blocks_.begin(), blocks_.end(), [&](const auto& held) { return held.get() == block; });
    if (owned != blocks_.end()) {
        // Swapping with the last entry avoids shifting the list, so the order of blocks_ means
        // nothing. The block dies at pop_back. Loops over blocks_ must not call this function,
        // since it changes the list under them.
        std::swap(*owned, blocks_.back());
        blocks_.pop_back();
    }
}

void PuzzleBoard2::deleteBlock(PuzzleBlock2* block) {
    // Read first, because the block is gone after destroyBlock. Unlike that function, this one
    // also asks for a refill of the column and a new search for moves.
    int column = block->column;
    destroyBlock(block);
    movesRecheck_ = true;
    if (column >= 0 && column < kBoardSize) {
        refillNeeded_[column] = true;
    }
}

void PuzzleBoard2::deleteAllGridBlocks() {
    for (int column = 0; column < kBoardSize; ++column) {
        for (int row = 0; row < kBoardSize; ++row) {
            if (grid_[row][column] != nullptr) {
                // Reaches only blocks that stand in cells; falling blocks outside the grid are
                // left alone. It flags the columns for refill too, which does no harm once they
                // are full again: createDropBlocks then finds nothing to do.
                deleteBlock(grid_[row][column]);
            }
        }
    }
}

void PuzzleBoard2::createBoard() {
    for (;;) {
        DecisionBlock::TypeTable types{};
        selector_.drawLineFreeTable(types);
        for (int column = 0; column < kBoardSize; ++column) {
            for (int row = 0; row < kBoardSize; ++row) {
                PuzzleBlock2* block = adopt(makeBlock(types[row][column], true));
                block->column = column;
                block->row = row;
                block->state = BlockState::Idle;
                addBlock(block);
            }
        }
        // A table without a possible move is thrown away and another drawn. The call also fills
        // the hint candidates for the board that is kept.
        if (sarchVanishedBlosk()) {
            break;
        }
        deleteAllGridBlocks();
    }
    factory_.setBlockSelecter(&selector_);
}

void PuzzleBoard2::resetBoard() {
    deleteAllGridBlocks();
    createBoard();
}

void PuzzleBoard2::setRouletteBlock(int count) {
    std::vector<int> chosen;
    // The limit of 49 lets the draw of distinct cells end. The value 17 means column 3, row 2.
    for (int i = 0; i < count && i < kBoardSize * kBoardSize; ++i) {
        int value = static_cast<int>(engine::Random::next() % 49);
        while (std::find(chosen.begin(), chosen.end(), value) != chosen.end()) {
            value = static_cast<int>(engine::Random::next() % 49);
        }
        chosen.push_back(value);
        int column = value % kBoardSize;
        int row = value / kBoardSize;
        if (grid_[row][column] != nullptr) {
            // destroyBlock instead of deleteBlock, because the cell is filled again at once and
            // needs no refill.
            destroyBlock(grid_[row][column]);
        }
        PuzzleBlock2* block = adopt(makeBlock(Roulette, true));
        block->column = column;
        block->row = row;
        block->state = BlockState::Idle;
        addBlock(block);
    }
    // The new blocks changed the cell types, so the hint candidates are rebuilt.
    sarchVanishedBlosk();
}

void PuzzleBoard2::loadBoard(const std::array<std::array<int, kBoardSize>, kBoardSize>& types,
                             const std::array<std::array<bool, kBoardSize>, kBoardSize>& hyper) {
    for (int column = 0; column < kBoardSize; ++column) {
        for (int row = 0; row < kBoardSize; ++row) {
            if (grid_[row][column] != nullptr) {
                destroyBlock(grid_[row][column]);
            }
            PuzzleBlock2* block = adopt(makeBlock(types[row][column], false));
            // Special types ignore the hyper flag. It is set after makeBlock has run, so these
            // blocks raise no HyperMade event.
            block->hyper = block->isNormal() && hyper[row][column];
            block->column = column;
            block->row = row;
            block->state = BlockState::Idle;
            addBlock(block);
        }
    }
    factory_.setBlockSelecter(&selector_);
    sarchVanishedBlosk();
    // A loaded board is checked for moves at its first idle frame, as after a deletion.
    movesRecheck_ = true;
}

void PuzzleBoard2::startFeverNow() {
    // 5 is the first count that canChangeFever accepts. A fever already running goes on as it is.
    feverCounter_ = std::max(feverCounter_, 5);
    canChangeFever();
}

void PuzzleBoard2::setUsedItem(_UsedItem items) {
    usedItem_ = items;
    // The item grants two splash blocks, which decisionItems requests one at a time.
    splashLeft_ = items.n2 ? 2 : 0;
}

void PuzzleBoard2::setAllNomalBlockDispFrame(int frame) {
    for (auto& block : blocks_) {
        if (block->isNormal()) {
            block->setDispFrame(frame);
        }
    }
}

void PuzzleBoard2::setAllNomalBlockLockExpression(bool locked) {
    for (auto& block : blocks_) {
        if (block->isNormal()) {
            block->setLockExpression(locked);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Frame dispatch

void PuzzleBoard2::updateBoard(float dt) {
    // One routine runs per call. A state set inside it takes effect at the next call, so the
    // remaining steps of the current routine still run.
    switch (state_) {
    case BoardState::Main:
        mainUpdate(dt);
        break;
    case BoardState::Respace:
        respaceUpdate(dt);
        break;
    case BoardState::Splash:
        splashUpdate(dt);
        break;
    case BoardState::TheWorld:
        theWorldUpdate(dt);
        break;
    case BoardState::Ends:
        endsUpdate(dt);
        break;
    case BoardState::HappyBonus:
        happyBounusUpdate(dt);
        break;
    case BoardState::Finish:
        finishUpdate();
        break;
    }
}

void PuzzleBoard2::mainUpdate(float dt) {
    // 1. a touch clears the hint
    if (hintResetRequest_) {
        resetHints();
    }
    // 2. roulette activation
    if (rouletteTapped_) {
        rondamDelete(dt);
    }
    // 3. special modes
    if (mode_ == SpecialMode::Dogs) {
        // The dogs wait until running swaps have ended. No new swap is dragged meanwhile, because
        // onTouchMoved ignores moves while a special mode is on.
        if (flicks_.empty()) {
            blackDog(dt);
        }
    } else if (mode_ == SpecialMode::Paint && splashBlock_ != nullptr && !splashVanishStarted_) {
        // The flag keeps the splash block from being started twice. Once the block is deleted
        // splashBlock_ is null but the mode stays Paint, and the idle section below then begins
        // the repaint.
        splashVanishStarted_ = true;
        vanishBlock(splashBlock_);
    }
    // 4. swaps
    canFrickBlock();
    frickUpdate(dt);
    // 5. idle animations
    animationBlocks(dt);
    // 6. vanishing, effects, refill and falling
    deleteBlocks(dt);
    efectUpdate(dt);
    // Runs after deleteBlocks and before dropBlockUpdate, so a column that lost a block in this
    // frame also starts falling in it.
    setDropBlock();
    dropBlockUpdate(dt);
    // 7. the deferred list
    specialVanishCount_ += decision_->vanishAllSpBlock();
    // 8. combo, score, fever, timers, items
    isEndCombo();
    // Scoring needs the counts of this frame's swaps, landings and specials, so it follows all of
    // them and comes before restVanishCount clears them.
    checkScore();
    canChangeFever();
    isFinishedFever();
    updateElapsedTimes(dt);
    decisionItems(dt);
    restVanishCount();
    // 9. the idle board
    if (isNoAction()) {
        if (movesRecheck_) {
            // Searched only after something changed the board, not on each idle frame. Without a
            // move the board changes to Respace and is replaced.
            if (sarchVanishedBlosk()) {
                hintIdleTimer_ = 0;
            } else {
                allReplaceBlock();
                resetHints();
            }
            movesRecheck_ = false;
        }
        showHints(dt);
        // A reshuffle begun just now runs before a time stop or time up, which would otherwise
        // leave the board without a move (after the stop, or after a paid extension).
        bool reshuffling = state_ == BoardState::Respace;
        if (mode_ == SpecialMode::Paint) {
            resetHints();
            splashAllReplaceBlock();
        } else if (reshuffling) {
            // The time stop or time up is taken at the new board's first idle frame.
        } else if (timeStopRequested) {
            setBoardState(BoardState::TheWorld);
            if (owner_ != nullptr) {
                owner_->startTimeStopUsingItem();
            }
            resetHints();
        } else if (timeUp) {
            resetHints();
            // Time up is taken on an idle board only, so swaps, falls and chain reactions under
            // way finish and score first.
            setBoardState(BoardState::Ends);
        }
    }
    // 10.
    hintResetRequest_ = false;
    // The drag direction lasts one frame. If no swap could start, a later move event may set it
    // again, which onTouchMoved refuses while a direction is stored.
    direction_ = NONE;
}

bool PuzzleBoard2::isNoAction() const {
    if (!flicks_.empty() || mode_ == SpecialMode::Dogs) {
        return false;
    }
    for (int column = 0; column < kBoardSize; ++column) {
        // A flagged column has no group yet but is about to get one, so the flag alone already
        // counts as action.
        if (drops_[column] || refillNeeded_[column]) {
            return false;
        }
    }
    for (int row = 0; row < kBoardSize; ++row) {
        for (int column = 0; column < kBoardSize; ++column) {
            // An empty cell, or a block that is swapping, falling or vanishing, keeps the board
            // busy.
            if (grid_[row][column] == nullptr || grid_[row][column]->state != BlockState::Idle) {
                return false;
            }
        }
    }
    return true;
}

void PuzzleBoard2::animationBlocks(float dt) {
    for (int column = 0; column < kBoardSize; ++column) {
        for (int row = 0; row < kBoardSize; ++row) {
            PuzzleBlock2* block = grid_[row][column];
            // A vanishing block is left out because vanishAnimation sets its frame and scale, and
            // the idle animation would overwrite them.
            if (block != nullptr && block->state != BlockState::Vanishing) {
                block->updateAnimation(dt);
            }
        }
    }
}

void PuzzleBoard2::addVanishBurst(int effectType, engine::Vec2 point) {
    // The board holds the effect and efectUpdate erases it when it reports its end, so it can
    // outlast the block that caused it.
    auto effect = std::make_unique<VanishBlockEfect>(effectType);
    effect->setPotion(point);
    effects_.push_back(std::move(effect));
}

void PuzzleBoard2::efectUpdate(float dt) {
    for (auto it = effects_.begin(); it != effects_.end();) {
        if ((*it)->update(dt)) {
            it = effects_.erase(it);
        } else {
            ++it;
        }
    }
}

void PuzzleBoard2::endsUpdate(float dt) {
    animationBlocks(dt);
    deleteBlocks(dt);
    efectUpdate(dt);
    // Asked again on every frame spent in this state once the logo is hidden, so the owner has to
    // cope with repeated calls.
    if (timeUpLogoHidden && owner_ != nullptr) {
        owner_->showExtendsDialog();
    }
}

void PuzzleBoard2::finishUpdate() {
    if (owner_ != nullptr) {
        owner_->saveGameResult();
        owner_->stopBoardUpdate();
    }
}

void PuzzleBoard2::restVanishCount() {
    vanishCount_ = 0;
    specialVanishCount_ = 0;
}

// ---------------------------------------------------------------------------------------------
// Input and swaps

bool PuzzleBoard2::onTouchBegan(engine::Vec2 point) {
    if (timeUp) {
        return true;
    }
    // Only noted here; mainUpdate clears the hint at the start of its next run.
    hintResetRequest_ = true;
    PuzzleBlock2* found = nullptr;
    for (int column = 0; column < kBoardSize && found == nullptr; ++column) {
        for (int row = 0; row < kBoardSize; ++row) {
            PuzzleBlock2* block = grid_[row][column];
            if (block == nullptr || block->state != BlockState::Idle) {
                continue;
            }
            // The test uses the drawn position, not the cell number. Its comparisons are strict,
            // so a point exactly on the line between two cells touches neither.
            float left = block->position.x - kHalfCell;
            float bottom = block->position.y - kHalfCell;
            if (left < point.x && point.x < left + kCellSize && bottom < point.y &&
                point.y < bottom + kCellSize) {
                found = block;
                break;
            }
        }
    }
    touched_ = nullptr;
    if (found == nullptr) {
        return true;
    }
    if (found->isSpecial()) {
        // Special blocks cannot be set off while a time stop is requested or running; only swaps
        // are possible then.
        if (timeStopRequested) {
            return true;
        }
        // Dogs and paint share mode_, so one shuts out the other until it is over. A roulette has
        // its own flag and can be tapped during either, one at a time.
        if (found->type == Rundog && mode_ == SpecialMode::None) {
            mode_ = SpecialMode::Dogs;
            dogBlock_ = found;
            playSound("SE_ER_1.mp3");
        } else if (found->type == Splash && mode_ == SpecialMode::None) {
            mode_ = SpecialMode::Paint;
            splashBlock_ = found;
            splashVanishStarted_ = false;
            playSound("SE_ER_1.mp3");
        } else if (found->type == Roulette && rouletteBlock_ == nullptr) {
            rouletteBlock_ = found;
            rouletteTapped_ = true;
            playSound("Voice_12.mp3");
        }
        return true;
    }
    if (found->canFlick) {
        accumulated_ = {0, 0};
        touchStart_ = point;
        touched_ = found;
        found->setDispFrame(2);
    }
    return true;
}

void PuzzleBoard2::onTouchMoved(engine::Vec2 point) {
    if (timeUp || direction_ != NONE || touched_ == nullptr || mode_ != SpecialMode::None) {
        return;
    }
    // touchStart_ stays put, so the offsets of successive events add up: events 4 and then 8
    // pixels from the start make 12, which passes the limit of 10.
    accumulated_.x += point.x - touchStart_.x;
    accumulated_.y += point.y - touchStart_.y;
    int x = static_cast<int>(accumulated_.x);
    int y = static_cast<int>(accumulated_.y);
    if (std::abs(x) <= 10 && std::abs(y) <= 10) {
        return;
    }
    // Equal distances choose no direction, and the next event decides. The fractions were cut off
    // above, so 10.9 still counts as 10.
    if (std::abs(x) > std::abs(y)) {
        direction_ = accumulated_.x < 0 ? LEFT : RIGHT;
    } else if (std::abs(x) < std::abs(y)) {
        direction_ = accumulated_.y < 0 ? DOWN : UP;
    }
}

void PuzzleBoard2::onTouchEnded(engine::Vec2) {
    // Letting go does not stop a swap already begun. A drag that ends before an update has seen
    // its direction starts none.
    direction_ = NONE;
    touchStart_ = {0, 0};
    accumulated_ = {0, 0};
    touched_ = nullptr;
}

void PuzzleBoard2::onTouchCancelled(engine::Vec2 point) {
    onTouchEnded(point);
}

void PuzzleBoard2::canFrickBlock() {
    if (touched_ == nullptr || direction_ == NONE) {
        return;
    }
    int column = touched_->column + columnStep(direction_);
    int row = touched_->row + rowStep(direction_);
    if (!isOnBoard(column, row)) {
        return;
    }
    PuzzleBlock2* target = grid_[row][column];
    // Both blocks must be Idle, so a block takes part in one swap at a time and falling or
    // vanishing blocks cannot be pulled away.
    if (target == nullptr || touched_->state != BlockState::Idle || target->state != BlockState::Idle ||
        target->rouletteVanish || !target->canFlick) {
        return;
    }
    addFrickBlock(direction_, touched_->column, touched_->row);
    playSound("SE_PZ_1.mp3");
}

void PuzzleBoard2::addFrickBlock(DIRECTION direction, int column, int row) {
    auto swap = std::make_unique<FlickBlocks>();
    swap->direction = direction;
    swap->block = grid_[row][column];
    swap->target = grid_[row + rowStep(direction)][column + columnStep(direction)];
    swap->block->state = BlockState::Flicking;
    swap->target->state = BlockState::Flicking;
    bool vertical = isVertical(direction);
    // Only the coordinate along the move is kept; placeSwap leaves the other one as it is.
    swap->blockStart = vertical ? swap->block->position.y : swap->block->position.x;
    swap->targetStart = vertical ? swap->target->position.y : swap->target->position.x;
    swap->block->rondmDispFrame();
    emit(BoardEventKind::SwapStarted, column, row, direction);
    flicks_.push_back(std::move(swap));
    // One touch gives one swap; the finger must be lifted and set down again for the next.
    touched_ = nullptr;
}

// Exchanges two blocks' cells. A block that a falling group took in while it was being swapped
// sideways leaves that group, and the block that arrives in its column takes its place, so every
// group only ever holds blocks of its own column.
void PuzzleBoard2::exchangeCells(PuzzleBlock2* first, PuzzleBlock2* second) {
    DropBlocks* firstGroup = groupHolding(first);
    DropBlocks* secondGroup = groupHolding(second);
    std::swap(first->column, second->column);
    std::swap(first->row, second->row);
    // Both blocks have their new coordinates by now, so the two calls overwrite both cells and
    // neither needs clearing.
    setCell(first->column, first->row, first);
    setCell(second->column, second->row, second);
    // Both in the same group, or both in none: the membership can stay as it is.
    if (firstGroup == secondGroup) {
        return;
    }
    if (firstGroup != nullptr) {
        std::replace(firstGroup->members.begin(), firstGroup->members.end(), first, second);
    }
    if (secondGroup != nullptr) {
        std::replace(secondGroup->members.begin(), secondGroup->members.end(), second, first);
    }
}

void PuzzleBoard2::placeSwap(const FlickBlocks& swap, float blockAxis, float targetAxis) {
    if (isVertical(swap.direction)) {
        swap.block->setBlockPosition({swap.block->position.x, blockAxis});
        swap.target->setBlockPosition({swap.target->position.x, targetAxis});
    } else {
        swap.block->setBlockPosition({blockAxis, swap.block->position.y});
        swap.target->setBlockPosition({targetAxis, swap.target->position.y});
    }
}

// Advances one swap; true when it has ended.
bool PuzzleBoard2::advanceSwap(FlickBlocks& swap, float dt) {
    float sign = static_cast<float>(directionSign(swap.direction));
    PuzzleBlock2* block = swap.block;
    PuzzleBlock2* target = swap.target;
    if (!swap.returning) {
        // The curve is clamped, so a timer past the end still places the blocks exactly one cell
        // from their starts.
        float distance = KestInterpolation::linear(swap.timer, 0, kSwapSeconds, 0, kCellSize);
        placeSwap(swap, swap.blockStart + sign * distance, swap.targetStart - sign * distance);
        if (swap.timer <= kSwapSeconds) {
            swap.timer += dt;
            return false;
        }
        // The cells change hands before the search, which has to see the board as it is after the
        // swap.
        exchangeCells(block, target);
        if (timeStopRequested) {
            // During a time stop a swap stands whether it makes a line or not. Lines are looked
            // for on the whole board when theWorldUpdate ends the stop.
            block->state = BlockState::Idle;
            target->state = BlockState::Idle;
            return true;
        }
        if (block->state == BlockState::Flicking && target->state == BlockState::Flicking) {
            int moved = decision_->sarchDeleteBlock(swap.direction, block);
            int other = decision_->sarchDeleteBlock(getReverseDirec(swap.direction), target);
            if (moved <= 0 && other <= 0) {
                // No line on either side: the cells are given back at once, while the pictures
                // need a second leg to slide home. Both blocks stay Flicking until then.
                exchangeCells(block, target);
                swap.returning = true;
                swap.timer += dt;
                emit(BoardEventKind::SwapReturned, block->column, block->row, swap.direction);
                return false;
            }
            // The search may have turned a block to Vanishing, and that must not be undone.
            if (block->state != BlockState::Vanishing) {
                block->state = BlockState::Idle;
            }
            if (target->state != BlockState::Vanishing) {
                target->state = BlockState::Idle;
            }
            // One combo step per swap, even when both blocks complete a line.
            canCountToCombo();
            vanishCount_ += moved + other;
            return true;
        }
        // One of the two left the Flicking state on the way, for example because its falling group
        // finished and made it Idle, or because a hyper blast caught it. Such a swap is not taken
        // back, even without a line.
        int moved = decision_->sarchDeleteBlock(swap.direction, block);
        int other = decision_->sarchDeleteBlock(getReverseDirec(swap.direction), target);
        if (moved + other != 0) {
            canCountToCombo();
            vanishCount_ += moved + other;
        }
        for (PuzzleBlock2* member : {block, target}) {
            if (member->state == BlockState::Flicking) {
                member->state = BlockState::Idle;
            }
        }
        return true;
    }
    // The timer runs on from the first leg, so the way back takes the time between one and two
    // swap lengths.
    float distance = KestInterpolation::linear(swap.timer - kSwapSeconds, 0, kSwapSeconds, 0, kCellSize);
    // The starts are exchanged: each block sets out from where the other one began.
    placeSwap(swap, swap.targetStart - sign * distance, swap.blockStart + sign * distance);
    if (swap.timer <= 2 * kSwapSeconds) {
        swap.timer += dt;
        return false;
    }
    int moved = 0;
    int other = 0;
    if (block->state == BlockState::Flicking && target->state == BlockState::Flicking) {
        // Both are back home. A line may have formed through the two of them while they moved
        // (a third block of their colour landed beside them); measured each without the arm
        // toward the other it would never vanish. So both settle first and every arm counts.
        block->state = BlockState::Idle;
        target->state = BlockState::Idle;
        moved = decision_->sarchDeleteBlock(NONE, block);
        // If the first search already took the target into its line, it is not searched and
        // counted again.
        if (target->state != BlockState::Vanishing) {
            other = decision_->sarchDeleteBlock(NONE, target);
        }
    } else {
        // The direction passed is that of the last leg: the block came home against the swap
        // direction, the target along it.
        if (block->state == BlockState::Flicking) {
            moved = decision_->sarchDeleteBlock(getReverseDirec(swap.direction), block);
        }
        if (target->state == BlockState::Flicking) {
            other = decision_->sarchDeleteBlock(swap.direction, target);
        }
    }
    if (moved + other != 0) {
        canCountToCombo();
        vanishCount_ += moved + other;
    }
    for (PuzzleBlock2* member : {block, target}) {
        if (member->state == BlockState::Flicking) {
            member->state = BlockState::Idle;
        }
    }
    return true;
}

void PuzzleBoard2::frickUpdate(float dt) {
    // The index moves on only past a swap that is still running. Erasing one brings the next swap
    // into the same slot.
    for (size_t index = 0; index < flicks_.size();) {
        FlickBlocks* swap = flicks_[index].get();
        if (advanceSwap(*swap, dt)) {
            // The swap may have been dropped already if one of its blocks was deleted meanwhile.
            auto it = std::find_if(flicks_.begin(), flicks_.end(),
                                   [&](const auto& held) { return held.get() == swap; });
            if (it != flicks_.end()) {
                index = static_cast<size_t>(it - flicks_.begin());
                flicks_.erase(it);
            }
        } else {
            ++index;
        }
    }
}

void PuzzleBoard2::showHints(float dt) {
    // The idle timer restarts when a hint is chosen and runs on while it blinks. A hint lasts 2 s,
    // so the next one follows about 1 s after it ends.
    if (hintIdleTimer_ > 3.0f) {
        setHintsSprite();
        hintIdleTimer_ = 0;
    } else {
        hintIdleTimer_ += dt;
        updateHints(dt);
    }
}

void PuzzleBoard2::setHintsSprite() {
    // A hint already showing is kept, and an empty list is left out before it could become a
    // division by zero.
    if (chosenHint_ == -1 && !candidates_.empty()) {
        chosenHint_ = static_cast<int>(engine::Random::next() % static_cast<long>(candidates_.size()));
    }
}

void PuzzleBoard2::updateHints(float dt) {
    if (chosenHint_ < 0 || chosenHint_ >= static_cast<int>(candidates_.size())) {
        return;
    }
    const HintCandidate& cells = candidates_[static_cast<size_t>(chosenHint_)];
    if (hintTimer_ > 2.0f) {
        for (const Cell& cell : cells) {
            if (PuzzleBlock2* block = blockAt(cell.column, cell.row)) {
                block->setIsDispHint(false);
                block->backVisible = false;
            }
        }
        hintTimer_ = 0;
        blinkCount_ = 0;
        hintSoundPlayed_ = false;
        chosenHint_ = -1;
        return;
    }
    // The marks toggle just after 0, 0.5, 1.0 and 1.5 s: on, off, on, off. After 2.0 s the branch
    // above ends the hint.
    if (hintTimer_ > static_cast<float>(blinkCount_) * 0.5f) {
        if (!hintSoundPlayed_) {
            hintSoundPlayed_ = true;
            playSound("SE_8.mp3");
        }
        for (const Cell& cell : cells) {
            if (PuzzleBlock2* block = blockAt(cell.column, cell.row)) {
                block->setDispFrame(3);
                block->setIsDispHint(true);
                block->backVisible = !block->backVisible;
            }
        }
        ++blinkCount_;
    }
    hintTimer_ += dt;
}

void PuzzleBoard2::resetHints() {
    blinkCount_ = 0;
    hintIdleTimer_ = 0;
    hintTimer_ = 0;
    hintSoundPlayed_ = false;
    // Looks the marked cells up through the candidates, so it has to run before that list is
    // cleared or rebuilt.
    if (chosenHint_ >= 0 && chosenHint_ < static_cast<int>(candidates_.size())) {
        for (const Cell& cell : candidates_[static_cast<size_t>(chosenHint_)]) {
            if (PuzzleBlock2* block = blockAt(cell.column, cell.row)) {
                block->backVisible = false;
                block->setIsDispHint(false);
            }
        }
    }
    chosenHint_ = -1;
}

// ---------------------------------------------------------------------------------------------
// Vanishing and falling

void PuzzleBoard2::vanishBlock(PuzzleBlock2* block) {
    block->setGameBord(this);
    // The event is sent once per block, even if a second cause hits it while it is vanishing.
    if (block->state != BlockState::Vanishing) {
        emit(BoardEventKind::Vanish, block->column, block->row, block->type);
    }
    block->state = BlockState::Vanishing;
    if (isOnBoard(block->column, block->row)) {
        for (int row = block->row + 1; row < kBoardSize; ++row) {
            if (grid_[row][block->column] != nullptr) {
                // The blocks above are about to fall and can no longer be swapped from a touch.
                // dropBlockUpdate gives the flag back when their group has landed.
                grid_[row][block->column]->canFlick = false;
            }
        }
    }
}

void PuzzleBoard2::showScore(engine::Vec2 point, int value) {
    if (owner_ != nullptr) {
        owner_->showScore(point, value);
    }
}

void PuzzleBoard2::showScore(const std::vector<PuzzleBlock2*>& cells) {
    if (cells.empty()) {
        return;
    }
    float minX = cells.front()->position.x;
    float maxX = minX;
    float maxY = cells.front()->position.y;
    for (const PuzzleBlock2* block : cells) {
        minX = std::min(minX, block->position.x);
        maxX = std::max(maxX, block->position.x);
        maxY = std::max(maxY, block->position.y);
    }
    // The number appears centred over the blocks at the height of the topmost one, and its value
    // is how many there are.
    showScore({(minX + maxX) / 2, maxY}, static_cast<int>(cells.size()));
}

void PuzzleBoard2::rouletteBlockBurst(PuzzleBlock2& block) {
    showScore(block.position, 1);
    // Several roulette blocks can burst in one frame; the sound plays once per deleteBlocks pass,
    // which resets this flag.
    if (!rouletteSoundPlayed_) {
        rouletteSoundPlayed_ = true;
        playSound("SE_ER_1.mp3");
    }
}

void PuzzleBoard2::deleteBlocks(float dt) {
    rouletteSoundPlayed_ = false;
    // Falling blocks hit by a roulette are not in the Vanishing state, so the grid loop below
    // passes them by and this call runs their animation.
    updateDropVanish(dt);
    for (int column = 0; column < kBoardSize; ++column) {
        for (int row = 0; row < kBoardSize; ++row) {
            PuzzleBlock2* block = grid_[row][column];
            if (block != nullptr && block->state == BlockState::Vanishing && block->vanishAnimation(dt)) {
                deleteBlock(block);
            }
        }
    }
}

void PuzzleBoard2::updateDropVanish(float dt) {
    // Works on a copy because deleteBlock takes entries out of rouletteFalling_. The test below
    // skips blocks that left the list during this loop, before their pointer is used.
    std::vector<PuzzleBlock2*> marked = rouletteFalling_;
    for (PuzzleBlock2* block : marked) {
        if (std::find(rouletteFalling_.begin(), rouletteFalling_.end(), block) == rouletteFalling_.end()) {
            continue;
        }
        if (block->vanishAnimation(dt)) {
            deleteBlock(block);
        }
    }
}

void PuzzleBoard2::setDropBlock() {
    for (int column = 0; column < kBoardSize; ++column) {
        if (!refillNeeded_[column]) {
            continue;
        }
        bool crossed = dogsRunning_ && std::any_of(dogs_.begin(), dogs_.end(), [&](const RunningDog& dog) {
                           return dog.column == column;
                       });
        if (crossed) {
            // The flag stays set, so the column is refilled after the dog has gone through it.
            continue;
        }
        refillNeeded_[column] = false;
        // A column has at most one group: new gaps extend a falling one instead of starting
        // another.
        if (drops_[column]) {
            addDropBlock(column);
        } else {
            createDropBlocks(column);
        }
    }
}

PuzzleBlock2* PuzzleBoard2::makeFallingBlock(int column, float y, bool cannotFlick) {
    PuzzleBlock2* block = adopt(makeBlock(selector_.selectBlockType(), true));
    block->setBlockPosition({cellCentre(column), y});
    block->column = column;
    block->row = static_cast<int>((y + kHalfCell) / kCellSize);
    block->state = BlockState::Dropping;
    if (cannotFlick) {
        block->canFlick = false;
    }
    return block;
}

void PuzzleBoard2::createDropBlocks(int column) {
    // Counts the blocks from the bottom up to the first gap; these need not move. With rows 0 to 2
    // filled, 3 and 4 empty and 5 and 6 filled, settled is 3 and empty is 2. The loop then takes j
    // from 3 to 8: the blocks of rows 5 and 6 join, and 7 and 8 become new blocks above the board.
    int settled = 0;
    bool vanishing = false;
    while (settled < kBoardSize && grid_[settled][column] != nullptr) {
        vanishing = vanishing || grid_[settled][column]->state == BlockState::Vanishing;
        ++settled;
    }
    int empty = 0;
    for (int row = 0; row < kBoardSize; ++row) {
        empty += grid_[row][column] == nullptr ? 1 : 0;
    }
    auto group = std::make_unique<DropBlocks>();
    group->column = column;
    int count = 0;
    for (int j = settled; j <= kBoardSize - 1 + empty; ++j) {
        float y = cellCentre(j);
        if (j < kBoardSize) {
            PuzzleBlock2* block = grid_[j][column];
            if (block == nullptr || block->state == BlockState::Vanishing) {
                // A vanishing block above the gap keeps its cell. When it is deleted the column is
                // flagged again and addDropBlock adds to this group.
                continue;
            }
            if (vanishing) {
                // A block vanishing below means this column will move again, so its blocks may not
                // be swapped yet.
                block->canFlick = false;
            }
            // Each member starts one stagger after the one below it, which pulls the column apart
            // as it falls.
            block->fallStart = static_cast<float>(count) * kFallStagger;
            group->members.push_back(block);
            // A block in the middle of a swap joins the group but keeps its cell and state until
            // the swap ends. The others leave the grid and take a cell again on landing.
            if (block->state != BlockState::Flicking) {
                block->state = BlockState::Dropping;
                setCell(column, j, nullptr);
            }
            ++count;
        } else {
            PuzzleBlock2* block = makeFallingBlock(column, y, vanishing);
            block->fallStart = static_cast<float>(count) * kFallStagger;
            group->members.push_back(block);
            ++count;
        }
    }
    // A full column yields no members, since the loop would run from 7 to 6. The group is dropped
    // and the flag was spent without effect.
    if (!group->members.empty()) {
        drops_[column] = std::move(group);
    }
}

void PuzzleBoard2::addDropBlock(int column) {
    DropBlocks& group = *drops_[column];
    int standing = 0;
    bool vanishing = false;
    for (int row = 0; row < kBoardSize; ++row) {
        PuzzleBlock2* block = grid_[row][column];
        // Members that have landed stand in cells but are still Dropping, so they are not counted
        // here.
        if (block != nullptr && block->state != BlockState::Dropping) {
            ++standing;
            vanishing = vanishing || block->state == BlockState::Vanishing;
        }
    }
    // Taken before older blocks are put in front, so it is the topmost member, on which new blocks
    // are stacked.
    PuzzleBlock2* last = group.members.empty() ? nullptr : group.members.back();
    int joined = 0;
    for (int row = standing; row < kBoardSize; ++row) {
        PuzzleBlock2* block = grid_[row][column];
        // A block being swapped joined the group already and stays in it once.
        if (block == nullptr || block->state == BlockState::Vanishing ||
            block->state == BlockState::Dropping || group.contains(block)) {
            continue;
        }
        block->landed = false;
        if (vanishing) {
            block->canFlick = false;
        }
        // Counted from the group's present clock, because the group has been falling for a while
        // already.
        block->fallStart = group.clock + static_cast<float>(joined) * kFallStagger;
        group.members.insert(group.members.begin(), block);
        if (block->state != BlockState::Flicking) {
            block->state = BlockState::Dropping;
            setCell(column, row, nullptr);
        }
        ++joined;
    }
    int added = 0;
    // With 4 blocks standing and 2 members one new block is made, as 7 - 4 is 3.
    while (static_cast<int>(group.members.size()) < kBoardSize - standing) {
        float y;
        float start;
        if (last == nullptr) {
            // Every member was taken out meanwhile: start the new blocks just above the board.
            y = 695.0f + kCellSize * static_cast<float>(added);
            start = group.clock + static_cast<float>(added) * kFallStagger;
        } else {
            // If the last member is already inside the board, new blocks begin just above it at
            // 695; otherwise they queue one cell above that member.
            y = last->position.y < kBoardPixels
                    ? 695.0f + kCellSize * static_cast<float>(added)
                    : last->position.y + kCellSize + kCellSize * static_cast<float>(added);
            start = last->fallStart + static_cast<float>(added + 1) * kFallStagger;
        }
        PuzzleBlock2* block = makeFallingBlock(column, y, vanishing);
        block->fallStart = start;
        group.members.push_back(block);
        ++added;
    }
}

void PuzzleBoard2::updateGroup(DropBlocks& group) {
    int column = group.column;
    // Assumed until a member is found that has not landed.
    group.finished = true;
    for (size_t index = 0; index < group.members.size(); ++index) {
        PuzzleBlock2* block = group.members[index];
        if (block->state == BlockState::Flicking) {
            // The swap moves this block, so the group neither shifts it nor waits for it.
            continue;
        }
        // A member turns Idle when its swap ends. It leaves its cell and starts falling afresh
        // from the present clock.
        if (block->state == BlockState::Idle) {
            if (isOnBoard(block->column, block->row) && grid_[block->row][block->column] == block) {
                setCell(block->column, block->row, nullptr);
            }
            block->state = BlockState::Dropping;
            block->fallStep = 0;
            block->fallStart = group.clock;
        }
        // A landed member loses its hold when the block beneath it is taken away. It falls again,
        // and the column is flagged because a gap has opened.
        if (block->landed) {
            bool supported =
                block->row == 0 || (isOnBoard(column, block->row - 1) && grid_[block->row - 1][column]);
            if (!supported) {
                block->landed = false;
                if (isOnBoard(column, block->row) && grid_[block->row][column] == block) {
                    setCell(column, block->row, nullptr);
                }
                refillNeeded_[column] = true;
                block->fallStart = group.clock;
            }
        }
        if (block->fallStart <= group.clock) {
            // A landed member sits in its cell; where the step below moves it elsewhere (the
            // catch-up can lift it above a member placed before it), it leaves that cell, so a
            // block never stands in two cells.
            int oldRow = block->row;
            bool inCell = isOnBoard(column, oldRow) && grid_[oldRow][column] == block;
            bool snapped = false;
            // The step grows from 5 to 25 pixels per call during the first 0.12 s after the
            // block's start; 0.06 s in, it is 15.
            block->fallStep = KestInterpolation::linear(group.clock - block->fallStart, 0, 0.12f, 5, 25);
            float y = block->position.y - block->fallStep;
            for (size_t before = 0; before < index; ++before) {
                const PuzzleBlock2* other = group.members[before];
                // Members earlier in the list go first. A block that would come too close to one
                // of them is set on top of it and begins again with the slow step.
                if (std::fabs(y - other->position.y) < kDropSpacing) {
                    y = other->position.y + kDropSpacing;
                    block->fallStep = 0;
                    block->fallStart = group.clock;
                    break;
                }
            }
            // Half a cell is added, so the number changes at cell centres: exactly on the centre
            // of row 3 it gives 4, and just below that centre 3. Reaching a row therefore means
            // having sunk past its centre, which is the moment to land there.
            int row = static_cast<int>((y + kHalfCell) / kCellSize);
            if (row == kBoardSize && grid_[kBoardSize - 1][column] != nullptr) {
                // The top cell is taken, so the step is undone and the block waits above the board
                // with its speed reset.
                y += block->fallStep;
                row = static_cast<int>((y + kHalfCell) / kCellSize);
                block->fallStart = group.clock;
            }
            if (row >= 1 && row <= kBoardSize - 1) {
                PuzzleBlock2* below = grid_[row - 1][column];
                // Past the centre of its row with a filled cell below: the block is set back on
                // the centre and takes the cell.
                if (below != nullptr && below != block && y < cellCentre(row)) {
                    y = cellCentre(row);
                    block->fallStep = 0;
                    setCell(column, row, block);
                    block->landed = true;
                    snapped = true;
                }
            } else if (row == 0 && y < kHalfCell) {
                // The bottom row has no cell below to test, so the floor itself stops the block.
                y = kHalfCell;
                setCell(column, 0, block);
                block->fallStep = 0;
                block->landed = true;
                snapped = true;
            }
            if (inCell && (!snapped || row != oldRow) && grid_[oldRow][column] == block) {
                setCell(column, oldRow, nullptr);
                if (!snapped) {
                    block->landed = false;
                }
            }
            block->row = row;
            block->setBlockPosition({block->position.x, y});
        }
        if (!block->landed) {
            group.finished = false;
        }
    }
}

void PuzzleBoard2::dropBlockUpdate(float dt) {
    for (int column = 0; column < kBoardSize; ++column) {
        if (drops_[column]) {
            updateGroup(*drops_[column]);
            // The clock stands still once all members have landed, as their starts are measured
            // against it.
            if (!drops_[column]->finished) {
                drops_[column]->clock += dt;
            }
        }
    }
    std::vector<std::unique_ptr<DropBlocks>> landed;
    for (int column = 0; column < kBoardSize; ++column) {
        if (!drops_[column]) {
            for (int row = 0; row < kBoardSize; ++row) {
                if (grid_[row][column] == nullptr) {
                    // Catches gaps that no deletion has flagged; setDropBlock fills them on its
                    // next run.
                    refillNeeded_[column] = true;
                }
            }
        } else if (drops_[column]->finished) {
            for (PuzzleBlock2* block : drops_[column]->members) {
                // A block marked by a roulette is not made Idle: updateDropVanish is still running
                // its end, and an Idle block could be touched or swapped.
                if (!block->rouletteVanish) {
                    block->state = BlockState::Idle;
                }
                block->landed = false;
                block->canFlick = true;
            }
            // The finished groups are moved aside first and searched afterwards. All columns that
            // landed in this frame are then at rest, so a line running across several of them is
            // found.
            landed.push_back(std::move(drops_[column]));
        }
    }
    for (const auto& group : landed) {
        decision_->didDropSarchDeleteBlock(*group);
    }
    if (decision_->deleteAllDropBlocks()) {
        // However many groups landed, their lines make one combo step.
        canCountToCombo();
    }
}

// ---------------------------------------------------------------------------------------------
// Combos and score

void PuzzleBoard2::playVanishSound() {
    if (feverOn_) {
        playSound("SE_ER_7.mp3");
    } else if (comboCount_ <= 4) {
        // Called before the combo is counted up, so a count of 0 plays number 2 and a count of 4
        // number 6, the same as the fixed sound beyond it.
        playSound("SE_ER_" + std::to_string(comboCount_ + 2) + ".mp3");
    } else {
        playSound("SE_ER_6.mp3");
    }
}

void PuzzleBoard2::canCountToCombo() {
    playVanishSound();
    if (feverOn_) {
        // Every combo step during a fever lengthens it by half a second.
        feverLength_ += 0.5f;
    }
    // After too long a pause the step is not counted, though it still restarts the idle timer
    // below.
    if (comboIdleTimer_ < comboIdleThreshold) {
        ++comboCount_;
        ++feverCounter_;
        if (owner_ != nullptr) {
            owner_->animationCombo(comboCount_);
        }
    }
    emit(BoardEventKind::ComboStep, -1, -1, comboCount_);
    // The gauge advances in any state as long as there is an owner; a full gauge asks for a rundog
    // block only in these two states.
    if (owner_ != nullptr && owner_->progressComboGauge() &&
        (state_ == BoardState::Main || state_ == BoardState::HappyBonus)) {
        rundogRequest_ = true;
        emit(BoardEventKind::RundogRequest);
    }
    comboIdleTimer_ = 0;
    // The selector picks the types of falling blocks, so it is kept informed of the combo.
    selector_.setComboCount(comboCount_);
}

void PuzzleBoard2::isEndCombo() {
    if (comboIdleTimer_ > comboIdleThreshold) {
        comboCount_ = 0;
        comboIdleTimer_ = 0;
        // The steps toward a fever must be consecutive, so a broken combo loses them as well.
        feverCounter_ = 0;
    }
}

void PuzzleBoard2::updateElapsedTimes(float dt) {
    // The pause is not counted before a combo has begun, while the dogs run or during the closing
    // bonus, so none of these can break a combo.
    if (comboCount_ >= 1 && !dogsRunning_ && state_ != BoardState::HappyBonus) {
        comboIdleTimer_ += dt;
    }
    if (feverOn_ && !dogsRunning_) {
        feverTimer_ += dt;
    }
}

void PuzzleBoard2::checkScore() {
    int count = vanishCount_ + specialVanishCount_;
    if (count >= 1 && owner_ != nullptr) {
        // The first step of a combo is passed as 0.
        owner_->addScore(count, comboCount_ - 1, feverOn_);
    }
}

// ---------------------------------------------------------------------------------------------
// Specials and bonus states

void PuzzleBoard2::vanishHyper(PuzzleBlock2* hyper) {
    static const int kNeighbours[8][2] = {{0, 1}, {0, -1}, {1, 0},  {-1, 0},
                                          {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    emit(BoardEventKind::Explosion, hyper->column, hyper->row);
    // Only the eight neighbours are cleared here; the caller makes the hyper block itself vanish.
    // A neighbour that is hyper too sets off its own blast through checkVanish.
    int column = hyper->column;
    int row = hyper->row;
    for (const auto& step : kNeighbours) {
        if (isOnBoard(column + step[0], row + step[1])) {
            checkVanish(grid_[row + step[1]][column + step[0]]);
        }
    }
}

void PuzzleBoard2::checkVanish(PuzzleBlock2* block) {
    // Leaves out empty cells, falling blocks, specials and blocks already going, so a block hit
    // from two sides counts once.
    if (block == nullptr || block->state == BlockState::Vanishing || block->state == BlockState::Dropping ||
        !block->isNormal()) {
        return;
    }
    if (block->hyper) {
        // Cleared before the blast; otherwise two hyper blocks side by side would set each other
        // off without end.
        block->hyper = false;
        vanishHyper(block);
    }
    vanishBlock(block);
    specialVanishCount_ += 1;
}

int PuzzleBoard2::selectRouletteDelete() {
    std::array<int, kColorCount> counts{};
    int total = 0;
    for (int row = 0; row < kBoardSize; ++row) {
        for (int column = 0; column < kBoardSize; ++column) {
            const PuzzleBlock2* block = grid_[row][column];
            if (block != nullptr && block->isNormal() && block->state != BlockState::Vanishing) {
                ++counts[static_cast<size_t>(block->type)];
                ++total;
            }
        }
    }
    for (const auto& group : drops_) {
        if (!group) {
            continue;
        }
        for (const PuzzleBlock2* block : group->members) {
            if (block->isNormal() && !block->rouletteVanish) {
                ++counts[static_cast<size_t>(block->type)];
                ++total;
            }
        }
    }
    std::array<bool, kColorCount> struck{};
    for (;;) {
        int color = static_cast<int>(engine::Random::next() % kColorCount);
        if (struck[static_cast<size_t>(color)]) {
            continue;
        }
        // A colour is accepted if it has at least the average number of blocks. The most frequent
        // colour cannot lie below the average, so the loop ends, and colours that failed are not
        // tried again.
        if (counts[static_cast<size_t>(color)] >= total / kColorCount) {
            return color;
        }
        struck[static_cast<size_t>(color)] = true;
    }
}

void PuzzleBoard2::rondamDelete(float) {
    PuzzleBlock2* tapped = rouletteBlock_;
    int color = selectRouletteDelete();
    int cleared = 0;
    for (int column = 0; column < kBoardSize; ++column) {
        for (int row = 0; row < kBoardSize; ++row) {
            PuzzleBlock2* block = grid_[row][column];
            // Blocks being swapped or already vanishing are left alone. A hyper blast below can
            // also take blocks of the colour before the loop reaches them; those are not counted
            // in cleared.
            if (block != nullptr && block->state == BlockState::Idle && block->type == color) {
                block->setRouletteVanish();
                vanishBlock(block);
                if (block->hyper) {
                    vanishHyper(block);
                }
                ++cleared;
            }
        }
    }
    for (const auto& group : drops_) {
        if (!group) {
            continue;
        }
        for (PuzzleBlock2* block : group->members) {
            // A block already marked by an earlier roulette is in the list once and stays so.
            if (block->type == color && !block->rouletteVanish) {
                // Falling blocks stay in their group and are only marked. updateDropVanish plays
                // their end from this list.
                block->setRouletteVanish();
                block->setGameBord(this);
                rouletteFalling_.push_back(block);
            }
        }
    }
    // The count is set, not added to, and grows with the square: 6 cleared blocks give 36.
    specialVanishCount_ = cleared * cleared;
    if (tapped != nullptr) {
        // The tapped block takes on the chosen colour, so its burst has that colour. The cell
        // tables must follow, or the special bit would remain set.
        tapped->type = color;
        refreshCell(tapped);
        tapped->setRouletteVanish();
        vanishBlock(tapped);
    }
    emit(BoardEventKind::RouletteFired, tapped ? tapped->column : -1, tapped ? tapped->row : -1, color,
         cleared);
    canCountToCombo();
    rouletteTapped_ = false;
    // The tapped block is spent: the next roulette block may be tapped.
    rouletteBlock_ = nullptr;
}

void PuzzleBoard2::dogsSweep(RunningDog& dog, bool& soundPlayed) {
    int column = dog.column;
    if (DropBlocks* group = drops_[column].get()) {
        // Collected first, because destroyBlock removes members from the list being walked.
        std::vector<PuzzleBlock2*> taken;
        for (PuzzleBlock2* block : group->members) {
            if (block->position.y > dog.y && block->isNormal() && !block->rouletteVanish) {
                taken.push_back(block);
            }
        }
        for (PuzzleBlock2* block : taken) {
            // Falling blocks are freed at once without a vanish animation; the blocks in cells
            // below get one.
            destroyBlock(block);
            specialVanishCount_ += 5;
            soundPlayed = true;
        }
        if (drops_[column] && drops_[column]->members.empty()) {
            // Without its empty group the column gets a fresh one from createDropBlocks after the
            // run.
            drops_[column].reset();
        }
    }
    for (int row = 0; row < kBoardSize; ++row) {
        PuzzleBlock2* block = grid_[row][column];
        // The dog moves from the top down, so what lies above it has been passed. Specials stay
        // where they are.
        if (block == nullptr || block->position.y <= dog.y || !block->isNormal() ||
            block->state == BlockState::Vanishing) {
            continue;
        }
        if (block->hyper) {
            vanishHyper(block);
            canCountToCombo();
        }
        vanishBlock(block);
        specialVanishCount_ += 5;
        soundPlayed = true;
    }
}

void PuzzleBoard2::blackDog(float dt) {
    if (!dogsRunning_) {
        dogsRunning_ = true;
        if (dogBlock_ != nullptr) {
            vanishBlock(dogBlock_);
        }
        // The -1 entries match no column, so the search below compares only with columns already
        // drawn and the three come out different.
        std::array<int, 3> columns{-1, -1, -1};
        for (size_t i = 0; i < columns.size(); ++i) {
            int column = static_cast<int>(engine::Random::next() % kBoardSize);
            while (std::find(columns.begin(), columns.end(), column) != columns.end()) {
                column = static_cast<int>(engine::Random::next() % kBoardSize);
            }
            columns[i] = column;
            dogs_[i] = {column, kBoardPixels, 0, true};
        }
        emit(BoardEventKind::DogsRun, -1, -1, columns[0], columns[1], columns[2]);
        playSound("SE_21.mp3");
    }
    if (dogRunTimer_ >= 0.3f) {
        if (!dogRunSound_) {
            dogRunSound_ = true;
            playSound("SE_PZ_6.mp3");
        }
        bool cleared = false;
        for (RunningDog& dog : dogs_) {
            // The dogs wait until 0.3 s and then cross the board in 0.8 s; at 0.7 s they are
            // halfway down.
            dog.y = KestInterpolation::linear(dogRunTimer_, 0.3f, 1.1f, kBoardPixels, 0);
            dogsSweep(dog, cleared);
        }
        if (cleared) {
            playSound("SE_ER_1.mp3");
        }
    }
    dogFrameTimer_ += dt;
    if (dogFrameTimer_ >= 0.1f) {
        dogFrameTimer_ = 0;
        for (RunningDog& dog : dogs_) {
            // Switches between the two running pictures, 0 and 1.
            dog.frame = 1 - dog.frame;
        }
    }
    if (dogRunTimer_ <= 1.1f) {
        dogRunTimer_ += dt;
        return;
    }
    mode_ = SpecialMode::None;
    for (RunningDog& dog : dogs_) {
        // These columns were held back by setDropBlock during the run and may refill from now on.
        refillNeeded_[static_cast<size_t>(dog.column)] = true;
        dog = RunningDog{};
    }
    dogsRunning_ = false;
    dogRunTimer_ = 0;
    dogFrameTimer_ = 0;
    dogRunSound_ = false;
    dogBlock_ = nullptr;
    // The whole run makes one combo step, apart from those that hyper blocks caused on the way.
    canCountToCombo();
}

void PuzzleBoard2::decisionItems(float dt) {
    if (!usedItem_.n2) {
        return;
    }
    // The timer needs 20 s before a request and starts over with it. While a splash block is still
    // outstanding the timer stops just past 20, so the next request follows as soon as that one is
    // done.
    if (splashTimer_ > 20.0f && splashLeft_ > 0 && !splashQueued_) {
        splashRequest_ = true;
        --splashLeft_;
        splashTimer_ = 0;
        splashQueued_ = true;
        emit(BoardEventKind::SplashRequest);
    } else if (splashTimer_ <= 20.0f) {
        splashTimer_ += dt;
    }
}

void PuzzleBoard2::splashAllReplaceBlock() {
    setAllNomalBlockDispFrame(3);
    setBoardState(BoardState::Splash);
}

// The board drops away: 903 pixels in 0.7 s.
void PuzzleBoard2::dropAway() {
    // Positions come from the cell and the time, not from the previous position, so nothing adds
    // up. At 0.35 s a block has dropped 451.5 pixels, and the limit stops it at 903.
    float fall = std::min(fallAwayTimer_, kFallAwaySeconds);
    for (int row = 0; row < kBoardSize; ++row) {
        for (int column = 0; column < kBoardSize; ++column) {
            if (PuzzleBlock2* block = grid_[row][column]) {
                block->setBlockPosition(
                    {block->position.x, cellCentre(row) - 903.0f * fall / kFallAwaySeconds});
            }
        }
    }
}

void PuzzleBoard2::splashUpdate(float dt) {
    // A roulette tapped while the board falls must not fire afterwards; its block is deleted
    // below.
    rouletteTapped_ = false;
    rouletteBlock_ = nullptr;
    efectUpdate(dt);
    dropAway();
    // The timer is reset at the end so that the next fall, here or in respaceUpdate, starts from
    // the top.
    if (fallAwayTimer_ < kFallAwaySeconds) {
        fallAwayTimer_ += dt;
        return;
    }
    deleteAllGridBlocks();
    int first = static_cast<int>(engine::Random::next() % kColorCount);
    int second = static_cast<int>(engine::Random::next() % kColorCount);
    while (second == first) {
        second = static_cast<int>(engine::Random::next() % kColorCount);
    }
    for (int column = 0; column < kBoardSize; ++column) {
        for (int row = 0; row < kBoardSize; ++row) {
            // A chessboard of two colours has no equal neighbours, so no line stands at the start.
            // Still, swapping a block with the one above can make three in a row, so moves are
            // plentiful.
            PuzzleBlock2* block = adopt(makeBlock((row + column) % 2 == 0 ? first : second, false));
            block->column = column;
            block->row = row;
            block->state = BlockState::Idle;
            addBlock(block);
        }
    }
    emit(BoardEventKind::SplashRepaint, -1, -1, first, second);
    mode_ = SpecialMode::None;
    splashBlock_ = nullptr;
    setBoardState(BoardState::Main);
    playSound("SE_22.mp3");
    fallAwayTimer_ = 0;
    // The grid was rebuilt, so the old hint cells no longer fit and the list is made anew.
    sarchVanishedBlosk();
    splashQueued_ = false;
}

void PuzzleBoard2::allReplaceBlock() {
    // The held block is about to be deleted, so it is let go before the board falls.
    touched_ = nullptr;
    for (auto& block : blocks_) {
        if (block->isNormal()) {
            block->setDispFrame(2);
        }
    }
    emit(BoardEventKind::Reshuffle);
    setBoardState(BoardState::Respace);
}

void PuzzleBoard2::respaceUpdate(float dt) {
    rouletteTapped_ = false;
    rouletteBlock_ = nullptr;
    efectUpdate(dt);
    dropAway();
    if (fallAwayTimer_ < kFallAwaySeconds) {
        fallAwayTimer_ += dt;
        return;
    }
    resetBoard();
    // The two roulette blocks come after createBoard, which has already settled on a table with a
    // move.
    setRouletteBlock(2);
    setBoardState(BoardState::Main);
    fallAwayTimer_ = 0;
}

void PuzzleBoard2::theWorldUpdate(float dt) {
    animationBlocks(dt);
    efectUpdate(dt);
    // Swaps are the only moves that run during the stop. Nothing vanishes or falls here, as
    // deleteBlocks and the drop steps are not called.
    frickUpdate(dt);
    if (!timeStopFinished) {
        canFrickBlock();
        return;
    }
    // After the stop has run out, swaps still under way are allowed to finish before the board is
    // searched.
    if (!isNoAction()) {
        return;
    }
    int count = decision_->sarchDeleteBlocksAll();
    if (count > 0) {
        canCountToCombo();
    }
    // Blocks found by the whole-board search count five each: 6 blocks give 30 before the specials
    // are added. The count is scored here and cleared, so mainUpdate does not score it again.
    specialVanishCount_ = 5 * count + decision_->vanishAllSpBlock();
    checkScore();
    specialVanishCount_ = 0;
    setBoardState(BoardState::Main);
    timeStopRequested = false;
    // The free swaps of the stop may have left no move even when nothing vanished.
    movesRecheck_ = true;
    if (owner_ != nullptr && owner_->isTimeOver()) {
        // Time may have run out during the stop; the owner is told now that the board is back in
        // Main.
        owner_->didTimeup();
    }
}

void PuzzleBoard2::canChangeFever() {
    // The fever starts with the fifth counted step of a combo.
    if (feverCounter_ > 4 && !feverOn_) {
        feverOn_ = true;
        if (owner_ != nullptr) {
            owner_->starFervae();
        }
        feverTimer_ = 0;
        playSound("Voice_9.mp3");
        emit(BoardEventKind::FeverOn);
    }
}

void PuzzleBoard2::isFinishedFever() {
    if (feverOn_ && feverTimer_ > feverLength_) {
        feverOn_ = false;
        // The counter goes back to zero, otherwise canChangeFever would start the next fever at
        // once. The length loses the extra time that combo steps had added.
        feverCounter_ = 0;
        feverLength_ = kFeverLength;
        feverTimer_ = 0;
        if (owner_ != nullptr) {
            owner_->endFervae();
        }
        emit(BoardEventKind::FeverOff);
    }
}

void PuzzleBoard2::changeEndsState() {
    bool wasFever = feverOn_;
    feverOn_ = false;
    feverCounter_ = 0;
    feverLength_ = kFeverLength;
    feverTimer_ = 0;
    if (owner_ != nullptr) {
        // The owner is told even if no fever was on; the event is sent only if there was one.
        owner_->endFervae();
    }
    if (wasFever) {
        emit(BoardEventKind::FeverOff);
    }
    for (auto& block : blocks_) {
        if (block->isNormal()) {
            // With the lock set updateAnimation returns early, so the face chosen here stays.
            block->setLockExpression(true);
            block->setDispFrame(2);
        }
    }
    setBoardState(sarchSpBlock() ? BoardState::HappyBonus : BoardState::Finish);
}

bool PuzzleBoard2::sarchSpBlock() const {
    // Splash blocks are not looked for, so one left over alone does not start the bonus.
    return getSpBlock(0) != nullptr || getSpBlock(Roulette) != nullptr || getSpBlock(Rundog) != nullptr;
}

// Kind 0 finds a hyper block; otherwise the kind is a special block type.
PuzzleBlock2* PuzzleBoard2::getSpBlock(int kind) const {
    // Goes row by row from the bottom, left to right, and returns the first match.
    for (int row = 0; row < kBoardSize; ++row) {
        for (int column = 0; column < kBoardSize; ++column) {
            PuzzleBlock2* block = grid_[row][column];
            if (block == nullptr) {
                continue;
            }
            if (kind == 0 ? (block->hyper && block->isNormal()) : block->type == kind) {
                return block;
            }
        }
    }
    return nullptr;
}

void PuzzleBoard2::vanishHappyBlock(float dt) {
    selector_.setBaseProbability(0.3f);
    // Set on each call because canCountToCombo passes the real combo count to the selector again.
    selector_.setComboCount(1);
    auto waitThen = [&](auto next) {
        // This function is called on idle frames only, so the 0.3 s are time at rest, with falls
        // and vanishings not counted.
        if (happyTimer_ > 0.3f) {
            next();
            happyTimer_ = 0;
        } else {
            happyTimer_ += dt;
        }
    };
    // Hyper blocks go first, then roulettes, then rundogs. The refills may bring new ones, so the
    // last phase looks again and returns to the first until none is left.
    switch (happyPhase_) {
    case 0:
        if (PuzzleBlock2* hyper = getSpBlock(0)) {
            vanishHyper(hyper);
            vanishBlock(hyper);
            canCountToCombo();
            // The vanishing block keeps the board busy, so the next call comes after it is gone
            // and the refill has landed.
            return;
        }
        waitThen([&] { happyPhase_ = 1; });
        break;
    case 1:
        if (PuzzleBlock2* roulette = getSpBlock(Roulette)) {
            // Set as a tap would set it, because rondamDelete reads the block from here.
            rouletteBlock_ = roulette;
            rouletteTapped_ = true;
            rondamDelete(dt);
            return;
        }
        waitThen([&] { happyPhase_ = 2; });
        break;
    default:
        if (PuzzleBlock2* rundog = getSpBlock(Rundog)) {
            // The mode alone starts the run: happyBounusUpdate calls blackDog while it is set, and
            // isNoAction is false until the dogs are through.
            mode_ = SpecialMode::Dogs;
            dogBlock_ = rundog;
            return;
        }
        waitThen([&] {
            if (sarchSpBlock()) {
                happyPhase_ = 0;
            } else {
                setBoardState(BoardState::Finish);
            }
        });
        break;
    }
}

void PuzzleBoard2::happyBounusUpdate(float dt) {
    animationBlocks(dt);
    efectUpdate(dt);
    // The bonus waits for two banners in turn, first the time-up logo and then its own, while idle
    // and burst animations go on.
    if (!timeUpLogoHidden) {
        return;
    }
    if (owner_ != nullptr) {
        owner_->showHappyLogo();
    }
    if (!happyLogoHidden) {
        return;
    }
    // Comes before the dog step, so a run chosen in this frame also begins in it. canChangeFever
    // is not called here, so no new fever starts.
    if (isNoAction()) {
        vanishHappyBlock(dt);
    }
    if (mode_ == SpecialMode::Dogs) {
        blackDog(dt);
    }
    deleteBlocks(dt);
    setDropBlock();
    dropBlockUpdate(dt);
    decision_->vanishAllSpBlock();
    isEndCombo();
    checkScore();
    isFinishedFever();
    updateElapsedTimes(dt);
    restVanishCount();
}

// ---------------------------------------------------------------------------------------------
// Move search

namespace {

// Board bits: bit 8 * column + row. Row 7 of each column stays clear, so a step along a column never
// wraps into the next one. Each function gives, for every cell, whether the cell one step that way
// is set (nothing outside the board is).
constexpr std::uint64_t kCells = 0x007F7F7F7F7F7F7FULL;
constexpr std::uint64_t fromAbove(std::uint64_t bits) {
    // Bit 8, row 0 of the next column, shifts down into the unused row 7 of this one, and the mask
    // removes it there.
    return (bits >> 1) & kCells;
}
constexpr std::uint64_t fromBelow(std::uint64_t bits) {
    // Row 6 shifts into the unused row 7 and is masked out, so the top row reaches no other
    // column.
    return (bits << 1) & kCells;
}
constexpr std::uint64_t fromRight(std::uint64_t bits) {
    // No mask is needed, as whole columns move and zeros come in for the last one.
    return bits >> 8;
}
constexpr std::uint64_t fromLeft(std::uint64_t bits) {
    // The last column moves into the top byte, which the mask clears.
    return (bits << 8) & kCells;
}

constexpr std::uint64_t fromStep(std::uint64_t bits, DIRECTION direction) {
    // The direction says where the neighbour lies; the bits themselves shift the other way.
    switch (direction) {
    case UP:
        return fromAbove(bits);
    case DOWN:
        return fromBelow(bits);
    case RIGHT:
        return fromRight(bits);
    default:
        return fromLeft(bits);
    }
}

// The first side the search probes across a move: right of a vertical one, above a horizontal one.
constexpr DIRECTION firstSide(DIRECTION direction) {
    return isVertical(direction) ? RIGHT : UP;
}
constexpr DIRECTION secondSide(DIRECTION direction) {
    return isVertical(direction) ? LEFT : DOWN;
}

constexpr std::uint64_t majority(std::uint64_t a, std::uint64_t b, std::uint64_t c) {
    // Set where at least two of the three inputs are set.
    return (a & b) | (a & c) | (b & c);
}

// The blocks of one colour that give a hint moving in `direction`: either the neighbour that way has
// the colour too and the pair finds one more block of it where it slides to (three steps on, or
// beside the cell two steps on), or the block alone finds two where it moves to (two steps on, or
// beside the cell one step on).
constexpr std::uint64_t hintsOf(std::uint64_t colour, DIRECTION direction) {
    const std::uint64_t one = fromStep(colour, direction);
    const std::uint64_t two = fromStep(one, direction);
    const std::uint64_t three = fromStep(two, direction);
    const DIRECTION first = firstSide(direction);
    const DIRECTION second = secondSide(direction);
    // Example moving up in one column: the colour in rows 0, 1 and 3 makes row 0 a hint, because
    // the pair sliding up one row would meet the block in row 3.
    const std::uint64_t pair = one & (three | fromStep(two, first) | fromStep(two, second));
    // Example moving up: a block at column 2, row 0 with its colour at columns 1 and 3 of row 1
    // completes that row. Cells whose neighbour has the same colour are left to the pair case.
    const std::uint64_t single = ~one & majority(two, fromStep(one, first), fromStep(one, second));
    return colour & (pair | single);
}

// Whether one swap brings a block of this colour into a cell whose other two cells of some line of
// three already hold the colour, the block coming from a neighbour outside that line.
constexpr bool colourHasMove(std::uint64_t colour) {
    const std::uint64_t right = fromRight(colour);
    const std::uint64_t left = fromLeft(colour);
    const std::uint64_t above = fromAbove(colour);
    const std::uint64_t below = fromBelow(colour);
    const std::uint64_t vertical = above | below;
    const std::uint64_t horizontal = right | left;
    // Lines along a row: the empty cell at the left end, in the middle, at the right end.
    std::uint64_t moves = right & fromRight(right) & (left | vertical);
    // Example: the colour in columns 2 and 4 of a row, and above or below column 3. The target
    // cell is not tested for the colour itself; if it has it, a finished line already stands
    // there.
    moves |= right & left & vertical;
    moves |= left & fromLeft(left) & (right | vertical);
    // Lines along a column: the empty cell at the top, in the middle, at the bottom.
    moves |= below & fromBelow(below) & (above | horizontal);
    moves |= above & below & horizontal;
    moves |= above & fromAbove(above) & (below | horizontal);
    return moves != 0;
}

constexpr DIRECTION kSearchOrder[4] = {UP, DOWN, RIGHT, LEFT};

} // namespace

// The hints in the order column, row, then up, down, right, left; the cells of each: the block
// found on along the move, the sides found (first side first), then the moving pair (lower or left
// one first for a vertical move, the neighbour first for a horizontal one) or the lone block.
bool PuzzleBoard2::sarchVanishedBlosk() {
    // A hint still showing goes with the candidates it belongs to.
    resetHints();
    candidates_.clear();
    std::uint64_t hints[4] = {};
    for (std::uint64_t colour : colourBits_) {
        for (int d = 0; d < 4; ++d) {
            // The colours can share one mask per direction, since a cell holds one type and that
            // type is read back from the table below.
            hints[d] |= hintsOf(colour, kSearchOrder[d]);
        }
    }
    const std::int8_t* types = cellTypes_.data();
    // Takes the lowest set bit and then clears it, which visits the cells column by column from
    // the bottom up.
    for (std::uint64_t any = hints[0] | hints[1] | hints[2] | hints[3]; any != 0; any &= any - 1) {
        // Bit 19 splits into column 2 and row 3. The loop condition keeps zero away, for which
        // this builtin has no defined result.
        const int bit = __builtin_ctzll(any);
        const int column = bit >> 3;
        const int row = bit & 7;
        const int type = types[paddedIndex(column, row)];
        for (int d = 0; d < 4; ++d) {
            if ((hints[d] >> bit & 1) == 0) {
                continue;
            }
            const DIRECTION direction = kSearchOrder[d];
            const Cell along{columnStep(direction), rowStep(direction)};
            const Cell across{columnStep(firstSide(direction)), rowStep(firstSide(direction))};
            const Cell next{column + along.column, row + along.row};
            // The masks do not tell which of the two cases gave the hint, so the neighbour is
            // compared again.
            const bool pair = types[paddedIndex(next.column, next.row)] == type;
            // The cell the moving block arrives in.
            const Cell arrival = pair ? Cell{next.column + along.column, next.row + along.row} : next;
            // The three cells around the arrival cell, without the one the block comes from. They
            // may lie one step outside the board, where the table holds -2 and matches no colour.
            const Cell cells[3] = {{arrival.column + along.column, arrival.row + along.row},
                                   {arrival.column + across.column, arrival.row + across.row},
                                   {arrival.column - across.column, arrival.row - across.row}};
            HintCandidate& found = candidates_.add();
            for (const Cell& cell : cells) {
                if (types[paddedIndex(cell.column, cell.row)] == type) {
                    found.push_back(cell);
                }
            }
            if (!pair) {
                found.push_back({column, row});
            } else if (isVertical(direction)) {
                found.push_back({column, row});
                found.push_back(next);
            } else {
                found.push_back(next);
                found.push_back({column, row});
            }
        }
    }
    // A special block counts as a move even without a hint, since tapping it changes the board.
    return specialBits_ != 0 || !candidates_.empty();
}

bool PuzzleBoard2::hasAnyMove() const {
    // Answers yes or no from the bits alone and leaves the candidates and a hint on show
    // untouched, unlike sarchVanishedBlosk.
    if (specialBits_ != 0) {
        return true;
    }
    for (std::uint64_t colour : colourBits_) {
        if (colourHasMove(colour)) {
            return true;
        }
    }
    return false;
}

} // namespace tk::puzzle
