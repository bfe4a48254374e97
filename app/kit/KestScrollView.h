#pragma once
// A scroll view whose rows do not fire when the finger drags: once a single-finger drag really
// moves the list, every scroll-list menu inside its container is marked as moved, and their rows
// then ignore the lift of that touch.

#include "engine/ui/ScrollView.h"

class KestScrollView : public engine::ScrollView {
public:
    static engine::RefPtr<KestScrollView> create();
    static engine::RefPtr<KestScrollView> create(const engine::Size& viewSize,
                                                 engine::RefPtr<engine::Node> container = nullptr);

    // Marks every scroll-list menu below the node as moved.
    void setMovedFlag(engine::Node* node);
    bool isMovedOnce() const { return movedOnce_; }

    bool onTouchBegan(engine::Touch* touch) override;
    void onTouchMoved(engine::Touch* touch) override;
    void onTouchEnded(engine::Touch* touch) override;
    void onTouchCancelled(engine::Touch* touch) override;
    void onExit() override;

private:
    bool movedOnce_ = false;
    int touches_ = 0;
};
