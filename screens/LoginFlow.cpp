/*
 * Moves a login answer into the app's models, builds the parameters of guest and social logins,
 * and chooses the screen that follows. setInToModelData() passes the answer's detail to the fill
 * functions, with the Reader deciding which parts are taken. goToNextScreen() and
 * goToScreenAfterNickname() decide from those models, so the answer must be stored before they are
 * called. They try named routes first and otherwise hand a scene to the caller's Replace callback.
 * The account helpers read and write the stored ids, and can move an unreadable account to
 * separate keys.
 */
#include "screens/LoginFlow.h"

#include "app/kit/BrowserLauncher.h"
#include "app/kit/LocalizedString.h"
#include "app/kit/Routes.h"
#include "app/kit/SingleButtonDialogScene.h"
#include "engine/base/Log.h"
#include "engine/runtime/UserDefault.h"
#include "engine/scene/Scene.h"
#include "host/HostBridge.h"
#include "host/Settings.h"
#include "model/StaminaManager.h"
#include "model/StringUtil.h"
#include "model/UserDefaultKeys.h"
#include "model/UserDefaultUtil.h"
#include "model/UserModel.h"
#include "net/JsonExt.h"
#include "net/TransferDataModel.h"
#include "screens/EventModel.h"
#include "screens/LoginHNSetScene.h"
#include "screens/MainScene.h"
#include "versus/VsModel.h"

#if __has_include("play/SleepData.h")
#include "play/SleepData.h"
// Set only when the play module's header is there; without it resendInterruptedPlay() compiles to
// nothing.
#define TK_HAVE_SLEEP_DATA 1
#endif

using namespace engine;

