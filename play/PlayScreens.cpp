#include "play/PlayScreens.h"

#include "app/kit/LocalizedString.h"
#include "app/kit/Routes.h"
#include "app/kit/ScreenTable.h"
#include "app/kit/SingleButtonDialogScene.h"
#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "net/NetworkManager.h"
#include "play/GameScene2.h"

namespace {

// A single play without items, started on the server as the item selection starts one.
void openPlayWithoutItems() {
    engine::RefPtr<engine::Dictionary> parameters = engine::Dictionary::create();
    parameters->setString("", "use_items");
    parameters->setString("", "use_items_rare");
    engine::RefPtr<NetworkManager> request = NetworkManager::create();
    auto refused = [] {
        engine::Scene* running = engine::Director::getInstance()->getRunningScene();
        auto dialog = SingleButtonDialogScene::createWithModal(
            LocalizedString::getLocalizedString("MESSAGE_FAIL_CONECTION"));
        if (running && dialog) {
            running->addChild(dialog.get(), 99999);
        }
    };
    request->setHandlers(
        nullptr,
        [refused](TransferDataModel* model) {
            if (model->getHeader() != 0) {
                engine::logf("play", "the server refused the play's start (%d)", model->getHeader());
                refused();
                return;
            }
            if (auto scene = GameScene2::createScene(PlaySetup{})) {
                engine::Director::getInstance()->replaceScene(scene);
            }
        },
        refused);
    request->asyncConnection("game4/start/", parameters.get());
}

} // namespace

void registerPlayScreens() {
    ScreenTable::add({"play", "a timed single play without items, started on the server", openPlayWithoutItems});
}
