/*
 * Starts ready-made show and hide animations on a node and returns without waiting for them. The
 * showing ones first put the node into its starting state and then animate it to rest; the hiding
 * ones start from its present state and do not remove it afterwards. A null node is ignored.
 */
#include "app/kit/AnimationManager.h"

#include "engine/action/ActionEase.h"
#include "engine/action/ActionIntervals.h"
#include "engine/scene/Node.h"

using namespace engine;

RefPtr<AnimationManager> AnimationManager::create() {
    return makeRef<AnimationManager>();
}

void AnimationManager::setFadeOutAnimation(Node* node) {
    if (!node) {
        return;
    }
    node->runAction(Spawn::create({EaseBackIn::create(ScaleTo::create(0.2f, 0.0f)),
                                   EaseExponentialOut::create(FadeOut::create(0.2f))}));
}

void AnimationManager::setFadeInMoveAnimation(Node* node, float duration, float dx, float dy) {
    if (!node) {
        return;
    }
    // The present position becomes the destination, so call this with the node at rest: from (100,
    // 200) with dx 50 it starts at (150, 200) and returns.
    const Vec2 home = node->getPosition();
    node->setPosition(home + Vec2(dx, dy));
    node->setOpacity(0);
    node->runAction(Spawn::create({EaseExponentialOut::create(MoveTo::create(duration, home)),
                                   EaseExponentialOut::create(FadeIn::create(duration))}));
}

void AnimationManager::setSlideInAnimation(Node* node, float duration, float dx, float dy) {
    if (!node) {
        return;
    }
    const Vec2 home = node->getPosition();
    node->setPosition(home + Vec2(dx, dy));
    node->runAction(EaseExponentialOut::create(MoveTo::create(duration, home)));
}

void AnimationManager::setSlideOutAnimation(Node* node, float duration, float dx, float dy) {
    if (!node) {
        return;
    }
    // Here the offset is the distance travelled, not the starting displacement as in
    // setSlideInAnimation.
    node->runAction(EaseBackIn::create(MoveBy::create(duration, Vec2(dx, dy))));
}

void AnimationManager::setOptionInAnimation(Node* node, float duration) {
    if (!node) {
        return;
    }
    // Scaling works about the anchor, so the node grows out of its lower left corner.
    node->setAnchorPoint(Vec2(0, 0));
    node->setScale(0);
    node->runAction(EaseBackOut::create(ScaleTo::create(duration, 1.0f)));
}

void AnimationManager::setOptionOutAnimation(Node* node, float duration) {
    if (!node) {
        return;
    }
    node->setAnchorPoint(Vec2(0, 0));
    node->runAction(EaseBackIn::create(ScaleTo::create(duration, 0.0f)));
}
