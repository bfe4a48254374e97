#pragma once
// The pause menu of a play: a dimmed window with a panel, its title and three buttons stacked at
// the centre (continue, replay, quit). In a versus round replay is switched off and greyed. It
// lays itself out again when the device turns.

#include "app/kit/Selector.h"
#include "engine/scene/LayerColor.h"

namespace engine {
class Menu;
class MenuItem;
class Sprite;
} // namespace engine

class PauseDialogLayer : public engine::LayerColor {
public:
    static constexpr int kContinueTag = 0;
    static constexpr int kReplayTag = 1;
    static constexpr int kQuitTag = 2;

    static engine::RefPtr<PauseDialogLayer> create(SenderHandler continueHandler, SenderHandler replayHandler,
                                                   SenderHandler quitHandler);
    ~PauseDialogLayer() override;

    // Switches replay off and greys it (versus rounds).
    void setModalRetryMenu();
    void layout(bool landscape);

    engine::MenuItem* continueItem() const { return continueItem_.get(); }
    engine::MenuItem* replayItem() const { return replayItem_.get(); }
    engine::MenuItem* quitItem() const { return quitItem_.get(); }
    engine::Menu* replayMenu() const { return replayMenu_.get(); }
    engine::Sprite* panel() const { return panel_.get(); }

private:
    PauseDialogLayer() = default;
    bool initWithHandlers(SenderHandler continueHandler, SenderHandler replayHandler,
                          SenderHandler quitHandler);
    void orientationChanged();

    engine::RefPtr<engine::Sprite> panel_;
    engine::RefPtr<engine::Sprite> title_;
    engine::RefPtr<engine::MenuItem> continueItem_;
    engine::RefPtr<engine::MenuItem> replayItem_;
    engine::RefPtr<engine::MenuItem> quitItem_;
    engine::RefPtr<engine::Menu> continueMenu_;
    engine::RefPtr<engine::Menu> replayMenu_;
    engine::RefPtr<engine::Menu> quitMenu_;
};
