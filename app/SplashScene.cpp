/*
 * Shows a splash picture chosen by the window's shape, fades it out and moves on to the loading
 * screen. init() places the picture and starts one timed sequence that drives the rest; an
 * orientation change only runs placePicture again and leaves the timing alone.
 */
#include "app/SplashScene.h"

#include "app/GameApplication.h"
#include "app/LoadingScene.h"
#include "engine/action/Actions.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TextureCache.h"
#include "services/GAIWrapper.h"

#include <algorithm>

engine::RefPtr<engine::Scene> SplashScene::scene() {
    GAISupport::GAIWrapper::sendView("Splash");
    auto scene = engine::Scene::create();
    scene->addChild(create());
    return scene;
}

engine::RefPtr<SplashScene> SplashScene::create() {
    auto splash = engine::makeRef<SplashScene>();
    return splash->init() ? splash : nullptr;
}

const char* SplashScene::pictureFor(int width, int height) {
    bool isLong = GameApplication::isLongScreenSize(width, height);
    if (width < height) {
        return isLong ? "Default-568h@2x.png" : "Default@2x.png";
    }
    return isLong ? "Phone-Landscape-568h@2x.png" : "Phone-Landscape@2x.png";
}

bool SplashScene::init() {
    if (!AndroidLayer::init()) {
        return false;
    }
    platform_ = engine::Application::targetPlatform();
    picture_ = engine::Sprite::create();
    addChild(picture_);
    placePicture();

    auto* picture = picture_.get();
    // The fade runs as the picture's own action, so the call that starts it returns at once. The
    // second delay holds this sequence for the length of the fade; without it the scene would
    // change as the fade begins.
    runAction(engine::Sequence::create({
        engine::DelayTime::create(kShowSeconds),
        engine::CallFunc::create([picture] { picture->runAction(engine::FadeOut::create(kFadeSeconds)); }),
        engine::DelayTime::create(kFadeSeconds),
        engine::CallFunc::create([this] { goToNextScene(LoadingScene::scene(), false); }),
    }));
    return true;
}

void SplashScene::placePicture() {
    if (!picture_) {
        return;
    }
    engine::Size window = engine::Director::getInstance()->getWinSize();
    int width = static_cast<int>(window.width);
    int height = static_cast<int>(window.height);
    auto texture = engine::TextureCache::getInstance()->addImage(pictureFor(width, height));
    if (texture) {
        picture_->setTexture(texture);
        picture_->setTextureRect(engine::Rect(engine::Vec2(0, 0), texture->getContentSize()));
    }
    picture_->setPosition(window.width / 2, window.height / 2);
    // At start the picture is always fitted; after a turn only the phone fits it again.
    engine::Size size = picture_->getContentSize();
    // During init() the picture is not running yet, which is how the first placement is
    // recognised.
    bool fit = !picture_->isRunning() || platform_ == engine::Platform::Android;
    if (fit && size.width > 0 && size.height > 0) {
        // The smaller ratio keeps the whole picture inside the window with its proportions; the
        // size test above prevents a division by zero.
        picture_->setScale(std::min(window.width / size.width, window.height / size.height));
    }
}
