/*
 * Shows the candidates as scrolling rows with an ask button each, and carries one request at a
 * time from the tap to the removal of the row. A tap enters doPony, which opens a yes/no question;
 * askAnswered sends the request on yes, and successAsk or failAsk ends it. These steps share
 * asking_, the index of the tapped row, where a value of 0 or more blocks further taps and -1
 * frees them. An index means the same thing everywhere: the row, its button's tag and the place in
 * candidates_.
 */
#include "screens/PesterScrollContents.h"

#include "app/kit/AudioEngineWrapper.h"
#include "app/kit/KestScrollMenu.h"
#include "app/kit/LayerUtill.h"
#include "app/kit/LoadingLayer.h"
#include "app/kit/LocalizedString.h"
#include "app/kit/SingleButtonDialogScene.h"
#include "app/kit/YesNoDialogScene.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/ScrollView.h"
#include "model/UserModel.h"
#include "net/JsonExt.h"
#include "net/NetworkManager.h"
#include "net/TransferDataModel.h"
#include "screens/PesterScene.h"
#include "screens/ScreenParts.h"
#include "screens/ScrollRows.h"
#include "services/AsyncSprite.h"
#include "services/GAIWrapper.h"

#include <algorithm>

using namespace engine;

namespace {

// A null row is treated like a missing key: both reach textValue as a null value.
std::string textOf(const Dictionary* row, const char* key) {
    return JsonExt::textValue(row ? row->objectForKey(key) : nullptr);
}

} // namespace

RefPtr<PesterScrollContents> PesterScrollContents::create(PesterScene* screen, Array* candidates, float width,
                                                          float viewHeight) {
    RefPtr<PesterScrollContents> list = makeRef<PesterScrollContents>();
    if (!list->init()) {
        return nullptr;
    }
    list->screen_ = screen;
    // The list fills an array of its own, so removing an asked friend later does not alter the
    // caller's array. Entries that are not dictionaries are dropped here, so each remaining index
    // has a row that can be read.
    list->candidates_ = Array::create();
    if (candidates) {
        for (const auto& element : *candidates) {
            if (refCast<Dictionary>(element.get())) {
                list->candidates_->addObject(element);
            }
        }
    }
    list->width_ = width;
    list->viewHeight_ = viewHeight;
    list->setContentSize(Size(width, viewHeight));
    // The builder captures a plain pointer because the list holds the rows; a counted reference
    // here would make the two keep each other alive.
    PesterScrollContents* self = list.get();
    list->rows_ = ScrollRows::create(width, PesterScene::kRowHeight,
                                     [self](int index) { return self->buildRow(index); });
    list->view_ = list->rows_->makeView(viewHeight);
    list->rows_->setCount(list->getCandidateCount());
    // Starts at the top of the list, and needs the content height that setCount has just set. With
    // content 720 high in a view of 600 the offset is -120; content of 270 would give 330, which
    // is held at 0.
    list->view_->setContentOffset(Vec2(0, std::min(0.0f, viewHeight - list->rows_->getContentSize().height)));
    list->rows_->refresh();
    list->addChild(list->view_, 1);
    return list;
}

ScrollView* PesterScrollContents::getView() const {
    return view_.get();
}

int PesterScrollContents::getCandidateCount() const {
    return static_cast<int>(candidates_->count());
}

Dictionary* PesterScrollContents::candidateAt(int index) const {
    // The sign is tested before the cast, since -1, the idle value of asking_, would turn into a
    // huge index.
    return index >= 0 ? candidates_->at<Dictionary>(static_cast<std::size_t>(index)) : nullptr;
}

// Follows the names that buildRow gives to the menu and button. The result is null if the row has
// no node or was built without a candidate.
MenuItem* PesterScrollContents::getAskButton(int index) const {
    Node* row = rows_->rowNode(index);
    Node* menu = row ? row->getChildByName("menu") : nullptr;
    return menu ? dynamic_cast<MenuItem*>(menu->getChildByName("ask")) : nullptr;
}

