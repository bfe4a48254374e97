/*
 * Connects names to screens. registerMetaScreens() fills two tables: Routes, which the running
 * game uses to move between screens, and ScreenTable, whose entries open a single screen by name.
 * Some screens need data from the server first, so small opener objects send the requests, store
 * the answers in the shared models and only then show the scene. DevSignIn does the same for
 * signing in as a named identity. Since the scenes read the models when they are built, storing
 * comes before showing.
 */
#include "screens/MetaScreens.h"

#include "app/kit/LocalizedString.h"
#include "app/kit/Routes.h"
#include "app/kit/ScreenTable.h"
#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "host/Settings.h"
#include "model/UserDefaultUtil.h"
#include "model/UserModel.h"
#include "net/NetworkManager.h"
#include "net/TransferDataModel.h"
#include "screens/BackTitleDialog.h"
#include "screens/EventModel.h"
#include "screens/EventRankingScene.h"
#include "screens/ExchangeScene.h"
#include "screens/FBGuideScene.h"
#include "screens/HeaderLayer.h"
#include "screens/InvitationInputScene.h"
#include "screens/InvitationScene.h"
#include "screens/LaterEventRankingScene.h"
#include "screens/LaterWeekRankingScene.h"
#include "screens/LoginBonusScene.h"
#include "screens/LoginFlow.h"
#include "screens/LoginHNSetScene.h"
#include "screens/MainScene.h"
#include "screens/MessageScene.h"
#include "screens/PesterScene.h"
#include "screens/ProfileScene.h"
#include "screens/ReviewDialog.h"
#include "screens/ScreenParts.h"
#include "screens/SelectAccountScene.h"
#include "screens/SettingAccountScene.h"
#include "screens/SettingOptionScene.h"
#include "screens/SettingScene.h"
#include "screens/ShopScene.h"
#include "screens/TitleScene.h"
#include "screens/TutorialScene.h"
#include "services/FBWrapper.h"
#include "services/GPlusWrapper.h"
#include "versus/VsModel.h"

#if __has_include("play/GameResultPostScene.h")
#include "play/GameResultPostScene.h"
// Defined only when the header is there. In an #if an undefined name counts as 0, so the blocks
// that use the part drop out without it.
#define TK_HAVE_RESULT_POST 1
#endif

#if __has_include("play/OptionLayer.h")
#include "play/OptionLayer.h"
#define TK_HAVE_OPTION_LAYER 1
#endif

#if __has_include("versus/VersusScreens.h")
#include "versus/VersusScreens.h"
#define TK_HAVE_VERSUS_SCREENS 1
#endif

#include <memory>

using namespace engine;

namespace {

// Replaces the running scene, so there is no way back to it. A null scene leaves the present one
// standing, which lets callers pass on a failed creation unchecked.
void show(RefPtr<Scene> scene) {
    if (scene) {
        Director::getInstance()->replaceScene(std::move(scene));
    }
}

// The sign-in for `--as`: the real login request, answered by the same handling as the title's.
class DevSignIn : public Ref {
public:
    // The done callback gets an empty text for success, otherwise the reason for the failure.
    DevSignIn(int snsKind, ScreenTable::SignInDone done) : snsKind_(snsKind), done_(std::move(done)) {}

