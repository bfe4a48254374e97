#pragma once
// The debug overlay: the frame rate the player sees (frames paced to 1/60 s in a window), apart
// from the work each frame takes (update and draw, without the wait for the next frame), the
// number of nodes on stage and the quads drawn, in a corner over the game.

#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"

#include <string>

namespace engine {
class Node;
class SdlRenderer;
} // namespace engine

namespace tk::desktop {

struct FrameTimes {
    double intervalSeconds = 0; // from the last frame's start to this one's, waiting included
    double workSeconds = 0;     // this frame's own work (input, update, draw), without the wait
    double updateSeconds = 0;   // scheduler, actions and scene changes
    double drawSeconds = 0;     // drawing the stage
};

class DebugOverlay {
public:
    DebugOverlay();

    void setVisible(bool visible) { visible_ = visible; }
    bool isVisible() const { return visible_; }
    void toggle() { visible_ = !visible_; }

    // Takes one frame's measurements; the shown text changes four times a second.
    void addFrame(const FrameTimes& times, int nodeCount, int quads);
    const std::string& text() const { return text_; }
    // Draws over the frame (in frame pixels).
    void draw(engine::SdlRenderer& renderer);

    static int countNodes(const engine::Node* root);

private:
    bool visible_ = false;
    engine::RefPtr<engine::LayerColor> panel_;
    engine::RefPtr<engine::Label> label_;
    std::string text_;
    int frames_ = 0;
    double elapsed_ = 0;
    double work_ = 0;
    double update_ = 0;
    double draw_ = 0;
};

} // namespace tk::desktop
