/*
 * Builds the message rows and carries an accepted message from the tap to its last dialog. A tap
 * sends the request, and the answer credits the gift, removes the row and picks a follow-up, which
 * a zero-delay callback then shows. The follow-up ends in afterFollowUp(), which gives the screen
 * back to the player, shows the no-message dialog or leaves. opening_ holds the index of the
 * message being opened and blocks a second one, while openingSid_ outlives the row because sending
 * milk back still needs the sender. Dialogs and the loading layer are put on screen_, not on the
 * list.
 */
#include "screens/MessageScrollContents.h"

#include "app/kit/AudioEngineWrapper.h"
#include "app/kit/KestScrollMenu.h"
#include "app/kit/LayerUtill.h"
#include "app/kit/LoadingLayer.h"
#include "app/kit/LocalizedString.h"
#include "app/kit/SingleButtonDialogScene.h"
#include "app/kit/YesNoDialogScene.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/ScrollView.h"
#include "model/UserModel.h"
#include "net/JsonExt.h"
#include "net/NetworkManager.h"
#include "net/TransferDataModel.h"
#include "screens/HeaderLayer.h"
#include "screens/MessageScene.h"
#include "screens/ScreenParts.h"
#include "screens/ScrollRows.h"
#include "services/AsyncSprite.h"
#include "services/GAIWrapper.h"

#include <algorithm>

using namespace engine;

namespace {

// A null row is passed on as a null value, just like a missing entry, so callers need not check
// the row themselves.
std::string textOf(const Dictionary* row, const char* key) {
    return JsonExt::textValue(row ? row->objectForKey(key) : nullptr);
}

// Only ever shrinks. The present scale is part of the measured width, so a second call with the
// same limit changes nothing. A name 400 wide with a limit of 266 ends at a scale of 0.665.
void fitWidth(Node* node, float width) {
    const float wide = node->getContentSize().width * node->getScaleX();
    if (wide > width && wide > 0) {
        node->setScale(node->getScaleX() * width / wide);
    }
}

void post(const char* notice) {
    NotificationCenter::getInstance()->postNotification(notice);
}

} // namespace

// A null array gives an empty list, not a failure. The messages and the width must be set before
// the row count, because buildRow() reads both.
RefPtr<MessageScrollContents> MessageScrollContents::create(MessageScene* screen, Array* messages,
                                                            float width, float viewHeight) {
    RefPtr<MessageScrollContents> list = makeRef<MessageScrollContents>();
    if (!list->init()) {
        return nullptr;
    }
    list->screen_ = screen;
    // Rows that are not messages are left out; the rest keep their order.
    list->messages_ = Array::create();
    if (messages) {
        for (const auto& element : *messages) {
            if (refCast<Dictionary>(element.get())) {
                list->messages_->addObject(element);
            }
        }
    }
    list->width_ = width;
    list->setContentSize(Size(width, viewHeight));
    // The row builder holds a plain pointer: the list owns rows_, and a counted reference back to
    // the list would keep both alive for good.
    MessageScrollContents* self = list.get();
    list->rows_ = ScrollRows::create(width, MessageScene::kRowHeight,
                                     [self](int index) { return self->buildRow(index); });
    list->view_ = list->rows_->makeView(viewHeight);
    list->rows_->setCount(list->getMessageCount());
    // Four rows take 4 * 145 = 580 and fit the screen's view height of 690, while five take 725
    // and need scrolling.
    list->view_->setBounceable(list->getMessageCount() > 4);
    list->addChild(list->view_, 1);
    return list;
}

ScrollView* MessageScrollContents::getView() const {
    return view_.get();
}

int MessageScrollContents::getMessageCount() const {
    return static_cast<int>(messages_->count());
}

// Negative indexes are answered before the cast, which would turn them into huge unsigned numbers.
// This makes the idle value -1 of opening_ come out as no message.
Dictionary* MessageScrollContents::messageAt(int index) const {
    return index >= 0 ? messages_->at<Dictionary>(static_cast<std::size_t>(index)) : nullptr;
}

// Finds the button by the names "menu" and "accept" that buildRow() gives, so the names must be
// changed in both places together.
MenuItem* MessageScrollContents::getAcceptButton(int index) const {
    Node* row = rows_->rowNode(index);
    Node* menu = row ? row->getChildByName("menu") : nullptr;
    return menu ? dynamic_cast<MenuItem*>(menu->getChildByName("accept")) : nullptr;
}

