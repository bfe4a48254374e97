#pragma once
// The brag screen, pushed over a level-up, best-score or rank-up screen: the player's friends on
// their social network, ten to a page from the server (or found by name), each with a send button,
// and a banner at the top that posts to the player's timeline. A message goes to one friend
// through the network first; once it was delivered the server records it, and the friend's row
// shows as sent from then on. A guest is asked to sign in instead.
//
// Every answer of the network or the server finds the screen alive (the wrappers and requests
// hold it); one that arrives after the screen was closed changes only what it must record.

#include "app/AndroidLayer.h"
#include "app/kit/KestScrollView.h"
#include "app/kit/SelectToggle.h"
#include "app/kit/SingleButtonDialogScene.h"
#include "engine/base/Value.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

class GameResultPostScene;

class TransferDataModel;

// The rows of one page: the timeline banner, then one row per friend.
class GameResultPostScrollContents : public engine::Layer {
public:
    static constexpr float kRowHeight = 130;
    static constexpr float kBannerHeight = 110;
    static constexpr float kWidth = 560;

    static engine::RefPtr<GameResultPostScrollContents> create(GameResultPostScene* owner, int page,
                                                               engine::Array* records);
    bool initWithMessages(GameResultPostScene* owner, int page, engine::Array* records);

    int getPage() const { return page_; }
    engine::MenuItem* getBanner() const { return banner_.get(); }
    // The send button of the friend, or none.
    SelectToggle* toggleFor(const std::string& fid) const;
    const std::vector<engine::RefPtr<SelectToggle>>& getToggles() const { return toggles_; }
    void setBannerSpent();
    void setScrollView(KestScrollView* view) { scrollView_ = view; }
    KestScrollView* getScrollView() const { return scrollView_; }

    SelectToggle* getSendingToggle() const { return sending_.get(); }
    void setSendingToggle(SelectToggle* toggle) { sending_ = toggle; }

private:
    // The owning screen holds these rows; they only point back.
    GameResultPostScene* owner_ = nullptr;
    int page_ = 1;
    engine::RefPtr<SelectToggle> sending_;
    KestScrollView* scrollView_ = nullptr;
    engine::RefPtr<engine::Menu> bannerMenu_;
    engine::RefPtr<engine::MenuItem> banner_;
    std::vector<engine::RefPtr<SelectToggle>> toggles_;
};

class GameResultPostScene : public AndroidLayer, public engine::EditBoxDelegate {
public:
    static constexpr int kTitleTag = 3333;
    static constexpr int kSignInDialogTag = 4444;
    static constexpr int kSignInDialogZ = 999;
    static constexpr int kFailDialogTag = 5555;
    static constexpr int kMessageDialogTag = 9999;
    static constexpr int kInviteDialogTag = 2000;
    static constexpr int kSearchNoneDialogTag = 100;
    static constexpr int kDialogZ = 1000;
    static constexpr int kSearchLength = 8;
    static constexpr int kNoListHeader = -5000;
    static constexpr float kLeaveSeconds = 0.5f;
    static constexpr float kDialogFontSize = 32;
    static constexpr const char* kListPath = "friend4/get_picklist_msg_fb/";
    static constexpr const char* kSearchPath = "friend4/search_players/";
    static constexpr const char* kSentPath = "friend4/send_msg_fb/";
    static constexpr const char* kWallPostPath = "fb4/wallPost/";

    // The dialog a guest gets instead of the list: it signs the player in and then runs the action.
    // The login flow registers it; without it the dialog only leads back.
    using SignInDialogFactory = std::function<engine::RefPtr<SingleButtonDialogScene>(
        const std::string& message, std::function<void()> afterSignIn)>;
    static void setSignInDialogFactory(SignInDialogFactory factory);

    static engine::RefPtr<engine::Scene> scene(const std::string& type, const std::string& value,
                                               std::shared_ptr<bool> posted);
    static engine::RefPtr<GameResultPostScene> create(const std::string& type, const std::string& value,
                                                      std::shared_ptr<bool> posted);
    bool initWithType(const std::string& type, const std::string& value, std::shared_ptr<bool> posted);
    ~GameResultPostScene() override;

    void onEnterTransitionDidFinish() override;
    void keyBackClicked() override;
    void setPortraitLayout() override { layout(false); }
    void setLandscapeLayout() override { layout(true); }
    void initAnimation() override;
    void releaseAnimation() override;
    void editBoxReturn(engine::EditBox* box) override;

