#pragma once
// Pictures of the play screen by name: a frame of the loaded sprite sheets when there is one
// (the loading screen adds the play's sheets), otherwise the picture file of that name.

#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"

#include <string>

namespace play_pictures {

// The file may differ from the frame's name (a localized picture's file lies in its language's
// folder); by default it is the same.
inline engine::RefPtr<engine::Sprite> sprite(const std::string& frame, const std::string& file = "") {
    if (engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame)) {
        return engine::Sprite::createWithSpriteFrameName(frame);
    }
    return engine::Sprite::create(file.empty() ? frame : file);
}

inline void show(engine::Sprite& sprite, const std::string& frame, const std::string& file = "") {
    if (engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame)) {
        sprite.setSpriteFrame(frame);
    } else {
        sprite.setTexture(file.empty() ? frame : file);
    }
}

} // namespace play_pictures
