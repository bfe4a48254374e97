/*
 * Shows a grid of eight buttons that lead to the game's other settings, to web pages and back to
 * the title or the main screen. Buttons that keep this screen alive call pauseMenus(), which
 * blocks further taps for a moment; those that give it up go through leaveThen(), which slides
 * everything out and then runs the scene change. The account button is the longest path: it
 * fetches the profile first, and successProfile() opens the next screen. leaving_ ties the two
 * together, so a pause that ends during the slide-out does not turn the menu on again.
 */
#include "screens/SettingScene.h"

#include "app/kit/AnimationManager.h"
#include "app/kit/BrowserLauncher.h"
#include "app/kit/LayerUtill.h"
#include "app/kit/LoadingLayer.h"
#include "app/kit/LocalizedString.h"
#include "app/kit/Routes.h"
#include "engine/base/Value.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"
#include "host/Settings.h"
#include "model/UserModel.h"
#include "net/NetworkManager.h"
#include "net/TransferDataModel.h"
#include "screens/ProfileScene.h"
#include "screens/ScreenParts.h"
#include "screens/SettingAccountScene.h"
#include "screens/SettingOptionScene.h"
#include "screens/TutorialScene.h"
#include "services/GAIWrapper.h"
#include "versus/VsModel.h"

using namespace engine;

// Returns null when init() fails, and reports the view only for a screen that was built.
RefPtr<Scene> SettingScene::scene() {
    RefPtr<SettingScene> screen = create();
    if (!screen) {
        return nullptr;
    }
    GAISupport::GAIWrapper::sendView("Setting");
    RefPtr<Scene> scene = Scene::create();
    scene->addChild(screen);
    return scene;
}

RefPtr<SettingScene> SettingScene::create() {
    RefPtr<SettingScene> screen = makeRef<SettingScene>();
    return screen->init() ? screen : nullptr;
}

bool SettingScene::init() {
    if (!AndroidLayer::init()) {
        return false;
    }
    background_ = Sprite::create("Background_Base.png");
    addChild(background_);
    board_ = Sprite::create("Background_AfterTitle.png");
    addChild(board_, 10);
    title_ = ScreenParts::localeSprite("Title_Setting.png");
    addChild(title_, 20);
    // Pairs each picture with the method its button calls. The order of the table is the order in
    // the grid, filled row by row, so moving an entry moves its button in both orientations.
    struct Entry {
        const char* file;
        void (SettingScene::*handler)(Ref*);
    };
    for (const Entry& entry : {Entry{"SettingBtn_TutorialLink.png", &SettingScene::btnTutorialCallback},
                               Entry{"SettingBtn_Account.png", &SettingScene::btnAccountCallback},
                               Entry{"SettingBtn_Help.png", &SettingScene::btnHelpCallback},
                               Entry{"SettingBtn_Requirement.png", &SettingScene::btnSupportCallback},
                               Entry{"SettingBtn_Crediton.png", &SettingScene::btnCreditCallback},
                               Entry{"SettingBtn_Option.png", &SettingScene::btnOptionCallback},
                               Entry{"SettingBtn_Invite.png", &SettingScene::btnInviteCallback},
                               Entry{"SettingBtn_Title.png", &SettingScene::btnTitleCallback}}) {
        buttons_.push_back(ScreenParts::button(entry.file, "", makeSelector(this, entry.handler)));
    }
    close_ = ScreenParts::button("Button_CloseBatsu.png", "Button_CloseBatsuon.png",
                                 makeSelector(this, &SettingScene::btnCloseCallback));
    menu_ = Menu::create();
    // close_ is added to the menu but kept out of buttons_, because layout() gives each member of
    // buttons_ a cell in the grid.
    for (const auto& button : buttons_) {
        menu_->addChild(button);
    }
    menu_->addChild(close_);
    menu_->setPosition(0, 0);
    addChild(menu_, 30);
    initPosition();
    return true;
}

