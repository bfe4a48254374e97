/*
 * Connects the versus screens to the rest of the game. registerVersusScreens() installs the named
 * routes, gives GameSaver the handler for a saved round's answer and fills the screen table with
 * entries that open one screen each. Entries that need server data chain their requests:
 * withMatch() fetches a match description, withSavedRound() goes on to start a round and post its
 * result, and the screen opens only from the last answer. The model singletons carry the data from
 * the answers to the screens, so they are filled before a scene is created.
 */
#include "versus/VersusScreens.h"

#include "app/kit/LoadingLayer.h"
#include "app/kit/LocalizedString.h"
#include "app/kit/Routes.h"
#include "app/kit/ScreenTable.h"
#include "app/kit/SingleButtonDialogScene.h"
#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "model/UserModel.h"
#include "net/JsonExt.h"
#include "net/NetworkManager.h"
#include "net/TransferDataModel.h"
#include "play/GameSaver.h"
#include "play/RareItemModel.h"
#include "play/ResultModel.h"
#include "versus/VsGameResultScene.h"
#include "versus/VsGameResultStatusScene.h"
#include "versus/VsHNSetScene.h"
#include "versus/VsItemSelectScene.h"
#include "versus/VsModel.h"
#include "versus/VsOpponentSelectScene.h"
#include "versus/VsStatusScene.h"

#include <string>

using namespace engine;

