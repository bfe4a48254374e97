#include "play/PlayScreens.h"

#include "app/kit/LocalizedString.h"
#include "app/kit/Routes.h"
#include "app/kit/ScreenTable.h"
#include "app/kit/SingleButtonDialogScene.h"
#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "net/NetworkManager.h"
#include "model/UserModel.h"
#include "play/GameScene2.h"
#include "play/ItemSelectScene.h"
#include "services/GAIWrapper.h"
#include "play/ResultScreens.h"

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
    ScreenTable::add({"play", "a timed single play without items, started on the server", [] {
                          // Signed in: started on the server as the game does. Otherwise the play
                          // alone, whose save then fails and offers a retry.
                          if (UserModel::getInstance()->getUid() != 0) {
                              openPlayWithoutItems();
                          } else if (auto scene = GameScene2::createScene(PlaySetup{})) {
                              engine::Director::getInstance()->replaceScene(scene);
                          }
                      }});
    Routes::setRoute("itemSelect", [] { ItemSelectScene::requestAndOpen(); });
    ItemSelectScene::setPlaySceneFactory([](const PlaySetup& setup) { return GameScene2::createScene(setup); });
    ScreenTable::add({"item-select", "the items before a single play (asks the server's item list first)", [] {
                          // Signed in: as the game gets there. Otherwise the screen as it is, without items.
                          if (UserModel::getInstance()->getUid() != 0) {
                              ItemSelectScene::requestAndOpen();
                          } else {
                              engine::Director::getInstance()->replaceScene(ItemSelectScene::scene());
                              GAISupport::GAIWrapper::sendView("ItemSelect");
                          }
                      }});
    registerResultScreens();
}
