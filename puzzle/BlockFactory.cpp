#include "puzzle/BlockFactory.h"

#include "engine/base/Random.h"
#include "puzzle/KestInterpolation.h"
#include "puzzle/PuzzleBoard2.h"

namespace tk::puzzle {

int BlockSelector::selectBlockType() {
    int forced = board_.getCreateBlockType();
    if (forced != 0) {
        return forced;
    }
    if (lastColor_ >= 0 &&
        static_cast<double>(engine::Random::next()) < static_cast<double>(currentProbability_) * 2147483648.0) {
        return lastColor_;
    }
    lastColor_ = static_cast<int>(engine::Random::next() % kColorCount);
    return lastColor_;
}

void BlockSelector::setComboCount(int combo) {
    currentProbability_ = KestInterpolation::sinEaseOut(static_cast<float>(combo), 1, 25, baseProbability_, 0);
}

void BlockFactory::setCreator(int type, std::unique_ptr<ICreator<PuzzleBlock2>> creator) {
    creators_[type] = std::move(creator);
}

std::unique_ptr<PuzzleBlock2> BlockFactory::createBlock(int type) {
    if (isSpecialType(type)) {
        auto found = creators_.find(type);
        if (found == creators_.end()) {
            return nullptr;
        }
        return found->second->create();
    }
    auto block = std::make_unique<PuzzleBlock2>(type);
    board_.setHyperBlock(block.get());
    return block;
}

} // namespace tk::puzzle
