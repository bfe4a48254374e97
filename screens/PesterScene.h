#pragma once
// Asking friends for milk: the friends who may be asked now (the candidates the server gave),
// one row each with an ask button. Asked friends leave the list; when nobody is left the player
// is told and goes back to the exchange screen.

#include "app/AndroidLayer.h"
#include "engine/base/Value.h"

namespace engine {
class MenuItem;
class Sprite;
} // namespace engine
class PesterScrollContents;
class TransferDataModel;

class PesterScene : public AndroidLayer {
public:
    static constexpr int kQuestionTag = 10000;
    static constexpr int kQuestionZ = 500;
    static constexpr int kNobodyTag = 999;
    static constexpr float kRowHeight = 90;
    static constexpr float kListWidth = 540;
    static constexpr float kLeaveSeconds = 0.5f;

    static engine::RefPtr<engine::Scene> scene();
    static engine::RefPtr<PesterScene> create();
    bool init() override;
    ~PesterScene() override;

    void closeButtonTapped(engine::Ref* sender);
    // Back to the exchange screen, which replaces this one.
    void backToExchange();
    void keyBackClicked() override;
    void setPortraitLayout() override;
    void setLandscapeLayout() override;
    void initAnimation() override;
    void releaseAnimation() override;

    PesterScrollContents* getList() const { return list_.get(); }
    engine::MenuItem* getCloseButton() const { return closeButton_.get(); }

private:
    engine::RefPtr<engine::Sprite> background_;
    engine::RefPtr<engine::Sprite> sheet_;
    engine::RefPtr<engine::Node> panel_;
    engine::RefPtr<PesterScrollContents> list_;
    engine::RefPtr<engine::MenuItem> closeButton_;
    bool leaving_ = false;
};
