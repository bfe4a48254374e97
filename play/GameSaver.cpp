/*
 * Sends the result of a finished play, turns a complete answer into model state and moves on to
 * the result screen, or leads the player through a retry. Control runs from saveGameResult to
 * successSaveResult or failSaveResult; a failure shows a question, then a warning, whose answers
 * lead back to sending or out to the main screen. screen_ also tells whether the exchange is still
 * open: init sets it, leaving drops it, and the callbacks do nothing once it is null. Menus under
 * a dialog go off before it is added and on again when it is answered, so those calls must stay
 * paired.
 */
#include "play/GameSaver.h"

#include "app/AndroidLayer.h"
#include "app/kit/AudioEngineWrapper.h"
#include "app/kit/LoadingLayer.h"
#include "app/kit/LocalizedString.h"
#include "app/kit/Routes.h"
#include "app/kit/SingleButtonDialogScene.h"
#include "app/kit/YesNoDialogScene.h"
#include "engine/base/Log.h"
#include "model/UserModel.h"
#include "net/JsonExt.h"
#include "net/NetworkManager.h"
#include "net/TransferDataModel.h"
#include "play/ResultModel.h"
#include "play/SleepData.h"

#include <algorithm>
#include <cctype>

using engine::Ref;
using engine::RefPtr;

namespace {

// The handler sits in a function-local static, so it is built on first use whatever the start-up
// order of other statics. It stays empty until setVersusAnswerHandler writes through this
// reference, so callers test it before calling.
GameSaver::VersusAnswerHandler& versusAnswerHandler() {
    static GameSaver::VersusAnswerHandler handler;
    return handler;
}

// A number, or a text that starts with one.
bool readsAsNumber(const Ref* value) {
    // A null value fails both casts here and below, so it ends as false.
    if (dynamic_cast<const JsonExt::JsonNumber*>(value)) {
        return true;
    }
    const auto* text = dynamic_cast<const engine::String*>(value);
    if (!text) {
        return false;
    }
    const std::string& digits = text->text();
    // With "  -12" the search stops at 2, the sign moves it to 3 and the '1' there decides. A lone
    // "-" moves past the end and is refused.
    std::size_t at = digits.find_first_not_of(" \t");
    if (at == std::string::npos) {
        return false;
    }
    if (digits[at] == '-' || digits[at] == '+') {
        ++at;
    }
    // The cast matters: isdigit is undefined for negative char values. Just the first digit is
    // tested, so "12abc" passes too.
    return at < digits.size() && std::isdigit(static_cast<unsigned char>(digits[at]));
}

// Takes a JSON boolean, whatever readsAsNumber takes, or exactly "true" or "false"; "True" or
// "yes" is refused.
bool readsAsFlag(const Ref* value) {
    return dynamic_cast<const JsonExt::JsonBool*>(value) || readsAsNumber(value) ||
           (dynamic_cast<const engine::String*>(value) &&
            (JsonExt::textValue(value) == "true" || JsonExt::textValue(value) == "false"));
}

// One unreadable value refuses the whole list. The apply methods call this before their first
// write, so that a bad answer changes no model.
bool allNumbers(const TransferDataModel* model, std::initializer_list<const char*> keys) {
    return std::all_of(keys.begin(), keys.end(),
                       [&](const char* key) { return readsAsNumber(model->getValue(key)); });
}

bool allFlags(const TransferDataModel* model, std::initializer_list<const char*> keys) {
    return std::all_of(keys.begin(), keys.end(),
                       [&](const char* key) { return readsAsFlag(model->getValue(key)); });
}

// Where the play screen goes after the save: the named screen, or the main screen while it has
// not been built into this program, or item selection as the last way on.
void goToFirstOf(std::initializer_list<const char*> routes) {
    for (const char* route : routes) {
        // The first registered name wins and the rest are ignored. With none registered there is a
        // log line and the caller carries on.
        if (Routes::hasRoute(route)) {
            Routes::goTo(route);
            return;
        }
    }
    engine::logLine("GameSaver", "no screen to go to after the play");
}

// A null sender, or one that is not a node, counts as No. In the first dialog that leads to the
// warning, in the warning to another send.
bool isYes(const Ref* sender) {
    const auto* button = dynamic_cast<const engine::Node*>(sender);
    return button && button->getTag() == YesNoDialogScene::kYesTag;
}

} // namespace

// Returns null without sending when there is no screen. Otherwise the request is already started
// on return, and the play screen's default handler lets the returned reference go at once.
RefPtr<GameSaver> GameSaver::saveGameResult(AndroidLayer* screen, const PlayOutcome& outcome) {
    RefPtr<GameSaver> saver = engine::makeRef<GameSaver>();
    if (!saver->init(screen, outcome)) {
        return nullptr;
    }
    saver->saveGameResult();
    return saver;
}

