#pragma once
// What the meta screens' suites share: the Stage with the shipped texts and the art pack, every
// model and hook fresh, the meta screens registered, and helpers to find and touch what a player
// sees.

#include "app/AndroidLayer.h"
#include "app/kit/AudioEngineWrapper.h"
#include "app/kit/BrowserLauncher.h"
#include "app/kit/LayerUtill.h"
#include "app/kit/LoadingLayer.h"
#include "app/kit/LocalizedString.h"
#include "app/kit/Routes.h"
#include "app/kit/ScreenTable.h"
#include "app/kit/SingleButtonDialogScene.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/FileUtils.h"
#include "engine/runtime/UserDefault.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/testing/Stage.h"
#include "engine/ui/MenuItem.h"
#include "model/StaminaManager.h"
#include "model/UserModel.h"
#include "net/NetworkCache.h"
#include "play/PlayScreens.h"
#include "screens/EventModel.h"
#include "screens/MainScene.h"
#include "screens/MetaScreens.h"
#include "versus/VersusScreens.h"
#include "versus/VsModel.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace screens_testing {

inline std::vector<std::string> assetFolders() {
#ifdef TK_GENERATED_ASSETS_DIR
    return {TK_ASSETS_DIR, TK_GENERATED_ASSETS_DIR};
#else
    return {TK_ASSETS_DIR};
#endif
}

// The screens of every folder, lower ones first, as the program registers them.
inline void registerGameScreens() {
    registerPlayScreens();
    registerVersusScreens();
    registerMetaScreens();
}

// Everything process-wide back to a fresh start (the host is the caller's).
inline void resetGame() {
    UserModel::getInstance()->reset();
    VsModel::getInstance()->reset();
    EventModel::getInstance()->clear();
    NetworkCache::shared()->resetForTesting();
    StaminaManager::sharedInstance()->stopMonitoring();
    Routes::resetForTesting();
    ScreenTable::resetForTesting();
    EngineExt::BrowserLauncher::resetForTesting();
    LocalizedString::resetForTesting();
    AudioEngineWrapper::resetForTesting();
    AndroidLayer::resetActivityForTesting();
    MainScene::resetFirstScreenForTesting();
}

inline void loadSheets() {
    engine::FileUtils::getInstance()->setSearchPaths(assetFolders());
    for (const char* sheet :
         {"TextureTitleScene.plist", "TextureOptionLayer.plist", "GameBackTextures.plist"}) {
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
    }
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(
        LocalizedString::getLocaleImagePath("TextureVsStatusScene.plist"));
}

// The running screen (the scene's first child) as the type, or nullptr.
template <typename T> T* runningScreen() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene || scene->getChildren().empty()) {
        return nullptr;
    }
    return dynamic_cast<T*>(scene->getChildren().front().get());
}

// The first one-button (or two-button) dialog anywhere below the node, or nullptr.
inline SingleButtonDialogScene* findDialog(engine::Node* node) {
    if (!node) {
        return nullptr;
    }
    for (const auto& child : node->getChildren()) {
        if (auto* dialog = dynamic_cast<SingleButtonDialogScene*>(child.get());
            dialog && dialog->isVisible()) {
            return dialog;
        }
        if (auto* found = findDialog(child.get())) {
            return found;
        }
    }
    return nullptr;
}
inline SingleButtonDialogScene* shownDialog() {
    return findDialog(engine::Director::getInstance()->getRunningScene());
}

inline engine::Vec2 centreOf(const engine::Node* node) {
    const engine::Size size = node->getContentSize();
    return node->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
}

} // namespace screens_testing

#include "host/testing/FakeHost.h"

#include <memory>

namespace screens_testing {

// A Stage with the fake host answering in English; nothing reaches a server unless scripted.
class StageTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetGame();
        host_ = std::make_shared<host::testing::FakeHost>();
        host_->setAnswer("getLanguageCode", "en");
        host::setHost(host_);
        loadSheets();
        registerGameScreens();
    }
    void TearDown() override {
        StaminaManager::sharedInstance()->stopMonitoring();
        LoadingLayer::destroyInstance();
        resetGame();
        host::setHost(nullptr);
    }
    void press(engine::Node* item) {
        ASSERT_NE(item, nullptr);
        stage_.tap(centreOf(item));
    }
    // A signed-in (or guest) player as a login answer would leave it.
    static void setPlayer(bool guest, int milk, int reserve, int speed, int elapsed) {
        UserModel* user = UserModel::getInstance();
        user->setGameUserId("1");
        user->setIsGuest(guest);
        user->setSns(guest ? UserModel::kGuest : UserModel::kFacebook);
        if (!guest) {
            user->setFbUserId("100001");
        }
        user->setMilk(milk);
        user->setReserveMilk(reserve);
        user->setRecoverySpeed(speed);
        user->setElapsedTime(elapsed);
    }

    engine::testing::Stage stage_;
    std::shared_ptr<host::testing::FakeHost> host_;
};

} // namespace screens_testing
