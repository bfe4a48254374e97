#pragma once
// The running event's rankings: a title with the player's picture, world rank, points and the
// event's end, the rules button, and two boards: the world ranking and the ranking among
// friends (two overlapping tabs in portrait, side by side in landscape). A row's picture opens
// that player's profile; its status button challenges that player. The final ranking of an
// event that has just closed (LaterEventRankingScene) is the same screen on the user model's
// previous-event data, with a closed stamp and a close button, and nobody to challenge.

#include "app/AndroidLayer.h"
#include "engine/base/Value.h"

#include <string>

namespace engine {
class Label;
class Menu;
class MenuItem;
class ScrollView;
class Sprite;
} // namespace engine
class ScrollRows;
class TransferDataModel;

class EventRankingScene : public AndroidLayer {
public:
    static constexpr int kDialogTag = 10000;
    static constexpr int kDialogZ = 1000;
    static constexpr int kOptionZ = 2000;
    static constexpr int kFrontBoardZ = 20;
    static constexpr int kBackBoardZ = 10;
    static constexpr float kRowHeight = 90;
    static constexpr float kListHeight = 650;
    static constexpr float kLeaveSeconds = 0.5f;
    static constexpr float kForegroundDelay = 0.5f;
    static constexpr const char* kRulePage = "document/info/info03.html";
    enum Category { World = 0, Friends = 1 };

    // One board's list (category 0 world, 1 friends): rows built as they come into view.
    class SingleScrollContents;

    static engine::RefPtr<engine::Scene> scene();
    static engine::RefPtr<EventRankingScene> create();
    bool init() override;
    ~EventRankingScene() override;

    // Fetches both rankings again (friends first) and rebuilds the title and lists.
    void updateRanking();
    void refreshRanking();

    void worldTabTapped(engine::Ref* sender);
    void friendTabTapped(engine::Ref* sender);
    void ruleButtonTapped(engine::Ref* sender);
    void profileButtonTapped(engine::Ref* sender);
    void ownProfileTapped(engine::Ref* sender);
    void vsStatusButtonTapped(engine::Ref* sender);
    void signInTapped(int snsKind);

    void successGetFriendRankingData(TransferDataModel* model);
    void failGetFriendRankingData();
    void successGetWorldRankingData(TransferDataModel* model);
    void failGetWorldRankingData();
    void successGetProfileData(TransferDataModel* model);
    void successGetVsStatus(TransferDataModel* model);
    void failRowRequest();

    void keyBackClicked() override;
    void onForeground() override;
    void setPortraitLayout() override;
    void setLandscapeLayout() override;
    void initAnimation() override;
    void releaseAnimation() override;

    // What tests and pictures look at.
    bool isWorldInFront() const { return worldInFront_; }
    SingleScrollContents* getList(Category category) const;
    engine::Label* getRankLabel() const { return rankLabel_.get(); }
    // The title's rank with the language's unit: "-" gated as rankText, English as an ordinal.
    static std::string rankWithUnit(int rank, int point);
    engine::Label* getPointLabel() const { return pointLabel_.get(); }
    engine::Label* getEndLabel() const { return endLabel_.get(); }
    engine::MenuItem* getRuleButton() const { return ruleButton_.get(); }
    engine::MenuItem* getCloseButton() const { return closeButton_.get(); }
    engine::MenuItem* getWorldTab() const { return worldTab_.get(); }
    engine::MenuItem* getFriendTab() const { return friendTab_.get(); }

    // The title's texts for a rank and points: "-" for an unknown rank or no points, "--" for
    // fewer than 1 point.
    static std::string rankText(int rank, int point);
    static std::string pointText(int point);
    // A row's points: "--" for "0", else with thousands separators.
    static std::string rowPointText(const std::string& pt);

protected:
    // The previous event's screen reads the user model and offers no challenge.
    virtual bool isLater() const { return false; }
    engine::Array* rankingOf(Category category) const;
    virtual void leave();
    void initTitle();
    void initBoards();
    void applyTabOrder();
    void showFailure(bool leaveAfter);
    void leaveThen(std::function<void()> move);
    void requestFor(const std::string& path, engine::RefPtr<engine::Dictionary> parameters,
                    void (EventRankingScene::*success)(TransferDataModel*),
                    void (EventRankingScene::*failure)());
    void closeButtonTapped(engine::Ref* sender);

    engine::RefPtr<engine::Sprite> background_;
    engine::RefPtr<engine::Sprite> titleBoard_;
    engine::RefPtr<engine::Sprite> boards_[2];
    engine::RefPtr<engine::Layer> boardLayers_[2];
    engine::RefPtr<SingleScrollContents> lists_[2];
    engine::RefPtr<engine::MenuItem> worldTab_;
    engine::RefPtr<engine::MenuItem> friendTab_;
    engine::RefPtr<engine::Menu> worldTabMenu_;
    engine::RefPtr<engine::Menu> friendTabMenu_;
    engine::RefPtr<engine::Label> rankLabel_;
    engine::RefPtr<engine::Label> pointLabel_;
    engine::RefPtr<engine::Label> endLabel_;
    engine::RefPtr<engine::MenuItem> ruleButton_;
    engine::RefPtr<engine::MenuItem> closeButton_;
    engine::RefPtr<engine::Menu> closeMenu_;
    bool worldInFront_ = true;
    bool leaving_ = false;
    bool rememberedPlayVs_ = false;
};

class EventRankingScene::SingleScrollContents : public engine::Layer {
public:
    static engine::RefPtr<SingleScrollContents> create(EventRankingScene* owner, engine::Array* ranking,
                                                       Category category, bool later, float width);
    engine::ScrollView* getView() const;
    ScrollRows* getRows() const { return rows_.get(); }
    int getRowCount() const;
    // The player's own row, -1 when the list has none.
    int getOwnRow() const { return ownRow_; }
    // A kept row's parts (nullptr while the row is out of view or has none).
    engine::MenuItem* getStatusButton(int row) const;
    engine::MenuItem* getPicture(int row) const;
    engine::Label* getPointLabel(int row) const;
    engine::Node* getRankMark(int row) const;
    // The guest's friend list: the texts and the sign-in buttons in place of rows.
    bool showsSignIn() const { return signIn_ != nullptr; }
    engine::MenuItem* getSignInButton(int snsKind) const;
    engine::Dictionary* rowAt(int index) const;

private:
    engine::RefPtr<engine::Node> buildRow(int index);
    void buildSignIn(float viewHeight);
    bool isOwn(const engine::Dictionary* row) const;
    void rowButtonTapped(engine::Ref* sender, void (EventRankingScene::*handler)(engine::Ref*));

    EventRankingScene* owner_ = nullptr;
    engine::RefPtr<engine::Array> ranking_;
    Category category_ = World;
    bool later_ = false;
    float width_ = 0;
    int ownRow_ = -1;
    engine::RefPtr<ScrollRows> rows_;
    engine::RefPtr<engine::ScrollView> view_;
    engine::RefPtr<engine::Node> signIn_;
    engine::RefPtr<engine::MenuItem> facebookButton_;
    engine::RefPtr<engine::MenuItem> googleButton_;
};
