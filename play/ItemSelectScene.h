#pragma once
// The item selection before a single play: four normal items by position (each locked below a
// player level, switched on and off for pearls, remembered from the last play start), the rare
// item the server may offer in its own dialog, and the play button, which registers the play
// with the server ("game4/start/"), spends the milk and the pearls and opens the play screen.
//
// Map:
//   opening           requestAndOpen (the item list, then the screen), scene, create, init
//   parts and layout  makeSlot, layout (one table of places per orientation)
//   choosing          toggleCheck, the rare dialog's close
//   play              btnPlayCallback, the short-of-milk / short-of-pearls / review paths,
//                     startGame, successGameStart, failGameStart

#include "app/AndroidLayer.h"
#include "play/PlayRecord.h"

#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace engine {
class Dictionary;
class Label;
class Menu;
class MenuItem;
class Node;
class Sprite;
} // namespace engine
class OptionLayer;
class RareItemDialog;
class SelectToggle;
class TransferDataModel;

class ItemSelectScene : public AndroidLayer {
public:
    static constexpr const char* kItemListPath = "game4/itemList";
    static constexpr const char* kStartPath = "game4/start/";
    static constexpr int kSlotCount = 4;
    static constexpr int kRareDialogZ = 1000;
    static constexpr int kShortPearlDialogTag = 9999;
    static constexpr int kShortPearlDialogZ = 1000;
    static constexpr int kReviewDialogTag = 10000;
    static constexpr int kReviewDialogZ = 1000;
    static constexpr int kFailDialogZ = 99999;
    static constexpr int kHeaderZ = 999;
    // Under the rare offer and the dialogs.
    static constexpr int kOptionZ = 500;
    // Asks the header bar to fly one milk to the play button and then show the play: a dictionary
    // with "x", "y" (the point) and "scene".
    static constexpr const char* kNoticeConsumeMilk = "HeaderLayer::consumeMilk";
    // Review intervals of this many days switch the review prompt off.
    static constexpr int kReviewNever = 999;
    static constexpr const char* kNeverAnswered = "2011-11-11 11:11:11";

    // Asks the server for the item list, takes its rare offer and opens the screen; on failure a
    // "MESSAGE_FAIL_CONECTION" dialog shows on the running scene and the player stays where they
    // are. `beforeOpen` runs just before the screen replaces the running one; `afterFailure`, once
    // the failure dialog has been closed. Reports the analytics screen view "ItemSelect".
    static void requestAndOpen(std::function<void()> beforeOpen = {},
                               std::function<void()> afterFailure = {});
    // A scene holding a new screen; the caller reports the screen view.
    static engine::RefPtr<engine::Scene> scene();
    static engine::RefPtr<ItemSelectScene> create();
    bool init() override;
    ~ItemSelectScene() override;

    // The play screen for a play that has started (the play folder sets it at start).
    using PlaySceneFactory = std::function<engine::RefPtr<engine::Scene>(const PlaySetup& setup)>;
    static void setPlaySceneFactory(PlaySceneFactory factory);

    void keyBackClicked() override;
    void setPortraitLayout() override { layout(true, false); }
    void setLandscapeLayout() override { layout(true, true); }
    void initAnimation() override;
    void releaseAnimation() override;
    void update(float dt) override;
    bool onTouchBegan(engine::Touch* touch) override;

    void toggleCheck(engine::Ref* sender);
    void rareDialogCloseButton_Tapped(engine::Ref* sender);
    void btnPlayCallback(engine::Ref* sender);
    void showShortMilkDialog();
    void showShortPearlDialog();
    void displayReviewDialog();
    void successGameStart(TransferDataModel* model);
    void failGameStart();

    // Whole days from the date text ("2011-11-11 11:11:11", local time) to now: 0 under a day.
    static int daysSince(const std::string& date, std::time_t now);

    // --- Reading the screen (tests, pictures) -----------------------------------------------
    bool isEnabled() const { return enabled_; }
    bool isBackAllowed() const { return backAllowed_; }
    int getTotalPrice() const { return totalPrice_; }
    const std::vector<std::string>& getSelectedItems() const { return selectedItems_; }
    // The toggle of a position, or nothing when the position is locked or has no item.
    SelectToggle* toggleAt(int position) const;
    engine::MenuItem* getPlayButton() const { return playButton_.get(); }
    RareItemDialog* getRareDialog() const { return rareDialog_.get(); }
    engine::Node* getHeader() const { return header_.get(); }

protected:
    // What a versus item selection changes: the start request's path and extra parameters, the
    // play's match, the background, and where the back key leads.
    virtual const char* startPath() const { return kStartPath; }
    virtual void addStartParameters(engine::Dictionary& parameters) const { (void)parameters; }
    virtual void completeSetup(PlaySetup& setup) const { (void)setup; }
    virtual std::string backgroundFile(bool landscape) const {
        return landscape ? "Background_Base-LS.png" : "Background_Base.png";
    }
    virtual void leaveBack() { slideOutToMain(); }
    // A start refused with a code other than short of milk or pearls: true when the screen took
    // care of it (else the connection failure shows).
    virtual bool startRefused(int header) {
        (void)header;
        return false;
    }
    void setEnabled(bool enabled);
    void slideOutToMain();

private:
    struct Slot {
        int position = 0;
        std::string itemId;
        int price = 0;
        bool locked = true;
        engine::RefPtr<engine::Node> root;
        engine::RefPtr<SelectToggle> toggle;
        engine::RefPtr<engine::Menu> menu;
    };

    void makeSlot(int position, engine::Dictionary* record);
    void layout(bool animate, bool landscape);
    void startGame();
    // The selected ids joined with ",", the empty ones left out.
    std::string selectedItemsText() const;
    void openPlayScreen();
    void showFailDialog();
    void shortPearlDialogTapped(engine::Ref* sender);
    void shortPearlDialogClosed(engine::Ref* sender);

    bool enabled_ = false;
    bool backAllowed_ = true;
    bool reviewShown_ = false;
    int totalPrice_ = 0;
    std::vector<std::string> selectedItems_;
    std::vector<Slot> slots_;
    engine::RefPtr<engine::Sprite> background_;
    engine::RefPtr<engine::Sprite> board_;
    engine::RefPtr<engine::Sprite> title_;
    engine::RefPtr<engine::Menu> playMenu_;
    engine::RefPtr<engine::MenuItem> playButton_;
    engine::RefPtr<RareItemDialog> rareDialog_;
    engine::RefPtr<engine::Node> shortPearlDialog_;
    engine::RefPtr<engine::Layer> header_;
    engine::RefPtr<OptionLayer> option_;
};
