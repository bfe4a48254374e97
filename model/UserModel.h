#pragma once
// What the game knows about the player between screens: identity and social credentials,
// currencies, level and experience, milk (stamina) and its recovery state, and the lists the login
// answer brings. Filled from the login answers and refreshed by later ones; screens read and change
// it through these accessors, on the main thread. Only the account identity outlives the process,
// through UserDefaultUtil.
//
// The access tokens and social ids held here are secrets: they go to the server and the host, and
// never to a log line.

#include "engine/base/Value.h"

#include <mutex>
#include <string>

class UserModel : public engine::Ref {
public:
    enum SnsKind { kGuest = 0, kFacebook = 1, kGooglePlus = 2 };
    static constexpr int kMaxMilk = 5;
    static constexpr const char* kNoticeRefreshPearl = "HeaderLayer::refreshPearl";

    static UserModel* getInstance();
    // Puts every field back to its initial value (a fresh login, or a test).
    void reset();

    // Identity and credentials.
    // Also sets the numeric uid to the text's leading decimal number.
    void setGameUserId(const std::string& gameUserId);
    // "0" while empty. Safe from any thread: the host asks for it on its own.
    std::string getGameUserId() const;
    int getUid() const { return uid_; }
    void setUid(int uid) { uid_ = uid; }
    void setSns(int sns) { sns_ = sns; }
    int getSns() const { return sns_; }
    // "Guest", "Facebook" or "Google+".
    std::string getSnsName() const;
    void setIsGuest(bool isGuest) { isGuest_ = isGuest; }
    bool getIsGuset() const { return isGuest_; }

    void setFbAccessToken(const std::string& token) { fbAccessToken_ = token; }
    void setFbUserId(const std::string& userId) { fbUserId_ = userId; }
    void setFbUserName(const std::string& name) { fbUserName_ = name; }
    // "-1" unless signed in with Facebook and the value is known.
    std::string getFbAccessToken() const;
    std::string getFbUserId() const;
    const std::string& getFbUserName() const { return fbUserName_; }

    void setGplusAccessToken(const std::string& token) { gplusAccessToken_ = token; }
    void setGplusUserId(const std::string& userId) { gplusUserId_ = userId; }
    void setGplusUserName(const std::string& name) { gplusUserName_ = name; }
    // "-1" unless signed in with Google+ and the value is known.
    std::string getGplusAccessToken() const;
    std::string getGplusUserId() const;
    const std::string& getGplusUserName() const { return gplusUserName_; }
    // The stored values whatever the network kind (the token refresh compares against them).
    const std::string& getStoredGplusAccessToken() const { return gplusAccessToken_; }
    // The text with every access token, social id and device token of the player replaced by
    // "***", for anything that leaves for a log or analytics.
    std::string redactSecrets(std::string text) const;
    // The text with the player's access tokens and device token replaced by "***" where they stand
    // as whole values (not inside a longer word), for reports whose other contents the server
    // must receive as they are: ids and numbers are left alone.
    std::string redactTokens(std::string text) const;

    void setDtid(const std::string& deviceTokenId) { dtid_ = deviceTokenId; }
    const std::string& getDtid() const { return dtid_; }
    void setLastCommDate(const std::string& date) { lastCommDate_ = date; }
    const std::string& getLastCommDate() const { return lastCommDate_; }

    // Currencies, progress and play.
    // Posts "HeaderLayer::refreshPearl".
    void setPeal(int pearl);
    // Adds without notifying.
    void addPerl(int pearl) { pearl_ += pearl; }
    int getPeal() const { return pearl_; }
    void setExp(int exp) { exp_ = exp; }
    int getExp() const { return exp_; }
    void setLv(int lv) { lv_ = lv; }
    int getLv() const { return lv_; }
    void setUnread(int unread) { unread_ = unread; }
    int getUnread() const { return unread_; }
    void setReward(bool reward) { reward_ = reward; }
    bool getReward() const { return reward_; }
    bool canShowReward() const { return reward_; }
    void setExtendCost(int cost) { extendCost_ = cost; }
    int getExtendCost() const { return extendCost_; }
    void setExtendTime(int seconds) { extendTime_ = seconds; }
    int getExtendTime() const { return extendTime_; }
    void setUsedPearl(int pearl) { usedPearl_ = pearl; }
    int getUsedPearl() const { return usedPearl_; }
    void setIsVsMode(bool isVsMode) { isVsMode_ = isVsMode; }
    bool getIsVsMode() const { return isVsMode_; }
    void setSoundName(const std::string& name) { soundName_ = name; }
    const std::string& getSoundName() const { return soundName_; }
    void setLinkUrl(const std::string& url) { linkUrl_ = url; }
    const std::string& getLinkUrl() const { return linkUrl_; }
    void setTimeLeft(const std::string& timeLeft) { timeLeft_ = timeLeft; }
    const std::string& getTimeLeft() const { return timeLeft_; }

    // Stamina: milk runs from 0 to 5, the reserve holds what lies above.
    void setMilk(int milk);
    int getMilk() const { return milk_; }
    // The sum up to 5 stays in milk; anything above goes to the reserve. A negative n takes milk.
    void addMilk(int milk);
    void setReserveMilk(int milk) { reserveMilk_ = milk; }
    int getReserveMilk() const { return reserveMilk_; }
    // Seconds per milk.
    void setRecoverySpeed(int seconds) { recoverySpeed_ = seconds; }
    int getRecoverySpeed() const { return recoverySpeed_; }
    // Seconds since the last recovered milk.
    void setElapsedTime(int seconds) { elapsedTime_ = seconds; }
    int getElapsedTime() const { return elapsedTime_; }
    void addElapsedTime() { ++elapsedTime_; }
    int getRemainingTime() const { return recoverySpeed_ - elapsedTime_; }

