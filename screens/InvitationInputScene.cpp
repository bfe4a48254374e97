/*
 * Builds a screen where a code is typed, checked locally and then sent, or skipped. The decision
 * button tests the check digit first, so a mistyped code costs no request; one that passes is
 * posted, and the reply comes back to a success or a failure handler. Both handlers end in a
 * dialog, and closing the one for an accepted code slides the parts out and opens the tutorial.
 * Two flags, sending_ and leaving_, keep a second tap from starting another request or another
 * exit.
 */
#include "screens/InvitationInputScene.h"

#include "app/kit/AnimationManager.h"
#include "app/kit/LayerUtill.h"
#include "app/kit/LoadingLayer.h"
#include "app/kit/LocalizedString.h"
#include "app/kit/Routes.h"
#include "app/kit/SingleButtonDialogScene.h"
#include "engine/base/Value.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"
#include "model/UserModel.h"
#include "net/NetworkManager.h"
#include "net/TransferDataModel.h"
#include "screens/LoginFlow.h"
#include "screens/ScreenParts.h"
#include "services/GAIWrapper.h"

using namespace engine;

// The view is reported only once the screen exists, so a failed creation leaves no page view
// behind. The returned scene holds the screen as its child.
RefPtr<Scene> InvitationInputScene::scene() {
    RefPtr<InvitationInputScene> screen = create();
    if (!screen) {
        return nullptr;
    }
    GAISupport::GAIWrapper::sendView("VS/Status");
    RefPtr<Scene> scene = Scene::create();
    scene->addChild(screen);
    return scene;
}

RefPtr<InvitationInputScene> InvitationInputScene::create() {
    RefPtr<InvitationInputScene> screen = makeRef<InvitationInputScene>();
    return screen->init() ? screen : nullptr;
}

// Walks from the right so that the weights do not depend on the length. For "1234567" the sum is
// 21 + 6 + 15 + 4 + 9 + 2 + 3 = 60 and the digit is 0, which makes "12345670" a valid code.
int InvitationInputScene::checkDigit(const std::string& digits) {
    if (digits.empty()) {
        return -1;
    }
    int sum = 0;
    int weight = 3;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it < '0' || *it > '9') {
            return -1;
        }
        sum += (*it - '0') * weight;
        weight = weight == 3 ? 1 : 3;
    }
    // The outer modulus turns 10 into 0 when the sum is already a multiple of ten. For "12" the
    // sum is 6 + 1 = 7 and the result is 3.
    return (10 - sum % 10) % 10;
}

bool InvitationInputScene::hasValidCheckDigit(const std::string& code) {
    // At least one digit must stand before the check digit, so a single character is refused.
    if (code.size() < 2) {
        return false;
    }
    const char last = code.back();
    if (last < '0' || last > '9') {
        return false;
    }
    // A non-digit in the front part makes checkDigit return -1, which cannot equal a last digit of
    // 0 to 9, so such a code fails here without a test of its own.
    return checkDigit(code.substr(0, code.size() - 1)) == last - '0';
}

bool InvitationInputScene::init() {
    if (!AndroidLayer::init()) {
        return false;
    }
    const bool versus = UserModel::getInstance()->getIsVsMode();
    background_ = Sprite::create(versus ? "Background_Battle.png" : "Background_Base.png");
    addChild(background_);
    board_ = Sprite::create("Background_AfterTitle.png");
    addChild(board_, 10);
    picture_ = Sprite::create("00_2_0_content.png");
    addChild(picture_, 20);
    hint_ = Label::createWithTTF(LocalizedString::getLocalizedString("WORD_INVITATION_CODE_HINT"), "Thonburi",
                                 28, Size(520, 0), TextHAlignment::Center);
    hint_->setTextColor(Color4B{90, 50, 20, 255});
    addChild(hint_, 20);
    codeBox_ = EditBox::create(Size(360, 64), Scale9Sprite::create("SearchBox.png"));
    codeBox_->setInputMode(EditBox::InputMode::PhoneNumber);
    // This is only an upper limit. The check accepts shorter codes too, from two digits up, such
    // as "123".
    codeBox_->setMaxLength(kMaxCodeLength);
    codeBox_->setPlaceHolder("00000000");
    codeBox_->setReturnType(EditBox::KeyboardReturnType::Done);
    codeBox_->setFontColor(Color3B{60, 30, 10});
    codeBox_->setDelegate(this);
    addChild(codeBox_, 20);
    decisionButton_ = ScreenParts::button(
        "Button_OkL.png", "", makeSelector(this, &InvitationInputScene::btnDecisionCallback), true);
    skipButton_ = ScreenParts::button("Button_Skip.png", "Button_Skipon.png",
                                      makeSelector(this, &InvitationInputScene::btnSkipCallback));
    skipButton_->setScale(0.8f);
    menu_ = Menu::create({decisionButton_, skipButton_});
    // With the menu at the origin, the button positions set in layout() use the same coordinates
    // as the screen's other children.
    menu_->setPosition(0, 0);
    addChild(menu_, 30);
    initPosition();
    return true;
}

