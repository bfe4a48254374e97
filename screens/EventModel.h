#pragma once
// The running event and its two rankings (among friends and world-wide), as far as the game has
// fetched them. One instance for the process, on the main thread.

#include "engine/base/Value.h"

#include <string>

class EventModel : public engine::Ref {
public:
    static EventModel* getInstance();

    // True once the rankings have been fetched since the last clearing.
    void setUpdated(bool updated) { updated_ = updated; }
    bool getUpdated() const { return updated_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }
    // Year-month-day first, as the server writes it.
    void setStartDate(const std::string& date) { startDate_ = date; }
    const std::string& getStartDate() const { return startDate_; }
    void setEndDate(const std::string& date) { endDate_ = date; }
    const std::string& getEndDate() const { return endDate_; }
    void setSelfPoint(int point) { selfPoint_ = point; }
    int getSelfPoint() const { return selfPoint_; }
    void setSelfFriendRank(int rank) { selfFriendRank_ = rank; }
    int getSelfFriendRank() const { return selfFriendRank_; }
    void setSelfWorldRank(int rank) { selfWorldRank_ = rank; }
    int getSelfWorldRank() const { return selfWorldRank_; }
    // New arrays holding the same rows; nothing gives an empty ranking.
    void setFriendRanking(const engine::Array* ranking);
    engine::Array* getFriendRanking() const { return friendRanking_.get(); }
    void setWorldRanking(const engine::Array* ranking);
    engine::Array* getWorldRanking() const { return worldRanking_.get(); }

    // An event runs while its name and both dates are known.
    bool isEventPeriod() const;
    // The end date as the event bar shows it: the five characters after the first five, with
    // every "-" as "/" ("2026-06-30" gives "06/30"); "" when the date is shorter.
    std::string getEndMonthDay() const;

    // The "event" object of a ranking answer: name, dates, own points, own rank (the friend rank
    // for the friend ranking, the world rank for the world one) and the rows; marks the model
    // updated. Nothing happens without an object.
    void storeRanking(const engine::Dictionary* event, bool world);
    // A saved versus round: the rankings must be fetched again, the own points and friend rank
    // start at 0, and a non-empty "event" object names the running event.
    void takeVersusResult(const engine::Dictionary* event);

    // Marks who may be challenged, before the lists are built: world rows that are friends
    // ("friendFlg"), and in both lists the rows that offer a versus ("play_vs").
    void appendFriendItem();
    void appendPlayVersusItem(int ownUid);
    // The world-row rule on its own: not the player's own, the player has points, and the row is
    // a friend, or already has a match, or stands at most 10 places above the player, or lies
    // beyond the first 99.
    static bool mayChallenge(const engine::Dictionary* row, int ownUid, int ownPoint, int ownWorldRank);

    // Every field back to its initial value.
    void clear();
    // Not updated, own points and world rank unknown, both rankings empty; the friend rank stays.
    void clearRanking();
    // Both rankings empty.
    void clearArray();

    EventModel();

private:
    bool updated_ = false;
    std::string name_, startDate_, endDate_;
    int selfPoint_ = -1;
    int selfFriendRank_ = -1;
    int selfWorldRank_ = -1;
    engine::RefPtr<engine::Array> friendRanking_, worldRanking_;
};
