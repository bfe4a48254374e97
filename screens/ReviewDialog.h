#pragma once
// The request to rate the game in the store, at the intervals the server sets: "review" thanks
// the player through the server and opens the store page, "later" and the close button put it off.
// Each answer stores its date, and the rule compares the days since each with its interval.

#include "app/kit/SingleButtonDialogScene.h"

#include <ctime>
#include <string>

class TransferDataModel;

class ReviewDialog : public SingleButtonDialogScene {
public:
    static constexpr int kNeverInterval = 999;
    static constexpr int kFailDialogTag = 5;
    static constexpr int kFailDialogZ = 99999;
    static constexpr const char* kLongAgo = "2011-11-11 11:11:11";
    static constexpr const char* kThanksPath = "user4/thx4review/";

    // The dialog with the text; the handler (optional) hears each answer once the dialog closed.
    static engine::RefPtr<ReviewDialog> create(const std::string& text, engine::Ref* target = nullptr,
                                               SenderHandler handler = {});
    // The dialog with the user model's review text, font size 32 and outline 3.
    static engine::RefPtr<ReviewDialog> createForPlayer();

    // Whether the request is due at the time: each of the three dates lies more whole days back
    // than its interval ("after" for later, "writed" for review, "cancel" for close); missing or
    // empty dates count as long ago; no intervals, or any of 999, never.
    static bool isDue(std::time_t now);
    static bool isDue();
    // Whether the server has let the player off the request for good (an interval of 999, as
    // once the player has written a review): pages that would ask for it leave the player's id off.
    static bool isExempt();
    // Whole days between the stored date text and now (local time); 0 below 24 hours.
    static int daysSince(const std::string& date, std::time_t now);
    // The stored form of an answer's date: the last server date and "-00-00-00".
    static std::string answerDate();
    // The game user id followed by its GS1 check digit.
    static std::string uidWithCheckDigit(const std::string& uid);

    void btnReviewCallback(engine::Ref* sender);
    void btnLaterCallback(engine::Ref* sender);
    void btnCloseCallback(engine::Ref* sender);
    void successThanks(TransferDataModel* model);
    void failThanks();

    engine::MenuItem* reviewButton() const { return mainButton_.get(); }
    engine::MenuItem* laterButton() const { return laterButton_.get(); }

    void setButton(engine::Ref* target, SenderHandler handler) override;

protected:
    ReviewDialog() = default;
    bool initReview(const std::string& text, engine::Ref* target, SenderHandler handler);

private:
    void answered(engine::Ref* sender, const char* key);

    engine::RefPtr<engine::MenuItem> laterButton_;
    engine::RefPtr<engine::Menu> laterMenu_;
    engine::RefPtr<engine::Ref> answerTarget_;
    SenderHandler answerHandler_;
    bool sending_ = false;
};