RefPtr<Node> PesterScrollContents::buildRow(int index) {
    RefPtr<Node> node = Node::create();
    const float height = PesterScene::kRowHeight;
    node->setContentSize(Size(width_, height));
    Dictionary* candidate = candidateAt(index);
    // An index with no candidate still gets a blank node of full row size.
    if (!candidate) {
        return node;
    }
    // The dotted line sits on the row's top edge, so the first row goes without. The floor of 1
    // avoids dividing by a zero image width.
    if (index > 0) {
        RefPtr<Sprite> border = Sprite::create("Icon_Border_dot.png");
        border->setScaleX(width_ / std::max(border->getContentSize().width, 1.0f));
        border->setPosition(width_ / 2, height);
        node->addChild(border, 1);
    }
    RefPtr<Sprite> frame = Sprite::create("Background_FriendPhoto.png");
    frame->setScale(0.8f);
    frame->setPosition(50, height / 2);
    node->addChild(frame, 1);
    auto picture = FittedPicture::create(textOf(candidate, "pic"), "MessageFacebookImage.png",
                                         textOf(candidate, "fid"), 72);
    picture->setPosition(50, height / 2);
    node->addChild(picture, 2);
    auto name = Label::createWithTTF(textOf(candidate, "name"), "Thonburi", 28);
    name->setTextColor(Color4B{70, 40, 20, 255});
    name->setAnchorPoint({0, 0.5f});
    name->setPosition(105, height / 2);
    // Space between the name's left edge and the part kept for the button: 540 - 105 - 170 = 265.
    // A name 530 wide is scaled to 0.5; shorter names keep their size.
    const float room = width_ - 105 - 170;
    if (name->getContentSize().width > room && name->getContentSize().width > 0) {
        name->setScale(room / name->getContentSize().width);
    }
    node->addChild(name, 2);
    auto ask = ScreenParts::button("Button_Pester.png", "Button_Pesteron.png",
                                   [this](Ref* sender) { doPony(sender); });
    ask->setScale(0.55f);
    // doPony reads this tag back to learn which candidate was tapped, so it must match the place
    // in candidates_.
    ask->setTag(index);
    ask->setName("ask");
    ask->setPosition(width_ - 80, height / 2);
    auto menu = KestScrollMenu::createWithItem(ask);
    menu->setPosition(0, 0);
    menu->setName("menu");
    node->addChild(menu, 3);
    return node;
}

// Tells whether a button's centre is within the visible part of the list, so that a tap on a row
// scrolled out of sight can be ignored.
bool PesterScrollContents::liesInView(Node* button) const {
    if (!view_ || !button) {
        return false;
    }
    const Rect view = view_->getViewRect();
    const Vec2 centre = button->convertToWorldSpace(
        Vec2(button->getContentSize().width / 2, button->getContentSize().height / 2));
    // The margin is in list units, so it is scaled to the view's size on screen: a view 300 high
    // on screen for a viewHeight_ of 600 halves it. Half a row, 45, is then allowed back at both
    // edges for rows partly in view.
    const float margin = kVisibleMargin * view.size.height / std::max(viewHeight_, 1.0f);
    return centre.y >= view.origin.y + margin - PesterScene::kRowHeight / 2 &&
           centre.y <= view.origin.y + view.size.height - margin + PesterScene::kRowHeight / 2;
}

void PesterScrollContents::doPony(Ref* sender) {
    auto* button = dynamic_cast<Node*>(sender);
    if (!button || !liesInView(button) || asking_ >= 0) {
        return;
    }
    AudioEngineWrapper::sharedEngine()->playEffect("SE_GE_1.mp3");
    asking_ = button->getTag();
    auto dialog = YesNoDialogScene::create(LocalizedString::getLocalizedString("MESSAGE_ONEDARI"), this,
                                           makeSelector(this, &PesterScrollContents::askAnswered));
    if (!dialog) {
        // Without this reset, a dialog that could not be created would leave all later taps
        // ignored.
        asking_ = -1;
        return;
    }
    PesterScrollContents* self = this;
    // Closing the question without an answer bypasses askAnswered, so the handler itself has to
    // free asking_ and enable the screen again.
    dialog->setCloseButtonTappedHandller(this, [self](Ref*) {
        self->asking_ = -1;
        LayerUtill::setEnableChildLayers(self->screen_, true);
    });
    // The screen's layers are disabled before the dialog is added, so the dialog is not among
    // those switched off.
    LayerUtill::setEnableChildLayers(screen_, false);
    screen_->addChild(dialog, PesterScene::kQuestionZ, PesterScene::kQuestionTag);
}

