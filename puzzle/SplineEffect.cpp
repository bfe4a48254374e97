/*
 * Builds a strip of light from tiles and makes it flicker. Every tile position holds two sprites,
 * one per picture, kept in two lists of equal length. updateSprites() shows one list, hides the
 * other and swaps them for the next call, so the caller's timing sets the flicker rate.
 */
#include "puzzle/SplineEffect.h"

engine::RefPtr<SplineEffect> SplineEffect::create(int vertical, float length) {
    engine::RefPtr<SplineEffect> effect(new SplineEffect());
    if (!effect->initWithLength(vertical, length)) {
        return nullptr;
    }
    return effect;
}

int SplineEffect::tileCount(float length, float tileSize) {
    if (tileSize <= 0) {
        return 2;
    }
    // A length of 602 with tiles of 100 gives 6 + 2 = 8 tiles, so the strip reaches past the end
    // instead of leaving a gap.
    return static_cast<int>(length / tileSize) + 2;
}

bool SplineEffect::initWithLength(int vertical, float length) {
    if (!engine::Layer::init()) {
        return false;
    }
    const char* firstName = vertical != 0 ? "fever_ver_1.png" : "fever_hor_1.png";
    const char* secondName = vertical != 0 ? "fever_ver_2.png" : "fever_hor_2.png";
    engine::RefPtr<engine::Sprite> probe = engine::Sprite::createWithSpriteFrameName(firstName);
    float tile = vertical != 0 ? probe->getContentSize().height : probe->getContentSize().width;
    int count = tileCount(length, tile);
    for (int i = 0; i < count; ++i) {
        engine::Vec2 at = vertical != 0 ? engine::Vec2(0, static_cast<float>(i) * tile)
                                        : engine::Vec2(static_cast<float>(i) * tile, 0);
        // The sprite that was measured for the tile size becomes the first tile.
        engine::RefPtr<engine::Sprite> one =
            i == 0 ? probe : engine::Sprite::createWithSpriteFrameName(firstName);
        engine::RefPtr<engine::Sprite> two = engine::Sprite::createWithSpriteFrameName(secondName);
        one->setPosition(at);
        two->setPosition(at);
        addChild(one.get());
        addChild(two.get());
        first_.push_back(one);
        second_.push_back(two);
    }
    float extent = tile * static_cast<float>(count);
    setContentSize(vertical != 0 ? engine::Size(44, extent) : engine::Size(extent, 44));
    return true;
}

void SplineEffect::updateSprites(float) {
    // toggle_ starts false, so the first call shows the second picture.
    bool showFirst = toggle_;
    for (auto& sprite : first_) {
        sprite->setVisible(showFirst);
    }
    for (auto& sprite : second_) {
        sprite->setVisible(!showFirst);
    }
    toggle_ = !toggle_;
}
