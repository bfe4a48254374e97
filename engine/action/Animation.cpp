/*
 * Plays a list of sprite frames on a Sprite over the normalised time of an interval action.
 * Starting resets the shown index and may save the sprite's frame, updates turn t into a frame
 * index, and stopping puts a saved frame back. Clones share one Animation instead of copying its
 * frames.
 */
#include "engine/action/Animation.h"

#include "engine/scene/Sprite.h"

#include <algorithm>
#include <cmath>

namespace engine {

RefPtr<Animation> Animation::createWithSpriteFrames(std::vector<RefPtr<SpriteFrame>> frames,
                                                    float delayPerUnit, unsigned loops) {
    RefPtr<Animation> animation = makeRef<Animation>();
    // Null entries are dropped first, so they take no time: getDuration() counts the frames in the
    // list.
    std::erase_if(frames, [](const RefPtr<SpriteFrame>& frame) { return !frame; });
    animation->frames_ = std::move(frames);
    animation->delayPerUnit_ = delayPerUnit < 0 ? 0 : delayPerUnit;
    animation->setLoops(loops);
    return animation;
}

// Needs a non-null animation, which create() checks. With 4 frames, a 0.1 s delay and 2 loops the
// action lasts 0.8 s.
Animate::Animate(RefPtr<Animation> animation)
    : ActionInterval(animation->getDuration() * static_cast<float>(animation->getLoops())),
      animation_(std::move(animation)) {}

RefPtr<Animate> Animate::create(RefPtr<Animation> animation) {
    return animation ? RefPtr<Animate>(new Animate(std::move(animation))) : nullptr;
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // No frame has index -1, so the first update sets one even when it is frame 0.
    shownIndex_ = -1;
    originalFrame_ = nullptr;
    if (auto* sprite = dynamic_cast<Sprite*>(target); sprite && animation_->getRestoreOriginalFrame()) {
        originalFrame_ = sprite->getSpriteFrame();
    }
}

void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(target_);
    const auto& frames = animation_->getFrames();
    if (!sprite || frames.empty()) {
        return;
    }
    auto count = static_cast<int>(frames.size());
    int index;
    if (t >= 1.0f) {
        index = count - 1;
    } else {
        // Position within the current loop; a frame shows from its start time for one delay.
        float loops = static_cast<float>(animation_->getLoops());
        float withinLoop = std::fmod(std::max(0.0f, t) * loops, 1.0f);
        // With 4 frames and 2 loops, t = 0.3 is 0.6 of the first loop, 0.6 * 4 = 2.4, so frame 2.
        // The small addend keeps a product just under a whole number from showing the previous
        // frame.
        index = std::min(count - 1, static_cast<int>(withinLoop * static_cast<float>(count) + 1e-4f));
    }
    if (index != shownIndex_) {
        shownIndex_ = index;
        sprite->setSpriteFrame(frames[static_cast<std::size_t>(index)]);
    }
}

void Animate::stop() {
    if (auto* sprite = dynamic_cast<Sprite*>(target_); sprite && originalFrame_) {
        sprite->setSpriteFrame(originalFrame_);
    }
    ActionInterval::stop();
}

RefPtr<Action> Animate::clone() const {
    return Animate::create(animation_);
}

} // namespace engine
