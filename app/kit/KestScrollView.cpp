/*
 * Counts the touches the scroll view has accepted and, when a lone finger first drags the list,
 * flags the menus in the container. The flag is raised during the move, before the lift, which is
 * when the menus read it.
 */
#include "app/kit/KestScrollView.h"

#include "app/kit/KestScrollMenu.h"

using namespace engine;

RefPtr<KestScrollView> KestScrollView::create() {
    return create(Size(200, 200));
}

RefPtr<KestScrollView> KestScrollView::create(const Size& viewSize, RefPtr<Node> container) {
    RefPtr<KestScrollView> view = makeRef<KestScrollView>();
    return view->initWithViewSize(viewSize, std::move(container)) ? view : nullptr;
}

void KestScrollView::setMovedFlag(Node* node) {
    if (!node) {
        return;
    }
    for (const RefPtr<Node>& child : node->getChildren()) {
        if (auto* menu = dynamic_cast<KestScrollMenu*>(child.get())) {
            menu->setMoved(true);
        }
        setMovedFlag(child.get());
    }
}

bool KestScrollView::onTouchBegan(Touch* touch) {
    if (!ScrollView::onTouchBegan(touch)) {
        return false;
    }
    // Reached only for accepted touches, so refused ones do not upset the count.
    movedOnce_ = false;
    ++touches_;
    return true;
}

void KestScrollView::onTouchMoved(Touch* touch) {
    ScrollView::onTouchMoved(touch);
    // movedOnce_ limits the tree walk to once per touch, and a second finger prevents it from
    // starting.
    if (isVisible() && isDragging() && !movedOnce_ && touches_ == 1 && isTouchMoved()) {
        movedOnce_ = true;
        setMovedFlag(getContainer());
    }
}

void KestScrollView::onTouchEnded(Touch* touch) {
    ScrollView::onTouchEnded(touch);
    // Stops at zero, since onExit() may have cleared the count before this touch ended.
    touches_ = touches_ > 0 ? touches_ - 1 : 0;
}

void KestScrollView::onTouchCancelled(Touch* touch) {
    ScrollView::onTouchCancelled(touch);
    touches_ = touches_ > 0 ? touches_ - 1 : 0;
}

void KestScrollView::onExit() {
    ScrollView::onExit();
    resetTouchState();
    touches_ = 0;
    movedOnce_ = false;
}
