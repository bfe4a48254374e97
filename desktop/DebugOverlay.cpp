/*
 * Averages frame measurements over short spans and paints the result as text on a panel in the
 * frame's top left corner. Measurements pile up in shared sums until a span is full, then become
 * the text and start again from zero. Drawing reads only the label last set, so it works at any
 * point between two measurements.
 */
#include "desktop/DebugOverlay.h"

#include "engine/backend/SdlRenderer.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace tk::desktop {

namespace {

constexpr double kRefreshSeconds = 0.25;

} // namespace

DebugOverlay::DebugOverlay() {
    panel_ = engine::LayerColor::create({0, 0, 0, 160}, 300, 84);
    label_ = engine::Label::createWithTTF("", "Helvetica-bold", 16);
    if (label_) {
        label_->setAnchorPoint({0, 1});
        label_->setColor({120, 255, 120});
    }
}

int DebugOverlay::countNodes(const engine::Node* root) {
    if (!root) {
        return 0;
    }
    int count = 1;
    for (const auto& child : root->getChildren()) {
        count += countNodes(child.get());
    }
    return count;
}

void DebugOverlay::addFrame(const FrameTimes& times, int nodeCount, int quads) {
    ++frames_;
    // The first frame has no frame before it: its work is all the time it took.
    elapsed_ += times.intervalSeconds > 0 ? times.intervalSeconds : times.workSeconds;
    work_ += times.workSeconds;
    update_ += times.updateSeconds;
    draw_ += times.drawSeconds;
    // The empty text lets the very first frame through, so numbers show at once instead of after a
    // full span.
    if (elapsed_ < kRefreshSeconds && !text_.empty()) {
        return;
    }
    const double fps = elapsed_ > 0 ? frames_ / elapsed_ : 0;
    // Times are averages, the counts the latest frame's: 15 frames in 0.25 s with 0.03 s of work
    // give 60.0 fps and 2.00 ms.
    const double perFrame = 1000.0 / frames_;
    text_ =
        engine::formatText("%.1f fps\nwork %.2f ms a frame\nupdate %.2f ms  draw %.2f ms\n%d nodes  %d quads",
                           fps, work_ * perFrame, update_ * perFrame, draw_ * perFrame, nodeCount, quads);
    frames_ = 0;
    elapsed_ = work_ = update_ = draw_ = 0;
    if (label_) {
        label_->setString(text_);
    }
}

void DebugOverlay::draw(engine::SdlRenderer& renderer) {
    if (!visible_ || !label_) {
        return;
    }
    // Frame pixels have y down; the nodes think in y up, so flip around the frame's height.
    float height = float(renderer.pixelsHigh());
    engine::Transform toFrame{1, 0, 0, -1, 0, height};
    // Fitted to the label on each draw, since its text changes: 8 pixels of margin left and right,
    // 6 above and below.
    panel_->setContentSize({label_->getContentSize().width + 16, label_->getContentSize().height + 12});
    panel_->setPosition(4, height - 4 - panel_->getContentSize().height);
    panel_->visit(renderer, toFrame);
    label_->setPosition(12, height - 10);
    label_->visit(renderer, toFrame);
}

} // namespace tk::desktop
