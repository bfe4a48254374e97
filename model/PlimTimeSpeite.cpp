/*
 * Swaps a sprite with its toggle node for a fixed time: showing hides the toggle and starts a
 * one-shot timer, and closing, by timer or by call, reverses both.
 */
#include "model/PlimTimeSpeite.h"

namespace {
constexpr const char* kCloseKey = "PlimTimeSpeite::close";
}

engine::RefPtr<PlimTimeSpeite> PlimTimeSpeite::create(const std::string& imageFile) {
    auto sprite = engine::makeRef<PlimTimeSpeite>();
    // A missing image is logged by the sprite and shown as its placeholder.
    sprite->initWithFile(imageFile);
    sprite->setVisible(false);
    return sprite;
}

void PlimTimeSpeite::showPlimTimeSpeite() {
    if (toggle_) {
        toggle_->setVisible(false);
    }
    setVisible(true);
    scheduleOnce([this](float) { closePimTimeSprite(); }, kShowSeconds, kCloseKey);
}

void PlimTimeSpeite::closePimTimeSprite() {
    // An early close also cancels the pending timer.
    unschedule(kCloseKey);
    if (toggle_) {
        toggle_->setVisible(true);
    }
    setVisible(false);
}