namespace {

constexpr const char* kDamagedUserIdKey = "user_id_damaged";
constexpr const char* kDamagedUserKeyKey = "userkey_damaged";

Dictionary* detailOf(const TransferDataModel* model) {
    return model ? refCast<Dictionary>(model->getDetail()) : nullptr;
}

// A scalar the server sends as text (or a raw number): anything else is a mistyped field.
bool isScalar(const Ref* value) {
    // A dynamic_cast of null gives null, so a missing key fails this test just like an array or a
    // dictionary does.
    return dynamic_cast<const String*>(value) || dynamic_cast<const JsonExt::JsonNumber*>(value) ||
           dynamic_cast<const JsonExt::JsonBool*>(value);
}

// Calls set with the integer when the key holds a scalar; a missing or mistyped field keeps the
// model's value.
template <typename Set> void readInt(const Dictionary* detail, const char* key, Set set) {
    Ref* value = detail->objectForKey(key);
    if (isScalar(value)) {
        set(JsonExt::intValue(value));
    }
}
template <typename Set> void readText(const Dictionary* detail, const char* key, Set set) {
    Ref* value = detail->objectForKey(key);
    if (isScalar(value)) {
        set(JsonExt::textValue(value));
    }
}
template <typename Set> void readBool(const Dictionary* detail, const char* key, Set set) {
    Ref* value = detail->objectForKey(key);
    if (isScalar(value)) {
        set(JsonExt::boolValue(value));
    }
}

// Single values go through the read helpers and keep the model's value when absent. Arrays and
// dictionaries are handed to their setters as found, null included, except review_intervals. The
// sign-in dialog's answer leaves last week's ranking, the login bonus and the extend and review
// settings as they are.
void fillUserModel(const Dictionary* detail, LoginFlow::Reader reader) {
    UserModel* user = UserModel::getInstance();
    const bool signInDialog = reader == LoginFlow::Reader::SignInDialog;
    readText(detail, "link_url", [user](const std::string& url) { user->setLinkUrl(url); });
    // Negative seconds are stored as 0: an elapsed_time of -5 becomes 0. Recovery speed, reserve
    // milk and the unread count get the same floor.
    readInt(detail, "elapsed_time", [user](int seconds) { user->setElapsedTime(std::max(seconds, 0)); });
    readInt(detail, "exp", [user](int exp) { user->setExp(exp); });
    readInt(detail, "milk", [user](int milk) { user->setMilk(milk); });
    readInt(detail, "reserve_milk", [user](int milk) { user->setReserveMilk(std::max(milk, 0)); });
    readInt(detail, "lv", [user](int lv) { user->setLv(lv); });
    readInt(detail, "pearl", [user](int pearl) { user->setPeal(pearl); });
    readInt(detail, "recovery_speed", [user](int seconds) { user->setRecoverySpeed(std::max(seconds, 0)); });
    readText(detail, "time_left", [user](const std::string& text) { user->setTimeLeft(text); });
    user->setRanking(detail->get<Array>("weekly"));
    // goToScreenAfterNickname() opens a screen when this ranking has entries, so the sign-in
    // dialog must not overwrite it with what its own answer lacks.
    if (!signInDialog) {
        user->setLastWeekRanking(detail->get<Array>("last_weekly"));
    }
    user->setItems(detail->get<Array>("items"));
    user->setChangeRate(detail->get<Dictionary>("change_rate"));
    readInt(detail, "unread", [user](int unread) { user->setUnread(std::max(unread, 0)); });
    if (!signInDialog) {
        user->setBonus(detail->get<Dictionary>("login_bonus"));
    }
    readBool(detail, "reward", [user](bool reward) { user->setReward(reward); });
    if (!signInDialog) {
        readInt(detail, "extend_cost", [user](int cost) { user->setExtendCost(cost); });
        readInt(detail, "extend_time", [user](int seconds) { user->setExtendTime(seconds); });
        readText(detail, "review_str", [user](const std::string& text) { user->setReviewStr(text); });
        if (auto* intervals = detail->get<Dictionary>("review_intervals")) {
            user->setReviewIntervals(intervals);
        }
    }
}

void fillVsModel(const Dictionary* detail) {
    VsModel* vs = VsModel::getInstance();
    readText(detail, "name", [vs](const std::string& text) { vs->setName(text); });
    readText(detail, "pic_square", [vs](const std::string& text) { vs->setPicSquare(text); });
    readText(detail, "nickname", [vs](const std::string& text) { vs->setNickName(text); });
    readText(detail, "icon", [vs](const std::string& text) { vs->setIcon(text); });
    readBool(detail, "nn_flg", [vs](bool flag) { vs->setNnFlg(flag); });
    // Replaced on every call, unlike the fields above, which keep their value when the answer has
    // none.
    vs->setSituations(detail->get<Dictionary>("situations"));
}

// Clears the shared and the friends' fields before reading, so that details of an earlier event do
// not show up beside the new answer; -1 stands for a number not received.
void fillLastEvent(const Dictionary* detail) {
    UserModel* user = UserModel::getInstance();
    user->setLaterEventName("");
    user->setLaterEventStartDate("");
    user->setLaterEventEndDate("");
    user->setLaterEventSelfPoint(-1);
    user->setLaterEventFriendSelfRank(-1);
    user->setLaterEventFriendRanking(Array::create());
    // Friends' and world event write the same name, dates and own points. When both are in the
    // answer the world event is read second, so its values stay.
    auto takeCommon = [user](const Dictionary* event) {
        readText(event, "name", [user](const std::string& text) { user->setLaterEventName(text); });
        readText(event, "start_date",
                 [user](const std::string& text) { user->setLaterEventStartDate(text); });
        readText(event, "end_date", [user](const std::string& text) { user->setLaterEventEndDate(text); });
        readInt(event, "self_pt", [user](int point) { user->setLaterEventSelfPoint(point); });
    };
    // Gives an empty array instead of null when the event has no ranking.
    auto rankingOf = [](const Dictionary* event) {
        auto* ranking = event->get<Array>("ranking");
        return ranking ? RefPtr<Array>(ranking) : Array::create();
    };
    if (auto* friends = detail->get<Dictionary>("last_event_friends")) {
        takeCommon(friends);
        readInt(friends, "self_rank", [user](int rank) { user->setLaterEventFriendSelfRank(rank); });
        user->setLaterEventFriendRanking(rankingOf(friends));
    }
    if (auto* world = detail->get<Dictionary>("last_event_world")) {
        takeCommon(world);
        readInt(world, "self_rank", [user](int rank) { user->setLaterEventWorldSelfRank(rank); });
        user->setLaterEventWorldRanking(rankingOf(world));
    }
}

// An answer without an event leaves the event model untouched. The own rank and points are taken
// only when the caller asks, which setInToModelData() does for the sign-in dialog alone.
void fillEvent(const Dictionary* detail, bool withOwnRank) {
    auto* event = detail->get<Dictionary>("event");
    if (!event) {
        return;
    }
    EventModel* model = EventModel::getInstance();
    readText(event, "name", [model](const std::string& text) { model->setName(text); });
    readText(event, "start_date", [model](const std::string& text) { model->setStartDate(text); });
    readText(event, "end_date", [model](const std::string& text) { model->setEndDate(text); });
    if (withOwnRank) {
        readInt(event, "self_rank", [model](int rank) { model->setSelfFriendRank(rank); });
        readInt(event, "self_pt", [model](int point) { model->setSelfPoint(point); });
    }
}

bool nonEmpty(const Array* array) {
    return array && !array->empty();
}

void goToMain(const LoginFlow::Replace& replace) {
    // Replace is called only with a scene that exists; if none could be made, the current one
    // stays.
    if (auto main = MainScene::scene()) {
        replace(main);
    }
}

} // namespace

