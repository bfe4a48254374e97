#pragma once
// The short burst drawn where a block vanishes: five frames 0.05 s apart, gone after 0.25 s. The
// board owns its running effects; a view layer draws them from these fields.

#include "engine/base/Geometry.h"

#include <cstdint>
#include <string>

namespace tk::puzzle {

class EfectData {
public:
    EfectData();
    virtual ~EfectData() = default;
    // True when finished.
    virtual bool update(float dt) = 0;
    void setPotion(engine::Vec2 point) { position = point; }

    std::uint64_t id;
    engine::Vec2 position;
};

class VanishBlockEfect : public EfectData {
public:
    explicit VanishBlockEfect(int blockType) : blockType(blockType) {}
    bool update(float dt) override;

    // "popEffect_Blue" ... "popEffect_Hotpink", "popEffect_Black" (rundog), "popEffect_Paint" (splash).
    static std::string prefixForType(int blockType);
    // Frame names prefix + "_0%d.png" for 0..4.
    static std::string frameName(int blockType, int index);

    static constexpr int kFrameCount = 5;
    static constexpr float kFrameSeconds = 0.05f;
    static constexpr float kLifeSeconds = 0.25f;

    int blockType;
    int frameIndex = 0; // the next frame to show
    int shownFrame = 0; // the frame on screen
    float timer = 0;
};

} // namespace tk::puzzle
