/*
 * Runs the clocks of single blocks: idle faces, the pulse or colour cycling of the specials, and
 * the vanishing that ends a block. The owner calls updateAnimation while a block lives and
 * vanishAnimation once it is to go, deleting the block when the latter returns true. Both write
 * the frame and scale fields that a view can draw. Bursts are handed to the board through board_,
 * so a block without a board vanishes without one.
 */
#include "puzzle/PuzzleBlock2.h"

#include "engine/base/Random.h"
#include "puzzle/KestInterpolation.h"
#include "puzzle/PuzzleBoard2.h"

namespace tk::puzzle {

namespace {
std::uint64_t nextBlockId = 1;
long liveBlocks = 0;
} // namespace

PuzzleBlock2::PuzzleBlock2() : id(nextBlockId++) {
    ++liveBlocks;
    // The first idle interval is drawn below 100 s and later ones below 10 s, so blocks made
    // together do not change faces in step.
    idleInterval = static_cast<float>(engine::Random::next() % 100000) / 1000.0f;
}

PuzzleBlock2::PuzzleBlock2(int blockType) : PuzzleBlock2() {
    type = blockType;
}

PuzzleBlock2::~PuzzleBlock2() {
    --liveBlocks;
}

long PuzzleBlock2::liveCount() {
    return liveBlocks;
}

void PuzzleBlock2::rondmDispFrame() {
    setDispFrame(static_cast<int>(engine::Random::next() % 2));
}

void PuzzleBlock2::setDispFrame(int shown) {
    frame = shown;
    frameSet = true;
}

// Above the board a block is invisible; it fades in between 688 and 602 and is opaque inside.
void PuzzleBlock2::setBlockPosition(engine::Vec2 point) {
    position = point;
    float y = point.y;
    if (y > 516 && y < 688) {
        // The ramp spans 516 to 688, so at 602 it has reached 127. The test below must come
        // second: it overrides the ramp for blocks inside the board. From 688 upwards the opacity
        // stays as it was.
        opacity = static_cast<std::uint8_t>(KestInterpolation::linear(y, 516, 688, 255, 0));
    }
    if (y < kBoardPixels) {
        opacity = 255;
    }
}

void PuzzleBlock2::setRouletteVanish() {
    rouletteVanish = true;
    setDispFrame(6);
}

void PuzzleBlock2::createBurst(int effectType) {
    if (board_ != nullptr) {
        board_->addVanishBurst(effectType, position);
    }
}

bool PuzzleBlock2::normalVanish(float dt) {
    float t = vanishTimer;
    // The timer is tested before dt is added, so the call that passes the length still returns
    // false and deletion waits for the next call.
    if (t > kVanishLength) {
        return true;
    }
    if (t < kFirstPhase) {
        scale = KestInterpolation::linear(t, 0, kFirstPhase, kSpriteScale, 1.0f);
        setDispFrame(t < 0.032f ? 1 : 2);
    } else {
        if (!effectCreated) {
            effectCreated = true;
            createBurst(type);
        }
        if (t > 0.16f) {
            setDispFrame(3);
        }
        scale = KestInterpolation::linear(t, kFirstPhase, kVanishLength, 1.0f, 0.3f);
    }
    vanishTimer += dt;
    return false;
}

bool PuzzleBlock2::rouletteVanishStep(float dt) {
    // The growth ends at 0.35 s and the scale then holds at 1.0 until 0.5 s. vanishTimer stands
    // still meanwhile, so the vanishing proper starts from zero.
    if (prePhaseTimer < kRoulettePrePhase) {
        setDispFrame(6);
        scale = KestInterpolation::linear(prePhaseTimer, 0, 0.35f, kSpriteScale, 1.0f);
        prePhaseTimer += dt;
        return false;
    }
    float t = vanishTimer;
    if (t > kVanishLength) {
        return true;
    }
    if (t < kFirstPhase) {
        scale = 1.0f;
        setDispFrame(t < 0.032f ? 1 : 2);
    } else {
        if (t > 0.16f && !effectCreated) {
            effectCreated = true;
            setDispFrame(3);
            createBurst(type);
            if (board_ != nullptr) {
                board_->rouletteBlockBurst(*this);
            }
        }
        scale = KestInterpolation::linear(t, kFirstPhase, kVanishLength, 1.0f, 0.3f);
    }
    vanishTimer += dt;
    return false;
}

bool PuzzleBlock2::vanishAnimation(float dt) {
    return rouletteVanish ? rouletteVanishStep(dt) : normalVanish(dt);
}

void PuzzleBlock2::updateAnimation(float dt) {
    if (hintShown || expressionLocked) {
        return;
    }
    idleTimer += dt;
    if (idleTimer > idleInterval) {
        setDispFrame(static_cast<int>(engine::Random::next() % 2));
        idleTimer = 0;
        idleInterval = static_cast<float>(engine::Random::next() % 10000) / 1000.0f;
    }
}

RouletteBlock::RouletteBlock() {
    type = Roulette;
}

void RouletteBlock::updateAnimation(float dt) {
    animationTimer_ += dt;
    if (animationTimer_ > kFrameInterval) {
        animationTimer_ = 0;
        int next = currentFrame_;
        // Draws again until the frame differs from the current one, so each change is visible.
        while (next == currentFrame_) {
            next = static_cast<int>(engine::Random::next() % 7);
        }
        previousFrame_ = currentFrame_;
        currentFrame_ = next;
        setDispFrame(next);
    }
}

float pulseScale(float t) {
    if (t < 0.5f) {
        return KestInterpolation::quadEase(t, 0, 0.5f, PuzzleBlock2::kSpriteScale, 1.0f);
    }
    return KestInterpolation::quadEase(t, 0.5f, 1.0f, 1.0f, PuzzleBlock2::kSpriteScale);
}

RundogBlock::RundogBlock() {
    type = Rundog;
}

void RundogBlock::updateAnimation(float dt) {
    animationTimer_ += dt;
    if (animationTimer_ > 1.0f) {
        // The remainder is dropped, which keeps the time given to pulseScale within 0 to 1.
        animationTimer_ = 0;
    }
    scale = pulseScale(animationTimer_);
}

SplashBlock::SplashBlock() {
    type = Splash;
}

void SplashBlock::updateAnimation(float dt) {
    animationTimer_ += dt;
    if (animationTimer_ > 1.0f) {
        animationTimer_ = 0;
    }
    scale = pulseScale(animationTimer_);
}

bool SplashBlock::vanishAnimation(float) {
    if (!effectCreated) {
        effectCreated = true;
        createBurst(Splash);
    }
    // Done on the first call: the burst belongs to the board and plays on after this block is
    // deleted.
    return true;
}

} // namespace tk::puzzle
