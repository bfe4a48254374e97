#pragma once
// The offer of the paid extension at time up: a dimmed window with the rare-item panel, its
// titles and picture, the price in pearls, the message with the seconds and the player's pearls,
// and two buttons, use (tag 0) and close (tag 1), that both call the play screen's handler. The
// dialog's own close item is hidden. It re-centres when the device turns.

#include "app/kit/DispSpriteDialog.h"

namespace engine {
class LayerColor;
}

class ExtraTimeDialog : public DispSpriteDialog {
public:
    static constexpr int kUseTag = 0;
    static constexpr int kCloseTag = 1;

    static engine::RefPtr<ExtraTimeDialog> create(engine::Ref* target, SenderHandler handler, int seconds,
                                                  int cost, int pearls);
    ~ExtraTimeDialog() override;

    engine::Label* costLabel() const { return cost_.get(); }
    engine::Sprite* titleRibbon() const { return title_.get(); }
    void layout();

private:
    ExtraTimeDialog() = default;
    bool initOffer(engine::Ref* target, SenderHandler handler, int seconds, int cost, int pearls);

    engine::RefPtr<engine::LayerColor> dim_;
    engine::RefPtr<engine::Sprite> title_;
    engine::RefPtr<engine::Sprite> subtitle_;
    engine::RefPtr<engine::Label> cost_;
};
