/*
 * Loads the shared pictures while showing a title background, a logo, a blinking icon and a
 * progress bar. startLoading queues the images, and each completion raises a counter that update()
 * reads every frame to move the bar. The completion that brings the counter to the total runs
 * finishLoading, which adds the sprite sheets, preloads the effects and asks Routes for the title
 * scene. The counter is shared between completions and the frame update, so it is read and written
 * under loadedMutex_.
 */
#include "app/LoadingScene.h"

#include "app/ProgressBar.h"
#include "app/kit/AudioEngineWrapper.h"
#include "app/kit/LoadingLayer.h"
#include "app/kit/LocalizedString.h"
#include "app/kit/Routes.h"
#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextureCache.h"

namespace {

// The bar is stacked above the icon, and the icon above the logo.
constexpr int kProgressBarZ = 1000;
constexpr int kIconZ = 10;
constexpr int kLogoZ = 1;

// Shows a texture whole on a sprite.
void showWhole(engine::Sprite& sprite, engine::RefPtr<engine::Texture2D> texture) {
    // A missing texture leaves the sprite showing what it had.
    if (!texture) {
        return;
    }
    sprite.setTexture(texture);
    // The rectangle is set together with the texture, so a replacement of another size is shown
    // whole and not cut to the former picture's bounds.
    sprite.setTextureRect(engine::Rect(engine::Vec2(0, 0), texture->getContentSize()));
}

} // namespace

engine::RefPtr<engine::Scene> LoadingScene::scene() {
    auto scene = engine::Scene::create();
    scene->addChild(create());
    return scene;
}

engine::RefPtr<LoadingScene> LoadingScene::create() {
    auto loading = engine::makeRef<LoadingScene>();
    return loading->init() ? loading : nullptr;
}

LoadingScene::~LoadingScene() = default;

std::vector<std::string> LoadingScene::imageQueue() {
    // Each sheet named in spriteSheets() has its picture in this list; the four backgrounds are
    // plain pictures without a sheet. An image added here raises the total by itself, as
    // startLoading takes it from the list's size.
    return {"TextureTitleScene.png",
            "Background_Battle.png",
            "Background_Base.png",
            "Background_Battle-LS.png",
            "Background_Base-LS.png",
            "TextureOptionLayer.png",
            "GameBackTextures.png",
            "GameFlontTexture.png",
            LocalizedString::getLocaleImagePath("GamePouseTexture.png"),
            "Blocks.png",
            "popEffects.png",
            LocalizedString::getLocaleImagePath("TextureVsStatusScene.png")};
}

std::vector<std::string> LoadingScene::spriteSheets() {
    return {"TextureTitleScene.plist",
            "TextureOptionLayer.plist",
            "GameBackTextures.plist",
            "GameFlontTexture.plist",
            LocalizedString::getLocaleImagePath("GamePouseTexture.plist"),
            "Blocks.plist",
            "popEffects.plist",
            LocalizedString::getLocaleImagePath("TextureVsStatusScene.plist")};
}

std::vector<std::string> LoadingScene::preloadedEffects() {
    std::vector<std::string> effects;
    // Yields SE_ER_1.mp3 to SE_ER_8.mp3, ahead of the eight names listed below.
    for (int number = 1; number <= 8; ++number) {
        effects.push_back("SE_ER_" + std::to_string(number) + ".mp3");
    }
    for (const char* effect : {"SE_PZ_1.mp3", "SE_8.mp3", "SE_21.mp3", "SE_PZ_6.mp3", "SE_22.mp3",
                               "Voice_9.mp3", "Voice_12.mp3", "SE_14.mp3"}) {
        effects.emplace_back(effect);
    }
    return effects;
}

bool LoadingScene::init() {
    if (!AndroidLayer::init()) {
        return false;
    }
    auto* textures = engine::TextureCache::getInstance();
    portraitBackground_ = textures->addImage("Background_Title.png");
    landscapeBackground_ = textures->addImage("Background_Title-LS.png");

    logo_ = engine::Sprite::create("Logo_Title2.png");
    addChild(logo_, kLogoZ);

    icons_[0] = textures->addImage("Icon_Loading1.png");
    icons_[1] = textures->addImage("Icon_Loading2.png");

    progressBar_ = ProgressBar::create();
    progressBar_->setVisible(false);
    progressBar_->setAnchorPoint({0, 0.5f});
    progressBar_->setScale(0.65f);
    addChild(progressBar_, kProgressBarZ);

    icon_ = engine::Sprite::create();
    showWhole(*icon_, icons_[0]);
    icon_->setScale(0.8f);
    addChild(icon_, kIconZ);

    // Created last on purpose of order: layout() returns early while background_ is null, so once
    // it gets past that test the logo, icon and bar exist too.
    background_ = engine::Sprite::create();
    addChild(background_);

    initPosition();
    // Scheduled before the loads are queued, so that the unscheduleUpdate in finishLoading comes
    // after it however early the images arrive.
    scheduleUpdate();
    startLoading();
    return true;
}

