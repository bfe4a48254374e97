/*
 * Registers the named entries that open the play and the item selection, and holds the helpers
 * behind them. The play entries go through openPlayWithoutItems, which asks the server first when
 * a user is signed in and then calls openPlay to build the scene, run the entry's preparation and
 * show it. The item selection gets its play scenes through the factory set here instead, so its
 * PlaySetup reaches GameScene2::createScene.
 */
#include "play/PlayScreens.h"

#include "app/kit/LocalizedString.h"
#include "app/kit/Routes.h"
#include "app/kit/ScreenTable.h"
#include "app/kit/SingleButtonDialogScene.h"
#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "model/UserModel.h"
#include "net/NetworkManager.h"
#include "play/GameScene2.h"
#include "play/ItemSelectScene.h"
#include "play/ResultScreens.h"
#include "puzzle/ScoreLayers.h"
#include "services/GAIWrapper.h"

#include <functional>

namespace {

// The play screen of a freshly made scene.
GameScene2* playScreenOf(engine::Scene* scene) {
    // The play is expected as the scene's first child; a null or empty scene, or a first child of
    // another type, gives null.
    return scene && !scene->getChildren().empty()
               ? dynamic_cast<GameScene2*>(scene->getChildren().front().get())
               : nullptr;
}

using PlayPreparation = std::function<void(GameScene2&)>;

// Replaces the running scene with a new play, prepared as the entry asks before it shows.
void openPlay(const PlayPreparation& prepare) {
    engine::RefPtr<engine::Scene> scene = GameScene2::createScene(PlaySetup{});
    // Without a new scene the running screen simply stays.
    if (!scene) {
        return;
    }
    // The "play" entry passes an empty function, which must not be called. The new scene is shown
    // whether or not a preparation ran.
    if (GameScene2* play = playScreenOf(scene.get()); play && prepare) {
        prepare(*play);
    }
    engine::Director::getInstance()->replaceScene(scene);
}

// A single play without items, started on the server as the item selection starts one; alone
// when nobody is signed in (its save then fails and offers a retry).
void openPlayWithoutItems(PlayPreparation prepare = {}) {
    if (UserModel::getInstance()->getUid() == 0) {
        openPlay(prepare);
        return;
    }
    engine::RefPtr<engine::Dictionary> parameters = engine::Dictionary::create();
    parameters->setString("", "use_items");
    parameters->setString("", "use_items_rare");
    engine::RefPtr<NetworkManager> request = NetworkManager::create();
    // Serves two failures: a connection that fails and an answer whose header is not 0. The
    // running scene is looked up when this is called, since the screen may have changed while the
    // request was out.
    auto refused = [] {
        engine::Scene* running = engine::Director::getInstance()->getRunningScene();
        auto dialog = SingleButtonDialogScene::createWithModal(
            LocalizedString::getLocalizedString("MESSAGE_FAIL_CONECTION"));
        if (running && dialog) {
            running->addChild(dialog.get(), 99999);
        }
    };
    // The answer may come after this function has returned, so prepare and refused are captured by
    // copy.
    request->setHandlers(
        nullptr,
        [refused, prepare](TransferDataModel* model) {
            if (model->getHeader() != 0) {
                engine::logf("play", "the server refused the play's start (%d)", model->getHeader());
                refused();
                return;
            }
            openPlay(prepare);
        },
        refused);
    request->asyncConnection("game4/start/", parameters.get());
}

} // namespace

void registerPlayScreens() {
    ScreenTable::add(
        {"play", "a timed single play without items, started on the server", [] { openPlayWithoutItems(); }});
    ScreenTable::add({"play-paused", "the play's pause menu, opened once the play has begun", [] {
                          openPlayWithoutItems([](GameScene2& play) {
                              // The reference inside the callback keeps the play alive for as long
                              // as the callback waits.
                              engine::RefPtr<GameScene2> held(&play);
                              play.scheduleOnce([held](float) { held->btnGameStopCallback(nullptr); }, 2.5f,
                                                "PlayScreens::pause");
                          });
                      }});
    // The score is set before openPlay replaces the running scene, so it is on the board when the
    // play appears.
    ScreenTable::add(
        {"play-extension-offer",
         "the extension offer at time up: a play scored 400,000 by a player of level 6 or more "
         "(--as aiko), about 64 seconds in",
         [] { openPlayWithoutItems([](GameScene2& play) { play.scoreBoard()->setScore(400000); }); }});
    // Leads to the same call that "item-select" below makes for a signed-in user.
    Routes::setRoute("itemSelect", [] { ItemSelectScene::requestAndOpen(); });
    ItemSelectScene::setPlaySceneFactory(
        [](const PlaySetup& setup) { return GameScene2::createScene(setup); });
    ScreenTable::add(
        {"item-select", "the items before a single play (asks the server's item list first)", [] {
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
