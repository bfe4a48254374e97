#pragma once
// The countdown picture the main screen lays over a friend's milk button for three seconds: while
// it shows, the button (the "toggle") is hidden. Invisible when created.

#include "engine/scene/Sprite.h"

#include <string>

class PlimTimeSpeite : public engine::Sprite {
public:
    static constexpr float kShowSeconds = 3.0f;

    // Never empty: a missing image shows as the placeholder.
    static engine::RefPtr<PlimTimeSpeite> create(const std::string& imageFile);

    // The node hidden while the countdown shows (held).
    void setToggle(engine::Node* toggle) { toggle_ = toggle; }
    engine::Node* getToggle() const { return toggle_.get(); }
    // Hides the toggle, shows the countdown and closes it after three seconds; showing it again
    // restarts the three seconds.
    void showPlimTimeSpeite();
    // Shows the toggle again and hides the countdown.
    void closePimTimeSprite();

private:
    engine::RefPtr<engine::Node> toggle_;
};