    // Reading the current page (from memory when loaded).
    virtual void readMessageList();
    void successReadList(TransferDataModel* model);
    void failReadList();
    void failDialogDismissed(engine::Ref* sender);

    // Sending to one friend, and the outcomes.
    void sendMessage(engine::Ref* sender);
    void successSendRequest();
    void failSendRequest(const std::string& text);
    void cancelSendRequest();
    void successSentRecorded(TransferDataModel* model);
    void failSentRecorded();

    // The timeline post, and its outcomes.
    void postTimeLine(engine::Ref* sender);
    void successPostTimeLine();
    void failPostTimeLine(const std::string& text);
    void cancelPostTimeLine();
    void successWallPost(TransferDataModel* model);
    void failWallPost();

    void btnNextCallback(engine::Ref* sender);
    void btnPrevCallback(engine::Ref* sender);
    void btnSearchCallback(engine::Ref* sender);
    void btnSearchOffCallback(engine::Ref* sender);
    void successSearch(TransferDataModel* model);
    void failSearch();
    void btnCloseCallback(engine::Ref* sender);

    // Texts of the posts (the player's name on the network filled in).
    std::string wallName() const;
    std::string wallDescription() const;
    std::string wallPictureUrl() const;
    std::string sharePageUrl() const;
    const char* sentAnalyticsLabel() const;

    const std::string& getType() const { return type_; }
    const std::string& getValue() const { return value_; }
    int getCurrentPage() const { return currentPage_; }
    int getLastPage() const { return lastPage_; }
    bool isSearchMode() const { return searchMode_; }
    GameResultPostScrollContents* getContents() const { return contents_.get(); }
    KestScrollView* getScrollView() const { return scrollView_.get(); }
    engine::Label* getPageLabel() const { return pageLabel_.get(); }
    engine::Label* getNoListLabel() const { return noListLabel_.get(); }
    engine::MenuItem* getNextArrow() const { return nextArrow_.get(); }
    engine::MenuItem* getPrevArrow() const { return prevArrow_.get(); }
    engine::MenuItem* getSearchButton() const { return searchButton_.get(); }
    engine::MenuItem* getSearchOffButton() const { return searchOffButton_.get(); }
    engine::MenuItem* getCloseButton() const { return closeButton_.get(); }
    engine::EditBox* getSearchBox() const { return searchBox_.get(); }
    const std::string& getPictureKey() const { return pictureKey_; }
    bool isPosted() const { return posted_ && *posted_; }

protected:
    // The friends of the page as shown; the rank-up variant's page is the result model's list.
    virtual engine::Array* recordsOfPage(int page);
    // Marks the friend's record as sent in the page it came from.
    virtual void markSent(const std::string& fid);
    void showPage(engine::Array* records);
    void showNoList();
    void showSignInDialog();
    void showMessageDialog(const std::string& key, int tag);
    void updatePageLabel();
    void showArrows(bool shown);
    void dropList();
    void addPlayerIds(engine::Dictionary* parameters) const;
    void layout(bool landscape);

    std::string type_;
    std::string value_;
    std::shared_ptr<bool> posted_;
    int currentPage_ = 1;
    int lastPage_ = 1;
    std::map<int, engine::RefPtr<engine::Array>> pages_;
    engine::RefPtr<engine::Array> found_;
    bool searchMode_ = false;
    bool loadedOnce_ = false;
    bool leaving_ = false;
    std::string pictureKey_ = "pic_square";
    std::string sendingFid_;

    engine::RefPtr<engine::Node> content_;
    engine::RefPtr<engine::Sprite> background_;
    engine::RefPtr<engine::Sprite> board_;
    engine::RefPtr<engine::Sprite> title_;
    engine::RefPtr<engine::EditBox> searchBox_;
    engine::RefPtr<engine::Menu> menu_;
    engine::RefPtr<engine::MenuItem> searchButton_;
    engine::RefPtr<engine::MenuItem> searchOffButton_;
    engine::RefPtr<engine::MenuItem> prevArrow_;
    engine::RefPtr<engine::MenuItem> nextArrow_;
    engine::RefPtr<engine::MenuItem> closeButton_;
    engine::RefPtr<engine::Label> pageLabel_;
    engine::RefPtr<engine::Label> noListLabel_;
    engine::RefPtr<KestScrollView> scrollView_;
    engine::RefPtr<GameResultPostScrollContents> contents_;
};
