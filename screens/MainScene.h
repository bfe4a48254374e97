#pragma once
// The hub. Two panels, as two overlapping tabs in portrait and side by side in landscape:
// - single play: this week's ranking among friends (rank badges, pictures, names, scores, a milk
//   button per friend with its countdown, the invitation row), the time left in the week, and the
//   play button that leads to item selection;
// - versus: the random and friend versus buttons, the bar of a running event, the Google+
//   achievements, and the player's matches grouped by situation, each with a status button.
// The header bar and the option menu sit on top.
//
// Map of the file pair:
//   creation and layout   scene, init, initSingleTab, initVsTab, setPortraitLayout, setLandscapeLayout
//   lists                 SingleScrollContents (ranking rows, milk buttons), VsScrollContents (groups)
//   buttons and requests  singlePlay, milk, profile, status, random, friends, event ranking
//   leaving               releaseAnimation, the move... functions, back key, foreground refresh

#include "app/AndroidLayer.h"
#include "engine/base/Value.h"

#include <string>

namespace engine {
class Label;
class Layer;
class Menu;
class MenuItem;
class ScrollView;
class Sprite;
} // namespace engine
class HeaderLayer;
class KestScrollView;
class PlimTimeSpeite;
class TransferDataModel;

class MainScene : public AndroidLayer {
public:
    static constexpr int kDialogTag = 10000;
    static constexpr int kDialogZ = 1000;
    static constexpr int kNotFoundDialogZ = 99999;
    static constexpr int kOptionZ = 2000;
    // Below the dialogs (1000), above the boards.
    static constexpr int kHeaderZ = 900;
    static constexpr int kVsScrollTag = 2000;
    static constexpr int kSelectedBoardZ = 20;
    static constexpr int kOtherBoardZ = 10;
    static constexpr float kLeaveSeconds = 0.5f;
    static constexpr float kRankingRowHeight = 90;
    static constexpr float kMatchRowHeight = 100;
    static constexpr float kGroupGap = 80;
    static constexpr const char* kPlimNotice = "MainScene::refreshPlimTime";
    static constexpr int kMilkWaitSeconds = 3600;
    static constexpr int kAlreadySent = 1904;
    static constexpr int kNoRandomOpponent = 4901;

    // The weekly ranking's rows, with their milk buttons and countdowns.
    class SingleScrollContents;
    // The versus panel's content: buttons, event bar, matches by situation.
    class VsScrollContents;

    static engine::RefPtr<engine::Scene> scene();
    static engine::RefPtr<MainScene> create();
    bool init() override;
    ~MainScene() override;

    // The first main screen of a run opens on the versus tab (tests put the rule back).
    static void resetFirstScreenForTesting();

    void refreshPlimTime();

    void singlePlayButtonTapped(engine::Ref* sender);
    void singleTabButtonTapped(engine::Ref* sender);
    void vsTabButtonTapped(engine::Ref* sender);
    void sendMilkButtonTapped(engine::Ref* sender);
    void vsProfileButtonTapped(engine::Ref* sender);
    void vsStatusButtonTapped(engine::Ref* sender);
    void vsSnsButtonTapped(engine::Ref* sender);
    void vsRandomButtonTapped(engine::Ref* sender);
    void btnEventRankingCallback(engine::Ref* sender);
    void invitationButtonTapped(engine::Ref* sender);
    void sendToVsData();

    void successItemList(TransferDataModel* model);
    void failItemList();
    void successSendMilk(TransferDataModel* model);
    void failSendMilk();
    void successGetProfileData(TransferDataModel* model);
    void failGetProfileData();
    void successGetVsStatus(TransferDataModel* model);
    void failGetVsStatus();
    void successVsStatusData(TransferDataModel* model);
    void faildVsStatusData();
    void successSnsFriendList(TransferDataModel* model);
    void failSnsFriendList();
    void successGetFriendRankingData(TransferDataModel* model);
    void failGetFriendRankingData();
    void successGetWorldRankingData(TransferDataModel* model);
    void failGetWorldRankingData();
    void successGetUserModel(TransferDataModel* model);
    void failGetUserModel();

    void moveToItemSelect();
    void moveToVsStatus();
    void moveToVsOpponentSelect();
    void moveToEvent();
    void moveToVsProfile();
    void returnToTitle();

    void onForeground() override;
    // Coming back on stage (a pushed screen was popped): the event bar takes taps again.
    void onEnter() override;
    void keyBackClicked() override;
    void setPortraitLayout() override;
    void setLandscapeLayout() override;
    void initAnimation() override;
    void releaseAnimation() override;

    // What tests and pictures look at.
    bool isSingleTabSelected() const { return singleSelected_; }
    bool isVsTabSelected() const { return vsSelected_; }
    HeaderLayer* getHeader() const { return header_.get(); }
    SingleScrollContents* getRankingList() const { return rankingList_.get(); }
    VsScrollContents* getVsList() const { return vsList_.get(); }
    engine::ScrollView* getRankingScroll() const;
    engine::ScrollView* getVsScroll() const;
    engine::MenuItem* getPlayButton() const { return playButton_.get(); }
    engine::MenuItem* getSingleTab() const { return singleTab_.get(); }
    engine::MenuItem* getVsTab() const { return vsTab_.get(); }
    engine::Layer* getSingleLayer() const { return singleLayer_.get(); }
    engine::Layer* getVsLayer() const { return vsLayer_.get(); }
    int getPendingMilkTarget() const { return pendingMilkTarget_; }

private:
    void initSingleTab();
    void initVsTab();
    void applyTabOrder();
    void showFailure(bool disableChildren);
    void dialogCloseButtonTapped();
    // Slides out and runs the move half a second later; a move whose screen is not there yet
    // brings the screen back.
    void leaveThen(void (MainScene::*move)());
    void comeBack();
    void sendRequest(const std::string& path, engine::RefPtr<engine::Dictionary> parameters,
                     void (MainScene::*success)(TransferDataModel*), void (MainScene::*failure)());
    void storeEventData(TransferDataModel* model, bool world);

    engine::RefPtr<HeaderLayer> header_;
    engine::RefPtr<engine::Node> optionLayer_;
    engine::RefPtr<engine::Sprite> background_;
    engine::RefPtr<engine::Sprite> singleBoard_;
    engine::RefPtr<engine::Sprite> vsBoard_;
    engine::RefPtr<engine::Menu> singleTabMenu_;
    engine::RefPtr<engine::Menu> vsTabMenu_;
    engine::RefPtr<engine::MenuItem> singleTab_;
    engine::RefPtr<engine::MenuItem> vsTab_;
    bool singleSelected_ = true;
    bool vsSelected_ = false;
    engine::RefPtr<engine::Layer> singleLayer_;
    engine::RefPtr<engine::Layer> vsLayer_;
    engine::RefPtr<SingleScrollContents> rankingList_;
    engine::RefPtr<VsScrollContents> vsList_;
    engine::RefPtr<engine::MenuItem> playButton_;
    engine::RefPtr<engine::Menu> touchGuard_;
    int pendingMilkTarget_ = -1;
    engine::RefPtr<engine::MenuItem> pendingMilkButton_;
    engine::RefPtr<engine::MenuItem> pendingEventItem_;
    bool leaving_ = false;
};
