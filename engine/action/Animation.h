#pragma once
// Frame animation: an Animation is a list of sprite frames with a delay per frame; Animate plays it
// on a Sprite.

#include "engine/action/Action.h"
#include "engine/scene/SpriteFrame.h"

#include <vector>

namespace engine {

class Animation : public Ref {
public:
    // `loops` times through the frames (0 counts as 1).
    static RefPtr<Animation> createWithSpriteFrames(std::vector<RefPtr<SpriteFrame>> frames,
                                                    float delayPerUnit, unsigned loops = 1);
    void addSpriteFrame(RefPtr<SpriteFrame> frame) { frames_.push_back(std::move(frame)); }
    const std::vector<RefPtr<SpriteFrame>>& getFrames() const { return frames_; }
    float getDelayPerUnit() const { return delayPerUnit_; }
    void setDelayPerUnit(float delay) { delayPerUnit_ = delay; }
    unsigned getLoops() const { return loops_; }
    void setLoops(unsigned loops) { loops_ = loops < 1 ? 1 : loops; }
    // Whether the sprite gets its original frame back when the animation ends.
    void setRestoreOriginalFrame(bool restore) { restoreOriginalFrame_ = restore; }
    bool getRestoreOriginalFrame() const { return restoreOriginalFrame_; }
    // One pass through the frames.
    float getDuration() const { return delayPerUnit_ * static_cast<float>(frames_.size()); }

private:
    std::vector<RefPtr<SpriteFrame>> frames_;
    float delayPerUnit_ = 0;
    unsigned loops_ = 1;
    bool restoreOriginalFrame_ = false;
};

class Animate : public ActionInterval {
public:
    static RefPtr<Animate> create(RefPtr<Animation> animation);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    RefPtr<Action> clone() const override;
    Animation* getAnimation() const { return animation_.get(); }

protected:
    explicit Animate(RefPtr<Animation> animation);

    RefPtr<Animation> animation_;
    RefPtr<SpriteFrame> originalFrame_;
    int shownIndex_ = -1;
};

} // namespace engine