// Both answers arrive here and are told apart by the button's tag. On yes, asking_ stays set until
// the reply, which keeps other rows from starting a second request.
void PesterScrollContents::askAnswered(Ref* sender) {
    auto* button = dynamic_cast<Node*>(sender);
    if (auto* dialog =
            dynamic_cast<SingleButtonDialogScene*>(screen_->getChildByTag(PesterScene::kQuestionTag))) {
        dialog->actionClosing();
    }
    LayerUtill::setEnableChildLayers(screen_, true);
    Dictionary* candidate = candidateAt(asking_);
    if (!button || button->getTag() != YesNoDialogScene::kYesTag || !candidate) {
        asking_ = -1;
        return;
    }
    LoadingLayer::showLoading(screen_);
    RefPtr<Dictionary> parameters = Dictionary::create();
    parameters->setString(UserModel::getInstance()->getGameUserId(), "uid");
    parameters->setString(textOf(candidate, "uid"), "target_uid");
    parameters->setString("2", "type");
    RefPtr<NetworkManager> request = NetworkManager::create();
    request->setTarget(this, &PesterScrollContents::successAsk, &PesterScrollContents::failAsk);
    request->asyncConnection("friend4/send_msg_app/", parameters.get());
}

// Runs when a reply arrives, which may still be a refusal: only header 0 removes the friend.
// Header -5000 shows a message, and with any other value the list stays as it is.
void PesterScrollContents::successAsk(TransferDataModel* model) {
    LoadingLayer::hideLoading(screen_, true);
    const int header = model ? model->getHeader() : TransferDataModel::kNoHeader;
    // The index is copied and asking_ freed before the header is checked, so each way out of this
    // method allows a new ask.
    const int index = asking_;
    asking_ = -1;
    if (header == -5000) {
        auto dialog = SingleButtonDialogScene::createWithModal(
            LocalizedString::getLocalizedString("MESSAGE_ONEDARI_FEILDE"));
        screen_->addChild(dialog, PesterScene::kQuestionZ, PesterScene::kQuestionTag);
        return;
    }
    if (header != 0) {
        return;
    }
    GAISupport::GAIWrapper::sendEvent("message", "tap", "btnSendPony");
    // Later candidates move up by one: with index 1 removed, the former 2 becomes 1. The shortened
    // array is then stored in the user model, where the screen reads its candidates when it is
    // next opened.
    if (index >= 0 && index < getCandidateCount()) {
        candidates_->removeObjectAtIndex(static_cast<std::size_t>(index));
    }
    // The asked friend leaves the list; the rows below close up.
    UserModel::getInstance()->setPonyList(candidates_.get());
    // The count is taken after the removal, so rows and candidates_ agree again.
    rows_->setCount(getCandidateCount());
    if (getCandidateCount() == 0) {
        PesterScene* screen = screen_;
        // Leaving goes through the message's callback. Its own tag lets the back key recognise
        // this message and leave the same way.
        ScreenParts::showMessage(screen_, "MESSAGE_ONEDARI_NOUSER", PesterScene::kNobodyTag,
                                 PesterScene::kQuestionZ, [screen] { screen->backToExchange(); });
    }
}

// The candidate stays in the list and asking_ is freed, so the player can ask the same friend
// again. The message uses the question's tag, so the back key closes it without leaving the
// screen.
void PesterScrollContents::failAsk() {
    asking_ = -1;
    LoadingLayer::hideLoading(screen_, true);
    auto dialog = SingleButtonDialogScene::createWithModal(
        LocalizedString::getLocalizedString("MESSAGE_FAIL_CONECTION"));
    screen_->addChild(dialog, PesterScene::kQuestionZ, PesterScene::kQuestionTag);
}