// A missing model or an empty version means no update. The comparison is strict, so a version
// equal to kGameVersion does not ask for one either.
bool LoginFlow::isVersionUp(const TransferDataModel* model) {
    if (!model) {
        return false;
    }
    const std::string version = model->getString("ver");
    return !version.empty() && textToDouble(version) > kGameVersion;
}

void LoginFlow::showVersionUp(Node* screen, const std::string& appId, int zOrder) {
    // The tag marks a dialog already on this screen, so repeated answers do not stack a second one
    // over it.
    if (!screen || screen->getChildByTag(kVersionUpDialogTag)) {
        return;
    }
    const std::string page = host::settings().storeUrl.empty() ? std::string() : host::settings().storeUrl;
    // The page and the app id are captured by copy, because the button is tapped long after this
    // function has returned.
    auto dialog = SingleButtonDialogScene::create(
        LocalizedString::getLocalizedString("MESSAGE_VERSIONUP"), screen, [page, appId](Ref*) {
            // The store's page of the app: the setting names the game's page; an app id from the
            // server takes the place of the game's own one.
            std::string address = page;
            const std::string ownId = host::settings().javaPackage;
            // Both ids must be there: without the server's id the page stays the game's own, and
            // without the own id there is nothing in the address to look for.
            if (!appId.empty() && !ownId.empty()) {
                address = StringUtil::string_replace(std::string_view(address), ownId, appId);
            }
            EngineExt::BrowserLauncher::launchUrl(address);
        });
    if (!dialog) {
        return;
    }
    // Leaves the dialog's one button, the one that opens the store.
    dialog->setVisibleCloseButton(false);
    screen->addChild(dialog, zOrder, kVersionUpDialogTag);
}

// All readers fill the user and versus models. Title also takes the last event, Foreground skips
// the running event, and SignInDialog is the one that reads the own rank from it.
void LoginFlow::setInToModelData(const TransferDataModel* model, Reader reader) {
    Dictionary* detail = detailOf(model);
    if (!detail) {
        engine::logLine("login", "login answer without a detail; the models stay as they are");
    } else {
        fillUserModel(detail, reader);
        fillVsModel(detail);
        if (reader == Reader::Title) {
            fillLastEvent(detail);
        }
        if (reader != Reader::Foreground) {
            fillEvent(detail, reader == Reader::SignInDialog);
        }
    }
    // Placed after the fills so that monitoring starts on the milk and times just stored. It is
    // reached without a detail too, and then works on the values the model already had.
    StaminaManager::sharedInstance()->startMonitoring();
}

std::string LoginFlow::storedUserId() {
    return UserDefaultUtil::readUserId();
}

// Never empty, for requests that need some uid even when no account is stored or readable.
std::string LoginFlow::storedUserIdOrZero() {
    std::string uid = storedUserId();
    return uid.empty() ? "0" : uid;
}

// Returns true only when something is stored under the user id but reading it back gives an empty
// id. With nothing stored, or with a readable id, the store is not touched.
bool LoginFlow::setAsideDamagedAccount() {
    UserDefault* store = UserDefault::getInstance();
    const std::string scrambled = store->getStringForKey(UserDefaultKey::kUserId, "");
    if (scrambled.empty() || !storedUserId().empty()) {
        return false;
    }
    engine::logLine("login", "the stored account cannot be read; it is set aside and a new guest may start");
    // Both values are copied before either original is blanked, so the damaged account is still at
    // hand afterwards. A later damaged account overwrites the copy of an earlier one.
    store->setStringForKey(kDamagedUserIdKey, scrambled);
    store->setStringForKey(kDamagedUserKeyKey, store->getStringForKey(UserDefaultKey::kUserKey, ""));
    store->setStringForKey(UserDefaultKey::kUserId, "");
    store->setStringForKey(UserDefaultKey::kUserKey, "");
    // Written out at once, so the copies and the blanked keys do not wait for a later save.
    store->flush();
    return true;
}

RefPtr<Dictionary> LoginFlow::guestLoginParameters(const std::string& uid) {
    RefPtr<Dictionary> parameters = Dictionary::create();
    parameters->setString(uid, "uid");
    parameters->setString(host::bridge().getDeviceInfo(), "user_agent");
    // The key is left out altogether when there is no token, rather than sent empty.
    if (const std::string& token = UserModel::getInstance()->getDtid(); !token.empty()) {
        parameters->setString(token, "device_token_id");
    }
    return parameters;
}

