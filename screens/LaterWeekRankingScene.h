#pragma once
// Last week's final ranking among friends, shown once after login when a week has ended: ranks
// (medals for the first three, a bare number after), pictures, names and scores, the player's
// own row lit. Closing it leads to the closed event's ranking when there is one, else to the hub.

#include "app/AndroidLayer.h"
#include "engine/base/Value.h"

namespace engine {
class Menu;
class MenuItem;
class ScrollView;
class Sprite;
} // namespace engine
class ScrollRows;

class LaterWeekRankingScene : public AndroidLayer {
public:
    static constexpr float kRowHeight = 90;
    static constexpr float kListWidth = 505;
    static constexpr float kListHeight = 588;
    static constexpr float kLeaveSeconds = 0.5f;

    class RankingScrollRow;
    class RankingScrollContents;

    static engine::RefPtr<engine::Scene> scene();
    static engine::RefPtr<LaterWeekRankingScene> create();
    bool init() override;
    ~LaterWeekRankingScene() override;

    void closeButtonTapped(engine::Ref* sender);
    void keyBackClicked() override;
    void setPortraitLayout() override;
    void setLandscapeLayout() override;
    void initAnimation() override;
    void releaseAnimation() override;

    RankingScrollContents* getList() const { return list_.get(); }
    engine::MenuItem* getCloseButton() const { return closeButton_.get(); }
    // Where closing leads: "laterEventRanking" when a closed event has a world ranking, else "main".
    static const char* nextRoute();

private:
    engine::RefPtr<engine::Sprite> background_;
    engine::RefPtr<engine::Sprite> sheet_;
    engine::RefPtr<engine::Node> panel_;
    engine::RefPtr<RankingScrollContents> list_;
    engine::RefPtr<engine::MenuItem> closeButton_;
    bool leaving_ = false;
};

// One row: rank, picture, name, score.
class LaterWeekRankingScene::RankingScrollRow : public engine::Node {
public:
    static engine::RefPtr<RankingScrollRow> create(const engine::Dictionary* row, int index, int count,
                                                   float width);
    engine::Node* getRankNode() const { return rank_.get(); }
    bool isOwn() const { return own_; }

private:
    engine::RefPtr<engine::Node> rank_;
    bool own_ = false;
};

class LaterWeekRankingScene::RankingScrollContents : public engine::Layer {
public:
    static engine::RefPtr<RankingScrollContents> create(engine::Array* ranking);
    // Builds the rows of the user model's last-week ranking, scrolled to the top.
    void showRanking();
    engine::ScrollView* getView() const;
    RankingScrollRow* getRow(int index) const;
    int getRowCount() const;

private:
    engine::RefPtr<engine::Array> ranking_;
    engine::RefPtr<ScrollRows> rows_;
    engine::RefPtr<engine::ScrollView> view_;
};
