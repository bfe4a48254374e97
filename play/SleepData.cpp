/*
 * Keeps one interrupted versus round in the user defaults and sends it to the server at a later
 * login. Writing stores the round and raises a flag; sending builds the request from the stored
 * values if the flag is up, and the delivery object clears the store once the server answers with
 * header 0. On a failure the values stay, so they can be sent again. A vsid of "-1" marks a round
 * without a match yet, and writing, sending and clearing each decide by it whether the opponent's
 * values are handled.
 */
#include "play/SleepData.h"

#include "app/kit/LocalizedString.h"
#include "app/kit/SingleButtonDialogScene.h"
#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/UserDefault.h"
#include "engine/scene/Scene.h"
#include "model/UserDefaultKeys.h"
#include "model/UserModel.h"
#include "net/NetworkManager.h"
#include "net/TransferDataModel.h"
#include "play/GameSaver.h"

namespace key = UserDefaultKey;

namespace {

constexpr const char* kNoMatchYet = "-1";
constexpr const char* kGuestFid = "-1";
constexpr int kFailDialogZ = 99999;

engine::UserDefault& store() {
    return *engine::UserDefault::getInstance();
}

// The answer to a stored round sent at login.
class SleepDataDelivery : public engine::Ref {
public:
    explicit SleepDataDelivery(SleepDataSender sender) : sender_(sender) {}

    void successSaveResult(TransferDataModel* model) {
        // A missing answer or a header other than 0 is handled like a failed connection, and the
        // stored round stays.
        if (model && model->getHeader() == 0) {
            // The request from the account selection leaves out the used items, so they are kept
            // in the store here instead of being lost with the round.
            SleepData::clear(sender_ == SleepDataSender::AccountSelection);
            return;
        }
        failSaveResult();
    }
    void failSaveResult() {
        engine::logLine("SleepData",
                        "the interrupted versus round could not be delivered; kept for the next login");
        engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
        if (!scene) {
            return;
        }
        auto dialog = SingleButtonDialogScene::createWithModal(
            LocalizedString::getLocalizedString("MESSAGE_FAIL_CONECTION"));
        if (dialog) {
            scene->addChild(dialog, kFailDialogZ);
        }
    }

private:
    SleepDataSender sender_;
};

} // namespace

void SleepData::write(const PlayOutcome& outcome) {
    UserModel* user = UserModel::getInstance();
    engine::UserDefault& defaults = store();
    defaults.setIntegerForKey(key::kSleepScore, static_cast<int>(outcome.score));
    defaults.setBoolForKey(key::kSleepIsVsMode, true);
    defaults.setStringForKey(key::kSleepUid, user->getGameUserId());
    // A guest is stored as "-1" in place of a user id, and saveVsGameData tells a guest's round by
    // that value.
    defaults.setStringForKey(key::kSleepFid,
                             user->getIsGuset() ? std::string(kGuestFid) : user->getFbUserId());
    defaults.setStringForKey(key::kSleepVsid, outcome.vsid);
    // These two are stored only for a round without a match, and saveVsGameData reads them back
    // under the same condition.
    if (outcome.vsid == kNoMatchYet) {
        defaults.setStringForKey(key::kSleepOpponentUid, outcome.opponentUid);
        defaults.setIntegerForKey(key::kSleepRandomFlg, outcome.randomFlag);
    }
    defaults.setBoolForKey(key::kHasSleepData, true);
    defaults.setStringForKey(key::kUsedItems, outcome.usedItems);
    // A failed flush is only logged; the caller is not told that the round may be gone after a
    // restart.
    if (!defaults.flush()) {
        engine::logLine("SleepData", "the interrupted versus round could not be written to disk");
    }
}

bool SleepData::hasSleepData() {
    return store().getBoolForKey(key::kHasSleepData, false);
}

void SleepData::clearOnContinue() {
    if (hasSleepData()) {
        clear();
    }
}

void SleepData::clear(bool keepUsedItems) {
    engine::UserDefault& defaults = store();
    // Has to be read before kSleepVsid is emptied below; afterwards the comparison would be false
    // and the opponent's uid would stay behind.
    const bool noMatchYet = defaults.getStringForKey(key::kSleepVsid) == kNoMatchYet;
    defaults.setIntegerForKey(key::kSleepScore, 0);
    defaults.setBoolForKey(key::kSleepIsVsMode, false);
    defaults.setStringForKey(key::kSleepUid, "");
    defaults.setStringForKey(key::kSleepFid, "");
    defaults.setStringForKey(key::kSleepVsid, "");
    if (noMatchYet) {
        defaults.setStringForKey(key::kSleepOpponentUid, "");
    }
    if (!keepUsedItems) {
        defaults.setStringForKey(key::kUsedItems, "");
    }
    defaults.setBoolForKey(key::kHasSleepData, false);
    defaults.flush();
}

// True means that a request was handed to the network, not that the round arrived; the outcome
// goes to the delivery object.
bool saveVsGameData(SleepDataSender sender) {
    if (!SleepData::hasSleepData()) {
        return false;
    }
    engine::UserDefault& defaults = store();
    const std::string fid = defaults.getStringForKey(key::kSleepFid);
    const std::string vsid = defaults.getStringForKey(key::kSleepVsid);
    auto parameters = engine::Dictionary::create();
    parameters->setString(defaults.getStringForKey(key::kSleepUid), "uid");
    parameters->setString(fid, "fid");
    // The token is taken from the user model at sending time, since write does not store it; for a
    // guest's round "-1" goes out instead.
    parameters->setString(fid == kGuestFid ? std::string(kGuestFid)
                                           : UserModel::getInstance()->getFbAccessToken(),
                          "access_token");
    parameters->setString(std::to_string(defaults.getIntegerForKey(key::kSleepScore)), "score");
    parameters->setString(vsid, "vsid");
    if (vsid == kNoMatchYet) {
        parameters->setString(defaults.getStringForKey(key::kSleepOpponentUid), "opponent_uid");
        parameters->setString(std::to_string(defaults.getIntegerForKey(key::kSleepRandomFlg)), "random_flg");
    }
    // Goes together with the choice in successSaveResult: a Title request sends the items and then
    // clears them, an AccountSelection request does neither.
    if (sender == SleepDataSender::Title) {
        parameters->setString(defaults.getStringForKey(key::kUsedItems), "used_items");
    }
    auto delivery = engine::makeRef<SleepDataDelivery>(sender);
    auto request = NetworkManager::create();
    request->setTarget(delivery.get(), &SleepDataDelivery::successSaveResult,
                       &SleepDataDelivery::failSaveResult);
    request->asyncConnection(GameSaver::kVersusPath, parameters.get());
    return true;
}
