#pragma once
// The flickering light strip that frames the board during fever: two rows of tiles of two frames,
// one row shown at a time.

#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"

#include <vector>

class SplineEffect : public engine::Layer {
public:
    static engine::RefPtr<SplineEffect> create(int vertical, float length);
    // Tiles of each frame that cover the length: whole part of (length / tile) + 2.
    static int tileCount(float length, float tileSize);
    bool initWithLength(int vertical, float length);
    // Swaps which row of tiles is visible.
    void updateSprites(float dt);

    const std::vector<engine::RefPtr<engine::Sprite>>& firstTiles() const { return first_; }
    const std::vector<engine::RefPtr<engine::Sprite>>& secondTiles() const { return second_; }

private:
    std::vector<engine::RefPtr<engine::Sprite>> first_;
    std::vector<engine::RefPtr<engine::Sprite>> second_;
    bool toggle_ = false;
};