bool GameSaver::init(AndroidLayer* screen, const PlayOutcome& outcome) {
    if (!screen) {
        return false;
    }
    screen_ = screen;
    // A copy, so each retry sends the same score and items whatever happens to the play screen
    // meanwhile.
    outcome_ = outcome;
    return true;
}

void GameSaver::setVersusAnswerHandler(VersusAnswerHandler handler) {
    versusAnswerHandler() = std::move(handler);
}

void GameSaver::sendRetire(const std::string& usedItems, std::function<void()> then) {
    RefPtr<engine::Dictionary> parameters = engine::Dictionary::create();
    parameters->setString(usedItems, "used_items");
    RefPtr<NetworkManager> request = NetworkManager::create();
    NetworkManager* self = request.get();
    // Both handlers share one function object, so `then` runs alike after an answer and after a
    // failure; the answer's content is not looked at.
    auto done = std::make_shared<std::function<void()>>(std::move(then));
    request->setHandlers(
        self,
        [done](TransferDataModel*) {
            // `then` may be empty, as it is by default, and calling an empty std::function throws.
            if (*done) {
                (*done)();
            }
        },
        [done] {
            if (*done) {
                (*done)();
            }
        });
    request->asyncConnection(kRetirePath, parameters.get());
}

std::string GameSaver::stepsText(const TransferDataModel* model) {
    std::string steps;
    if (auto* list = model ? dynamic_cast<engine::Array*>(model->getValue("steps")) : nullptr) {
        for (const auto& step : *list) {
            // The comma is written only once some text is there: "a" and "b" give "[a,b]", while
            // an empty first entry followed by "b" gives "[b]". A null model, or "steps" that is
            // not an array, gives "[]".
            if (!steps.empty()) {
                steps += ",";
            }
            steps += JsonExt::textValue(step.get());
        }
    }
    return "[" + steps + "]";
}

// --- Sending ---------------------------------------------------------------------------------------

void GameSaver::saveGameResult() {
    if (!screen_) {
        return;
    }
    // Counted before the request goes out, so the count includes a save still on its way.
    ++sendCount_;
    LoadingLayer::showLoading(screen_.get());
    screen_->setTouchEnabled(false);
    RefPtr<engine::Dictionary> parameters = engine::Dictionary::create();
    parameters->setString(std::to_string(outcome_.score), "score");
    // The match keys go out for a versus round only; a single play sends just the score and the
    // used items.
    if (outcome_.versus) {
        parameters->setString(outcome_.vsid, "vsid");
    }
    parameters->setString(outcome_.usedItems, "used_items");
    if (outcome_.versus) {
        parameters->setString(outcome_.opponentUid, "opponent_uid");
        parameters->setString(std::to_string(outcome_.randomFlag), "random_flg");
    }
    RefPtr<NetworkManager> request = NetworkManager::create();
    // The handlers are set before the connection starts, so an answer cannot come in without a
    // receiver.
    request->setTarget(this, &GameSaver::successSaveResult, &GameSaver::failSaveResultRequest);
    request->asyncConnection(outcome_.versus ? kVersusPath : kSinglePath, parameters.get());
}

// --- The answer ------------------------------------------------------------------------------------

void GameSaver::successSaveResult(TransferDataModel* model) {
    if (!screen_) {
        return;
    }
    LoadingLayer::hideLoading(screen_.get(), true);
    // Touches stay off on both ways out of here: a dialog or the next screen follows, and the
    // finished board must not be played on.
    screen_->setTouchEnabled(false);
    // Header 0 is the one accepted value. A missing model takes the same failure path as a
    // refusal.
    if (!model || model->getHeader() != 0) {
        failSaveResult(model);
        return;
    }
    // Both methods check the whole answer before they write, so after false the models are as
    // before and the same outcome can be sent again.
    const bool applied = outcome_.versus ? applyVersusAnswer(model) : applySingleAnswer(model);
    if (!applied) {
        engine::logLine("GameSaver", "the save's answer is incomplete; offered again");
        failSaveResult(model);
        return;
    }
    finished_ = true;
    // Taken only after an accepted answer and before the next screen opens. A failed save
    // therefore costs no pearls locally, and a retry cannot charge twice.
    takeExtensionPearls();
    if (outcome_.versus) {
        // Delivered: nothing is left to send at the next login.
        SleepData::clear();
        goToFirstOf({"versusResult", "main", "itemSelect"});
    } else {
        goToFirstOf({"result", "main", "itemSelect"});
    }
    // Dropped last, after the routes have been tried; from here on a late callback finds null and
    // returns.
    screen_ = nullptr;
}