// The two flags add optional parts: unlockedList the stored achievements, for Google+ only, and
// withTokens the service's credentials.
RefPtr<Dictionary> LoginFlow::socialLoginParameters(const std::string& uid, int snsKind, bool unlockedList,
                                                    bool withTokens) {
    RefPtr<Dictionary> parameters = Dictionary::create();
    UserModel* user = UserModel::getInstance();
    parameters->setString(uid, "uid");
    if (const std::string& token = user->getDtid(); !token.empty()) {
        parameters->setString(token, "device_token_id");
    }
    if (unlockedList && snsKind == UserModel::kGooglePlus) {
        // The achievements are kept as one comma-separated text: "a,b" is sent as a list of two
        // entries.
        const std::string achieves =
            UserDefault::getInstance()->getStringForKey(UserDefaultKey::kAchieves, "");
        parameters->setObject(StringUtil::splitToArray(achieves, ','), "unlockedList");
    }
    if (withTokens) {
        // All four keys are sent, with "-1" in the pair of the service not in use. For Facebook,
        // access_token and fid carry real values while g_access_token and gid are "-1"; any other
        // kind is treated as Google+.
        const bool facebook = snsKind == UserModel::kFacebook;
        parameters->setString(facebook ? user->getFbAccessToken() : "-1", "access_token");
        parameters->setString(facebook ? user->getFbUserId() : "-1", "fid");
        parameters->setString(facebook ? "-1" : user->getGplusAccessToken(), "g_access_token");
        parameters->setString(facebook ? "-1" : user->getGplusUserId(), "gid");
    }
    return parameters;
}

// The model is used without a check, so callers must pass a real answer. Any kind other than
// Google+ is stored as Facebook.
void LoginFlow::storeSocialAccount(const TransferDataModel* model, int snsKind) {
    UserDefaultUtil::writeUser(model->getString("uid"));
    if (snsKind == UserModel::kGooglePlus) {
        UserDefaultUtil::writeGooglePlus(model->getString("gid"));
    } else {
        UserDefaultUtil::writeFacebook(model->getString("fid"));
    }
}

void LoginFlow::goToNextScreen(const TransferDataModel* model, bool nicknameFirst, const Replace& replace) {
    Ref* tutorial = model ? model->getValue("tutorial_flg") : nullptr;
    // The nickname is asked for only when the flag is present and reads 0. Testing isScalar()
    // first keeps a missing or mistyped flag from counting as 0; such an answer goes on as usual.
    if (nicknameFirst && isScalar(tutorial) && JsonExt::intValue(tutorial) == 0) {
        // After the nickname: the invitation code, when that screen is there, else on as usual.
        if (auto nickname = LoginHNSetScene::scene([replace] {
                // Runs only when the nickname screen calls it, after this function has returned.
                // That is why replace is captured by copy and not by reference.
                if (!Routes::goTo("invitationInput")) {
                    goToScreenAfterNickname(replace);
                }
            })) {
            replace(nickname);
        }
        return;
    }
    goToScreenAfterNickname(replace);
}

// The steps are tried in order and the first whose data is there and whose route opens ends the
// search. A route that returns false lets the next step have its turn, down to the main screen.
void LoginFlow::goToScreenAfterNickname(const Replace& replace) {
    UserModel* user = UserModel::getInstance();
    const Dictionary* bonus = user->getBonus();
    // A bonus that only announces the next present has no quantity for today and is passed over.
    // When the bonus screen does open, its goOn() later repeats the ranking steps below.
    if (bonus && JsonExt::intValue(bonus->objectForKey("present_qty")) > 0 && Routes::goTo("loginBonus")) {
        return;
    }
    if (nonEmpty(user->getLastWeekRanking()) && Routes::goTo("laterWeekRanking")) {
        return;
    }
    if ((nonEmpty(user->getLaterEventFriendRanking()) || nonEmpty(user->getLaterEventWorldRanking())) &&
        Routes::goTo("laterEventRanking")) {
        return;
    }
    goToMain(replace);
}

void LoginFlow::openNotice() {
    // The parts are joined without a separator, so the base address or the localized path has to
    // bring the slash between them.
    const std::string address = host::settings().documentBaseUrl +
                                LocalizedString::getLocaleUrlString("document/notice.html") +
                                "?id=" + UserModel::getInstance()->getGameUserId();
    EngineExt::BrowserLauncher::showWebView(address, kNoticeOffset);
}

void LoginFlow::resendInterruptedPlay(bool withUsedItems) {
#if TK_HAVE_SLEEP_DATA
    // The flag only selects which sender the play module is told; saving and sending happen there.
    saveVsGameData(withUsedItems ? SleepDataSender::Title : SleepDataSender::AccountSelection);
#else
    (void)withUsedItems;
#endif
}
