#pragma once
// Choosing a friend to play against: two lists from the player's social network, "recommended"
// (friends without a running match) and "friends" (everyone who plays), each row with the
// friend's picture (their profile), name, the running match's situation and waiting time, and a
// status button that opens the match (a new one when there is none), then an invitation row.
// In portrait the two boards lie one behind the other under their tabs; turned, side by side.

#include "app/AndroidLayer.h"
#include "app/kit/KestScrollView.h"
#include "engine/base/Value.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "play/OptionLayer.h"

#include <array>
#include <string>
#include <vector>

class TransferDataModel;
class VsOpponentSelectScene;

class OpponentContents : public engine::Layer {
public:
    static constexpr float kRowHeight = 123.5f;
    static constexpr float kWidth = 525;
    static constexpr int kRecommended = 1;
    static constexpr int kFriends = 2;

    static engine::RefPtr<OpponentContents> create(VsOpponentSelectScene* owner);
    // Rebuilds the rows from the candidates (dictionaries), then the invitation row.
    void showList(const engine::Array* candidates, int type);
    void button_Tapped(engine::Ref* sender);
    void setScrollView(engine::ScrollView* view) { view_ = view; }
    // Whether the rows take touches: the board behind the front one in portrait takes none, or a
    // tap on a front row would reach the row drawn under it.
    void setTouchable(bool touchable);
    int getRowCount() const { return rows_; }
    const std::vector<engine::MenuItem*>& getStatusButtons() const { return statusButtons_; }

private:
    VsOpponentSelectScene* owner_ = nullptr;
    engine::ScrollView* view_ = nullptr;
    int rows_ = 0;
    std::vector<engine::MenuItem*> statusButtons_;
    engine::RefPtr<engine::Menu> menu_;
    bool touchable_ = true;
};

class VsOpponentSelectScene : public AndroidLayer {
public:
    static constexpr const char* kListPath = "vs4/opponentList_fb/";
    static constexpr int kFailDialogZ = 99999;
    static constexpr int kHeaderZ = 999;
    static constexpr int kOptionZ = 10000;
    static constexpr int kProfileDialogTag = 10000;
    static constexpr float kViewWidth = 525;
    static constexpr float kViewHeight = 545;

    static engine::RefPtr<engine::Scene> scene();
    static engine::RefPtr<VsOpponentSelectScene> create();
    bool init() override;

    void btnRecommendCallback(engine::Ref* sender);
    void btnFriendCallback(engine::Ref* sender);
    // Brings the list of the type in front.
    void changeSelect(int type);
    void setEnableButtons(bool enable);
    // A status button: opens the candidate's match.
    void btnNextScene(engine::Ref* item);
    void vsProfileButtonTapped(engine::Ref* item);
    void invitationButtonTapped(engine::Ref* sender);
    void onForeground() override;
    void moveNextScene();
    void moveBackScene();
    void moveProfileScene();
    void keyBackClicked() override;

    void setPortraitLayout() override { layout(false); }
    void setLandscapeLayout() override { layout(true); }

    // --- Reading the screen (tests, pictures) -----------------------------------------------
    int getFrontType() const { return front_; }
    engine::MenuItem* getTab(int type) const {
        return tabs_[type == OpponentContents::kFriends ? 1 : 0].get();
    }
    OpponentContents* getContents(int type) const {
        return contents_[type == OpponentContents::kFriends ? 1 : 0].get();
    }
    KestScrollView* getView(int type) const {
        return views_[type == OpponentContents::kFriends ? 1 : 0].get();
    }
    engine::Label* getEmptyLabel(int type) const {
        return empty_[type == OpponentContents::kFriends ? 1 : 0].get();
    }

private:
    void layout(bool landscape);
    void refreshList(int type, engine::Array* list);
    void successOpenMatch(TransferDataModel* model);
    void failOpenMatch();
    void successProfile(TransferDataModel* model);
    void failProfile();
    void successLists(TransferDataModel* model);
    void leaveThen(std::function<void()> action);

    int front_ = OpponentContents::kRecommended;
    bool landscape_ = false;
    bool leaving_ = false;
    engine::RefPtr<engine::Sprite> background_;
    engine::RefPtr<engine::Node> content_;
    std::array<engine::RefPtr<engine::Node>, 2> boards_;
    std::array<engine::RefPtr<engine::MenuItem>, 2> tabs_;
    std::array<engine::RefPtr<OpponentContents>, 2> contents_;
    std::array<engine::RefPtr<KestScrollView>, 2> views_;
    std::array<engine::RefPtr<engine::Label>, 2> empty_;
    engine::RefPtr<engine::Menu> tabMenu_;
    engine::RefPtr<engine::Sprite> dog_, balloon_;
    engine::RefPtr<engine::Layer> header_;
    engine::RefPtr<OptionLayer> option_;
};
