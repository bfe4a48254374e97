#pragma once
// The game's scripted player on the Stage: its touches go to the stage as a finger's would.

#include "engine/testing/Stage.h"
#include "play/GameScene2.h"
#include "play/ScriptedPlayer.h"

namespace playtest {

class ScriptedPlayer {
public:
    void act(engine::testing::Stage& stage, GameScene2& play) {
        const std::optional<::ScriptedPlayer::Touch> touch = player_.step(play);
        if (!touch) {
            return;
        }
        using Phase = ::ScriptedPlayer::Touch::Phase;
        switch (touch->phase) {
        case Phase::Began:
            stage.touchBegin(touch->point);
            break;
        case Phase::Moved:
            stage.touchMove(touch->point);
            break;
        case Phase::Ended:
            stage.touchEnd(touch->point);
            moves = player_.moves();
            break;
        }
    }
    int moves = 0;

private:
    ::ScriptedPlayer player_;
};

} // namespace playtest
