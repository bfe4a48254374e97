#pragma once
// What the board asks of the screen that owns it (the play screen, or the simulator's stand-in).

#include "engine/base/Geometry.h"

namespace tk::puzzle {

class PuzzleBoardOwner {
public:
    virtual ~PuzzleBoardOwner() = default;
    virtual void addScore(int count, int combo, bool fever) = 0;
    virtual void animationCombo(int combo) = 0;
    // True when the combo gauge was full (it is then emptied).
    virtual bool progressComboGauge() = 0;
    virtual void starFervae() = 0;
    virtual void endFervae() = 0;
    virtual void showScore(engine::Vec2 boardPoint, int value) = 0;
    virtual void startTimeStopUsingItem() = 0;
    virtual void didTimeup() = 0;
    virtual bool isTimeOver() const = 0;
    virtual void showExtendsDialog() = 0;
    virtual void showHappyLogo() = 0;
    virtual void saveGameResult() = 0;
    // The board is finished: the owner stops calling updateBoard.
    virtual void stopBoardUpdate() = 0;
};

// Things that happened on the board, for the simulator's log and tests. Optional.
enum class BoardEventKind {
    Vanish,          // a block started vanishing (column, row, type)
    HyperRequest,    // the next normal block will be hyper
    RouletteRequest, // the next block will be a roulette block
    RundogRequest,
    SplashRequest,
    HyperMade,     // a new block became hyper (column, row, type)
    SpecialMade,   // a special block was created (type)
    Explosion,     // a hyper block exploded (column, row)
    RouletteFired, // a roulette block was activated (value = colour chosen, extra = cleared count)
    DogsRun,       // the dogs started (value, extra, third = columns)
    SplashRepaint, // the board was repainted (value, extra = colours)
    Reshuffle,     // no move left: the board falls away and is rebuilt
    ComboStep,     // a combo step was counted (value = combo count after the step)
    FeverOn,
    FeverOff,
    StateChange,  // value = new BoardState
    SwapStarted,  // (column, row, value = direction)
    SwapReturned, // the swap made no line and slid back
};

struct BoardEvent {
    BoardEventKind kind;
    int column = -1;
    int row = -1;
    int value = 0;
    int extra = 0;
    int third = 0;
};

class PuzzleBoardObserver {
public:
    virtual ~PuzzleBoardObserver() = default;
    virtual void onBoardEvent(const BoardEvent& event) = 0;
};

} // namespace tk::puzzle
