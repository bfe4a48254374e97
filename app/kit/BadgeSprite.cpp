/*
 * Builds a sprite from a file or a sprite frame and lays a bitmap-font label over its centre; a
 * label that cannot be created makes either factory return null.
 */
#include "app/kit/BadgeSprite.h"

#include "engine/scene/Label.h"

using namespace engine;

RefPtr<BadgeSprite> BadgeSprite::create(const std::string& imageFile) {
    RefPtr<BadgeSprite> badge = makeRef<BadgeSprite>();
    // A missing picture shows the engine's placeholder, as plain sprites do.
    badge->initWithFile(imageFile);
    return badge->addLabel() ? badge : nullptr;
}

RefPtr<BadgeSprite> BadgeSprite::createWithSpriteFrameName(const std::string& frameName) {
    RefPtr<BadgeSprite> badge = makeRef<BadgeSprite>();
    badge->initWithSpriteFrameName(frameName);
    return badge->addLabel() ? badge : nullptr;
}

// Must run after the picture is set, because the label is placed from the sprite's content size:
// an 80 x 60 picture puts it at (40, 30).
bool BadgeSprite::addLabel() {
    label_ = Label::createWithBMFont("Fnt_BrownNum.fnt", "0000", TextHAlignment::Center);
    if (!label_) {
        return false;
    }
    label_->setScale(0.6f);
    const Size size = getContentSize();
    label_->setPosition(size.width / 2, size.height / 2);
    addChild(label_);
    return true;
}

void BadgeSprite::setNumber(int number) {
    setString(std::to_string(number));
}

void BadgeSprite::setString(const std::string& text) {
    label_->setString(text);
}
