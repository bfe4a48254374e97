#pragma once
// A picture with a number on it (unread messages, counts): a bitmap-font label centred on the
// sprite.

#include "engine/scene/Sprite.h"

#include <string>

namespace engine {
class Label;
}

class BadgeSprite : public engine::Sprite {
public:
    static engine::RefPtr<BadgeSprite> create(const std::string& imageFile);
    static engine::RefPtr<BadgeSprite> createWithSpriteFrameName(const std::string& frameName);

    void setNumber(int number);
    void setString(const std::string& text);
    engine::Label* getNumberLabel() const { return label_.get(); }

private:
    bool addLabel();

    engine::RefPtr<engine::Label> label_;
};