namespace {

// A static inside a function is built on first use, so the order in which other files initialise
// their statics does not matter. The reference lets setVersusRoundAnswerExtra() replace the
// function that applyVersusRoundAnswer() calls. It is empty until then, and calling an empty
// std::function throws, hence the test at the call.
std::function<void(TransferDataModel*)>& roundAnswerExtra() {
    static std::function<void(TransferDataModel*)> extra;
    return extra;
}

// Keeps a request's handlers alive until its answer (the screen table's openings have no screen).
class Errand : public Ref {};

// Runs `then` only for an answer whose header is 0, so `then` may use its model without a null
// check. A refusal or a failed connection is logged with the path and ends the chain there,
// leaving the current screen as it is.
void send(const std::string& path, RefPtr<Dictionary> parameters,
          std::function<void(TransferDataModel*)> then) {
    RefPtr<NetworkManager> request = NetworkManager::create();
    auto errand = makeRef<Errand>();
    request->setHandlers(
        errand.get(),
        [path, then](TransferDataModel* model) {
            if (!model || model->getHeader() != 0) {
                logLine("VersusScreens",
                        path + " refused: " + std::to_string(model ? model->getHeader() : 0));
                return;
            }
            then(model);
        },
        [path] { logLine("VersusScreens", path + " failed"); });
    request->asyncConnection(path, parameters.get());
}

// The first match of the player's situation group, or nothing.
Dictionary* firstMatchIn(const std::string& situation) {
    // Null stands for a model without situations as well as for one without this group, so
    // withMatch() needs a single test.
    Dictionary* situations = VsModel::getInstance()->getSituations();
    auto* group = situations ? refCast<Array>(situations->objectForKey(situation)) : nullptr;
    return group ? group->at<Dictionary>(0) : nullptr;
}

// A player with no match of the screen's situation gets the versus tab of the main screen, where
// the matches they do have are listed.
void toVersusTab(const std::string& situation) {
    logLine("VersusScreens", "no match in \"" + situation + "\" for this player; the versus tab instead");
    if (!Routes::goTo("versusTab")) {
        logLine("VersusScreens", "no versus tab in this build");
    }
}

// A new match against a random opponent, as the main screen's random button asks for one.
void withRandomMatch(std::function<void()> open) {
    UserModel* user = UserModel::getInstance();
    RefPtr<Dictionary> parameters = Dictionary::create();
    // setString() takes the value first and the key second.
    parameters->setString(user->getFbUserId(), "fid");
    parameters->setString(user->getFbAccessToken(), "access_token");
    parameters->setString(user->getGameUserId(), "uid");
    parameters->setString(std::to_string(VsModel::getInstance()->getNnFlg() ? 1 : 0), "nn_flg");
    // This request does not go through send(), because a refusal or a failed connection has to
    // lead to the versus tab here and not just to a log line.
    RefPtr<NetworkManager> request = NetworkManager::create();
    auto errand = makeRef<Errand>();
    request->setHandlers(
        errand.get(),
        [open](TransferDataModel* model) {
            // A detail that is not a dictionary counts as a refusal too, so the code below always
            // has a description to store.
            auto* description =
                model && model->getHeader() == 0 ? refCast<Dictionary>(model->getDetail()) : nullptr;
            if (!description) {
                toVersusTab(VsModel::kYourTurn);
                return;
            }
            VsModel* vs = VsModel::getInstance();
            vs->setMatchDescription(description);
            // withSavedRound() reads this flag back and sends it as random_flg "1" with both the
            // start and the result of the round. All of these values are set before open(), since
            // the screens and requests it leads to read them from VsModel.
            vs->setRandomFlg(true);
            vs->setFriendFlg(false);
            vs->setVsStatusSceneBackFlag(0);
            open();
        },
        [] { toVersusTab(VsModel::kYourTurn); });
    request->asyncConnection("vs4/opponent_random/", parameters.get());
}

// Fetches the description of the player's first match in the situation, then runs `open`. Without
// such a match: a player may always start one, so "your turn" opens a new match against a random
// opponent; any other situation shows the versus tab.
void withMatch(const std::string& situation, std::function<void()> open) {
    Dictionary* match = firstMatchIn(situation);
    if (!match) {
        if (situation == VsModel::kYourTurn) {
            logLine("VersusScreens",
                    "no match in \"your turn\" for this player; a new one against a random opponent");
            // `open` can be moved away because this branch returns without using it again.
            withRandomMatch(std::move(open));
        } else {
            toVersusTab(situation);
        }
        return;
    }
    RefPtr<Dictionary> parameters = Dictionary::create();
    // The id is sent as text, whatever type the JSON value has.
    parameters->setString(JsonExt::textValue(match->objectForKey("vsid")), "vsid");
    send("vs4/opponentStatus/", parameters, [open](TransferDataModel* model) {
        // Without a dictionary in the detail nothing is opened and the model keeps its former
        // description.
        if (auto* description = refCast<Dictionary>(model->getDetail())) {
            VsModel::getInstance()->setMatchDescription(description);
            VsModel::getInstance()->setVsStatusSceneBackFlag(0);
            open();
        }
    });
}

// A null scene leaves the running one in place, so callers can pass on the result of scene()
// unchecked.
void replaceWith(RefPtr<Scene> scene) {
    if (scene) {
        Director::getInstance()->replaceScene(scene);
    }
}

// Plays a round of the player's first "your turn" match for real on the server (start, then a
// result of the score), as the play screen would, then runs `open` on the filled models.
void withSavedRound(int score, std::function<void()> open) {
    // The match id and the opponent used below come from the description that withMatch() stores
    // before it runs this function.
    withMatch(VsModel::kYourTurn, [score, open] {
        VsModel* vs = VsModel::getInstance();
        RefPtr<Dictionary> start = Dictionary::create();
        start->setString(UserModel::getInstance()->getGameUserId(), "uid");
        start->setString(vs->getVsid(), "vsid");
        start->setString(vs->getOpponentUid(), "opponent_uid");
        start->setString(vs->getRandomFlg() ? "1" : "0", "random_flg");
        start->setString("", "use_items");
        start->setString("", "use_items_rare");
        // Nothing in the start answer is read. Its arrival is what counts: send() calls this
        // function only when the server accepted the start, so a result is never posted for a
        // refused one.
        send("vs4/start/", start, [score, open](TransferDataModel*) {
            VsModel* vs = VsModel::getInstance();
            RefPtr<Dictionary> result = Dictionary::create();
            // The score goes to the server as text, such as "123456", while ResultModel below gets
            // the same number as an int.
            result->setString(std::to_string(score), "score");
            result->setString(vs->getVsid(), "vsid");
            result->setString("", "used_items");
            result->setString(vs->getOpponentUid(), "opponent_uid");
            result->setString(vs->getRandomFlg() ? "1" : "0", "random_flg");
            send("vs4/result/", result, [score, open](TransferDataModel* model) {
                ResultModel* played = ResultModel::getInstance();
                // Cleared first so that no figure of an earlier round shows up in the result
                // screen.
                played->clear();
                played->setScore(score);
                played->setBonusLvScore(model->getInt("bonusLvScore"));
                played->setIsBestScore(model->getBool("isBestScore"));
                // The same function handles a real save through GameSaver, so the versus model
                // ends up as it would after play. It has to run before open(), because the screens
                // show what it stores.
                applyVersusRoundAnswer(model);
                open();
            });
        });
    });
}

// Adds a table entry whose description names the fallback that withMatch() will choose for this
// situation. The entry's function holds its own copy of the situation, as it runs long after this
// call has returned.
void addStatusEntry(const std::string& name, const std::string& situation) {
    ScreenTable::add(
        {name,
         "the versus status of the player's first match in \"" + situation + "\"" +
             (situation == VsModel::kYourTurn ? " (else of a new match against a random opponent)"
                                              : " (else the versus tab)"),
         [situation] { withMatch(situation, [] { replaceWith(VsStatusScene::scene()); }); }});
}

} // namespace

