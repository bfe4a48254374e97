#pragma once
// The base of the result chain: result, level up, best score, rank up, then the main screen, the
// middle three only when the saved play's result flags ask for them. Each screen plays its
// jingle with the music turned down, slides its parts in, and on its forward step slides them
// out and changes screen half a second later.
//
// Parts are laid out from a table: each part's offset from the window centre in portrait and in
// landscape, and its scale in each.

#include "app/AndroidLayer.h"
#include "app/kit/Selector.h"
#include "engine/base/Value.h"
#include "engine/scene/Label.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/MenuItem.h"
#include "play/OptionLayer.h"

#include <functional>
#include <string>
#include <vector>

class ResultModel;

class GameResultComScene : public AndroidLayer {
public:
    enum class Step { Result, LevelUp, BestScore, RankUp, Main };

    static constexpr float kVoiceDelaySeconds = 2.25f;
    static constexpr float kDimmedMusicVolume = 0.1f;
    static constexpr float kLeaveSeconds = 0.5f;
    static constexpr float kSlideInSeconds = 0.5f;
    static constexpr float kSlideOutSeconds = 0.4f;
    static constexpr const char* kVoice = "Voice_17.mp3";
    static constexpr const char* kMainMusic = "BGM_Main.mp3";
    static constexpr const char* kRouteMain = "main";
    static constexpr int kOptionZ = 200;
    static constexpr int kHeaderZ = 100;

    // The screen that follows `from` for the model's flags.
    static Step nextStep(Step from, const ResultModel& model);
    // A new scene of the step; empty for the main screen, which its own folder makes.
    static engine::RefPtr<engine::Scene> sceneFor(Step step);
    static const char* stepName(Step step);

    // Base initialisation: the music down to 0.1 while the jingle plays, the voice 2.25 s later,
    // the music back up once the jingle and the voice are over.
    bool initWithJingle(const std::string& jingle, float lengthSeconds);
    void effectClearGame(float dt);
    void controlVolumeBGM(float dt);
    // Stops the jingle and restores the music; every screen of the chain runs it before leaving.
    void preprocessNextScene();

    // Changes to the step's screen (the main screen through its route).
    void goToStep(Step step);
    // The forward step of every screen of the chain: menus off, slide out, and 0.5 s later the
    // action (after preprocessNextScene).
    void leaveThen(std::function<void()> action);
    bool isLeaving() const { return leaving_; }

    void initAnimation() override;
    void releaseAnimation() override;
    void setPortraitLayout() override { layout(false); }
    void setLandscapeLayout() override { layout(true); }
    void keyBackClicked() override {}

    OptionLayer* getOptionLayerOfScreen() const { return option_.get(); }
    engine::Node* getContent() const { return content_.get(); }
    unsigned getJingleHandle() const { return jingle_; }

protected:
    struct Place {
        engine::Node* node;
        engine::Vec2 portrait;
        engine::Vec2 landscape;
        float portraitScale = 1.0f;
        float landscapeScale = 1.0f;
    };

    // Lays the screen out; screens add their own parts in layoutParts.
    void layout(bool landscape);
    virtual std::vector<Place> places() { return {}; }

    // The background of the orientation, the sliding content and the option menu (its return
    // shortcut greyed, the slide-out as its close handler).
    void addCommonParts();
    void addOption();
    // A button from localized pictures.
    static engine::RefPtr<engine::MenuItem> button(const std::string& normal, const std::string& selected,
                                                   SenderHandler handler);
    static engine::RefPtr<engine::Label> text(const std::string& text, const std::string& font, float size);
    static engine::RefPtr<engine::Label> number(const std::string& font, const std::string& text);
    // A sprite that shows two pictures in turn, each for the seconds.
    static engine::RefPtr<engine::Sprite> alternating(const std::string& first, const std::string& second,
                                                      float seconds);
    static engine::RefPtr<engine::ParticleSystem> particle(const std::string& file);

    engine::Vec2 centre_;
    unsigned jingle_ = 0;
    engine::RefPtr<engine::Sprite> background_;
    engine::RefPtr<engine::Node> content_;
    engine::RefPtr<OptionLayer> option_;
    bool leaving_ = false;
};
