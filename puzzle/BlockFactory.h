#pragma once
// Makes blocks: special kinds through registered creators, normal colours directly (a pending hyper
// request applies to them). BlockSelector decides the type of the next generated block.

#include "puzzle/DecisionBlock.h"
#include "puzzle/PuzzleBlock2.h"

#include <map>
#include <memory>

namespace tk::puzzle {

template <typename Base> class ICreator {
public:
    virtual ~ICreator() = default;
    virtual std::unique_ptr<Base> create() = 0;
};

template <typename Derived, typename Base> class DerivedCreator : public ICreator<Base> {
public:
    std::unique_ptr<Base> create() override { return std::make_unique<Derived>(); }
};

template <typename Derived> class BlockCreator : public DerivedCreator<Derived, PuzzleBlock2> {};

class ISelectBlocktType {
public:
    virtual ~ISelectBlocktType() = default;
    virtual int selectBlockType() = 0;
};

class BlockSelector : public ISelectBlocktType {
public:
    explicit BlockSelector(PuzzleBoard2& board) : board_(board) {}
    int selectBlockType() override;
    // Draws tables for a new board until one holds no line, exactly as setComboCount(1), then
    // selectBlockType for every cell (column by column, bottom to top) and isMach3Block would:
    // the same tables, the same random numbers used and the same last colour afterwards. A table
    // stops being looked at from its first line on; its remaining draws only advance the generator.
    void drawLineFreeTable(DecisionBlock::TypeTable& types);
    // The chance to repeat the last colour eases from the base at combo 1 to 0 at combo 25.
    void setComboCount(int combo);
    void setBaseProbability(float base) { baseProbability_ = base; }
    float baseProbability() const { return baseProbability_; }
    float currentProbability() const { return currentProbability_; }
    int lastColor() const { return lastColor_; }

private:
    // One table drawn without forced types: false as soon as it holds a line.
    bool drawFastTable(DecisionBlock::TypeTable& types);

    PuzzleBoard2& board_;
    int lastColor_ = -1;
    float baseProbability_ = 0.25f;
    float currentProbability_ = 0.25f;
};

class BlockFactory {
public:
    explicit BlockFactory(PuzzleBoard2& board) : board_(board) {}
    void setCreator(int type, std::unique_ptr<ICreator<PuzzleBlock2>> creator);
    std::unique_ptr<PuzzleBlock2> createBlock(int type);
    void setBlockSelecter(ISelectBlocktType* selector) { selector_ = selector; }

private:
    PuzzleBoard2& board_;
    std::map<int, std::unique_ptr<ICreator<PuzzleBlock2>>> creators_;
    ISelectBlocktType* selector_ = nullptr;
};

} // namespace tk::puzzle