// Lays out one row from the bottom left corner, 145 high. An index without a message gives an
// empty node of the full size, so the row still takes its place.
RefPtr<Node> MessageScrollContents::buildRow(int index) {
    RefPtr<Node> node = Node::create();
    node->setContentSize(Size(width_, MessageScene::kRowHeight));
    Dictionary* message = messageAt(index);
    if (!message) {
        return node;
    }
    const float height = MessageScene::kRowHeight;
    const float middle = height / 2;
    // The line is drawn on the row's upper edge, so the first row goes without and lines appear
    // only between rows.
    if (index > 0) {
        RefPtr<Sprite> border = Sprite::create("Icon_Border.png");
        // The lower limit of 1 keeps a picture without a width from causing a division by zero.
        border->setScaleX(width_ / std::max(border->getContentSize().width, 1.0f));
        border->setPosition(width_ / 2, height);
        node->addChild(border, 1);
    }
    RefPtr<Sprite> frame = Sprite::create("Background_FriendPhoto.png");
    frame->setScale(1.1f * 0.8f);
    frame->setPosition(58, middle + 10);
    node->addChild(frame, 1);
    // Messages with the sid "0" share the picture key "admin", while the others use the sender's
    // fid.
    const bool admin = textOf(message, "sid") == "0";
    const std::string key = admin ? std::string("admin") : textOf(message, "fid");
    auto picture = FittedPicture::create(textOf(message, "pic"), "MessageFacebookImage.png", key, 1.1f * 72);
    picture->setPosition(58, middle + 10);
    node->addChild(picture, 2);
    auto name = Label::createWithTTF(textOf(message, "name"), "Thonburi", 26);
    name->setTextColor(Color4B{50, 10, 10, 255});
    name->setAnchorPoint({0, 0.5f});
    name->setPosition(120, height - 28);
    // At the list width of 566 this leaves 266 for the name, which keeps it clear of the accept
    // button on the right.
    fitWidth(name.get(), width_ - 300);
    node->addChild(name, 2);

    RefPtr<Sprite> bubble = Sprite::create("Background_Message.png");
    // 436 at the usual width. The note starts 15 inside the bubble and may take 406 of it, so it
    // ends 15 before the right edge.
    const float bubbleWidth = width_ - 130;
    bubble->setScaleX(bubbleWidth / std::max(bubble->getContentSize().width, 1.0f));
    bubble->setScaleY(70 / std::max(bubble->getContentSize().height, 1.0f));
    bubble->setAnchorPoint({0, 0.5f});
    bubble->setPosition(115, 48);
    node->addChild(bubble, 1);
    auto note = Label::createWithTTF(textOf(message, "note"), "Thonburi", 18);
    note->setTextColor(Color4B{60, 30, 20, 255});
    note->setAnchorPoint({0, 0.5f});
    note->setPosition(130, 48);
    fitWidth(note.get(), bubbleWidth - 30);
    node->addChild(note, 2);

    auto accept = ScreenParts::button("Button_Agree.png", "", [this](Ref* sender) {
        auto* item = dynamic_cast<Node*>(sender);
        // A button that has scrolled out of the view may still get the tap, so its visibility is
        // checked before the message is opened.
        if (view_ && item && !view_->isNodeVisible(item)) {
            return;
        }
        approvalCallBack(sender);
    });
    accept->setScale(0.55f);
    // The tag is the index that approvalCallBack() hands to openMessage(). It holds only for the
    // order of messages the row was built from.
    accept->setTag(index);
    accept->setName("accept");
    accept->setPosition(width_ - 80, height - 32);
    auto menu = KestScrollMenu::createWithItem(accept);
    menu->setPosition(0, 0);
    menu->setName("menu");
    node->addChild(menu, 3);
    return node;
}

// --- Opening -------------------------------------------------------------------------------------------

void MessageScrollContents::approvalCallBack(Ref* sender) {
    auto* item = dynamic_cast<Node*>(sender);
    if (item) {
        openMessage(item->getTag());
    }
}

// Does nothing while another message is being opened, so a quick second tap sends no second
// request. Both answers, success and failure, set opening_ back to -1.
void MessageScrollContents::openMessage(int index) {
    Dictionary* message = messageAt(index);
    if (!message || opening_ >= 0) {
        return;
    }
    AudioEngineWrapper::sharedEngine()->playEffect("SE_GE_1.mp3");
    LoadingLayer::showLoading(screen_);
    opening_ = index;
    // Copied out of the message, because the row is gone by the time repeatAnswered() needs the
    // sender.
    openingSid_ = textOf(message, "sid");
    RefPtr<Dictionary> parameters = Dictionary::create();
    parameters->setString(UserModel::getInstance()->getGameUserId(), "uid");
    parameters->setString(textOf(message, "type"), "type");
    parameters->setString(openingSid_, "sid");
    parameters->setString(textOf(message, "mid"), "mid");
    RefPtr<NetworkManager> request = NetworkManager::create();
    request->setTarget(this, &MessageScrollContents::successOpenMessage,
                       &MessageScrollContents::failOpenMessage);
    request->asyncConnection("shop4/open_message/", parameters.get());
}