    // Runs once the network has accepted the identity, or directly for a guest. The network kind
    // is noted in the user model first, then the matching login request is sent.
    void signedIn() {
        UserModel::getInstance()->setSns(snsKind_);
        RefPtr<NetworkManager> request = NetworkManager::create();
        request->setTarget(this, &DevSignIn::loggedIn, &DevSignIn::failed);
        if (snsKind_ == UserModel::kGuest) {
            request->asyncConnection(LoginFlow::kGuestLoginPath, LoginFlow::guestLoginParameters("0"));
        } else {
            request->asyncConnection(LoginFlow::kSocialLoginPath,
                                     LoginFlow::socialLoginParameters("0", snsKind_, true, false));
        }
    }
    void signInFailed(const std::string& text) {
        if (otherNetwork_) {
            // Moved out and cleared before the call, so the other network is tried only once. From
            // then on the next attempt reports the result through its own copy of the callback.
            std::function<void()> other = std::move(otherNetwork_);
            otherNetwork_ = nullptr;
            other();
            return;
        }
        finish("the sign-in failed: " + text);
    }
    // Where a failed sign-in goes on: the identity may be one of the other network's.
    void setOtherNetwork(std::function<void()> other) { otherNetwork_ = std::move(other); }
    // A cancelled sign-in ends here and does not go on to the other network.
    void signInCancelled() { finish("the sign-in was cancelled"); }
    // Turns the server's answer into a signed-in player: the uid goes into the model and the
    // stored defaults, and the rest is read as the title screen reads it. A missing answer is
    // reported with the code -1.
    void loggedIn(TransferDataModel* model) {
        if (!model || model->getHeader() != 0) {
            finish("the login was refused (code " + std::to_string(model ? model->getHeader() : -1) + ")");
            return;
        }
        UserModel* user = UserModel::getInstance();
        user->setGameUserId(model->getString("uid"));
        user->setIsGuest(snsKind_ == UserModel::kGuest);
        LoginFlow::setInToModelData(model, LoginFlow::Reader::Title);
        UserDefaultUtil::writeUser(model->getString("uid"));
        // A guest has no network account, so nothing is stored for one.
        if (snsKind_ != UserModel::kGuest) {
            LoginFlow::storeSocialAccount(model, snsKind_);
        }
        finish("");
    }
    void failed() { finish("the server did not answer"); }

private:
    // Reports at most once. The callback is moved out and cleared before it runs, so a second
    // answer, or a call from within the callback, finds nothing to do.
    void finish(const std::string& failure) {
        if (done_) {
            ScreenTable::SignInDone done = std::move(done_);
            done_ = nullptr;
            done(failure);
        }
    }

