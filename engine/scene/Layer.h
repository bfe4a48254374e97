#pragma once
// A full-screen node that can take touches and the device keys. With touch enabled it registers
// itself with the Director's TouchDispatcher while it is running (priority 0 and swallowing unless
// set otherwise); with keypad enabled it registers with the KeypadDispatcher likewise.

#include "engine/runtime/Keypad.h"
#include "engine/runtime/TouchDelegate.h"
#include "engine/scene/Node.h"

namespace engine {

class Layer : public Node, public TouchDelegate, public KeypadDelegate {
public:
    static RefPtr<Layer> create();
    bool init() override;
    ~Layer() override;

    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    void setTouchPriority(int priority);
    int getTouchPriority() const { return touchPriority_; }
    void setSwallowsTouches(bool swallows);
    bool isSwallowsTouches() const { return swallowsTouches_; }
    // Registers with the dispatcher as set up above; override to register differently.
    virtual void registerWithTouchDispatcher();
    void unregisterFromTouchDispatcher();

    void setKeypadEnabled(bool enabled);
    bool isKeypadEnabled() const { return keypadEnabled_; }

    // Unless overridden, a touch-enabled layer claims every touch: it blocks what lies below.
    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;
    void keyBackClicked() override {}
    void keyMenuClicked() override {}

    void onEnter() override;
    void onExit() override;

private:
    bool touchEnabled_ = false;
    bool touchRegistered_ = false;
    int touchPriority_ = 0;
    bool swallowsTouches_ = true;
    bool keypadEnabled_ = false;
    bool keypadRegistered_ = false;
};

} // namespace engine
