#pragma once
// The inbox's list and what accepting a message does: the request to open it, the crediting of
// a gift, the cap dialogs, and the follow-up (the thanks after answering a request, the question
// whether to send milk back after a friend's milk). Rows are built only near the view.

#include "engine/base/Value.h"
#include "engine/scene/Layer.h"

namespace engine {
class MenuItem;
class ScrollView;
} // namespace engine
class MessageScene;
class ScrollRows;
class TransferDataModel;

class MessageScrollContents : public engine::Layer {
public:
    enum class FollowUp { None, RequestThanks, SendBack };
    static constexpr int kMilkCap = 1903;
    static constexpr int kPearlCap = 1905;
    // The client's own bounds, as the server's.
    static constexpr int kMaxReserveMilk = 999;
    static constexpr int kMaxPearls = 99999;

    static engine::RefPtr<MessageScrollContents> create(MessageScene* screen, engine::Array* messages,
                                                        float width, float viewHeight);
    engine::ScrollView* getView() const;
    int getMessageCount() const;
    engine::Dictionary* messageAt(int index) const;
    // A kept row's accept button (nullptr while out of view).
    engine::MenuItem* getAcceptButton(int index) const;

    // Accepting the message of the row (the accept button's tag).
    void approvalCallBack(engine::Ref* sender);
    void openMessage(int index);
    void successOpenMessage(TransferDataModel* model);
    void failOpenMessage();
    void showRepeatMilkDialog();
    void repeatAnswered(engine::Ref* sender);
    void successSendBack(TransferDataModel* model);
    void failSendBack();
    void thanksClosed();

    // Milk and pearls of an opened gift into the player's state; the header is told.
    static void creditGift(int milk, int pearls);

    int getOpening() const { return opening_; }
    FollowUp getFollowUp() const { return followUp_; }

private:
    engine::RefPtr<engine::Node> buildRow(int index);
    void removeMessage(int index);
    void afterFollowUp(bool showNoMessage);

    MessageScene* screen_ = nullptr;
    engine::RefPtr<engine::Array> messages_;
    float width_ = 0;
    int opening_ = -1;
    std::string openingSid_;
    FollowUp followUp_ = FollowUp::None;
    engine::RefPtr<ScrollRows> rows_;
    engine::RefPtr<engine::ScrollView> view_;
};
