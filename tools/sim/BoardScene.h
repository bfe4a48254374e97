#pragma once
// The board-only screen: the board with its score board, combo label, popups, fever trails and
// effects on the play screen's background, driven by the simulator's owner. The desktop program
// shows it for `tumblekit --board`, and renders scenario frames through makeFrameRenderer.
//
// The art must be loaded first (the sheets "Blocks.plist", "popEffects.plist" and the play
// screen's pictures); missing pictures are drawn as placeholders.

#include "engine/scene/Scene.h"
#include "tools/sim/SimRunner.h"

#include <functional>

namespace tk::sim {

struct BoardSceneOptions {
    long seed = 1;
    puzzle::_UsedItem items{};
    // Starts with the Ready and GO opening, as a play does.
    bool opening = true;
};

// A playable board: mouse or touch drags swap blocks; a new play starts 3 s after one ends.
engine::RefPtr<engine::Scene> createBoardScene(const BoardSceneOptions& options);

// A frame hook for runScenario: on the first frame it builds a scene that shows the session's
// board (same pictures as the board scene), keeps it in line after every frame and hands it to
// render with the frame number. render typically runs the scene on the Director and saves a PNG.
FrameHook makeFrameRenderer(std::function<void(engine::Scene& scene, long frame)> render);

} // namespace tk::sim