void LoadingScene::layout(bool landscape) {
    // A layout call that comes before init() has built the nodes is ignored.
    if (!background_) {
        return;
    }
    engine::Size window = engine::Director::getInstance()->getWinSize();
    float width = window.width;
    float height = window.height;
    showWhole(*background_, landscape ? landscapeBackground_ : portraitBackground_);
    background_->setPosition(width / 2, height / 2);
    if (landscape) {
        logo_->setScale(0.7f);
        logo_->setPosition(width / 2, 0.825f * height);
        // The icon sits below the bar in both layouts. In a window 640 high the bar is at 170 and
        // the icon at 100; in a portrait window 960 high they are at 180 and 100.
        icon_->setPosition(width / 2, height / 2 - 220);
        progressBar_->setPosition(width / 2, height / 2 - 150);
    } else {
        logo_->setScale(1.0f);
        logo_->setPosition(width / 2, 0.82f * height);
        icon_->setPosition(width / 2, height / 2 - 380);
        progressBar_->setPosition(width / 2, height / 2 - 300);
    }
}

void LoadingScene::startLoading() {
    queue_ = imageQueue();
    // Fixed before the first request goes out, because imageLoaded compares its count with this
    // total.
    totalCount_ = static_cast<int>(queue_.size());
    // Each completion holds the screen, so a late one never reaches a destroyed screen.
    engine::RefPtr<LoadingScene> self(this);
    for (const std::string& image : queue_) {
        engine::TextureCache::getInstance()->addImageAsync(
            image, [self](engine::Texture2D* texture) { self->imageLoaded(texture); });
    }
    progressBar_->setData(0, static_cast<float>(totalCount_));
    progressBar_->setVisible(true);
}

int LoadingScene::getLoadedCount() {
    std::lock_guard lock(loadedMutex_);
    return loadedCount_;
}

void LoadingScene::update(float dt) {
    // The timer is tested before the frame's time is added, and the swapping frame adds none. With
    // frames of 0.03 s it reaches 0.21 after seven, and the eighth swaps the icon.
    if (iconTimer_ > kIconSeconds) {
        // Flips the index between 0 and 1.
        shownIcon_ = 1 - shownIcon_;
        showWhole(*icon_, icons_[shownIcon_]);
        iconTimer_ = 0;
    } else {
        iconTimer_ += dt;
    }
    // The maximum is one less than the total, so the bar is full while the last image is still
    // loading: with 12 images, 6 loaded fill 6/11 and 11 fill it all.
    progressBar_->setData(static_cast<float>(getLoadedCount()), static_cast<float>(totalCount_ - 1));
}

void LoadingScene::imageLoaded(engine::Texture2D* texture) {
    // A picture that cannot be read still counts: the game goes on with its placeholder.
    if (!texture) {
        engine::logf("loading", "an image of the loading queue could not be loaded");
    }
    bool finished = false;
    {
        // Counting and comparing under one lock lets exactly one completion see the total reached,
        // so finishLoading runs once. The lock is released before that call because finishLoading
        // takes it again through getLoadedCount, and a std::mutex must not be locked twice by the
        // same thread.
        std::lock_guard lock(loadedMutex_);
        ++loadedCount_;
        finished = loadedCount_ == totalCount_;
    }
    if (finished) {
        finishLoading();
    }
}

void LoadingScene::finishLoading() {
    queue_.clear();
    auto* frames = engine::SpriteFrameCache::getInstance();
    // The sheets wait until every image request has completed, and go in before the title scene is
    // created.
    for (const std::string& sheet : spriteSheets()) {
        frames->addSpriteFramesWithFile(sheet);
    }
    auto* sound = AudioEngineWrapper::sharedEngine();
    for (const std::string& effect : preloadedEffects()) {
        sound->preloadEffect(effect);
    }
    // The bar shows what came in even when every image arrived between two frames.
    progressBar_->setData(static_cast<float>(getLoadedCount()), static_cast<float>(totalCount_ - 1));
    // From here the icon stops blinking and the bar keeps the value just set, also when no title
    // scene follows.
    unscheduleUpdate();
    LoadingLayer::hideLoadingLayer();
    if (auto title = Routes::createTitleScene()) {
        goToNextScene(title, false);
    } else {
        engine::logLine("loading", "no title screen is registered; staying on the loading screen");
    }
}
