#pragma once
// The ten tutorial pages: from the settings (SettingTutorialScene, back to the settings) and once
// for a new player (TutorialScene, with skip, then try after page 6, on to the day's screens).

#include "app/AndroidLayer.h"

#include <string>

namespace engine {
class Label;
class Menu;
class MenuItem;
class Sprite;
} // namespace engine

// What both tutorial screens share: the page, its animation, the counter and the arrows.
class TutorialPages : public AndroidLayer {
public:
    static constexpr int kPageCount = 10;
    static void loadSheets();
    static void unloadSheets();

    bool init() override;
    void showPage(int page);
    int getPage() const { return page_; }
    void btnNextCallback(engine::Ref* sender);
    void btnPrevCallback(engine::Ref* sender);

    engine::MenuItem* nextButton() const { return next_.get(); }
    engine::MenuItem* prevButton() const { return prev_.get(); }
    engine::Label* counter() const { return counter_.get(); }
    engine::Sprite* pageSprite() const { return pageSprite_.get(); }

    void setPortraitLayout() override { layout(false); }
    void setLandscapeLayout() override { layout(true); }

protected:
    virtual void pageShown() {}
    virtual void layout(bool landscape);
    engine::RefPtr<engine::Menu> menu_;
    bool leaving_ = false;

private:
    int page_ = 1;
    engine::RefPtr<engine::Sprite> background_;
    engine::RefPtr<engine::Sprite> board_;
    engine::RefPtr<engine::Sprite> pageSprite_;
    engine::RefPtr<engine::Label> counter_;
    engine::RefPtr<engine::MenuItem> next_;
    engine::RefPtr<engine::MenuItem> prev_;
};

class SettingTutorialScene : public TutorialPages {
public:
    static engine::RefPtr<engine::Scene> scene();
    static engine::RefPtr<SettingTutorialScene> create();
    bool init() override;
    void btnCloseCallback(engine::Ref* sender);
    void keyBackClicked() override;
    engine::MenuItem* closeButton() const { return close_.get(); }

protected:
    void layout(bool landscape) override;

private:
    engine::RefPtr<engine::MenuItem> close_;
};

class TutorialScene : public TutorialPages {
public:
    static constexpr int kTryFromPage = 7;
    static engine::RefPtr<engine::Scene> scene();
    static engine::RefPtr<TutorialScene> create();
    bool init() override;
    void btnSkipCallback(engine::Ref* sender);
    void keyBackClicked() override;
    engine::MenuItem* skipButton() const { return skip_.get(); }
    bool showsTry() const { return showsTry_; }
    // Where a new player goes after the pages: the last rankings, the day's present or the hub.
    static void goToNextScreen();

protected:
    void pageShown() override;
    void layout(bool landscape) override;

private:
    engine::RefPtr<engine::MenuItem> skip_;
    bool showsTry_ = false;
};
