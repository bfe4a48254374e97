#pragma once
// Inviting friends of the social network, page by page: each page is read from the server once and
// kept; an invitation goes through the network's request dialog, then to the server.

#include "app/AndroidLayer.h"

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

class InvitationScene : public AndroidLayer {
public:
    static constexpr float kListWidth = 566;
    static constexpr float kRowHeight = 90;
    static constexpr int kDialogTag = 1;
    static constexpr int kDialogZ = 99999;
    static constexpr const char* kPickListPath = "friend4/get_picklist_req_fb/";
    static constexpr const char* kSendPath = "friend4/send_req_fb/";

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

    void keyBackClicked() override;
    void setPortraitLayout() override { layout(false); }
    void setLandscapeLayout() override { layout(true); }

    int getPage() const { return page_; }
    int getPageCount() const { return pageCount_; }
    engine::Label* pageLabel() const { return pageLabel_.get(); }
    engine::MenuItem* inviteButton(std::size_t row) const;
    engine::Array* shownCandidates() const;
    bool isReading() const { return reading_; }

private:
    void layout(bool landscape);
    void showPage();
    void showNoList();
    void resetButton();
    void leave();

    int page_ = 1;
    int pageCount_ = 1;
    bool reading_ = false;
    bool leaving_ = false;
    bool started_ = false;
    int sendingRow_ = -1;
    std::map<int, engine::RefPtr<engine::Array>> pages_;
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
    engine::RefPtr<engine::Menu> menu_;
};
