/*
 * Declares the sound settings screen, whose switches change the audio engine directly while the
 * entry values are kept for cancel. scene() wraps the result of create() for the director, and
 * both give null when init() fails. The two layout overrides share layout(), so a node has to be
 * placed there for both orientations.
 */
#pragma once
// Music and sound effects on or off. A switch acts at once; cancel (and the back key) puts back
// what was set on entry, the decision keeps the choice.

#include "app/AndroidLayer.h"

namespace engine {
class Menu;
class MenuItem;
class Sprite;
} // namespace engine

class SettingOptionScene : public AndroidLayer {
public:
    static engine::RefPtr<engine::Scene> scene();
    static engine::RefPtr<SettingOptionScene> create();
    bool init() override;

    void btnBgmOnCallback(engine::Ref* sender);
    void btnBgmOffCallback(engine::Ref* sender);
    void btnSeOnCallback(engine::Ref* sender);
    void btnSeOffCallback(engine::Ref* sender);
    void btnDecisionCallback(engine::Ref* sender);
    void btnCancelCallback(engine::Ref* sender);

    void keyBackClicked() override;
    void setPortraitLayout() override { layout(false); }
    void setLandscapeLayout() override { layout(true); }
    void initAnimation() override;
    void releaseAnimation() override;

    engine::MenuItem* bgmOnButton() const { return bgmOn_.get(); }
    engine::MenuItem* bgmOffButton() const { return bgmOff_.get(); }
    engine::MenuItem* seOnButton() const { return seOn_.get(); }
    engine::MenuItem* seOffButton() const { return seOff_.get(); }
    engine::MenuItem* decisionButton() const { return decision_.get(); }
    engine::MenuItem* cancelButton() const { return cancel_.get(); }

private:
    void layout(bool landscape);
    void refresh();
    void leave();

    // What cancel restores. init() overwrites both defaults with the engine's state, and nothing
    // changes them afterwards.
    bool bgmOnEntry_ = true;
    bool seOnEntry_ = true;
    // Set once by leave() and never cleared: from then on cancel and further calls to leave() do
    // nothing.
    bool leaving_ = false;
    engine::RefPtr<engine::Sprite> background_;
    engine::RefPtr<engine::Sprite> board_;
    engine::RefPtr<engine::Sprite> bgmText_;
    engine::RefPtr<engine::Sprite> seText_;
    engine::RefPtr<engine::MenuItem> bgmOn_;
    engine::RefPtr<engine::MenuItem> bgmOff_;
    engine::RefPtr<engine::MenuItem> seOn_;
    engine::RefPtr<engine::MenuItem> seOff_;
    engine::RefPtr<engine::MenuItem> decision_;
    engine::RefPtr<engine::MenuItem> cancel_;
    // Holds all six buttons, so disabling or sliding it acts on them together.
    engine::RefPtr<engine::Menu> menu_;
};