// Works on the nodes that init() makes and does not test them for null, so they must exist before
// a layout is applied. The versus mode is read again on each call, so the background follows the
// mode as well as the orientation.
void InvitationInputScene::layout(bool landscape) {
    const Size window = Director::getInstance()->getWinSize();
    const Vec2 centre(window.width / 2, window.height / 2);
    const bool versus = UserModel::getInstance()->getIsVsMode();
    background_->setTexture(versus ? (landscape ? "Background_Battle-LS.png" : "Background_Battle.png")
                                   : (landscape ? "Background_Base-LS.png" : "Background_Base.png"));
    background_->setPosition(centre);
    if (landscape) {
        board_->setTexture("Background_WhiteWood-LS.png");
        // Shrinks the board to leave 40 units of the window height free, but does not enlarge it.
        // In a window 640 high, a board 800 high gets 600 / 800 = 0.75, and one 500 high stays at
        // 1. The inner maximum avoids a division by zero for a board without height.
        board_->setScale(
            std::min(1.0f, (window.height - 40) / std::max(1.0f, board_->getContentSize().height)));
        board_->setPosition(centre);
        picture_->setPosition(centre.x - 300, centre.y + 110);
        hint_->setDimensions(560, 0);
        hint_->setPosition(centre.x + 60, centre.y + 120);
        codeBox_->setPosition(centre.x, centre.y - 10);
        decisionButton_->setPosition(centre.x - 150, centre.y - 150);
        skipButton_->setPosition(centre.x + 150, centre.y - 150);
    } else {
        board_->setTexture("Background_AfterTitle.png");
        // Undoes the shrinking that an earlier landscape layout may have left on the board.
        board_->setScale(1.0f);
        board_->setPosition(centre.x, centre.y + 60);
        picture_->setPosition(centre.x, centre.y + 230);
        hint_->setDimensions(520, 0);
        hint_->setPosition(centre.x, centre.y + 110);
        codeBox_->setPosition(centre.x, centre.y - 10);
        decisionButton_->setPosition(centre.x, centre.y - 280);
        skipButton_->setPosition(centre.x, centre.y - 390);
    }
}

void InvitationInputScene::initAnimation() {
    AndroidLayer::initAnimation();
    const Size window = Director::getInstance()->getWinSize();
    auto animation = AnimationManager::create();
    // The menu is moved as a whole and carries both buttons with it. The background is left out,
    // so it stays in place while the rest slides.
    for (Node* node : std::initializer_list<Node*>{board_.get(), picture_.get(), hint_.get(), codeBox_.get(),
                                                   menu_.get()}) {
        animation->setSlideInAnimation(node, 0.5f, window.width, 0);
    }
}

void InvitationInputScene::releaseAnimation() {
    AndroidLayer::releaseAnimation();
    const Size window = Director::getInstance()->getWinSize();
    auto animation = AnimationManager::create();
    // The slide lasts 0.4 seconds, shorter than kLeaveSeconds, so the parts are out before
    // leaveForTutorial() opens the next screen.
    for (Node* node : std::initializer_list<Node*>{board_.get(), picture_.get(), hint_.get(), codeBox_.get(),
                                                   menu_.get()}) {
        animation->setSlideOutAnimation(node, 0.4f, -window.width, 0);
    }
}