void SettingScene::layout(bool landscape) {
    const Size window = Director::getInstance()->getWinSize();
    const Vec2 centre(window.width / 2, window.height / 2);
    background_->setTexture(landscape ? "Background_Base-LS.png" : "Background_Base.png");
    background_->setPosition(centre);
    // Portrait: two columns of four on the board; landscape: four columns of two.
    const int columns = landscape ? 4 : 2;
    const float columnWidth = landscape ? 212 : 280;
    const float rowHeight = landscape ? 110 : 105;
    // Rounds up, so a last row that is not full still counts: eight buttons give (8 + 1) / 2 = 4
    // rows in portrait and (8 + 3) / 4 = 2 in landscape, and a ninth would give 5 and 3.
    const int rows = static_cast<int>((buttons_.size() + columns - 1) / columns);
    const float gridTop = centre.y + (landscape ? 60 : 150);
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        const int column = static_cast<int>(i) % columns;
        const int row = static_cast<int>(i) / columns;
        // Spreads the columns evenly around the centre: two columns stand at -140 and +140, four
        // at -318, -106, +106 and +318.
        const float x = centre.x + (static_cast<float>(column) - (columns - 1) / 2.0f) * columnWidth;
        buttons_[i]->setScale(landscape ? 0.76f : 1.0f);
        buttons_[i]->setPosition(x, gridTop - static_cast<float>(row) * rowHeight);
    }
    board_->setScaleX(landscape ? 1.55f : 1.0f);
    board_->setScaleY(landscape ? 0.9f : 1.1f);
    // The board is centred on the rows, not on the window. In portrait four rows span 3 * 105 =
    // 315, so the middle is 150 - 157.5 = 7.5 below the window's centre; in landscape it is 60 -
    // 55 = 5 above it.
    const float gridMiddle = gridTop - (rows - 1) * rowHeight / 2;
    board_->setPosition(centre.x, gridMiddle);
    const float boardTop = gridMiddle + board_->getContentSize().height * board_->getScaleY() / 2;
    title_->setPosition(centre.x, boardTop + (landscape ? 0 : 20));
    const float boardRight = centre.x + board_->getContentSize().width * board_->getScaleX() / 2;
    // Stays on the board's corner unless that would bring it closer than 45 to the window's right
    // edge.
    close_->setPosition(std::min(boardRight - 10, window.width - 45), boardTop - 10);
}

void SettingScene::initAnimation() {
    AndroidLayer::initAnimation();
    const Size window = Director::getInstance()->getWinSize();
    auto animation = AnimationManager::create();
    // The background is not listed and stays still; the buttons move with menu_.
    for (Node* node : std::initializer_list<Node*>{board_.get(), title_.get(), menu_.get()}) {
        animation->setSlideInAnimation(node, 0.5f, window.width, 0);
    }
}

void SettingScene::releaseAnimation() {
    AndroidLayer::releaseAnimation();
    const Size window = Director::getInstance()->getWinSize();
    auto animation = AnimationManager::create();
    for (Node* node : std::initializer_list<Node*>{board_.get(), title_.get(), menu_.get()}) {
        animation->setSlideOutAnimation(node, 0.4f, -window.width, 0);
    }
}

// Blocks a second tap while the first one opens something. It needs no matching call, since the
// timer ends the pause by itself.
void SettingScene::pauseMenus() {
    menu_->setEnabled(false);
    // Tests leaving_ when the timer fires, not when it is set: the screen may have begun to leave
    // in the meantime, and its menu has to stay off.
    scheduleOnce([this](float) { menu_->setEnabled(!leaving_); }, kMenuPauseSeconds, "SettingScene::menus");
}

// Only the first call counts; a later one returns at once and its next is dropped. That way the
// back key cannot swap the destination during the slide-out.
void SettingScene::leaveThen(std::function<void()> next) {
    if (leaving_) {
        return;
    }
    leaving_ = true;
    menu_->setEnabled(false);
    releaseAnimation();
    scheduleOnce([next = std::move(next)](float) { next(); }, kLeaveSeconds, "SettingScene::leave");
}

// Puts the localized path behind the document server's base address and adds the player's id, so
// that a user id of 42 ends the address in ?id=42.
std::string SettingScene::documentUrl(const std::string& path) {
    return host::settings().documentBaseUrl + LocalizedString::getLocaleUrlString(path) +
           "?id=" + UserModel::getInstance()->getGameUserId();
}

// Carries the player's id, the locale code and the platform, the last as the number behind its
// enumerator.
std::string SettingScene::invitationUrl() {
    return host::settings().serverBaseUrl + "user4/invitation/" + "/" +
           UserModel::getInstance()->getGameUserId() + "/" + LocalizedString::getLocaleCode() + "/" +
           std::to_string(static_cast<int>(Application::targetPlatform())) + "/";
}