    int snsKind_;
    ScreenTable::SignInDone done_;
    std::function<void()> otherNetwork_;
};

// A named identity: the host's simulated networks know the development server's identities by
// first name; Facebook is asked first, then Google+.
void signInWithNetwork(const std::string& identity, int snsKind, ScreenTable::SignInDone done) {
    // The settings are read, changed in one field and written back, so the other settings keep
    // their values. This must happen before the login call, which looks the identity up.
    host::Settings settings = host::settings();
    (snsKind == UserModel::kFacebook ? settings.facebookIdentity : settings.googlePlusIdentity) = identity;
    host::setSettings(settings);
    RefPtr<DevSignIn> signIn = makeRef<DevSignIn>(snsKind, done);
    if (snsKind == UserModel::kFacebook) {
        signIn->setOtherNetwork(
            [identity, done] { signInWithNetwork(identity, UserModel::kGooglePlus, done); });
        FBSupport::FBWrapper::sharedInstance()->fbLogin(
            signIn.get(), &DevSignIn::signedIn, &DevSignIn::signInFailed, &DevSignIn::signInCancelled);
    } else {
        // Neither network knows the name.
        signIn->setOtherNetwork([identity, done] {
            done("no development identity is called \"" + identity +
                 "\" (guest, aiko, ben, chloe, dmitri, elena, farid, grace, hugo, isla, jonas)");
        });
        GPlusSupport::GPlusWrapper::sharedInstance()->gplusLogin(
            signIn.get(), &DevSignIn::signedIn, &DevSignIn::signInFailed, &DevSignIn::signInCancelled);
    }
}

// The user model is reset first, so nothing of the player before mixes with the new one. This
// happens even when the name is then refused.
void signInAs(const std::string& identity, ScreenTable::SignInDone done) {
    UserModel::getInstance()->reset();
    // A guest needs no network, so the login request is sent straight away.
    if (identity == "guest") {
        RefPtr<DevSignIn> signIn = makeRef<DevSignIn>(UserModel::kGuest, std::move(done));
        signIn->signedIn();
        return;
    }
    // An empty name or one with a colon is refused at once, through the same callback as later
    // failures.
    if (identity.empty() || identity.find(':') != std::string::npos) {
        done("name a development identity by its first name, or guest");
        return;
    }
    signInWithNetwork(identity, UserModel::kFacebook, std::move(done));
}

// Fetches both event rankings (friends first; -5000 skips to the world) and opens the screen.
class EventRankingOpener : public Ref {
public:
    // The old rankings are cleared first, so a failed fetch cannot leave them looking like new
    // ones.
    void start() {
        EventModel::getInstance()->clearRanking();
        send("event4/getFriendRanking/", &EventRankingOpener::friends);
    }
    // Header 0 stores the friends' ranking, and kHeaderNoAccount goes on without one. Any other
    // header, or no answer, stops here, and the world ranking is not asked for.
    void friends(TransferDataModel* model) {
        const int header = model ? model->getHeader() : TransferDataModel::kNoHeader;
        if (header == 0) {
            EventModel::getInstance()->storeRanking(refCast<Dictionary>(model->getValue("event")), false);
        } else if (header != LoginFlow::kHeaderNoAccount) {
            failed();
            return;
        }
        send("event4/getWorldRanking/", &EventRankingOpener::world);
    }
    void world(TransferDataModel* model) {
        if (!model || model->getHeader() != 0) {
            failed();
            return;
        }
        EventModel::getInstance()->storeRanking(refCast<Dictionary>(model->getValue("event")), true);
        // Versus mode is switched on only when the world ranking has arrived, so a failure on the
        // way leaves the mode as it was.
        UserModel::getInstance()->setIsVsMode(true);
        show(EventRankingScene::scene());
    }
    // Only writes to the log. No scene is shown, so the player stays where the request was made.
    void failed() { logLine("EventRanking", "the event rankings could not be fetched; the screen stays"); }

private:
    // Both steps share this: they differ in path and success method but end in the same failed().
    void send(const char* path, void (EventRankingOpener::*success)(TransferDataModel*)) {
        RefPtr<NetworkManager> request = NetworkManager::create();
        request->setTarget(this, success, &EventRankingOpener::failed);
        request->asyncConnection(path, Dictionary::create().get());
    }
};

// The inbox and the ask screen opened alone fetch what the screens before them would have.
class ListOpener : public Ref {
public:
    // The flag picks the path, the parameters and the screen: true for the inbox, false for asking
    // friends for milk.
    explicit ListOpener(bool inbox) : inbox_(inbox) {}
    void start() {
        RefPtr<Dictionary> parameters = Dictionary::create();
        UserModel* user = UserModel::getInstance();
        parameters->setString(user->getGameUserId(), "uid");
        // The friend list is asked for with the player's Facebook id and token, while the inbox
        // needs only the uid.
        if (!inbox_) {
            parameters->setString(user->getFbUserId(), "fid");
            parameters->setString(user->getFbAccessToken(), "access_token");
        }
        RefPtr<NetworkManager> request = NetworkManager::create();
        request->setTarget(this, &ListOpener::answered, &ListOpener::failed);
        request->asyncConnection(inbox_ ? "shop4/get_message_list/" : "friend4/gimme/", parameters.get());
    }
    void answered(TransferDataModel* model) {
        // Any failure leaves rows null, and the screen opens all the same. The inbox then has an
        // empty list and greets the player with its no-message dialog.
        auto* rows = model && model->getHeader() == 0 ? refCast<Array>(model->getDetail()) : nullptr;
        if (inbox_) {
            show(MessageScene::scene(rows));
            return;
        }
        // The model is given an empty array instead of null, which also replaces a list from an
        // earlier visit.
        UserModel::getInstance()->setPonyList(rows ? rows : Array::create().get());
        show(PesterScene::scene());
    }
    // A lost connection takes the same path as a refused answer.
    void failed() { answered(nullptr); }

private:
    bool inbox_;
};

// The profile opened alone: the player's own, or that of the first other player of the weekly
// ranking (else of the first match), fetched as a tap on the picture would.
class ProfileOpener : public Ref {
public:
    // The flag picks whose profile is fetched: true for the player's own, false for another
    // player's.
    explicit ProfileOpener(bool own) : own_(own) {}
    void start() {
        UserModel* user = UserModel::getInstance();
        std::string target = own_ ? std::to_string(user->getUid()) : otherPlayer();
        // Only the search for another player can come back empty, as the own uid is a number
        // turned into text. The main screen is opened instead.
        if (target.empty()) {
            logLine("ProfileScene", "no other player in the weekly ranking or the matches of this player");
            show(MainScene::scene());
            return;
        }
        // The own profile belongs to no match and is asked for with -1. For another player the
        // versus model looks up the match by the opponent's number.
        const int vsid = own_ ? -1 : VsModel::getInstance()->findVsidWithOpponent(textToInt(target));
        // Set before the request, so it also holds if the fetch then fails.
        VsModel::getInstance()->setPlayVersus(!own_);
        RefPtr<Dictionary> parameters = Dictionary::create();
        parameters->setString(target, "target_uid");
        parameters->setString(std::to_string(vsid), "vsid");
        RefPtr<NetworkManager> request = NetworkManager::create();
        request->setTarget(this, &ProfileOpener::answered, &ProfileOpener::failed);
        request->asyncConnection("user4/getProfile/", parameters.get());
    }
    void answered(TransferDataModel* model) {
        if (!model || model->getHeader() != 0) {
            failed();
            return;
        }
        // The scene takes no arguments, so the answer has to be stored before it is made.
        ProfileScene::storeProfile(model);
        show(ProfileScene::scene());
    }
    // Unlike the event rankings, a failure here moves on to the main screen, so that opening the
    // profile alone still ends on a screen.
    void failed() {
        logLine("ProfileScene", "the profile could not be fetched");
        show(MainScene::scene());
    }

private:
    // The weekly ranking is searched first, in its order, then the matches of each situation. The
    // first usable uid wins, and an empty text means nobody was found.
    static std::string otherPlayer() {
        const int own = UserModel::getInstance()->getUid();
        // Gives the uid of one entry, or an empty text if it is no dictionary, has no uid or is
        // the player's own. A row without "uid" is read by "opponent_uid", so the same check
        // serves ranking and match rows. With the own number 12, "12" gives nothing and "35" gives
        // "35".
        auto uidOf = [own](Ref* entry) -> std::string {
            auto* row = dynamic_cast<Dictionary*>(entry);
            const std::string uid =
                row ? row->valueForKey(row->objectForKey("uid") ? "uid" : "opponent_uid") : std::string();
            return !uid.empty() && textToInt(uid) != own ? uid : std::string();
        };
        if (Array* ranking = UserModel::getInstance()->getRanking()) {
            for (std::size_t i = 0; i < ranking->count(); ++i) {
                if (std::string uid = uidOf(ranking->objectAtIndex(i)); !uid.empty()) {
                    return uid;
                }
            }
        }
        if (Dictionary* situations = VsModel::getInstance()->getSituations()) {
            for (const std::string& key : situations->allKeys()) {
                auto* matches = dynamic_cast<Array*>(situations->objectForKey(key));
                // The test for null is part of the loop's condition, so a situation that holds no
                // array is passed over.
                for (std::size_t i = 0; matches && i < matches->count(); ++i) {
                    if (std::string uid = uidOf(matches->objectAtIndex(i)); !uid.empty()) {
                        return uid;
                    }
                }
            }
        }
        return {};
    }