void applyVersusRoundAnswer(TransferDataModel* model) {
    // Without an answer the versus model keeps its values and the extra function is not called.
    if (!model) {
        return;
    }
    VsModel* vs = VsModel::getInstance();
    vs->setVsid(JsonExt::textValue(model->getValue("vsid")));
    vs->setSituation(JsonExt::textValue(model->getValue("situation")));
    vs->setScores(refCast<Array>(model->getValue("scores")));
    vs->setPts(refCast<Array>(model->getValue("pts")));
    // Only a value whose text is exactly "1" makes an interstitial due.
    vs->setShowInterstitialFlag(JsonExt::textValue(model->getValue("interstitial")) == "1");
    // Called last, so the extra function already finds the new match id, situation and scores in
    // VsModel.
    if (roundAnswerExtra()) {
        roundAnswerExtra()(model);
    }
}

// There is one slot: a later call replaces the earlier function, and an empty function switches
// the extra part off.
void setVersusRoundAnswerExtra(std::function<void(TransferDataModel*)> extra) {
    roundAnswerExtra() = std::move(extra);
}

void registerVersusScreens() {
    // Back from a versus flow: the main screen, opened on its versus tab.
    Routes::setRoute("versusTab", [] {
        // Set before the change of screen, so the main screen finds the versus mode already on.
        UserModel::getInstance()->setIsVsMode(true);
        Routes::goTo("main");
    });
    // The scenes are built inside the functions, at each visit, so they show the models as they
    // are then and not as they were at registration.
    Routes::setRoute("versusStatus", [] { replaceWith(VsStatusScene::scene()); });
    Routes::setRoute("versusResult", [] { replaceWith(VsGameResultScene::scene()); });
    Routes::setRoute("opponentSelect", [] { replaceWith(VsOpponentSelectScene::scene()); });
    GameSaver::setVersusAnswerHandler(applyVersusRoundAnswer);
    // The versus nickname and icon, over the account settings.
    Routes::setRoute("versusNickname", [] {
        // Pushed and not replaced, so the account settings stay underneath and come back when this
        // scene is popped.
        if (RefPtr<Scene> scene = VsHNSetScene::scene()) {
            Director::getInstance()->pushScene(scene);
        }
    });
    ScreenTable::add({"versus-nickname", "the versus nickname and icon random opponents see",
                      [] { replaceWith(VsHNSetScene::scene()); }});
    // The two refusals of a name, as the decision button meets them.
    auto refusedName = [](const std::string& name) {
        // The screen is looked for as the scene's first child. If the scene is missing, empty or
        // starts with another type, the entry opens nothing.
        RefPtr<Scene> scene = VsHNSetScene::scene();
        auto* screen = scene && !scene->getChildren().empty()
                           ? dynamic_cast<VsHNSetScene*>(scene->getChildren().front().get())
                           : nullptr;
        if (!screen) {
            return;
        }
        // The scene goes to the director before the name is entered and the decision callback is
        // called directly, with no button as its sender.
        replaceWith(scene);
        screen->getNameBox()->setText(name);
        screen->btnDecisionCallback(nullptr);
    };
    ScreenTable::add({"versus-nickname-empty", "the versus nickname refused: no name typed",
                      [refusedName] { refusedName(""); }});
    ScreenTable::add({"versus-nickname-emoji", "the versus nickname refused: a name with an emoji",
                      [refusedName] { refusedName("Mochi\xF0\x9F\x90\xB6"); }});
    // The opponent selection, after the server's lists, with the recommended or the friends' board in front.
    auto openOpponentSelect = [](bool friendsInFront) {
        // The scene is built only in the answer, after the lists and points are in VsModel; a
        // refused or failed request opens nothing.
        send(VsOpponentSelectScene::kListPath, Dictionary::create(),
             [friendsInFront](TransferDataModel* model) {
                 VsModel* vs = VsModel::getInstance();
                 vs->setRecommendList(refCast<Array>(model->getValue("recommend")));
                 vs->setFriendList(refCast<Array>(model->getValue("friend")));
                 vs->setPts(refCast<Array>(model->getValue("pts")));
                 RefPtr<Scene> scene = VsOpponentSelectScene::scene();
                 auto* screen = scene && !scene->getChildren().empty()
                                    ? dynamic_cast<VsOpponentSelectScene*>(scene->getChildren().front().get())
                                    : nullptr;
                 // The friends' board is brought forward by calling its button's callback, before
                 // the scene is handed to the director.
                 if (screen && friendsInFront) {
                     screen->btnFriendCallback(nullptr);
                 }
                 replaceWith(scene);
             });
    };
    ScreenTable::add({"versus-opponent-select",
                      "choosing a friend to play against (asks the server's lists first)",
                      [openOpponentSelect] { openOpponentSelect(false); }});
    ScreenTable::add({"versus-opponent-select-friends",
                      "the opponent selection with the friends' board in front",
                      [openOpponentSelect] { openOpponentSelect(true); }});

    // Only this first entry can end in a new match. The other five lead to the versus tab when the
    // player has no match of their situation.
    addStatusEntry("versus-status", VsModel::kYourTurn);
    addStatusEntry("versus-status-their-turn", VsModel::kTheirTurn);
    addStatusEntry("versus-status-you-win", VsModel::kYouWin);
    addStatusEntry("versus-status-you-lose", VsModel::kYouLose);
    addStatusEntry("versus-status-draw", VsModel::kDraw);
    addStatusEntry("versus-status-game-over", VsModel::kGameOver);
    ScreenTable::add(
        {"versus-item-select",
         "the items before a versus round of the player's first \"your turn\" match (else a new random one)",
         [] {
             withMatch(VsModel::kYourTurn, [] {
                 RefPtr<Dictionary> parameters = Dictionary::create();
                 parameters->setString(UserModel::getInstance()->getGameUserId(), "uid");
                 // The item list is asked for once a match description is in place, and
                 // takeOffer() stores it before the selection scene is built.
                 send(VsStatusScene::kItemListPath, parameters, [](TransferDataModel* model) {
                     RareItemModel::getInstance()->takeOffer(model);
                     replaceWith(VsItemSelectScene::scene());
                 });
             });
         }});
    // Opening this entry is not a dry run: it starts a round on the server and posts 123456 as its
    // score, so the player's match moves on each time.
    ScreenTable::add(
        {"versus-result",
         "a versus round's result (saves a round of the first \"your turn\" match, else of a new random one)",
         [] { withSavedRound(123456, [] { replaceWith(VsGameResultScene::scene()); }); }});
    ScreenTable::add({"versus-result-status",
                      "the match after a saved round (saves a round of the first \"your turn\" match, else "
                      "of a new random one)",
                      [] { withSavedRound(123456, [] { replaceWith(VsGameResultStatusScene::scene()); }); }});
}
