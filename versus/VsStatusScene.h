#pragma once
// The status of the match in the versus model: both players with their pictures and names, whose
// turn it is, the three rounds and the total with scores, bars and points badges, the outcome of
// a finished match, and the button to the next play (or, once the match is over, to a new match
// against the same opponent). The server decides everything shown; the screen only reads it.
//
// Map:
//   building     setLayers (players, panels), setButtons, setResultPosition, setParticle
//   layout       layout (portrait: players above the panels; landscape: players left, panels right)
//   animations   initAnimation, runInitAnimation_Buttons, runInitAnimation_Result
//   play         tapPlayButtonCallBack, successItemConction, failItemConction, moveVsItemSelectScene
//   leaving      keyBackClicked, moveBackScene

#include "app/AndroidLayer.h"
#include "engine/base/Value.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "play/OptionLayer.h"
#include "versus/HeadLineRound.h"
#include "versus/VsMatch.h"

#include <functional>
#include <vector>

#include <array>
#include <string>

class TransferDataModel;

class VsStatusScene : public AndroidLayer {
public:
    static constexpr const char* kItemListPath = "vs4/itemList/";
    static constexpr int kPlayTag = 0;
    static constexpr int kPlayAgainTag = 1;
    static constexpr int kFailDialogZ = 999999999;
    static constexpr int kOptionZ = 20000000;
    static constexpr float kLeaveSeconds = 0.5f;
    enum Turn { kNoTurn = 0, kSelfTurn = 1, kOpponentTurn = 2 };

    static engine::RefPtr<engine::Scene> scene();
    static engine::RefPtr<VsStatusScene> create();
    bool init() override;
    void onEnter() override;

    void setLayers();
    void setWitchTurn(int turn);
    virtual void setButtons();
    virtual void runInitAnimation_Buttons();
    virtual void setResultPosition();
    virtual void runInitAnimation_Result();
    virtual void setParticle();
    virtual void tapPlayButtonCallBack(engine::Ref* sender);
    virtual void tapChatButtonCallBack(engine::Ref* sender);
    virtual void setNotification() {}

    void successItemConction(TransferDataModel* model);
    void failItemConction();
    void moveVsItemSelectScene();
    void moveBackScene();
    void keyBackClicked() override;

    void setPortraitLayout() override { layout(false); }
    void setLandscapeLayout() override { layout(true); }
    void initAnimation() override;
    void releaseAnimation() override;
    void update(float dt) override;

    // --- Reading the screen (tests, pictures) -----------------------------------------------
    const VsMatchView& getMatch() const { return match_; }
    HeadLineRound* getRound(int number) const;
    engine::MenuItem* getPlayButton() const { return playButton_.get(); }
    int getTurn() const { return turn_; }
    engine::Sprite* getResultLogo() const { return resultLogo_.get(); }
    std::string getSelfNameText() const;
    bool isLeaving() const { return leaving_; }

protected:
    // Places a node at an offset from the window centre in each orientation.
    struct Place {
        engine::Node* node;
        engine::Vec2 portrait;
        engine::Vec2 landscape;
        float portraitScale = 1;
        float landscapeScale = 1;
    };
    virtual void layout(bool landscape);
    std::vector<Place> places_;
    // Slides the content out, then runs the action half a second later.
    void leaveThen(std::function<void()> action);
    void setButtonsEnabled(bool enabled);
    void showConnectionFailure();

    VsMatchView match_;
    bool landscape_ = false;
    bool entered_ = false;
    bool leaving_ = false;
    int turn_ = kNoTurn;
    engine::RefPtr<engine::Sprite> background_;
    engine::RefPtr<engine::Node> content_;
    engine::RefPtr<engine::Node> selfFace_, opponentFace_;
    engine::RefPtr<engine::Node> selfPicture_;
    engine::RefPtr<engine::Label> selfName_, opponentName_;
    engine::RefPtr<engine::Sprite> versusIcon_;
    engine::RefPtr<engine::Sprite> turnMarker_;
    std::array<engine::RefPtr<HeadLineRound>, 4> rounds_;
    engine::RefPtr<engine::Sprite> resultLogo_;
    engine::RefPtr<engine::Menu> buttons_;
    engine::RefPtr<engine::MenuItem> playButton_, chatButton_;
    engine::RefPtr<OptionLayer> option_;
};
