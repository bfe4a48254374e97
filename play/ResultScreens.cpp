#include "play/ResultScreens.h"

#include "app/AndroidLayer.h"
#include "app/kit/LocalizedString.h"
#include "app/kit/Routes.h"
#include "app/kit/ScreenTable.h"
#include "app/kit/SingleButtonDialogScene.h"
#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "model/UserModel.h"
#include "net/NetworkManager.h"
#include "net/TransferDataModel.h"
#include "play/GameResultBestScoreScene.h"
#include "play/GameResultLevelUpScene.h"
#include "play/GameResultPostScene.h"
#include "play/GameResultRankUpPostScene.h"
#include "play/GameResultRankUpScene.h"
#include "play/GameResultScene.h"
#include "play/GameSaver.h"
#include "play/OptionLayer.h"
#include "play/PlayRecord.h"
#include "play/ResultModel.h"

using namespace engine;

namespace {

// A score that beats a seeded player's best and overtakes friends this week.
constexpr std::uint32_t kScreenScore = 450000;
// Seconds for the result screen to settle before its option menu opens.
constexpr float kOptionOpenDelay = 0.8f;

void openResultChain() {
    Director::getInstance()->replaceScene(GameResultScene::scene());
}

void showFailure() {
    Scene* running = Director::getInstance()->getRunningScene();
    auto dialog = SingleButtonDialogScene::createWithModal(
        LocalizedString::getLocalizedString("MESSAGE_FAIL_CONECTION"));
    if (running && dialog) {
        running->addChild(dialog.get(), 99999);
    }
}

// Plays for real (a start, then a save of the score), then runs `open` where the chain would begin.
void playThenOpen(std::function<void()> open) {
    RefPtr<Dictionary> parameters = Dictionary::create();
    parameters->setString("", "use_items");
    parameters->setString("", "use_items_rare");
    RefPtr<NetworkManager> request = NetworkManager::create();
    request->setHandlers(
        nullptr,
        [open = std::move(open)](TransferDataModel* model) {
            if (!model || model->getHeader() != 0) {
                logf("results", "the server refused the play's start (%d)", model ? model->getHeader() : -1);
                showFailure();
                return;
            }
            ResultModel::getInstance()->clear();
            // The play's place while the save runs: the saver's dialogs need a screen.
            RefPtr<AndroidLayer> stand = AndroidLayer::create();
            RefPtr<Scene> scene = Scene::create();
            scene->addChild(stand);
            Director::getInstance()->replaceScene(scene);
            // The save goes to "result" once the model is filled; this time the named screen opens.
            Routes::setRoute("result", [open] {
                Routes::setRoute("result", openResultChain);
                open();
            });
            PlayOutcome outcome;
            outcome.score = kScreenScore;
            GameSaver::saveGameResult(stand.get(), outcome);
        },
        [] { showFailure(); });
    request->asyncConnection("game4/start/", parameters.get());
}

// What the player has seen by the time a later screen of the chain opens: the result screen added
// the level-up pearls and, when its counting ended, the header took the new experience and level.
void passResultScreen() {
    ResultModel* result = ResultModel::getInstance();
    UserModel* user = UserModel::getInstance();
    user->setExp(result->getExp());
    if (result->getIsLevelUp()) {
        user->setPeal(user->getPeal() + result->getPearl());
        user->setLv(user->getLv() + 1);
    }
}

template <typename Screen> void replaceWith() {
    passResultScreen();
    Director::getInstance()->replaceScene(Screen::scene());
}

void openLevelUpBrag() {
    replaceWith<GameResultLevelUpScene>();
    Director::getInstance()->pushScene(GameResultPostScene::scene(
        GameResultLevelUpScene::kBragType, std::to_string(UserModel::getInstance()->getLv()), nullptr));
}

void openRankUpBrag() {
    replaceWith<GameResultRankUpScene>();
    Director::getInstance()->pushScene(GameResultRankUpPostScene::scene(
        GameResultRankUpScene::kBragType, std::to_string(ResultModel::getInstance()->getRankAfter()),
        nullptr));
}

void openResultWithOptionMenu() {
    RefPtr<Scene> scene = GameResultScene::scene();
    Director::getInstance()->replaceScene(scene);
    for (const RefPtr<Node>& child : scene->getChildren()) {
        if (auto* screen = dynamic_cast<GameResultScene*>(child.get())) {
            RefPtr<GameResultScene> held(screen);
            screen->scheduleOnce(
                [held](float) {
                    if (OptionLayer* option = held->getOptionLayerOfScreen()) {
                        option->openMenu();
                    }
                },
                kOptionOpenDelay, "ResultScreens::openOption");
        }
    }
}

} // namespace

void registerResultScreens() {
    Routes::setRoute("result", openResultChain);
    Routes::setLayerFactory("option", [] { return RefPtr<Layer>(OptionLayer::create()); });

    ScreenTable::add({"result", "the result after a real play saved on the server, counting up",
                      [] { playThenOpen(openResultChain); }});
    ScreenTable::add({"result-level-up", "the level-up screen after a real play",
                      [] { playThenOpen(replaceWith<GameResultLevelUpScene>); }});
    ScreenTable::add({"result-best-score", "the best-score screen after a real play",
                      [] { playThenOpen(replaceWith<GameResultBestScoreScene>); }});
    ScreenTable::add({"result-rank-up", "the rank-up screen after a real play, the overtaken friends passing",
                      [] { playThenOpen(replaceWith<GameResultRankUpScene>); }});
    ScreenTable::add({"result-post",
                      "the brag screen over the level-up screen, friends paged from the server",
                      [] { playThenOpen(openLevelUpBrag); }});
    ScreenTable::add({"result-rank-up-post", "the brag screen of a rank up, the friends just overtaken",
                      [] { playThenOpen(openRankUpBrag); }});
    ScreenTable::add({"option", "the option menu opened over the result screen",
                      [] { playThenOpen(openResultWithOptionMenu); }});
}