    // Lists. Each setter replaces the previous value; nothing leaves the field empty.
    void setRanking(const engine::Array* ranking);
    engine::Array* getRanking() const { return ranking_.get(); }
    // Index of the first entry whose "uid" is the number; -1 when none.
    int getUserIndexFromRanking(int uid) const;
    void setLastWeekRanking(const engine::Array* ranking);
    engine::Array* getLastWeekRanking() const { return lastWeekRanking_.get(); }
    void setItems(const engine::Array* items);
    engine::Array* getItems() const { return items_.get(); }
    void setBonus(const engine::Dictionary* bonus);
    engine::Dictionary* getBonus() const { return bonus_.get(); }
    void setChangeRate(const engine::Dictionary* changeRate);
    engine::Dictionary* getChangeRate() const { return changeRate_.get(); }
    void setReviewStr(const std::string& text) { reviewStr_ = text; }
    const std::string& getReviewStr() const { return reviewStr_; }
    // Days before the review prompt returns: "after", "writed" and "cancel" (999: never).
    void setReviewIntervals(const engine::Dictionary* intervals);
    engine::Dictionary* getReviewIntervals() const { return reviewIntervals_.get(); }
    void setPonyList(const engine::Array* ponyList);
    engine::Array* getPonyList() const { return ponyList_.get(); }

    // The last event: texts, ints (-1 when unknown) and the two rankings (held as given).
    void setLaterEventName(const std::string& name) { laterEventName_ = name; }
    const std::string& getLaterEventName() const { return laterEventName_; }
    void setLaterEventStartDate(const std::string& date) { laterEventStartDate_ = date; }
    const std::string& getLaterEventStartDate() const { return laterEventStartDate_; }
    void setLaterEventEndDate(const std::string& date) { laterEventEndDate_ = date; }
    const std::string& getLaterEventEndDate() const { return laterEventEndDate_; }
    void setLaterEventSelfPoint(int point) { laterEventSelfPoint_ = point; }
    int getLaterEventSelfPoint() const { return laterEventSelfPoint_; }
    void setLaterEventFriendSelfRank(int rank) { laterEventFriendSelfRank_ = rank; }
    int getLaterEventFriendSelfRank() const { return laterEventFriendSelfRank_; }
    void setLaterEventWorldSelfRank(int rank) { laterEventWorldSelfRank_ = rank; }
    int getLaterEventWorldSelfRank() const { return laterEventWorldSelfRank_; }
    void setLaterEventFriendRanking(engine::Array* ranking) { laterEventFriendRanking_ = ranking; }
    engine::Array* getLaterEventFriendRanking() const { return laterEventFriendRanking_.get(); }
    void setLaterEventWorldRanking(engine::Array* ranking) { laterEventWorldRanking_ = ranking; }
    engine::Array* getLaterEventWorldRanking() const { return laterEventWorldRanking_.get(); }

    UserModel() = default;

private:
    // A text that may be read from another thread; copies carry the value.
    class SharedText {
    public:
        SharedText() = default;
        SharedText(const SharedText& other) : text_(other.get()) {}
        SharedText& operator=(const SharedText& other) {
            set(other.get());
            return *this;
        }
        std::string get() const {
            std::lock_guard lock(mutex_);
            return text_;
        }
        void set(std::string text) {
            std::lock_guard lock(mutex_);
            text_ = std::move(text);
        }

    private:
        mutable std::mutex mutex_;
        std::string text_;
    };

    SharedText gameUserId_;
    int uid_ = 0;
    int sns_ = kGuest;
    bool isGuest_ = false;
    std::string fbAccessToken_, fbUserId_, fbUserName_;
    std::string gplusAccessToken_, gplusUserId_, gplusUserName_;
    std::string dtid_;
    std::string lastCommDate_;

    int pearl_ = 0;
    int exp_ = 0;
    int lv_ = 0;
    int unread_ = 0;
    bool reward_ = false;
    int extendCost_ = 0;
    int extendTime_ = 0;
    int usedPearl_ = 0;
    bool isVsMode_ = false;
    std::string soundName_;
    std::string linkUrl_;
    std::string timeLeft_;

    int milk_ = 0;
    int reserveMilk_ = 0;
    int recoverySpeed_ = 0;
    int elapsedTime_ = 0;

    engine::RefPtr<engine::Array> ranking_;
    engine::RefPtr<engine::Array> lastWeekRanking_;
    engine::RefPtr<engine::Array> items_;
    engine::RefPtr<engine::Dictionary> bonus_;
    engine::RefPtr<engine::Dictionary> changeRate_;
    std::string reviewStr_;
    engine::RefPtr<engine::Dictionary> reviewIntervals_;
    engine::RefPtr<engine::Array> ponyList_;

    std::string laterEventName_, laterEventStartDate_, laterEventEndDate_;
    int laterEventSelfPoint_ = -1;
    int laterEventFriendSelfRank_ = -1;
    int laterEventWorldSelfRank_ = -1;
    engine::RefPtr<engine::Array> laterEventFriendRanking_;
    engine::RefPtr<engine::Array> laterEventWorldRanking_;
};
