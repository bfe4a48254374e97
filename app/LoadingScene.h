#pragma once
// The game's one asset loader: every shared image, sprite sheet and the common sound effects are
// loaded here, once, before the title screen. Images load asynchronously; the bar shows how many
// finished, and the last completion hands over to the title screen.

#include "app/AndroidLayer.h"

#include <mutex>
#include <string>
#include <vector>

namespace engine {
class Sprite;
class Texture2D;
} // namespace engine
class ProgressBar;

class LoadingScene : public AndroidLayer {
public:
    static constexpr float kIconSeconds = 0.2f;

    static engine::RefPtr<engine::Scene> scene();
    static engine::RefPtr<LoadingScene> create();
    bool init() override;
    ~LoadingScene() override;

    void update(float dt) override;
    void keyBackClicked() override {}
    void setPortraitLayout() override { layout(false); }
    void setLandscapeLayout() override { layout(true); }

    // The images queued, in loading order (localized where the picture carries text).
    static std::vector<std::string> imageQueue();
    // The sprite sheets added once every image is in, in order.
    static std::vector<std::string> spriteSheets();
    // The effects preloaded then, in order.
    static std::vector<std::string> preloadedEffects();

    int getLoadedCount();
    int getTotalCount() const { return totalCount_; }
    ProgressBar* getProgressBar() const { return progressBar_.get(); }

private:
    void layout(bool landscape);
    void startLoading();
    void imageLoaded(engine::Texture2D* texture);
    void finishLoading();

    std::vector<std::string> queue_;
    int totalCount_ = 0;
    int loadedCount_ = 0;
    std::mutex loadedMutex_;
    engine::RefPtr<engine::Texture2D> portraitBackground_;
    engine::RefPtr<engine::Texture2D> landscapeBackground_;
    engine::RefPtr<engine::Sprite> background_;
    engine::RefPtr<engine::Sprite> logo_;
    engine::RefPtr<engine::Texture2D> icons_[2];
    engine::RefPtr<engine::Sprite> icon_;
    int shownIcon_ = 0;
    float iconTimer_ = 0;
    engine::RefPtr<ProgressBar> progressBar_;
};