// Shows one dialog at a time: an earlier one is removed first. The code box is hidden and the menu
// disabled until it closes, and then the optional callback runs.
void InvitationInputScene::showDialog(const std::string& messageKey, std::function<void()> closed) {
    removeChildByTag(kDialogTag);
    codeBox_->setVisible(false);
    menu_->setEnabled(false);
    // The dialog is the screen's child: its handlers hold the screen by pointer.
    auto close = [this, closed](Ref*) {
        // Copied to a local before the dialog goes, because removing the dialog can release the
        // handler that holds the callback.
        std::function<void()> then = closed;
        removeChildByTag(kDialogTag);
        codeBox_->setVisible(true);
        menu_->setEnabled(true);
        // Runs after the menu is enabled again, so a callback that disables it, as
        // leaveForTutorial() does, has the last word.
        if (then) {
            then();
        }
    };
    auto dialog =
        SingleButtonDialogScene::create(LocalizedString::getLocalizedString(messageKey), this, close);
    if (!dialog) {
        return;
    }
    dialog->setCloseButtonTappedHandller(this, close);
    addChild(dialog, kDialogZ, kDialogTag);
}

void InvitationInputScene::btnDecisionCallback(Ref*) {
    if (sending_ || leaving_) {
        return;
    }
    const std::string code = codeBox_->getText();
    if (code.empty()) {
        showDialog("MESSAGE_INVITATIONINPUT_NONE");
        return;
    }
    if (!hasValidCheckDigit(code)) {
        showDialog("MESSAGE_INVITATIONINPUT_DIFF");
        return;
    }
    // From here until a reply handler clears the flag, both buttons are ignored. The menu stays
    // disabled longer, until the dialog that the reply opens is closed.
    sending_ = true;
    menu_->setEnabled(false);
    LoadingLayer::showLoading(this);
    UserModel* user = UserModel::getInstance();
    auto parameters = Dictionary::create();
    parameters->setString(user->getGameUserId(), "uid");
    // Only a non-guest account tied to Facebook sends its id and token; for others both fields
    // carry "-1", so the request has the same keys either way.
    const bool facebook = !user->getIsGuset() && user->getSns() == UserModel::kFacebook;
    parameters->setString(facebook ? user->getFbUserId() : "-1", "fid");
    parameters->setString(facebook ? user->getFbAccessToken() : "-1", "access_token");
    parameters->setString(code, "invitation_code");
    RefPtr<NetworkManager> request = NetworkManager::create();
    request->setTarget(this, &InvitationInputScene::successInvitation, &InvitationInputScene::failInvitation);
    request->asyncConnection(kInvitationInputPath, parameters.get());
}

void InvitationInputScene::successInvitation(TransferDataModel* model) {
    sending_ = false;
    LoadingLayer::hideLoading(this, true);
    // A missing model and a non-zero header are both treated as a refused code, with the same
    // message as a wrong check digit.
    if (!model || model->getHeader() != 0) {
        showDialog("MESSAGE_INVITATIONINPUT_DIFF");
        return;
    }
    UserModel* user = UserModel::getInstance();
    // Raises the unread count held in the user model by one for an accepted code.
    user->setUnread(user->getUnread() + 1);
    showDialog("MESSAGE_INVITATIONINPUT_OK", [this] { leaveForTutorial(kLeaveSeconds); });
}

void InvitationInputScene::failInvitation() {
    sending_ = false;
    LoadingLayer::hideLoading(this, true);
    showDialog("MESSAGE_FAIL_CONECTION");
}

// Leaves at once, without the slide or the delay used after an accepted code.
void InvitationInputScene::btnSkipCallback(Ref*) {
    if (sending_ || leaving_) {
        return;
    }
    leaving_ = true;
    openTutorial();
}

void InvitationInputScene::leaveForTutorial(float delay) {
    if (leaving_) {
        return;
    }
    leaving_ = true;
    menu_->setEnabled(false);
    releaseAnimation();
    // The wait gives the slide time to finish. The callback captures nothing, since openTutorial()
    // is static.
    scheduleOnce([](float) { openTutorial(); }, delay, "InvitationInputScene::leave");
}

// Tries the tutorial route first. If that reports false, the login flow chooses the next scene,
// which replaces the running one.
void InvitationInputScene::openTutorial() {
    if (Routes::goTo("tutorial")) {
        return;
    }
    LoginFlow::goToScreenAfterNickname(
        [](RefPtr<Scene> next) { Director::getInstance()->replaceScene(next); });
}

// Nothing to do when typing ends: the text is read from the box when the decision button is
// tapped.
void InvitationInputScene::editBoxReturn(EditBox*) {}

// Closes an open dialog and restores the code box and the menu, which showDialog() had switched
// off. With no dialog open the key does nothing here.
void InvitationInputScene::keyBackClicked() {
    if (getChildByTag(kDialogTag)) {
        removeChildByTag(kDialogTag);
        codeBox_->setVisible(true);
        menu_->setEnabled(true);
    }
}
