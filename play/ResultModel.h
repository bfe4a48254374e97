#pragma once
// What the server said about the play just saved, for the result screens: experience, level,
// best score, the friend ranking before and after, event points. One shared instance for the
// process. The item selection screen clears it before a play starts and writes the play's item
// lists into it; a successful save fills the rest, all at once (a garbled answer leaves it as it
// was); the result screens only read it (the rank-up brag marks rows of rankTarget as sent).

#include "engine/base/Value.h"

#include <string>

class ResultModel : public engine::Ref {
public:
    static ResultModel* getInstance();

    // Resets the play's figures and item lists; rankSelf, rankTarget, eventPoint, isDubbleLvBonas
    // and promotion keep their values until the next save overwrites them.
    void clear();

    bool getIsLevelUp() const { return isLevelUp_; }
    void setIsLevelUp(bool value) { isLevelUp_ = value; }
    bool getIsBestScore() const { return isBestScore_; }
    void setIsBestScore(bool value) { isBestScore_ = value; }
    bool getIsRankUp() const { return isRankUp_; }
    void setIsRankUp(bool value) { isRankUp_ = value; }
    // The normal items chosen for the play, comma-joined ("n2,n3").
    const std::string& getUseItemsNormal() const { return useItemsNormal_; }
    void setUseItemsNormal(const std::string& items) { useItemsNormal_ = items; }
    // The rare item bought for the play ("r1" or "r2"), or empty.
    const std::string& getUseItemsRare() const { return useItemsRare_; }
    void setUseItemsRare(const std::string& item) { useItemsRare_ = item; }
    // The level's score bonus in percent after the play.
    float getBonusLvAfter() const { return bonusLvAfter_; }
    void setBonusLvAfter(float percent) { bonusLvAfter_ = percent; }
    // The score board's score (the client's own figure, not the server's).
    int getScore() const { return score_; }
    void setScore(int score) { score_ = score; }
    // Points the level bonus added.
    int getBonusLvScore() const { return bonusLvScore_; }
    void setBonusLvScore(int score) { bonusLvScore_ = score; }
    int getScoreBest() const { return scoreBest_; }
    void setScoreBest(int score) { scoreBest_ = score; }
    // Places in the friend ranking before and after the play.
    int getRank() const { return rank_; }
    void setRank(int rank) { rank_ = rank; }
    int getRankAfter() const { return rankAfter_; }
    void setRankAfter(int rank) { rankAfter_ = rank; }
    // The player's own ranking row ("fid", "name", "pic", "score"); a copy is kept.
    engine::Dictionary* getRankSelf() const { return rankSelf_.get(); }
    void setRankSelf(const engine::Dictionary* entry);
    // The friends overtaken, rows as rankSelf; each kept row carries "sent" = "0".
    engine::Array* getRankTarget() const { return rankTarget_.get(); }
    void setRankTarget(const engine::Array* entries);
    // Experience within the level after the play, in percent, and experience gained.
    int getExp() const { return exp_; }
    void setExp(int exp) { exp_ = exp; }
    int getExpGet() const { return expGet_; }
    void setExpGet(int exp) { expGet_ = exp; }
    // Pearls rewarded for a level up.
    int getPearl() const { return pearl_; }
    void setPearl(int pearl) { pearl_ = pearl; }
    int getEventPoint() const { return eventPoint_; }
    void setEventPoint(int points) { eventPoint_ = points; }
    // The play doubled its level bonus (item "n4").
    bool getIsDubbleLvBonas() const { return isDubbleLvBonas_; }
    void setIsDubbleLvBonas(bool value) { isDubbleLvBonas_ = value; }
    bool getPromotion() const { return promotion_; }
    void setPromotion(bool value) { promotion_ = value; }

    ResultModel() = default;

private:
    bool isLevelUp_ = false;
    bool isBestScore_ = false;
    bool isRankUp_ = false;
    std::string useItemsNormal_;
    std::string useItemsRare_;
    float bonusLvAfter_ = 0;
    int score_ = 0;
    int bonusLvScore_ = 0;
    int scoreBest_ = 0;
    int rank_ = 0;
    int rankAfter_ = 0;
    engine::RefPtr<engine::Dictionary> rankSelf_;
    engine::RefPtr<engine::Array> rankTarget_;
    int exp_ = 0;
    int expGet_ = 0;
    int pearl_ = 0;
    int eventPoint_ = 0;
    bool isDubbleLvBonas_ = false;
    bool promotion_ = false;
};
