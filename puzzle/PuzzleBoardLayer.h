#pragma once
// The board's pictures: a 602 x 602 layer that owns the board model and, after each of its frames,
// brings the block sprites, their outlines and particles, the vanish bursts and the running dogs in
// line with it. The owning screen forwards its touches here in screen coordinates.

#include "engine/runtime/Touch.h"
#include "engine/scene/Layer.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "puzzle/PuzzleBoard2.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

class PuzzleBoardLayer : public engine::Layer {
public:
    static engine::RefPtr<PuzzleBoardLayer> create();
    // Pictures of a board that someone else owns and updates (the simulator's session).
    static engine::RefPtr<PuzzleBoardLayer> createForBoard(tk::puzzle::PuzzleBoard2& board);
    bool init() override;

    tk::puzzle::PuzzleBoard2& board() { return *boardPointer_; }
    // The board's frame, then the pictures.
    void updateBoard(float dt);
    // Brings the pictures in line with the board (also after the board was changed directly).
    void syncPictures();

    bool touchBegan(engine::Touch* touch);
    void touchMoved(engine::Touch* touch);
    void touchEnded(engine::Touch* touch);
    void touchCancelled(engine::Touch* touch);
    engine::Vec2 toBoard(engine::Vec2 screenPoint) const { return screenPoint - getPosition(); }

    // "Block_%d0.png" and the seven animation frames of a type (roulette: one per colour).
    static std::string frameName(int type, int frame);
    // What a block's sprite shows: its type's picture ("Block_06.png" for a roulette block,
    // "Block_76.png" for a rundog) until it is first given a frame, then that frame.
    static std::string pictureName(const tk::puzzle::PuzzleBlock2& block);
    size_t spriteCount() const { return blocks_.size(); }
    // The picture a block's sprite shows now; empty for a block without a sprite.
    std::string shownPicture(std::uint64_t blockId) const;

private:
    struct BlockPictures {
        engine::RefPtr<engine::Sprite> sprite;
        engine::RefPtr<engine::Sprite> back;
        engine::RefPtr<engine::ParticleSystem> particle;
        std::string shown;
        bool particleTried = false;
    };
    struct DogPictures {
        engine::RefPtr<engine::Sprite> sprite;
        engine::RefPtr<engine::ParticleSystem> trail;
        int frame = -1;
        bool shown = false;
    };
    void syncBlock(const tk::puzzle::PuzzleBlock2& block, BlockPictures& pictures);

    std::unique_ptr<tk::puzzle::PuzzleBoard2> board_;
    tk::puzzle::PuzzleBoard2* boardPointer_ = nullptr;
    std::map<std::uint64_t, BlockPictures> blocks_;
    std::map<std::uint64_t, std::pair<engine::RefPtr<engine::Sprite>, int>> effects_;
    std::array<DogPictures, 3> dogs_;
};