bool GameSaver::applySingleAnswer(TransferDataModel* model) {
    auto* rankSelf = dynamic_cast<engine::Dictionary*>(model->getValue("rankSelf"));
    auto* rankTarget = dynamic_cast<engine::Array*>(model->getValue("rankTarget"));
    auto* weekly = dynamic_cast<engine::Array*>(model->getValue("weekly"));
    // The containers are checked for their type as well as their presence. An answer complete but
    // for "pt", for example, is refused with nothing written.
    if (!rankSelf || !rankTarget || !weekly ||
        !allNumbers(model, {"exp", "expGet", "bestScore", "bonusLvScore", "bonusLvAfter", "rank", "rankAfter",
                            "pearl", "pt"}) ||
        !allFlags(model, {"isBestScore", "isLevelUp", "isRankUp", "promotion"})) {
        return false;
    }
    ResultModel* result = ResultModel::getInstance();
    result->setPromotion(model->getInt("promotion") != 0);
    result->setIsLevelUp(model->getBool("isLevelUp"));
    result->setIsBestScore(model->getBool("isBestScore"));
    result->setIsRankUp(model->getBool("isRankUp"));
    // The score comes from the play itself, not from the answer; the outcome holds it unsigned and
    // the result model takes an int.
    result->setScore(static_cast<int>(outcome_.score));
    result->setScoreBest(model->getInt("bestScore"));
    result->setBonusLvScore(model->getInt("bonusLvScore"));
    result->setBonusLvAfter(model->getFloat("bonusLvAfter"));
    result->setPearl(model->getInt("pearl"));
    result->setExp(model->getInt("exp"));
    result->setExpGet(model->getInt("expGet"));
    result->setRank(model->getInt("rank"));
    result->setRankAfter(model->getInt("rankAfter"));
    result->setRankSelf(rankSelf);
    result->setRankTarget(rankTarget);
    result->setIsDubbleLvBonas(outcome_.doubleLevelBonus);
    result->setEventPoint(model->getInt("pt"));
    // The weekly ranking goes to the user model, unlike the rest of the answer, which fills the
    // result model.
    UserModel::getInstance()->setRanking(weekly);
    return true;
}

bool GameSaver::applyVersusAnswer(TransferDataModel* model) {
    // "situation" must hold some text, while "scores" and "pts" need only be present: their
    // content is left to the handler below.
    if (!allNumbers(model, {"bonusLvScore", "vsid"}) || !allFlags(model, {"isBestScore"}) ||
        JsonExt::textValue(model->getValue("situation")).empty() || !model->getValue("scores") ||
        !model->getValue("pts")) {
        return false;
    }
    ResultModel* result = ResultModel::getInstance();
    result->setScore(static_cast<int>(outcome_.score));
    result->setBonusLvScore(model->getInt("bonusLvScore"));
    result->setIsBestScore(model->getBool("isBestScore"));
    result->setIsDubbleLvBonas(outcome_.doubleLevelBonus);
    // Runs after the result model is filled, so the handler may read it. Without a handler the
    // save still counts as applied.
    if (versusAnswerHandler()) {
        versusAnswerHandler()(model);
    }
    return true;
}

// 50 pearls and a cost of 30 leave 20; 10 pearls and the same cost leave 0, not -20.
void GameSaver::takeExtensionPearls() {
    if (!outcome_.extensionBought) {
        return;
    }
    UserModel* user = UserModel::getInstance();
    // The server takes at most what is there; so does the local count.
    user->setPeal(std::max(0, user->getPeal() - outcome_.extensionCost));
}

// --- Failure ---------------------------------------------------------------------------------------

void GameSaver::failSaveResultRequest() {
    // Without a model the report carries kNoHeader as its code and "[]" as its steps.
    failSaveResult(nullptr);
}

void GameSaver::failSaveResult(TransferDataModel* model) {
    if (!screen_) {
        return;
    }
    // successSaveResult has already hidden the loading layer, but a failed request arrives here
    // directly.
    LoadingLayer::hideLoading(screen_.get(), true);
    screen_->setTouchEnabled(false);
    // Each failed attempt sends its own report, retries included.
    sendErrorReport(model);
    showFailDialog();
}

void GameSaver::sendErrorReport(TransferDataModel* model) {
    const int code = model ? model->getHeader() : TransferDataModel::kNoHeader;
    const std::string steps = stepsText(model);
    if (outcome_.versus) {
        NetworkManager::sendError(
            "GameScene2::failSaveResultVersus()", code,
            engine::formatText("vsid:%s,score:%u,used_item:%s,opp_uid:%s,rflg:%d,steps:%s",
                               outcome_.vsid.c_str(), outcome_.score, outcome_.usedItems.c_str(),
                               outcome_.opponentUid.c_str(), outcome_.randomFlag, steps.c_str()));
    } else {
        NetworkManager::sendError("GameScene2::failSaveResultSingle()", code,
                                  engine::formatText("score:%u,used_item:%s,steps:%s", outcome_.score,
                                                     outcome_.usedItems.c_str(), steps.c_str()));
    }
}