// Negative amounts count as zero. Needs no list, since it works on the player's state alone and
// tells the header by notices.
void MessageScrollContents::creditGift(int milk, int pearls) {
    UserModel* user = UserModel::getInstance();
    milk = std::max(milk, 0);
    pearls = std::max(pearls, 0);
    if (milk > 0) {
        const int before = user->getMilk();
        const int reserveBefore = user->getReserveMilk();
        user->addMilk(milk);
        // Caps the reserve without taking away what the player already had: 995 growing to 1001 is
        // cut to 999, but a reserve of 1200 from before stays at 1200.
        user->setReserveMilk(std::min(user->getReserveMilk(), std::max(kMaxReserveMilk, reserveBefore)));
        // A full bottle stops the clock; a partial one keeps the time already waited.
        if (user->getMilk() >= 5) {
            user->setElapsedTime(0);
        }
        post(HeaderLayer::kNoticeRefreshMilk);
        // The reserve's notice is sent only when the gift goes past 5: 4 + 2 does, 3 + 2 does not.
        if (before + milk > 5) {
            post(HeaderLayer::kNoticeRefreshReserveMilk);
        }
    }
    if (pearls > 0) {
        // The same rule for pearls: 99990 + 20 stops at 99999, and a player who already has more
        // keeps the amount.
        user->setPeal(std::min(user->getPeal() + pearls, std::max(kMaxPearls, user->getPeal())));
    }
}

void MessageScrollContents::successOpenMessage(TransferDataModel* model) {
    LoadingLayer::hideLoading(screen_, true);
    const int header = model ? model->getHeader() : TransferDataModel::kNoHeader;
    const int index = opening_;
    // Freed before any of the returns below, so another message can be opened whatever the answer
    // was.
    opening_ = -1;
    Dictionary* message = messageAt(index);
    // At a cap nothing is credited and the message stays in the list, so it can be accepted later.
    if (header == kMilkCap || header == kPearlCap) {
        auto dialog = SingleButtonDialogScene::createWithModal(LocalizedString::getLocalizedString(
            header == kMilkCap ? "MESSAGE_MILK_CAP" : "MESSAGE_PERL_CAP"));
        dialog->setFontSize(34, 3);
        screen_->addChild(dialog, MessageScene::kCapZ, MessageScene::kFailureTag);
        return;
    }
    if (header != 0 || !message) {
        return;
    }
    // The message is read here, before removeMessage() takes it out of the array that holds it.
    // Accepting a request credits nothing to this player and only leads to the thanks.
    if (textOf(message, "from") == "milk_req") {
        followUp_ = FollowUp::RequestThanks;
    } else {
        const int milk = model->getInt("milk_value");
        const int pearls = model->getInt("pearl_value");
        creditGift(milk, pearls);
        if (milk <= 0) {
            GAISupport::GAIWrapper::sendEvent("getPearl", "tap", "btnOpenMessage");
            // Without milk there is nothing to return. Milk from a sid other than "0" leads to the
            // question whether to send some back.
            followUp_ = FollowUp::None;
        } else if (openingSid_ != "0") {
            GAISupport::GAIWrapper::sendEvent("getMilk", "tap", "btnOpenMessage");
            followUp_ = FollowUp::SendBack;
        } else {
            GAISupport::GAIWrapper::sendEvent("getPearl", "tap", "btnOpenMessage");
            followUp_ = FollowUp::None;
        }
    }
    removeMessage(index);
    UserModel* user = UserModel::getInstance();
    // The count is lowered locally by one and stops at zero.
    user->setUnread(std::max(user->getUnread() - 1, 0));
    // The counted reference keeps the list alive until the callback has run, even if the screen
    // drops it before then.
    RefPtr<MessageScrollContents> self(this);
    scheduleOnce(
        [self](float) {
            switch (self->followUp_) {
            case FollowUp::SendBack:
                self->showRepeatMilkDialog();
                break;
            case FollowUp::RequestThanks: {
                auto dialog = SingleButtonDialogScene::createWithModal(
                    LocalizedString::getLocalizedString("MASSAGE_ASSENT_REQUEST"));
                dialog->setFontSize(34, 3);
                MessageScrollContents* list = self.get();
                auto closed = [list](Ref*) { list->thanksClosed(); };
                dialog->setCloseButtonTappedHandller(list, closed);
                // The button gets the dialog as a plain pointer, because a counted one kept inside
                // the dialog would make it hold itself.
                dialog->setButton(list, [list, dialog = dialog.get()](Ref*) {
                    dialog->actionClosing();
                    list->thanksClosed();
                });
                self->screen_->addChild(dialog, MessageScene::kCapZ, MessageScene::kFollowUpTag);
                break;
            }
            case FollowUp::None:
                // With no follow-up dialog the emptied list is noticed here. The other two cases
                // leave that to afterFollowUp().
                if (self->getMessageCount() == 0) {
                    self->screen_->showNoMessage();
                }
                break;
            }
        },
        0, "MessageScrollContents::followUp");
}

