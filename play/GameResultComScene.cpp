/*
 * Runs what the result screens have in common: picking the next screen from the result flags,
 * playing the jingle over dimmed music, and sliding the parts in and out. initWithJingle keeps the
 * jingle's handle, which preprocessNextScene needs to stop it; addCommonParts makes the background
 * and content node that layout and the slides work on. A forward step goes through leaveThen,
 * which blocks input, slides out and then runs the caller's action, while goToStep changes the
 * screen itself. The option menu's close handler is the other way out and does the same slide and
 * sound clean-up with no wait.
 */
#include "play/GameResultComScene.h"

#include "app/kit/AnimationManager.h"
#include "app/kit/AudioEngineWrapper.h"
#include "app/kit/LayerUtill.h"
#include "app/kit/LocalizedString.h"
#include "app/kit/MenuItemImageWithTapSE.h"
#include "app/kit/Routes.h"
#include "engine/action/Actions.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TextureCache.h"
#include "play/GameResultBestScoreScene.h"
#include "play/GameResultLevelUpScene.h"
#include "play/GameResultRankUpScene.h"
#include "play/GameResultScene.h"
#include "play/OptionLayer.h"
#include "play/ResultModel.h"

using namespace engine;

namespace {

constexpr const char* kLeaveKey = "GameResultComScene::leave";
// The option menu's corner.
const Vec2 kOptionPlace{6, 6};

} // namespace

// A case whose flag is unset falls through to the next, so the order of the cases is the order of
// the chain. From Result with only the rank-up flag set, the level-up and best-score tests both
// fail and RankUp comes back; with no flag set it is Main.
GameResultComScene::Step GameResultComScene::nextStep(Step from, const ResultModel& model) {
    // The chain only ever moves forward: each later screen shows when its flag is set.
    switch (from) {
    case Step::Result:
        if (model.getIsLevelUp()) {
            return Step::LevelUp;
        }
        [[fallthrough]];
    case Step::LevelUp:
        if (model.getIsBestScore()) {
            return Step::BestScore;
        }
        [[fallthrough]];
    case Step::BestScore:
        if (model.getIsRankUp()) {
            return Step::RankUp;
        }
        [[fallthrough]];
    case Step::RankUp:
    case Step::Main:
        return Step::Main;
    }
    return Step::Main;
}

const char* GameResultComScene::stepName(Step step) {
    switch (step) {
    case Step::Result:
        return "result";
    case Step::LevelUp:
        return "levelUp";
    case Step::BestScore:
        return "bestScore";
    case Step::RankUp:
        return "rankUp";
    case Step::Main:
        return "main";
    }
    return "main";
}

// Null for Main, which is why goToStep handles that step before it asks for a scene.
RefPtr<Scene> GameResultComScene::sceneFor(Step step) {
    switch (step) {
    case Step::Result:
        return GameResultScene::scene();
    case Step::LevelUp:
        return GameResultLevelUpScene::scene();
    case Step::BestScore:
        return GameResultBestScoreScene::scene();
    case Step::RankUp:
        return GameResultRankUpScene::scene();
    case Step::Main:
        return nullptr;
    }
    return nullptr;
}

void GameResultComScene::goToStep(Step step) {
    if (step == Step::Main) {
        Routes::goTo(kRouteMain);
        return;
    }
    goToNextScene(sceneFor(step), false);
}

// Both timers count from here: for a jingle of 3 s the voice starts at 2.25 s and the music is
// back at full volume at 5.25 s.
bool GameResultComScene::initWithJingle(const std::string& jingle, float lengthSeconds) {
    if (!AndroidLayer::init()) {
        return false;
    }
    const Size window = Director::getInstance()->getWinSize();
    centre_ = Vec2(window.width / 2, window.height / 2);
    AudioEngineWrapper* audio = AudioEngineWrapper::sharedEngine();
    audio->setBackgroundMusicVolume(kDimmedMusicVolume);
    jingle_ = audio->playEffect(jingle);
    scheduleOnce([this](float dt) { effectClearGame(dt); }, kVoiceDelaySeconds, "GameResultComScene::voice");
    scheduleOnce([this](float dt) { controlVolumeBGM(dt); }, lengthSeconds + kVoiceDelaySeconds,
                 "GameResultComScene::volume");
    return true;
}

void GameResultComScene::effectClearGame(float) {
    AudioEngineWrapper::sharedEngine()->playEffect(kVoice);
}

void GameResultComScene::controlVolumeBGM(float) {
    AudioEngineWrapper::sharedEngine()->setBackgroundMusicVolume(1.0f);
}

// Raises the volume itself, since the timer for controlVolumeBGM may still be pending when the
// player leaves early and the next screen would start with the music at 0.1.
void GameResultComScene::preprocessNextScene() {
    AudioEngineWrapper* audio = AudioEngineWrapper::sharedEngine();
    audio->stopEffect(jingle_);
    audio->setBackgroundMusicVolume(1.0f);
}