void GameSaver::setScreenMenus(bool enable) {
    SingleButtonDialogScene::setEnable(screen_.get(), enable);
}

void GameSaver::showFailDialog() {
    // At most one such dialog is up. A retry that fails again can show a new one because
    // reSendResultData removed the old one by this tag.
    if (screen_->getChildByTag(kFailDialogTag)) {
        return;
    }
    RefPtr<YesNoDialogScene> dialog = YesNoDialogScene::create(
        LocalizedString::getLocalizedString("MESSAGE_FAIL_SAVERESULT"), this, &GameSaver::reSendResultData);
    if (!dialog) {
        return;
    }
    dialog->setCloseButtonTappedHandller(this, &GameSaver::btnColoseDialog);
    dialog->setFontSize(kDialogFontSize, SingleButtonDialogScene::kDefaultStrokeSize);
    // Comes before addChild, so the new dialog is not yet under the screen when its menus are
    // switched off.
    setScreenMenus(false);
    screen_->addChild(dialog, kFailDialogZ, kFailDialogTag);
}

void GameSaver::reSendResultData(Ref* sender) {
    if (!screen_) {
        return;
    }
    // Removing the dialog may drop the last reference to this saver; the local one keeps it alive
    // until the method returns.
    RefPtr<GameSaver> keep(this);
    // The button goes with its dialog: its tag is read first.
    const bool yes = isYes(sender);
    screen_->removeChildByTag(kFailDialogTag);
    setScreenMenus(true);
    if (yes) {
        saveGameResult();
    } else {
        showWarningDialog();
    }
}

// Closing the first dialog ends like its No: the warning follows.
void GameSaver::btnColoseDialog(Ref*) {
    if (!screen_) {
        return;
    }
    RefPtr<GameSaver> keep(this);
    setScreenMenus(true);
    showWarningDialog();
}

void GameSaver::showWarningDialog() {
    if (screen_->getChildByTag(kWarningDialogTag)) {
        return;
    }
    const char* key =
        outcome_.versus ? "MESSAGE_FAIL_SAVERESULT_WARNING_VS" : "MESSAGE_FAIL_SAVERESULT_WARNING";
    RefPtr<YesNoDialogScene> dialog = YesNoDialogScene::create(LocalizedString::getLocalizedString(key), this,
                                                               &GameSaver::btnWarningDiaLog);
    if (!dialog) {
        return;
    }
    dialog->setCloseButtonTappedHandller(this, &GameSaver::btnCloseWarningDiaLog);
    dialog->setFontSize(kDialogFontSize, SingleButtonDialogScene::kDefaultStrokeSize);
    setScreenMenus(false);
    screen_->addChild(dialog, kWarningDialogZ, kWarningDialogTag);
}

// Yes leaves and No sends again, the reverse of the first dialog, so the two handlers cannot be
// merged.
void GameSaver::btnWarningDiaLog(Ref* sender) {
    if (!screen_) {
        return;
    }
    RefPtr<GameSaver> keep(this);
    const bool yes = isYes(sender);
    screen_->removeChildByTag(kWarningDialogTag);
    setScreenMenus(true);
    if (yes) {
        screen_->setTouchEnabled(false);
        // The refund comes before leaving, so the main screen opens on the restored counts.
        giveBackPlayCosts();
        leaveToMain();
    } else {
        saveGameResult();
    }
}

void GameSaver::btnCloseWarningDiaLog(Ref*) {
    if (!screen_) {
        return;
    }
    RefPtr<GameSaver> keep(this);
    setScreenMenus(true);
    screen_->setTouchEnabled(false);
    leaveToMain();
}

void GameSaver::giveBackPlayCosts() {
    UserModel* user = UserModel::getInstance();
    user->setPeal(user->getPeal() + user->getUsedPearl());
    // Cleared along with the refund, so a second call gives no pearls back.
    user->setUsedPearl(0);
    const int milk = user->getMilk();
    // With a maximum of 5, for example: 3 becomes 4 and the clock runs on, 4 becomes 5 and the
    // clock restarts, and at 5 the milk goes to the reserve.
    if (milk <= UserModel::kMaxMilk - 2) {
        user->setMilk(milk + 1);
    } else if (milk == UserModel::kMaxMilk - 1) {
        // Full again: the recovery clock starts over.
        user->setMilk(milk + 1);
        user->setElapsedTime(0);
    } else {
        user->setReserveMilk(user->getReserveMilk() + 1);
    }
}

void GameSaver::leaveToMain() {
    finished_ = true;
    goToFirstOf({"main", "itemSelect"});
    AudioEngineWrapper::sharedEngine()->playBackgroundMusic("BGM_Main.mp3", true);
    // Released last, as in successSaveResult: this may be the last reference to the play screen.
    screen_ = nullptr;
}
