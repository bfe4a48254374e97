#pragma once
// The game playing one versus round by itself, as a player would: on the opponent selection it
// opens the match with the friend it was told to play (bringing the friends' board to the front
// and the friend's row into view when it has to), on the status screen it presses play, on the
// item selection it declines the rare offer and presses play, on the play screen a scripted
// player makes lines (declining the paid extension at time up), on the round's result it presses
// close. Every press is a touch on a button the scene shows enabled (desktop/SceneButtons), given
// to the game like any other input.
//
// The round is over once the result status shows the match as the server left it: the run ends
// with that match on stdout. It also ends, with the reason, when there is nothing to play (the
// opponent's turn, a finished match), when the game shows a message (a failed request), on a
// screen it cannot play from, or when a screen does not move on for too long.

#include "desktop/SceneButtons.h"
#include "engine/backend/SdlInput.h"
#include "play/ScriptedPlayer.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class VsMatchView;

namespace tk::desktop {

class AutoPlay {
public:
    // How the run ends.
    enum class End {
        Running,
        // The round was played and saved; the result status showed.
        Played,
        // The match shown is not the player's to play: the opponent's turn, or over.
        NothingToPlay,
        // A message, a screen it cannot play from, a screen that does not move on.
        Failed,
    };

    // `opponent`: on the opponent selection, the friend whose name starts with this (any case).
    explicit AutoPlay(std::string opponent);

    // The inputs for this frame, from what the scene shows (points in frame pixels).
    std::vector<engine::InputEvent> step(std::uint64_t frame, engine::Node* scene);

    End end() const { return end_; }
    // The exit status of the run: 0 played, 2 nothing to play, 1 failed.
    int exitCode() const;
    // The lines that say how it ended ("tumblekit: autoplay: ..."), for stdout.
    const std::vector<std::string>& report() const { return report_; }

    // The match as the player reads it, on one line: "match VSID (SELF against OPPONENT):
    // SITUATION; round 1 S : O; round 2 ...; total S : O; points S : O". An unplayed score reads
    // "-----", a score the player may not see yet "hidden".
    static std::string matchLine(const std::string& vsid, const std::string& selfName,
                                 const std::string& opponentName, const VsMatchView& match);

private:
    // A finger's tap on the button: down now, up on the next frame.
    void tap(const SceneButton& button);
    // A finger's drag from the point (design points) along the way, over two frames.
    void drag(engine::Vec2 from, engine::Vec2 way);
    const SceneButton* find(engine::MenuItem* item) const;
    void finish(End end, const std::string& line);
    void onOpponentSelect(engine::Node* screen);
    void onStatus(engine::Node* screen, bool afterRound);
    void onItemSelect(engine::Node* screen);
    void onPlay(engine::Node* screen);
    void onRoundResult(engine::Node* screen);
    // A dialog the autoplay has no answer for: its texts, or "" when it has one.
    std::string unansweredDialog(engine::Node* screen, engine::Node* dialog);

    std::string opponent_;
    End end_ = End::Running;
    std::vector<std::string> report_;
    std::vector<engine::InputEvent> inputs_;
    std::vector<engine::InputEvent> queued_;
    std::vector<SceneButton> buttons_;
    engine::Node* topDialog_ = nullptr;

    std::uint64_t frame_ = 0;
    // The screen shown (the scene's first child) and since when.
    engine::Node* screen_ = nullptr;
    std::string screenName_;
    std::uint64_t screenSince_ = 0;
    // The frames of the last press on this screen and of the last press of its play button, and
    // the presses on it.
    std::uint64_t lastPress_ = 0;
    std::uint64_t playPressed_ = 0;
    int presses_ = 0;
    int scrolls_ = 0;
    engine::Node* dialogSeen_ = nullptr;
    std::uint64_t dialogSince_ = 0;

    ScriptedPlayer player_;
    engine::Node* play_ = nullptr;
    int playedScore_ = -1;
};

} // namespace tk::desktop
