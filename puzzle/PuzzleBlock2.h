#pragma once
// One block of the board and its three special kinds. A block is plain data plus its own animation
// clocks; the board owns it and a view layer, when there is one, draws it from these fields.

#include "engine/base/Geometry.h"
#include "puzzle/PuzzleTypes.h"

#include <cstdint>

namespace tk::puzzle {

class PuzzleBoard2;

class PuzzleBlock2 {
public:
    PuzzleBlock2();
    explicit PuzzleBlock2(int type);
    virtual ~PuzzleBlock2();
    PuzzleBlock2(const PuzzleBlock2&) = delete;
    PuzzleBlock2& operator=(const PuzzleBlock2&) = delete;

    // Shows frame 0 or 1, chosen at random.
    virtual void rondmDispFrame();
    virtual void setDispFrame(int frame);
    // True once the block may be deleted.
    virtual bool vanishAnimation(float dt);
    virtual void updateAnimation(float dt);

    void setGameBord(PuzzleBoard2* board) { board_ = board; }
    void setBlockPosition(engine::Vec2 position);
    void setRouletteVanish();
    void setIsDispHint(bool shown) { hintShown = shown; }
    void setLockExpression(bool locked) { expressionLocked = locked; }
    bool isNormal() const { return isNormalType(type); }
    bool isSpecial() const { return isSpecialType(type); }

    // Live blocks of the whole process, to find leaks and double deletions.
    static long liveCount();

    std::uint64_t id;
    int type = -1;
    int column = -1;
    int row = -1;
    BlockState state = BlockState::Idle;
    bool hyper = false;
    bool rouletteVanish = false;
    bool hintShown = false;
    bool expressionLocked = false;
    bool canFlick = true;
    bool landed = false;
    float fallStep = 0;
    float fallStart = 0;
    engine::Vec2 position;

    // What the picture shows: the type's own picture until a frame is first set.
    int frame = 0;
    bool frameSet = false;
    float scale = 0.91f;
    std::uint8_t opacity = 0;
    bool backVisible = false;
    bool effectCreated = false;

    float idleTimer = 0;
    float idleInterval = 0;
    float vanishTimer = 0;
    float prePhaseTimer = 0;

    static constexpr float kSpriteScale = 0.91f;
    static constexpr float kVanishLength = 0.22f;
    static constexpr float kFirstPhase = 0.08f;
    static constexpr float kRoulettePrePhase = 0.5f;

protected:
    bool normalVanish(float dt);
    bool rouletteVanishStep(float dt);
    void createBurst(int effectType);

    PuzzleBoard2* board_ = nullptr;
};

// Cycles through the seven colours until it is tapped.
class RouletteBlock : public PuzzleBlock2 {
public:
    RouletteBlock();
    void updateAnimation(float dt) override;

    static constexpr float kFrameInterval = 0.06f;

private:
    float animationTimer_ = 0;
    int currentFrame_ = 0;
    int previousFrame_ = 0;
};

// Pulses between 0.91 and 1.0 once a second.
class RundogBlock : public PuzzleBlock2 {
public:
    RundogBlock();
    void updateAnimation(float dt) override;

private:
    float animationTimer_ = 0;
};

class SplashBlock : public PuzzleBlock2 {
public:
    SplashBlock();
    void updateAnimation(float dt) override;
    bool vanishAnimation(float dt) override;

private:
    float animationTimer_ = 0;
};

// The pulse shared by rundog and splash blocks: t in [0, 1].
float pulseScale(float t);

} // namespace tk::puzzle
