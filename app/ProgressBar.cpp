#include "app/ProgressBar.h"

#include "engine/scene/LayerColor.h"
#include "engine/scene/LayerGradient.h"
#include "engine/scene/Sprite.h"

#include <algorithm>

namespace {

constexpr engine::Color4B kTrackColour{79, 85, 18, 255};
constexpr engine::Color4B kFillTop{146, 241, 41, 255};
constexpr engine::Color4B kFillBottom{85, 163, 15, 255};
// The track and the fill are narrower than the frame, so the frame's rim shows around them.
constexpr float kInnerWidth = 0.95f;

} // namespace

engine::RefPtr<ProgressBar> ProgressBar::create() {
    auto bar = engine::makeRef<ProgressBar>();
    return bar->init() ? bar : nullptr;
}

bool ProgressBar::init() {
    if (!Layer::init()) {
        return false;
    }
    frame_ = engine::Sprite::create("Bar_Progress.png");
    engine::Size size = frame_->getContentSize();
    setContentSize(size);
    addChild(frame_, 10);

    float innerWidth = kInnerWidth * size.width;
    engine::Vec2 lowerLeft(-kInnerWidth / 2 * size.width, -size.height / 2);

    track_ = engine::LayerColor::create(kTrackColour, innerWidth, size.height);
    track_->setPosition(lowerLeft);
    track_->setScaleY(0.7f);
    addChild(track_, 0);

    // A vertical gradient: the top colour above, the bottom colour below.
    fill_ = engine::LayerGradient::create(kFillTop, kFillBottom, engine::Vec2(0, -1));
    fill_->setContentSize({innerWidth, size.height});
    fill_->setAnchorPoint({0, 0.5f});
    fill_->setPosition(lowerLeft.x, 0);
    fill_->setScaleY(0.5f);
    fill_->setScaleX(0);
    addChild(fill_, 5);
    return true;
}

void ProgressBar::setData(float current, float maximum) {
    // The clamped linear map of [0, maximum] onto [0, 1] (the board's curves sit a floor above).
    float ratio = current <= 0 ? 0.0f : current >= maximum ? 1.0f : current / maximum;
    fill_->setScaleX(std::clamp(ratio, 0.0f, 1.0f));
}

void ProgressBar::setColor(const engine::Color4B& track, const engine::Color4B& fill) {
    track_->setColor({track.r, track.g, track.b});
    track_->setOpacity(track.a);
    fill_->setStartColor({fill.r, fill.g, fill.b});
    fill_->setEndColor({fill.r, fill.g, fill.b});
}

float ProgressBar::getFillScale() const {
    return fill_->getScaleX();
}
