/*
 * Advances a vanish burst through its frames and builds the picture names for them. The ids come
 * from one counter shared by all effects, so each new effect gets the next number.
 */
#include "puzzle/VanishBlockEfect.h"

namespace tk::puzzle {

namespace {
std::uint64_t nextEffectId = 1;
}

EfectData::EfectData() : id(nextEffectId++) {}

bool VanishBlockEfect::update(float dt) {
    // At most one frame is advanced per call, even after a long dt. Frame 2 is due once the timer
    // has passed 0.10.
    if (timer > static_cast<float>(frameIndex) * kFrameSeconds && frameIndex < kFrameCount) {
        shownFrame = frameIndex;
        ++frameIndex;
    }
    if (timer > kLifeSeconds) {
        return true;
    }
    timer += dt;
    return false;
}

std::string VanishBlockEfect::prefixForType(int blockType) {
    static const char* const kPrefixes[] = {
        "popEffect_Blue",  "popEffect_Brown", "popEffect_Pink",    "popEffect_Yellow",
        "popEffect_Green", "popEffect_White", "popEffect_Hotpink", "",
        "popEffect_Black", "popEffect_Paint"};
    if (blockType < 0 || blockType > 9) {
        return "";
    }
    return kPrefixes[blockType];
}

std::string VanishBlockEfect::frameName(int blockType, int index) {
    return prefixForType(blockType) + "_0" + std::to_string(index) + ".png";
}

} // namespace tk::puzzle
