#pragma once
// The player's versus state: the own versus identity (name, picture, nickname, icon, nickname
// flag), the matches grouped by situation, the opponent lists, and the match being looked at
// (its description as the server sent it) with the profile figures shown beside it. One instance
// for the process, on the main thread. Numbers from the server are kept as the text it sent.

#include "engine/base/Value.h"

#include <string>

class VsModel : public engine::Ref {
public:
    // The situation keys the server uses.
    static constexpr const char* kYourTurn = "your turn";
    static constexpr const char* kTheirTurn = "their turn";
    static constexpr const char* kYouWin = "you win";
    static constexpr const char* kYouLose = "you lose";
    static constexpr const char* kDraw = "draw";
    static constexpr const char* kGameOver = "game over";

    static VsModel* getInstance();
    // Back to a fresh model (a new account, or a test).
    void reset();

    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }
    void setPicSquare(const std::string& url) { picSquare_ = url; }
    const std::string& getPicSquare() const { return picSquare_; }
    void setNickName(const std::string& nickName) { nickName_ = nickName; }
    const std::string& getNickName() const { return nickName_; }
    // The icon number as text: which of the anonymous pictures stands for the player.
    void setIcon(const std::string& icon) { icon_ = icon; }
    const std::string& getIcon() const { return icon_; }
    void setNnFlg(bool flag) { nnFlg_ = flag; }
    bool getNnFlg() const { return nnFlg_; }

    // Situation key -> array of match summaries, in the server's key order. A new dictionary with
    // the same keys and values; a missing one (or a value that is no dictionary) leaves it empty.
    void setSituations(const engine::Dictionary* situations);
    engine::Dictionary* getSituations() const { return situations_.get(); }
    // The match id of the first match, in any situation group, whose "opponent_uid" is the uid;
    // -1 when there is none.
    int findVsidWithOpponent(int opponentUid) const;
    // The number of matches over every group.
    int countMatches() const;

    void setRecommendList(const engine::Array* list);
    engine::Array* getRecommendList() const { return recommendList_.get(); }
    void setFriendList(const engine::Array* list);
    engine::Array* getFriendList() const { return friendList_.get(); }

    // The match being looked at.
    void setVsid(const std::string& vsid) { vsid_ = vsid; }
    const std::string& getVsid() const { return vsid_; }
    void setUid(const std::string& uid) { uid_ = uid; }
    const std::string& getUid() const { return uid_; }
    void setSelfName(const std::string& name) { selfName_ = name; }
    const std::string& getSelfName() const { return selfName_; }
    void setSelfPicSquare(const std::string& url) { selfPicSquare_ = url; }
    const std::string& getSelfPicSquare() const { return selfPicSquare_; }
    void setOpponentUid(const std::string& uid) { opponentUid_ = uid; }
    const std::string& getOpponentUid() const { return opponentUid_; }
    void setOpponentName(const std::string& name) { opponentName_ = name; }
    const std::string& getOpponentName() const { return opponentName_; }
    void setOpponentPicSquare(const std::string& url) { opponentPicSquare_ = url; }
    const std::string& getOpponentPicSquare() const { return opponentPicSquare_; }
    void setRandomFlg(bool flag) { randomFlg_ = flag; }
    bool getRandomFlg() const { return randomFlg_; }
    void setFriendFlg(bool flag) { friendFlg_ = flag; }
    bool getFriendFlg() const { return friendFlg_; }
    void setSituation(const std::string& situation) { situation_ = situation; }
    const std::string& getSituation() const { return situation_; }
    void setScores(const engine::Array* scores);
    engine::Array* getScores() const { return scores_.get(); }
    void setPts(const engine::Array* pts);
    engine::Array* getPts() const { return pts_.get(); }
    // Stores the eleven fields of a match description, in their order. The random flag is left to
    // the caller; the friend flag comes from "isFriend".
    void setMatchDescription(const engine::Dictionary* description);

    void setPlayVersus(bool playVersus) { playVersus_ = playVersus; }
    bool getPlayVersus() const { return playVersus_; }
    void setVsStatusSceneBackFlag(int flag) { vsStatusSceneBackFlag_ = flag; }
    int getVsStatusSceneBackFlag() const { return vsStatusSceneBackFlag_; }
    void setSettingProfileFlag(bool flag) { settingProfileFlag_ = flag; }
    bool getSettingProfileFlag() const { return settingProfileFlag_; }

    // Profile figures.
    void setBestScore(const std::string& text) { bestScore_ = text; }
    const std::string& getBestScore() const { return bestScore_; }
    void setNewestConsecutives(const std::string& text) { newestConsecutives_ = text; }
    const std::string& getNewestConsecutives() const { return newestConsecutives_; }
    void setMaxConsecutive(const std::string& text) { maxConsecutive_ = text; }
    const std::string& getMaxConsecutive() const { return maxConsecutive_; }
    void setWin(const std::string& text) { win_ = text; }
    const std::string& getWin() const { return win_; }
    void setLose(const std::string& text) { lose_ = text; }
    const std::string& getLose() const { return lose_; }
    void setdraw(const std::string& text) { draw_ = text; }
    const std::string& getdraw() const { return draw_; }
    void setLv(const std::string& text) { lv_ = text; }
    const std::string& getLv() const { return lv_; }
    void setShowInterstitialFlag(bool flag) { showInterstitialFlag_ = flag; }
    bool getShowInterstitialFlag() const { return showInterstitialFlag_; }

    VsModel();

private:
    std::string name_, picSquare_, nickName_, icon_;
    bool nnFlg_ = false;
    engine::RefPtr<engine::Dictionary> situations_;
    engine::RefPtr<engine::Array> recommendList_, friendList_;
    std::string vsid_, uid_, selfName_, selfPicSquare_, opponentUid_, opponentName_, opponentPicSquare_;
    bool randomFlg_ = false;
    bool friendFlg_ = false;
    std::string situation_;
    engine::RefPtr<engine::Array> scores_, pts_;
    bool playVersus_ = true;
    int vsStatusSceneBackFlag_ = 0;
    bool settingProfileFlag_ = false;
    std::string bestScore_, newestConsecutives_, maxConsecutive_, win_, lose_, draw_, lv_;
    bool showInterstitialFlag_ = false;
};
