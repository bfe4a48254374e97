/*
 * Puts one dimming layer with an animated icon over the running scene and takes it off again. The
 * static calls share a single instance kept in sharedInstance(): showing creates it on first use,
 * detaches it from its old parent, adds it to the current scene, starts the icon if asked to and
 * then matches the window size. Hiding detaches it and stops the icon but keeps the object for the
 * next showing. Hiding, pausing and layout calls read the holder directly, so they do not create a
 * layer.
 */
#include "app/kit/LoadingLayer.h"

#include "app/kit/LayerUtill.h"
#include "engine/action/Actions.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"

using namespace engine;

namespace {

RefPtr<LoadingLayer>& sharedInstance() {
    static RefPtr<LoadingLayer> instance;
    return instance;
}

constexpr const char* kIconFirst = "Icon_Loading1.png";
constexpr const char* kIconSecond = "Icon_Loading2.png";
constexpr int kAnimationTag = 0x10ad;

} // namespace

// The instance is stored only after initLoading succeeds. A failed start leaves the holder empty,
// so this call answers null and the next one tries again.
LoadingLayer* LoadingLayer::getInstance() {
    RefPtr<LoadingLayer>& instance = sharedInstance();
    if (!instance) {
        RefPtr<LoadingLayer> created(new LoadingLayer());
        if (created->initLoading()) {
            instance = created;
        }
    }
    return instance.get();
}

void LoadingLayer::destroyInstance() {
    RefPtr<LoadingLayer>& instance = sharedInstance();
    if (instance) {
        instance->stopAnimation();
        instance->removeFromParent();
    }
    instance = nullptr;
}

bool LoadingLayer::initLoading() {
    const Size window = Director::getInstance()->getWinSize();
    if (!initWithColor(Color4B{0, 0, 0, 80}, window.width, window.height)) {
        return false;
    }
    icon_ = Sprite::create(kIconFirst);
    addChild(icon_);
    firstFrame_ = icon_->getSpriteFrame();
    placeIcon();

    std::vector<RefPtr<SpriteFrame>> frames;
    for (const char* file : {kIconFirst, kIconSecond}) {
        if (RefPtr<Sprite> picture = Sprite::create(file)) {
            frames.push_back(picture->getSpriteFrame());
        }
    }
    iconAnimation_ =
        RepeatForever::create(Animate::create(Animation::createWithSpriteFrames(frames, kFrameSeconds)))
            .get();
    return true;
}

// The drop counts down from the middle, and a square window is treated as landscape. At 640 x 1136
// the icon sits at y = 568 - 380 = 188, at 1136 x 640 at y = 320 - 220 = 100.
void LoadingLayer::placeIcon() {
    const Size size = getContentSize();
    const bool landscape = size.width >= size.height;
    icon_->setPosition(size.width / 2,
                       size.height / 2 - (landscape ? kLandscapeIconDrop : kPortraitIconDrop));
}

bool LoadingLayer::isAnimating() const {
    return icon_ && icon_->getActionByTag(kAnimationTag) != nullptr;
}

void LoadingLayer::startAnimation() {
    if (!isAnimating()) {
        // iconAnimation_ serves as a template: each start runs a clone, tagged so that isAnimating
        // and stopAnimation can find it on the icon.
        RefPtr<Action> animation = iconAnimation_->clone();
        animation->setTag(kAnimationTag);
        icon_->runAction(animation);
    }
}

void LoadingLayer::stopAnimation() {
    if (icon_) {
        icon_->stopActionByTag(kAnimationTag);
        if (firstFrame_) {
            // The animation may stop on its second picture, so the first one is put back.
            icon_->setSpriteFrame(firstFrame_);
        }
    }
}

void LoadingLayer::showLoading(Node* node, bool animate) {
    LayerUtill::setEnableAllMenus(node, false);
    showLoadingLayer(animate);
}

void LoadingLayer::showLoading(const std::vector<Menu*>& menus, bool animate) {
    for (Menu* menu : menus) {
        if (menu) {
            menu->setEnabled(false);
        }
    }
    showLoadingLayer(animate);
}

void LoadingLayer::hideLoading(Node* node, bool enable) {
    LayerUtill::setEnableAllMenus(node, enable);
    hideLoadingLayer();
}

// Enables each menu in the list that is not null, whatever its state was before showLoading.
void LoadingLayer::hideLoading(const std::vector<Menu*>& menus) {
    for (Menu* menu : menus) {
        if (menu) {
            menu->setEnabled(true);
        }
    }
    hideLoadingLayer();
}

void LoadingLayer::showLoadingLayer(bool animate) {
    LoadingLayer* layer = getInstance();
    if (!layer) {
        return;
    }
    RefPtr<LoadingLayer> keep(layer);
    layer->removeFromParentAndCleanup(false);
    if (Scene* scene = Director::getInstance()->getRunningScene()) {
        scene->addChild(layer, kZOrder);
    }
    layer->setVisible(true);
    if (animate) {
        layer->startAnimation();
    }
    // Comes after addChild because changeLayout returns at once for a layer without a parent.
    changeLayout();
}

void LoadingLayer::hideLoadingLayer() {
    LoadingLayer* layer = sharedInstance().get();
    if (!layer) {
        return;
    }
    RefPtr<LoadingLayer> keep(layer);
    layer->removeFromParentAndCleanup(false);
    layer->setVisible(false);
    layer->stopAnimation();
}

bool LoadingLayer::isShowing() {
    LoadingLayer* layer = sharedInstance().get();
    return layer && layer->getParent() != nullptr;
}

void LoadingLayer::pauseAnimation() {
    if (LoadingLayer* layer = sharedInstance().get()) {
        layer->icon_->pause();
    }
}

void LoadingLayer::resumeAnimation() {
    if (LoadingLayer* layer = sharedInstance().get()) {
        layer->icon_->resume();
    }
}

void LoadingLayer::changeLayout() {
    LoadingLayer* layer = sharedInstance().get();
    if (!layer || !layer->getParent()) {
        return;
    }
    const Size window = Director::getInstance()->getWinSize();
    const Size size = layer->getContentSize();
    if (size.width != window.width || size.height != window.height) {
        layer->changeWidthAndHeight(window.width, window.height);
        // Follows the resize because placeIcon reads the layer's content size.
        layer->placeIcon();
    }
}
