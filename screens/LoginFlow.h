#pragma once
// What every way into the game shares once the server has answered a login: the version check,
// filling the user, versus and event models from the answer, the stored account, the requests'
// parameters, and the choice of the screen that follows (nickname, login bonus, last week's or last
// event's results, main screen). The title, the guide, the account selection and the sign-in
// dialog each judge their own answer codes and call these in their own order.
//
// A login answer with missing or mistyped fields fills what it can: a scalar that is absent or
// not a number keeps the model's value, a list that is absent or not a list becomes empty.

#include "engine/base/Value.h"

#include <functional>
#include <string>

namespace engine {
class Node;
class Scene;
} // namespace engine
class TransferDataModel;

class LoginFlow {
public:
    static constexpr double kGameVersion = 27;
    static constexpr const char* kGuestLoginPath = "user4/guest_login/";
    static constexpr const char* kSocialLoginPath = "user4/login/";
    static constexpr const char* kNicknamePath = "user4/updateNickname/";
    static constexpr int kHeaderNoAccount = -5000;
    static constexpr int kHeaderRefused = -9999;
    static constexpr float kNoticeOffset = 0.9f;
    static constexpr int kVersionUpDialogTag = 1000;

    // Which answer keys a reader takes: the title and the account selection take all of them, the
    // guide all but the last event, the sign-in dialog the few it needs (with the event's own
    // rank and points), the main screen's foreground refresh the user and versus keys.
    enum class Reader { Title, Guide, SignInDialog, Foreground };

    // True when the answer's "ver", read as a decimal number, is above the game's version.
    static bool isVersionUp(const TransferDataModel* model);
    // The update dialog (no close button) on the screen; its button opens the store's page for
    // the app id.
    static void showVersionUp(engine::Node* screen, const std::string& appId, int zOrder = 99);

    // Fills the models from the answer's detail and starts the stamina clock.
    static void setInToModelData(const TransferDataModel* model, Reader reader);

    // The stored game user id ("" when none or damaged) and what a login sends for it.
    static std::string storedUserId();
    static std::string storedUserIdOrZero();
    // True when a game user id is stored but cannot be read back; sets the damaged entry aside
    // (kept under "user_id_damaged" and "userkey_damaged") so the player can start as a new guest.
    static bool setAsideDamagedAccount();

    // The guest login's parameters for the uid.
    static engine::RefPtr<engine::Dictionary> guestLoginParameters(const std::string& uid);
    // The social login's parameters: "uid" and the device token; for Google+ from the title also
    // "unlockedList"; with tokens (the guide), both networks' ids and tokens, "-1" for the other.
    static engine::RefPtr<engine::Dictionary> socialLoginParameters(const std::string& uid, int snsKind,
                                                                    bool unlockedList, bool withTokens);

    // Stores the account after a social login answer: the user id, and "gid" (Google+) or "fid".
    static void storeSocialAccount(const TransferDataModel* model, int snsKind);

    // The screens after a login. `replace` changes the scene (the calling screen's own change);
    // routes that no screen registered yet are passed over. With nicknameFirst, a player who has
    // not finished the tutorial goes to the nickname screen first.
    using Replace = std::function<void(engine::RefPtr<engine::Scene>)>;
    static void goToNextScreen(const TransferDataModel* model, bool nicknameFirst, const Replace& replace);
    // Login bonus, last week's ranking, last event's ranking, main screen: the first that applies.
    static void goToScreenAfterNickname(const Replace& replace);
    // The notice page in the web view, for the player.
    static void openNotice();

    // Sends the interrupted versus round stored on the device, if any (title: with its items;
    // account selection: without). The login goes on without waiting.
    static void resendInterruptedPlay(bool withUsedItems);
};
