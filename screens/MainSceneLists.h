#pragma once
// The two lists of the main screen. Both are containers of scroll views; their rows' buttons
// answer only while they lie in the visible part of their view, and forward to the screen.

#include "screens/MainScene.h"

#include "engine/base/Value.h"
#include "engine/scene/Layer.h"

#include <map>
#include <string>
#include <vector>

namespace engine {
class Label;
}
class KestScrollMenu;

class MainScene::SingleScrollContents : public engine::Layer {
public:
    // Row width is set by the screen; rows are kRankingRowHeight high.
    static engine::RefPtr<SingleScrollContents> create(MainScene* owner, engine::Array* ranking, float width);
    void createLists();
    void refreshPlimTime();
    // The rank mark of a row: the medal pictures for 1 to 3, the badge scaled by the number's
    // digits above, "-" for 0.
    static engine::RefPtr<engine::Node> setRankingLabel(int rank);
    static float rankNumberScale(int rank);

    void setScrollView(engine::ScrollView* view) { view_ = view; }
    // The row's milk button and countdown, by row index.
    engine::MenuItem* getMilkButton(int row) const;
    PlimTimeSpeite* getCountdown(int row) const;
    engine::MenuItem* getPicture(int row) const;
    engine::MenuItem* getInvitationButton() const { return invitation_.get(); }
    int getRowCount() const { return rows_; }
    // Switches the row's button to the served or the active pictures.
    void setMilkButtonServed(int row, bool served);
    bool isOwnRow(const engine::Dictionary* row) const;

private:
    void addRow(int index, engine::Dictionary* row, float top);
    void addInvitationRow(float top);
    void rowButtonTapped(engine::Ref* sender, void (MainScene::*handler)(engine::Ref*));

    MainScene* owner_ = nullptr;
    engine::RefPtr<engine::Array> ranking_;
    engine::ScrollView* view_ = nullptr;
    float width_ = 0;
    int rows_ = 0;
    engine::RefPtr<engine::Dictionary> controls_;
    std::map<int, engine::RefPtr<engine::MenuItem>> milkButtons_;
    std::map<int, engine::RefPtr<engine::MenuItem>> pictures_;
    engine::RefPtr<engine::MenuItem> invitation_;
};

class MainScene::VsScrollContents : public engine::Layer {
public:
    static engine::RefPtr<VsScrollContents> create(MainScene* owner, engine::Dictionary* situations,
                                                   float width);
    void createLists();
    void setScrollView(engine::ScrollView* view) { view_ = view; }

    // The headline picture of a situation key ("headline_GameOver.png" for an unknown one).
    static std::string headlineFor(const std::string& situation);
    // The waiting text key of a situation ("time_left", "time_ago" or none).
    static std::string situationWord(const std::string& situation);
    static std::string waitingKeyFor(const std::string& situation);

    engine::MenuItem* getRandomButton() const { return randomButton_.get(); }
    engine::MenuItem* getFriendButton() const { return friendButton_.get(); }
    engine::MenuItem* getEventBar() const { return eventBar_.get(); }
    engine::Label* getEventLabel() const { return eventLabel_.get(); }
    engine::Node* getNoMatchPicture() const { return noMatch_.get(); }
    engine::Node* getNoEventPicture() const { return noEvent_.get(); }
    // The situation keys shown, in order, and the status buttons of each group.
    const std::vector<std::string>& getGroups() const { return groups_; }
    const std::vector<engine::RefPtr<engine::MenuItem>>& getStatusButtons() const { return statusButtons_; }

private:
    void buttonTapped(engine::Ref* sender, void (MainScene::*handler)(engine::Ref*), bool topButton);

    MainScene* owner_ = nullptr;
    engine::RefPtr<engine::Dictionary> situations_;
    engine::ScrollView* view_ = nullptr;
    float width_ = 0;
    engine::RefPtr<engine::MenuItem> randomButton_;
    engine::RefPtr<engine::MenuItem> friendButton_;
    engine::RefPtr<engine::MenuItem> eventBar_;
    engine::RefPtr<engine::Label> eventLabel_;
    engine::RefPtr<engine::Node> noMatch_;
    engine::RefPtr<engine::Node> noEvent_;
    std::vector<std::string> groups_;
    std::vector<engine::RefPtr<engine::MenuItem>> statusButtons_;
};