// The first call wins: while leaving_ is set, further taps are dropped along with their actions.
void GameResultComScene::leaveThen(std::function<void()> action) {
    if (leaving_) {
        return;
    }
    leaving_ = true;
    LayerUtill::setEnableChildLayers(this, false);
    releaseAnimation();
    // The 0.5 s wait outlasts the 0.4 s slide-out, so the parts are gone before the screen
    // changes.
    scheduleOnce(
        [this, action = std::move(action)](float) {
            preprocessNextScene();
            // Cleared before the action runs, so a screen that stays alive and is shown again can
            // take another forward step.
            leaving_ = false;
            action();
        },
        kLeaveSeconds, kLeaveKey);
}

// --- Parts -----------------------------------------------------------------------------------------

void GameResultComScene::addCommonParts() {
    // Made without a picture; layout sets the one for the orientation.
    background_ = Sprite::create();
    addChild(background_, -10);
    content_ = Node::create();
    addChild(content_, 0);
}

void GameResultComScene::addOption() {
    option_ = OptionLayer::create();
    // The screen works without the menu, and both slide methods test option_ for that reason.
    if (!option_) {
        return;
    }
    option_->setPosition(kOptionPlace);
    option_->setModalReturnButton();
    // Home leaves the chain: the screen slides out and its jingle stops.
    option_->setCloseHandller(this, [this](Ref*) {
        releaseAnimation();
        preprocessNextScene();
    });
    addChild(option_, kOptionZ);
    setOptionLayer(option_.get());
}

RefPtr<MenuItem> GameResultComScene::button(const std::string& normal, const std::string& selected,
                                            SenderHandler handler) {
    return RefPtr<MenuItem>(MenuItemImageWithTapSE::create(LocalizedString::getLocaleImagePath(normal),
                                                           LocalizedString::getLocaleImagePath(selected),
                                                           std::move(handler)));
}

RefPtr<Label> GameResultComScene::text(const std::string& content, const std::string& font, float size) {
    return Label::createWithTTF(content, font, size);
}

RefPtr<Label> GameResultComScene::number(const std::string& font, const std::string& content) {
    return Label::createWithBMFont(font, content);
}

// Loads both pictures up front; if either is missing, the sprite is returned without a timer and
// keeps what it has.
RefPtr<Sprite> GameResultComScene::alternating(const std::string& first, const std::string& second,
                                               float seconds) {
    RefPtr<Sprite> sprite = Sprite::create(first);
    RefPtr<Texture2D> textures[2] = {TextureCache::getInstance()->addImage(first),
                                     TextureCache::getInstance()->addImage(second)};
    if (!textures[0] || !textures[1]) {
        return sprite;
    }
    // A plain pointer, because a counted one inside the sprite's own timer would make the sprite
    // keep itself alive.
    Sprite* raw = sprite.get();
    // Index of the picture on show. The sprite starts on 0, so the first tick shows 1, the next 0.
    // It is shared because the function can't change a value it captured by copy.
    auto shown = std::make_shared<int>(0);
    sprite->schedule(
        [raw, textures, shown](float) {
            *shown = 1 - *shown;
            raw->setTexture(textures[*shown]);
        },
        seconds, "alternate");
    return sprite;
}

RefPtr<ParticleSystem> GameResultComScene::particle(const std::string& file) {
    return ParticleSystem::create(file);
}

void GameResultComScene::layout(bool landscape) {
    const Size window = Director::getInstance()->getWinSize();
    // Worked out afresh on each call, so a changed window size is picked up. In a 640 x 960 window
    // the centre is (320, 480), and a part with offset (170, 110) lands at (490, 590).
    centre_ = Vec2(window.width / 2, window.height / 2);
    if (background_) {
        background_->setTexture(landscape ? "Background_Base-LS.png" : "Background_Base.png");
        background_->setPosition(centre_);
    }
    for (const Place& place : places()) {
        // A screen may list a part it hasn't built; the entry is passed over.
        if (!place.node) {
            continue;
        }
        place.node->setPosition(centre_ + (landscape ? place.landscape : place.portrait));
        place.node->setScale(landscape ? place.landscapeScale : place.portraitScale);
    }
}

// --- Sliding ---------------------------------------------------------------------------------------

void GameResultComScene::initAnimation() {
    AndroidLayer::initAnimation();
    if (content_) {
        // Ends a slide still running and goes back to the origin, so the new slide doesn't start
        // from a half-way position.
        content_->stopAllActions();
        content_->setPosition(Vec2(0, 0));
        AnimationManager::create()->setSlideInAnimation(content_.get(), kSlideInSeconds,
                                                        Director::getInstance()->getWinSize().width, 0);
    }
    if (option_) {
        option_->initAnimation();
    }
}

void GameResultComScene::releaseAnimation() {
    AndroidLayer::releaseAnimation();
    if (content_) {
        AnimationManager::create()->setSlideOutAnimation(content_.get(), kSlideOutSeconds,
                                                         -Director::getInstance()->getWinSize().width, 0);
    }
    if (option_) {
        option_->releaseAnimation();
    }
}
