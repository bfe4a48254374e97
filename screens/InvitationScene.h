#pragma once
// Inviting friends of the social network, page by page (each page is read from the server once and
// kept) or found by name; an invitation goes through the network (Facebook's request dialog or a
// Google+ post to the friend), then to the server. The banner above the list posts an invitation
// to everyone on Google+.

#include "app/AndroidLayer.h"
#include "engine/ui/EditBox.h"

#include <map>
#include <string>

namespace engine {
class Array;
class Dictionary;
class Label;
class Menu;
class MenuItem;
class Sprite;
} // namespace engine
class KestScrollView;
class TransferDataModel;

class InvitationScene : public AndroidLayer, public engine::EditBoxDelegate {
public:
    static constexpr float kListWidth = 566;
    static constexpr float kRowHeight = 90;
    static constexpr int kDialogTag = 1;
    static constexpr int kDialogZ = 99999;
    static constexpr const char* kPickListPath = "friend4/get_picklist_req_fb/";
    static constexpr const char* kSendPath = "friend4/send_req_fb/";
    static constexpr const char* kSearchPath = "friend4/search_anti_players/";
    static constexpr int kSearchLength = 8;
    static constexpr float kLeaveSeconds = 0.5f;

    static engine::RefPtr<engine::Scene> scene();
    static engine::RefPtr<InvitationScene> create();
    bool init() override;
    void onEnterTransitionDidFinish() override;

    void readRequestList();
    void successRequestList(TransferDataModel* model);
    void failRequestList();
    void sendRequest(engine::Ref* sender);
    void didInvitated();
    void failInvitation(const std::string& text);
    void successSend(TransferDataModel* model);
    void failSend();
    void btnNextCallback(engine::Ref* sender);
    void btnPrevCallback(engine::Ref* sender);
    void btnCloseCallback(engine::Ref* sender);
    void btnSearchOnCallback(engine::Ref* sender);
    void btnSearchOffCallback(engine::Ref* sender);
    void successSearch(TransferDataModel* model);
    void failSearch();
    void btnInvitationClick(engine::Ref* sender);
    void didPostInvitation();
    void failPostInvitation(const std::string& text);

    // The invitation page the Google+ posts link to, in the player's language.
    static std::string invitationPageUrl();
    // The text of a Google+ invitation to one friend: the player's line and the page.
    static std::string invitationPostText();

    void editBoxReturn(engine::EditBox* box) override;

    void keyBackClicked() override;
    void setPortraitLayout() override { layout(false); }
    void setLandscapeLayout() override { layout(true); }

    int getPage() const { return page_; }
    int getPageCount() const { return pageCount_; }
    engine::Label* pageLabel() const { return pageLabel_.get(); }
    engine::MenuItem* inviteButton(std::size_t row) const;
    // The shown row's invite button of the friend, or nullptr.
    engine::MenuItem* inviteButtonFor(const std::string& uid) const;
    engine::Array* shownCandidates() const;
    bool isReading() const { return reading_; }
    bool isSearchMode() const { return searchMode_; }
    engine::EditBox* searchBox() const { return searchBox_.get(); }
    engine::MenuItem* searchOnButton() const { return searchOn_.get(); }
    engine::MenuItem* searchOffButton() const { return searchOff_.get(); }
    engine::MenuItem* invitationBanner() const { return banner_.get(); }
    engine::MenuItem* nextArrow() const { return next_.get(); }
    engine::MenuItem* prevArrow() const { return prev_.get(); }
    engine::MenuItem* closeButton() const { return close_.get(); }
    ~InvitationScene() override;
    // Opened alone to be looked at: once the first page is shown, the screen searches for the
    // beginning of its first friend's name, as a player typing it would.
    void searchFirstFriendOnceShown() { searchFirstFriend_ = true; }

private:
    void layout(bool landscape);
    void showPage();
    void showNoList();
    void resetButton();
    void leave();
    void showSearchControls();
    void showDialog(const char* messageKey);
    void markSent(const std::string& uid, const char* sent);
    bool isFullyShown(engine::Node* item) const;

    int page_ = 1;
    int pageCount_ = 1;
    bool reading_ = false;
    bool leaving_ = false;
    bool started_ = false;
    bool searchMode_ = false;
    bool searching_ = false;
    bool posting_ = false;
    bool searchFirstFriend_ = false;
    std::string sendingUid_; // the friend whose invitation is under way, empty when none
    std::map<int, engine::RefPtr<engine::Array>> pages_;
    engine::RefPtr<engine::Array> found_;
    engine::RefPtr<engine::Sprite> background_;
    engine::RefPtr<engine::Sprite> board_;
    engine::RefPtr<engine::Sprite> title_;
    engine::RefPtr<engine::Label> pageLabel_;
    engine::RefPtr<KestScrollView> view_;
    engine::RefPtr<engine::Layer> contents_;
    std::vector<engine::RefPtr<engine::MenuItem>> inviteButtons_;
    engine::RefPtr<engine::MenuItem> next_;
    engine::RefPtr<engine::MenuItem> prev_;
    engine::RefPtr<engine::MenuItem> close_;
    engine::RefPtr<engine::EditBox> searchBox_;
    engine::RefPtr<engine::MenuItem> searchOn_;
    engine::RefPtr<engine::MenuItem> searchOff_;
    engine::RefPtr<engine::MenuItem> banner_;
    engine::RefPtr<engine::Menu> menu_;
};
