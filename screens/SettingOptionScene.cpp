/*
 * Switches music and sound effects through the shared audio engine, which holds the current state;
 * the screen itself remembers only what was set on entry. Each switch changes the engine and then
 * calls refresh(), which greys the button of the current state. The decision just leaves, since
 * the choice is already in force, while cancel first writes the entry values back. Both end in
 * leave(), which plays the slide-out and changes the scene after a delay.
 */
#include "screens/SettingOptionScene.h"

#include "app/kit/AnimationManager.h"
#include "app/kit/AudioEngineWrapper.h"
#include "app/kit/LocalizedString.h"
#include "app/kit/MenuItemImageWithTapSE.h"
#include "app/kit/Routes.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"
#include "screens/ScreenParts.h"
#include "services/GAIWrapper.h"

using namespace engine;

namespace {

constexpr float kLeaveSeconds = 0.5f;

// An on/off button: active, or greyed (its other picture) while it is the current choice.
RefPtr<MenuItem> switchButton(const std::string& active, const std::string& greyed, SenderHandler handler) {
    // The same picture serves for the normal and the pressed state; the greyed one is for the
    // disabled state, so setEnabled(false) in refresh() is what changes the picture.
    const std::string up = LocalizedString::getLocaleImagePath(active);
    const std::string off = LocalizedString::getLocaleImagePath(greyed);
    return RefPtr<MenuItem>(MenuItemImageWithTapSE::create(up, up, off, std::move(handler)).get());
}

} // namespace

// Returns null when init() fails; the caller has to check before pushing the scene.
RefPtr<Scene> SettingOptionScene::scene() {
    RefPtr<SettingOptionScene> screen = create();
    if (!screen) {
        return nullptr;
    }
    GAISupport::GAIWrapper::sendView("SettingOption");
    RefPtr<Scene> scene = Scene::create();
    scene->addChild(screen);
    return scene;
}

RefPtr<SettingOptionScene> SettingOptionScene::create() {
    RefPtr<SettingOptionScene> screen = makeRef<SettingOptionScene>();
    return screen->init() ? screen : nullptr;
}

bool SettingOptionScene::init() {
    if (!AndroidLayer::init()) {
        return false;
    }
    AudioEngineWrapper* audio = AudioEngineWrapper::sharedEngine();
    // Read before any switch can be tapped, because cancel restores exactly these two values.
    bgmOnEntry_ = audio->isPlayBgm();
    seOnEntry_ = audio->isPlaySe();

    background_ = Sprite::create("Background_Base.png");
    addChild(background_);
    board_ = Sprite::create("Background_AfterTitle.png");
    addChild(board_, 10);
    bgmText_ = ScreenParts::localeSprite("TextBgm.png");
    addChild(bgmText_, 20);
    seText_ = ScreenParts::localeSprite("TextSE.png");
    addChild(seText_, 20);
    bgmOn_ = switchButton("ButtonSoundOn.png", "ButtonSoundOn_Off.png",
                          makeSelector(this, &SettingOptionScene::btnBgmOnCallback));
    bgmOff_ = switchButton("ButtonSoundOff.png", "ButtonSoundOff_Off.png",
                           makeSelector(this, &SettingOptionScene::btnBgmOffCallback));
    seOn_ = switchButton("ButtonSoundOn.png", "ButtonSoundOn_Off.png",
                         makeSelector(this, &SettingOptionScene::btnSeOnCallback));
    seOff_ = switchButton("ButtonSoundOff.png", "ButtonSoundOff_Off.png",
                          makeSelector(this, &SettingOptionScene::btnSeOffCallback));
    decision_ = ScreenParts::button("Button_Decision.png", "",
                                    makeSelector(this, &SettingOptionScene::btnDecisionCallback), true);
    cancel_ = ScreenParts::button("Button_Cancel.png", "",
                                  makeSelector(this, &SettingOptionScene::btnCancelCallback), true);
    decision_->setScale(0.8f);
    cancel_->setScale(0.8f);
    menu_ = Menu::create({bgmOn_, bgmOff_, seOn_, seOff_, decision_, cancel_});
    menu_->setPosition(0, 0);
    addChild(menu_, 30);
    // The buttons are created without regard to the audio state, so they need this call to show it
    // from the start.
    refresh();
    initPosition();
    return true;
}

