#pragma once
// A handler of single touches. Answering true at the begin claims the touch: the handler alone
// (among those after it, when it swallows) then receives its moves and its end or cancel.

namespace engine {

class Touch;

class TouchDelegate {
public:
    virtual ~TouchDelegate();
    virtual bool onTouchBegan(Touch* touch) {
        (void)touch;
        return false;
    }
    virtual void onTouchMoved(Touch* touch) { (void)touch; }
    virtual void onTouchEnded(Touch* touch) { (void)touch; }
    virtual void onTouchCancelled(Touch* touch) { (void)touch; }
};

} // namespace engine