    bool own_;
};

// Plain functions without parameters, so that the tables below can start a fetch with a simple
// call.
void openInboxFetched() {
    makeRef<ListOpener>(true)->start();
}

void openPesterFetched() {
    makeRef<ListOpener>(false)->start();
}

void openEventRankingFetched() {
    makeRef<EventRankingOpener>()->start();
}

} // namespace

// The registered functions capture nothing and build their scene when called, so a screen shows
// the models as they are at opening. The same name may stand in both tables and act differently:
// the route "messages" pushes the inbox with a list already fetched, while the table's entry
// fetches one and replaces the scene. Routes that push leave the screen below in place for the way
// back, and those that go through show() do not.
void registerMetaScreens() {
    Routes::setTitleSceneFactory([] { return TitleScene::scene(); });
    Routes::setClearEventModel([] { EventModel::getInstance()->clear(); });
    // This route is also where the inbox goes when it is closed with no screen below it.
    Routes::setRoute("main", [] { show(MainScene::scene()); });
    Routes::setLayerFactory("header", []() -> RefPtr<Layer> { return HeaderLayer::create(); });

    ScreenTable::add({"title", "the title screen: the stored account's start button or the three ways in",
                      [] { show(TitleScene::scene()); }});
    ScreenTable::add({"guide", "the guide for a player without an account: sign in or skip as a guest",
                      [] { show(FBGuideScene::scene()); }});
    // The function handed in says what follows the nickname, which is the main screen here.
    ScreenTable::add({"nickname", "choosing the nickname, with the agreement boxes",
                      [] { show(LoginHNSetScene::scene([] { show(MainScene::scene()); })); }});
    ScreenTable::add({"select-account", "switching between guest, Facebook and Google+",
                      [] { show(SelectAccountScene::scene()); }});
    ScreenTable::add(
        {"main", "the main screen: weekly ranking and versus matches", [] { show(MainScene::scene()); }});
    ScreenTable::add(
        {"sign-in-dialog", "the sign-in a guest meets at a social feature, over the main screen", [] {
             // Builds the main scene first and hangs the dialog on it before it is shown, so both
             // appear together. Without a main scene nothing is opened.
             auto scene = MainScene::scene();
             if (!scene) {
                 return;
             }
             auto dialog = BackTitleDialog::create(
                 ScreenParts::formatOne(LocalizedString::getLocalizedString("MESSAGE_BRAG_NO_FACEBOOK_LOGIN"),
                                        UserModel::getInstance()->getSnsName()),
                 {});
             // The dialog belongs on the screen, which is the scene's first child, not on the
             // scene itself. Asking for the first child of an empty list is undefined, hence the
             // check. Without a dialog the main screen is still shown.
             if (dialog && !scene->getChildren().empty()) {
                 scene->getChildren().front()->addChild(dialog, MainScene::kDialogZ, MainScene::kDialogTag);
             }
             show(scene);
         }});
    // Opens the screen with the rankings already in the model. The ways in that fetch them first
    // go through openEventRankingFetched().
    Routes::setRoute("eventRanking", [] { show(EventRankingScene::scene()); });
#if TK_HAVE_VERSUS_SCREENS
    // A saved versus round changes the event's points: the rankings are fetched again next time.
    setVersusRoundAnswerExtra([](TransferDataModel* model) {
        if (model) {
            // An answer without event data reaches the model as null, so takeVersusResult() has to
            // cope with that.
            EventModel::getInstance()->takeVersusResult(refCast<Dictionary>(model->getValue("event")));
        }
    });
#endif
    Routes::setRoute("laterEventRanking", [] { show(LaterEventRankingScene::scene()); });
    Routes::setRoute("laterWeekRanking", [] { show(LaterWeekRankingScene::scene()); });
    // The notice page's event banner: the rankings are fetched first, as from the hub's event bar.
    Routes::setOpenEventRanking([] { openEventRankingFetched(); });
    ScreenTable::add({"event-ranking", "the running event's world and friend rankings (fetched first)",
                      [] { openEventRankingFetched(); }});
    ScreenTable::add({"later-event-ranking", "the closed event's final rankings, as after login",
                      [] { show(LaterEventRankingScene::scene()); }});
    ScreenTable::add({"later-week-ranking", "last week's final ranking among friends, as after login",
                      [] { show(LaterWeekRankingScene::scene()); }});
    // The inbox over the screen that asked for the list (the option menu's mail button).
    Routes::setRoute("messages", [] {
#if TK_HAVE_OPTION_LAYER
        // The list fetched last by the option menu is used as it is, with no new request.
        Array* messages = OptionLayer::getLastMessageList();
#else
        // Without the option menu there is no list, and the inbox opens with its no-message
        // dialog.
        Array* messages = nullptr;
#endif
        if (auto inbox = MessageScene::scene(messages)) {
            // Pushed, not replaced: the inbox pops itself when more than one scene is on the stack
            // and so returns to the screen that asked.
            Director::getInstance()->pushScene(inbox);
        }
    });
    // Pushed as well, so the screen that opened the exchange stays below it.
    Routes::setRoute("exchange", [] {
        if (auto exchange = ExchangeScene::scene()) {
            Director::getInstance()->pushScene(exchange);
        }
    });
    ScreenTable::add(
        {"messages", "the inbox: gifts, presents and requests (fetched first)", [] { openInboxFetched(); }});
    ScreenTable::add(
        {"exchange", "pearls for milk, and asking friends for milk", [] { show(ExchangeScene::scene()); }});
    ScreenTable::add(
        {"pester", "asking friends for milk (the candidates fetched first)", [] { openPesterFetched(); }});
    // Gives the table its way to sign in by name. An empty text in the callback means the player
    // is signed in.
    ScreenTable::setSignIn(signInAs);

    // The shop is pushed over the screen that opened it and pops back to it.
    Routes::setRoute("shop", [] {
        if (auto shop = ShopScene::scene()) {
            Director::getInstance()->pushScene(shop);
        }
    });
    // The bonus is read from the user model at the moment of opening, so the login must have
    // stored it before.
    Routes::setRoute("loginBonus",
                     [] { show(LoginBonusScene::scene(UserModel::getInstance()->getBonus())); });
    Routes::setRoute("invitationInput", [] { show(InvitationInputScene::scene()); });
    // The option menu's settings shortcut is "information".
    Routes::setRoute("settings", [] { show(SettingScene::scene()); });
    Routes::setRoute("information", [] { show(SettingScene::scene()); });
    Routes::setRoute("tutorial", [] { show(TutorialScene::scene()); });
    // The review request, for the screens that decide it is due.
    Routes::setLayerFactory("review", []() -> RefPtr<Layer> { return ReviewDialog::createForPlayer(); });
    // Both names, "review" and "reviewDialog", lead to the same dialog, so a change to one factory
    // belongs in the other too.
    Routes::setLayerFactory("reviewDialog",
                            []() -> RefPtr<Layer> { return ReviewDialog::createForPlayer(); });
    ScreenTable::add({"settings", "the settings: tutorial, account, documents, sound, invitation page, title",
                      [] { show(SettingScene::scene()); }});
    // Invitations are pushed over the screen whose invitation row opened them.
    Routes::setRoute("invitations", [] {
        if (auto invitations = InvitationScene::scene()) {
            Director::getInstance()->pushScene(invitations);
        }
    });
    ScreenTable::add({"invitations", "inviting friends of the network, page by page",
                      [] { show(InvitationScene::scene()); }});
    // The search is requested on the screen before the scene is shown. If the first child is no
    // InvitationScene the invitations open without a search, and a null scene is left to show(),
    // which ignores it.
    ScreenTable::add({"invitations-search", "the invitations after a search for the first friend's name", [] {
                          auto scene = InvitationScene::scene();
                          auto* screen =
                              scene && !scene->getChildren().empty()
                                  ? dynamic_cast<InvitationScene*>(scene->getChildren().front().get())
                                  : nullptr;
                          if (screen) {
                              screen->searchFirstFriendOnceShown();
                          }
                          show(scene);
                      }});
    // A profile is pushed over the screen whose picture was tapped (the versus model holds it).
    Routes::setRoute("profile", [] {
        // The scene takes no arguments, so whoever calls this route must have the profile stored
        // beforehand, as ProfileOpener does with storeProfile().
        if (auto profile = ProfileScene::scene()) {
            Director::getInstance()->pushScene(profile);
        }
    });
    // Fetched first, then shown in place of the running scene, while the route of the same name
    // pushes a profile that is already stored.
    ScreenTable::add({"profile", "the player's own versus profile, with the way to the account settings",
                      [] { makeRef<ProfileOpener>(true)->start(); }});
    ScreenTable::add(
        {"profile-opponent",
         "another player's versus profile (the first of the weekly ranking) with the match button",
         [] { makeRef<ProfileOpener>(false)->start(); }});
    ScreenTable::add({"account-settings", "the name other players see, and switching the network",
                      [] { show(SettingAccountScene::scene()); }});
    ScreenTable::add(
        {"sound-settings", "music and sound effects on or off", [] { show(SettingOptionScene::scene()); }});
    ScreenTable::add({"setting-tutorial", "the ten tutorial pages from the settings",
                      [] { show(SettingTutorialScene::scene()); }});
    ScreenTable::add({"tutorial", "the tutorial pages a new player sees once, with skip and try",
                      [] { show(TutorialScene::scene()); }});
    // Built like the sign-in dialog above, but an empty main scene is not shown at all.
    ScreenTable::add({"review", "the request to rate the game, over the main screen", [] {
                          auto scene = MainScene::scene();
                          if (!scene || scene->getChildren().empty()) {
                              return;
                          }
                          // When no dialog is made for this player, the main screen opens alone.
                          if (auto dialog = ReviewDialog::createForPlayer()) {
                              scene->getChildren().front()->addChild(dialog, MainScene::kDialogZ,
                                                                     MainScene::kDialogTag);
                          }
                          show(scene);
                      }});
    ScreenTable::add({"shop", "the pearl shop: the server's products at the store's prices",
                      [] { show(ShopScene::scene()); }});
    ScreenTable::add({"login-bonus",
                      "the present of the day, as the login left it (the first login of a day)",
                      [] { show(LoginBonusScene::scene(UserModel::getInstance()->getBonus())); }});
    // Opened without fetching anything first, exactly as the route "invitationInput" does under
    // its slightly different name.
    ScreenTable::add({"invitation-input", "the invitation code a new player may enter after the nickname",
                      [] { show(InvitationInputScene::scene()); }});
#if TK_HAVE_RESULT_POST
    // The brag screen's guests sign in through the same dialog as the hub's.
    GameResultPostScene::setSignInDialogFactory(
        [](const std::string& message, std::function<void()> afterSignIn) -> RefPtr<SingleButtonDialogScene> {
            // The pointer is taken up by the returned RefPtr before the temporary one from
            // create() lets go, so the dialog survives the change to its base type.
            return BackTitleDialog::create(message, std::move(afterSignIn)).get();
        });
#endif
}
