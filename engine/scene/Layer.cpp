#include "engine/scene/Layer.h"

#include "engine/runtime/Director.h"

namespace engine {

RefPtr<Layer> Layer::create() {
    RefPtr<Layer> layer = makeRef<Layer>();
    return layer->init() ? layer : nullptr;
}

bool Layer::init() {
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

Layer::~Layer() {
    // Normally undone by onExit; a layer dying on stage must not stay registered.
    if (Director* director = Director::peekInstance()) {
        if (touchRegistered_) {
            director->getTouchDispatcher()->removeDelegate(this);
        }
        if (keypadRegistered_) {
            director->getKeypadDispatcher()->removeDelegate(this);
        }
    }
}

void Layer::registerWithTouchDispatcher() {
    Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, touchPriority_,
                                                                       swallowsTouches_);
    touchRegistered_ = true;
}

void Layer::unregisterFromTouchDispatcher() {
    if (touchRegistered_) {
        Director::getInstance()->getTouchDispatcher()->removeDelegate(this);
        touchRegistered_ = false;
    }
}

void Layer::setTouchEnabled(bool enabled) {
    if (touchEnabled_ == enabled) {
        return;
    }
    touchEnabled_ = enabled;
    if (!isRunning()) {
        return;
    }
    if (enabled) {
        registerWithTouchDispatcher();
    } else {
        // A finger still down on the layer ends for it as cancelled.
        if (touchRegistered_) {
            RefPtr<Layer> keep(this);
            Director::getInstance()->getTouchDispatcher()->cancelTouchesOf(this);
        }
        unregisterFromTouchDispatcher();
    }
}

void Layer::setTouchPriority(int priority) {
    if (touchPriority_ == priority) {
        return;
    }
    touchPriority_ = priority;
    // Registering again updates the registration: the touches it holds and its place among equal
    // priorities stay.
    if (touchEnabled_ && isRunning()) {
        registerWithTouchDispatcher();
    }
}

void Layer::setSwallowsTouches(bool swallows) {
    if (swallowsTouches_ == swallows) {
        return;
    }
    swallowsTouches_ = swallows;
    if (touchEnabled_ && isRunning()) {
        registerWithTouchDispatcher();
    }
}

void Layer::setKeypadEnabled(bool enabled) {
    if (keypadEnabled_ == enabled) {
        return;
    }
    keypadEnabled_ = enabled;
    if (!isRunning()) {
        return;
    }
    KeypadDispatcher* keypad = Director::getInstance()->getKeypadDispatcher();
    if (enabled) {
        keypad->addDelegate(this);
        keypadRegistered_ = true;
    } else {
        keypad->removeDelegate(this);
        keypadRegistered_ = false;
    }
}

// A touch-enabled layer that does not override the handlers claims every touch (and swallows it,
// by default): it blocks what lies below.
bool Layer::onTouchBegan(Touch*) {
    return true;
}
void Layer::onTouchMoved(Touch*) {}
void Layer::onTouchEnded(Touch*) {}
void Layer::onTouchCancelled(Touch*) {}

void Layer::onEnter() {
    Director* director = Director::getInstance();
    if (touchEnabled_ && !touchRegistered_) {
        registerWithTouchDispatcher();
    }
    if (keypadEnabled_ && !keypadRegistered_) {
        director->getKeypadDispatcher()->addDelegate(this);
        keypadRegistered_ = true;
    }
    Node::onEnter();
}

void Layer::onExit() {
    unregisterFromTouchDispatcher();
    if (keypadRegistered_) {
        Director::getInstance()->getKeypadDispatcher()->removeDelegate(this);
        keypadRegistered_ = false;
    }
    Node::onExit();
}

} // namespace engine