// The message is neither credited nor removed, and with opening_ reset the player can try the same
// row again.
void MessageScrollContents::failOpenMessage() {
    opening_ = -1;
    LoadingLayer::hideLoading(screen_, true);
    auto dialog = SingleButtonDialogScene::createWithModal(
        LocalizedString::getLocalizedString("MESSAGE_FAIL_CONECTION"));
    screen_->addChild(dialog, MessageScene::kCapZ, MessageScene::kFailureTag);
}

void MessageScrollContents::removeMessage(int index) {
    if (index < 0 || index >= getMessageCount()) {
        return;
    }
    // The array is shortened first, so that the new row count and the bounce setting are taken
    // from what is left.
    messages_->removeObjectAtIndex(static_cast<std::size_t>(index));
    rows_->setCount(getMessageCount());
    view_->setBounceable(getMessageCount() > 4);
}

// --- Follow-ups ----------------------------------------------------------------------------------------

void MessageScrollContents::showRepeatMilkDialog() {
    auto dialog = YesNoDialogScene::create(LocalizedString::getLocalizedString("MESSAGE_MILK_REPEAT"), this,
                                           makeSelector(this, &MessageScrollContents::repeatAnswered));
    if (!dialog) {
        return;
    }
    // Hiding the close button leaves the answer to the dialog's own buttons, which report to
    // repeatAnswered().
    dialog->setVisibleCloseButton(false);
    dialog->setFontSize(34, 3);
    LayerUtill::setEnableChildLayers(screen_, false);
    screen_->addChild(dialog, MessageScene::kCapZ, MessageScene::kFollowUpTag);
}

void MessageScrollContents::repeatAnswered(Ref* sender) {
    auto* button = dynamic_cast<Node*>(sender);
    if (auto* dialog =
            dynamic_cast<SingleButtonDialogScene*>(screen_->getChildByTag(MessageScene::kFollowUpTag))) {
        dialog->actionClosing();
    }
    followUp_ = FollowUp::None;
    // Anything but the yes button, a missing sender included, counts as no and sends nothing.
    if (!button || button->getTag() != YesNoDialogScene::kYesTag) {
        afterFollowUp(false);
        return;
    }
    LoadingLayer::showLoading(screen_);
    RefPtr<Dictionary> parameters = Dictionary::create();
    // The milk goes back to the sender of the message opened last.
    parameters->setString(openingSid_, "target_uid");
    parameters->setString(UserModel::getInstance()->getGameUserId(), "uid");
    parameters->setString("1", "type");
    parameters->setString("1", "resend");
    RefPtr<NetworkManager> request = NetworkManager::create();
    request->setTarget(this, &MessageScrollContents::successSendBack, &MessageScrollContents::failSendBack);
    request->asyncConnection("friend4/send_msg_app/", parameters.get());
}

void MessageScrollContents::successSendBack(TransferDataModel* model) {
    LoadingLayer::hideLoading(screen_, false);
    // A refusal by the server is shown to the player in the same way as a lost connection.
    if (!model || model->getHeader() != 0) {
        failSendBack();
        return;
    }
    GAISupport::GAIWrapper::sendEvent("message", "tap", "repeatSendMilk");
    afterFollowUp(false);
}

void MessageScrollContents::failSendBack() {
    LoadingLayer::hideLoading(screen_, false);
    // The screen is sorted out by the message's callback, so the failure text is not cut off by
    // the screen leaving at once.
    ScreenParts::showMessage(screen_, "MESSAGE_FAIL_CONECTION", MessageScene::kSendBackFailureTag,
                             MessageScene::kCapZ, [this] { afterFollowUp(false); });
}

void MessageScrollContents::thanksClosed() {
    followUp_ = FollowUp::None;
    afterFollowUp(true);
}

// With messages left, the screen's layers are switched on again. With none left, the thanks lead
// to the no-message dialog, while the send-back question leaves directly, with a pop delay of 1
// second instead of the usual half.
void MessageScrollContents::afterFollowUp(bool showNoMessage) {
    if (getMessageCount() > 0) {
        LayerUtill::setEnableChildLayers(screen_, true);
        return;
    }
    if (showNoMessage) {
        screen_->showNoMessage();
        return;
    }
    screen_->leave(0.4f, 1.0f);
}
