#pragma once
// The inbox: friends' milk, the administration's presents and friends' requests for milk, one
// row each with the sender's picture, name, note and an accept button. Accepting credits the
// gift (milk beyond 5 goes to the reserve, the header is told), or answers the request with a
// milk; a friend's milk is followed by the question whether to send one back. It is pushed over
// the screen that opened it and popped when the player closes it or the last message is done.

#include "app/AndroidLayer.h"
#include "engine/base/Value.h"

namespace engine {
class Menu;
class MenuItem;
class Sprite;
} // namespace engine
class MessageScrollContents;
class TransferDataModel;

class MessageScene : public AndroidLayer {
public:
    static constexpr int kFailureTag = 10000;
    static constexpr int kSendBackFailureTag = 10001;
    static constexpr int kNoMessageTag = 12000;
    static constexpr int kFollowUpTag = 13000;
    static constexpr int kCapZ = 9999;
    static constexpr float kLeaveSeconds = 0.5f;
    static constexpr float kListWidth = 566;
    static constexpr float kRowHeight = 145;

    static engine::RefPtr<engine::Scene> scene(engine::Array* messages);
    static engine::RefPtr<MessageScene> create(engine::Array* messages);
    bool initWithMessages(engine::Array* messages);
    ~MessageScene() override;

    void closeButtonTapped(engine::Ref* sender);
    // Leaves the inbox: the parts slide out, the screen below comes back.
    void leave(float slideSeconds, float popDelay);
    // The list asks when the last message is gone or the player is done.
    void showNoMessage();

    void keyBackClicked() override;
    void onForeground() override;
    void successMessageList(TransferDataModel* model);
    void failMessageList();
    void setPortraitLayout() override;
    void setLandscapeLayout() override;
    void initAnimation() override;
    void releaseAnimation() override;

    MessageScrollContents* getList() const { return list_.get(); }
    engine::MenuItem* getCloseButton() const { return closeButton_.get(); }
    bool isLeaving() const { return leaving_; }

private:
    void buildList(engine::Array* messages);

    engine::RefPtr<engine::Sprite> background_;
    engine::RefPtr<engine::Sprite> sheet_;
    engine::RefPtr<engine::Node> panel_;
    engine::RefPtr<MessageScrollContents> list_;
    engine::RefPtr<engine::MenuItem> closeButton_;
    bool leaving_ = false;
};