// Hangs the two groups from top, each a caption with its buttons 80 below. In a portrait window of
// 640 by 960 the centre is at y 480 and top at 710, so the captions stand at 710 and 530, the
// switches at 630 and 450, and the decision and cancel at 180.
void SettingOptionScene::layout(bool landscape) {
    const Size window = Director::getInstance()->getWinSize();
    const Vec2 centre(window.width / 2, window.height / 2);
    background_->setTexture(landscape ? "Background_Base-LS.png" : "Background_Base.png");
    background_->setPosition(centre);
    board_->setScale(landscape ? 0.95f : 1.0f);
    board_->setPosition(centre.x, centre.y + (landscape ? 40 : 60));
    const float top = centre.y + (landscape ? 190 : 230);
    bgmText_->setPosition(centre.x, top);
    bgmOn_->setPosition(centre.x - 90, top - 80);
    bgmOff_->setPosition(centre.x + 90, top - 80);
    seText_->setPosition(centre.x, top - 180);
    seOn_->setPosition(centre.x - 90, top - 260);
    seOff_->setPosition(centre.x + 90, top - 260);
    // Measured from the centre, not from top: in a landscape window 640 high the row stands at 320
    // - 265 = 55, below the lower switches at 250.
    const float buttons = landscape ? centre.y - 265 : centre.y - 300;
    decision_->setPosition(centre.x - 130, buttons);
    cancel_->setPosition(centre.x + 130, buttons);
}

void SettingOptionScene::initAnimation() {
    AndroidLayer::initAnimation();
    const Size window = Director::getInstance()->getWinSize();
    auto animation = AnimationManager::create();
    // The background is left out and stays still while the rest moves. The buttons travel with
    // menu_, so they need no entries of their own.
    for (Node* node :
         std::initializer_list<Node*>{board_.get(), bgmText_.get(), seText_.get(), menu_.get()}) {
        animation->setSlideInAnimation(node, 0.5f, window.width, 0);
    }
}

void SettingOptionScene::releaseAnimation() {
    AndroidLayer::releaseAnimation();
    const Size window = Director::getInstance()->getWinSize();
    auto animation = AnimationManager::create();
    for (Node* node :
         std::initializer_list<Node*>{board_.get(), bgmText_.get(), seText_.get(), menu_.get()}) {
        // The offset is the negative of the slide-in's, one window width to the other side.
        animation->setSlideOutAnimation(node, 0.4f, -window.width, 0);
    }
}

// Reads the engine, not a local copy, so the buttons show the real state even after cancel has put
// the old one back. In each pair exactly one button is enabled.
void SettingOptionScene::refresh() {
    AudioEngineWrapper* audio = AudioEngineWrapper::sharedEngine();
    // The current choice is greyed; the other one can be tapped.
    bgmOn_->setEnabled(!audio->isPlayBgm());
    bgmOff_->setEnabled(audio->isPlayBgm());
    seOn_->setEnabled(!audio->isPlaySe());
    seOff_->setEnabled(audio->isPlaySe());
}

void SettingOptionScene::btnBgmOnCallback(Ref*) {
    AudioEngineWrapper::sharedEngine()->setBgmOn();
    refresh();
}
void SettingOptionScene::btnBgmOffCallback(Ref*) {
    AudioEngineWrapper::sharedEngine()->setBgmOff();
    refresh();
}
void SettingOptionScene::btnSeOnCallback(Ref*) {
    AudioEngineWrapper::sharedEngine()->setSeOn();
    refresh();
}
void SettingOptionScene::btnSeOffCallback(Ref*) {
    AudioEngineWrapper::sharedEngine()->setSeOff();
    refresh();
}

void SettingOptionScene::btnDecisionCallback(Ref*) {
    leave();
}

void SettingOptionScene::btnCancelCallback(Ref*) {
    // leave() has the same test, but it would come too late here: a back key pressed during the
    // slide-out after the decision would already have undone the player's choice.
    if (leaving_) {
        return;
    }
    AudioEngineWrapper* audio = AudioEngineWrapper::sharedEngine();
    // Both settings are written back whether or not they were changed, so there is no need to
    // track which switch was tapped.
    bgmOnEntry_ ? audio->setBgmOn() : audio->setBgmOff();
    seOnEntry_ ? audio->setSeOn() : audio->setSeOff();
    refresh();
    leave();
}

// The sender is not used by the callback, so null will do.
void SettingOptionScene::keyBackClicked() {
    btnCancelCallback(nullptr);
}

void SettingOptionScene::leave() {
    if (leaving_) {
        return;
    }
    // Set before the delay starts, so that a second call cannot schedule another scene change and
    // pop one scene too many.
    leaving_ = true;
    menu_->setEnabled(false);
    releaseAnimation();
    scheduleOnce(
        [](float) {
            // The callback uses nothing of the screen, only the shared director and the routes.
            Director* director = Director::getInstance();
            // Opened alone, the sound settings lead to the settings screen.
            if (director->getSceneCount() > 1 || !Routes::goTo("settings")) {
                director->popScene();
            }
        },
        kLeaveSeconds, "SettingOptionScene::leave");
}
