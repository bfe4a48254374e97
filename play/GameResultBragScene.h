#pragma once
// The base of the two celebration screens of the result chain, level up and best score: the
// character in its turning ring, beside it a panel with the screen's title and figures, and under
// them close (on along the chain) and send (the brag screen, to post it on the timeline).

#include "engine/base/Value.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/MenuItem.h"
#include "play/GameResultComScene.h"

#include <memory>
#include <string>
#include <vector>

class GameResultBragScene : public GameResultComScene {
public:
    static constexpr const char* kJingle = "SE_19.mp3";
    static constexpr float kJingleSeconds = 3;

    bool init() override;
    void onEnter() override;

    void btnCloseCallback(engine::Ref* sender);
    void btnSendCallback(engine::Ref* sender);

    engine::MenuItem* getCloseButton() const { return closeButton_.get(); }
    engine::MenuItem* getSendButton() const { return sendButton_.get(); }
    // Set by the brag screen once its timeline post went through.
    const std::shared_ptr<bool>& getPosted() const { return posted_; }

protected:
    // The screen's own parts, built with the pieces below.
    virtual void setLayers() = 0;
    // The screen's step of the chain, which picks the next one and names the taps.
    virtual Step step() const = 0;
    // The brag screen's type and the figure it brags about.
    virtual const char* bragType() const = 0;
    virtual std::string bragValue() const = 0;
    // The sparkles added around the character once the screen enters.
    virtual std::vector<std::string> sparkles() const = 0;

    std::vector<Place> places() override;

    // The character on its shadow in the turning ring, the icon above it.
    void addHero(const std::string& shadow, engine::RefPtr<engine::Sprite> character,
                 engine::RefPtr<engine::Sprite> icon);
    // The panel with its localized title at the top; gives the panel's size.
    engine::Size addPanel(const std::string& title);
    // Close and send at the panel's foot, then the option menu.
    void addButtons();

    engine::RefPtr<engine::Node> hero_;
    engine::RefPtr<engine::Sprite> panel_;

private:
    engine::RefPtr<engine::MenuItem> closeButton_;
    engine::RefPtr<engine::MenuItem> sendButton_;
    std::shared_ptr<bool> posted_ = std::make_shared<bool>(false);
    bool entered_ = false;
};