// --- Buttons --------------------------------------------------------------------------------------------

void SettingScene::btnTutorialCallback(Ref*) {
    GAISupport::GAIWrapper::sendEvent("move", "tap", "btnOpenTutorialFromSetting");
    // The tutorial scene is built only when the slide-out is over, and it replaces this one, so
    // there is no settings screen below it to pop back to.
    leaveThen([] {
        if (auto pages = SettingTutorialScene::scene()) {
            Director::getInstance()->replaceScene(pages);
        }
    });
}

void SettingScene::btnAccountCallback(Ref*) {
    pauseMenus();
    VsModel::getInstance()->setSettingProfileFlag(true);
    // The delayed callback holds this reference, so the screen still exists when the request names
    // it as its target.
    RefPtr<SettingScene> self(this);
    scheduleOnce(
        [self](float) {
            LoadingLayer::showLoading(self.get());
            auto parameters = Dictionary::create();
            parameters->setString(UserModel::getInstance()->getGameUserId(), "target_uid");
            RefPtr<NetworkManager> request = NetworkManager::create();
            request->setTarget(self.get(), &SettingScene::successProfile, &SettingScene::failProfile);
            request->asyncConnection("user4/getProfile/", parameters.get());
        },
        0.7f, "SettingScene::profile");
}

void SettingScene::successProfile(TransferDataModel* model) {
    LoadingLayer::hideLoading(this, true);
    // A missing model or a header other than 0 is a failure even though an answer came, and
    // nothing of it is stored.
    if (!model || model->getHeader() != 0) {
        failProfile();
        return;
    }
    // Has to come before either screen opens, so that the fetched profile is already stored when
    // they are built.
    ProfileScene::storeProfile(model);
    // The profile leads to the account settings; without it they open at once.
    if (Routes::goTo("profile")) {
        return;
    }
    if (auto account = SettingAccountScene::scene()) {
        Director::getInstance()->pushScene(account);
    }
}

// Serves a failed connection as well as a refused answer from successProfile(). The menu is not
// touched here, because the timer of pauseMenus() turns it on again.
void SettingScene::failProfile() {
    LoadingLayer::hideLoading(this, true);
    ScreenParts::showMessage(this, "MESSAGE_FAIL_CONECTION", kDialogTag, kDialogZ);
}

// The page opens over this screen without changing the scene, so a pause is enough and leaveThen()
// is not needed.
void SettingScene::btnHelpCallback(Ref*) {
    pauseMenus();
    EngineExt::BrowserLauncher::showWebView(documentUrl("document/help.html"), 0.9f);
}

void SettingScene::btnSupportCallback(Ref*) {
    pauseMenus();
    EngineExt::BrowserLauncher::showWebView(documentUrl("document/support.html"), 0.9f);
}

void SettingScene::btnCreditCallback(Ref*) {
    pauseMenus();
    EngineExt::BrowserLauncher::showWebView(documentUrl("document/credit.html"), 0.9f);
}

void SettingScene::btnOptionCallback(Ref*) {
    pauseMenus();
    // Pushed, not replaced: this screen stays below, and the sound settings find more than one
    // scene and pop back to it.
    if (auto sound = SettingOptionScene::scene()) {
        Director::getInstance()->pushScene(sound);
    }
}

void SettingScene::btnInviteCallback(Ref*) {
    pauseMenus();
    EngineExt::BrowserLauncher::showWebView(invitationUrl(), 0.9f);
}

void SettingScene::btnTitleCallback(Ref*) {
    GAISupport::GAIWrapper::sendEvent("move", "tap", "btnOpenTitleFromSetting");
    // The route is taken only after the slide-out, as with the tutorial.
    leaveThen([] { Routes::goToTitle(0); });
}

void SettingScene::btnCloseCallback(Ref*) {
    leaveThen([] { Routes::goTo("main"); });
}

// The back key first closes an open message and enables the child layers again; only without one
// does it act as the close button.
void SettingScene::keyBackClicked() {
    if (getChildByTag(kDialogTag)) {
        removeChildByTag(kDialogTag);
        LayerUtill::setEnableChildLayers(this, true);
        return;
    }
    btnCloseCallback(nullptr);
}
