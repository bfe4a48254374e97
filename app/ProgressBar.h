#pragma once
// The loading screen's progress bar: a frame picture on top of a dark track and a green gradient
// fill that grows from the left.

#include "engine/scene/Layer.h"

namespace engine {
class LayerColor;
class LayerGradient;
class Sprite;
} // namespace engine

class ProgressBar : public engine::Layer {
public:
    static engine::RefPtr<ProgressBar> create();
    bool init() override;

    // The fill covers current / maximum of the track (clamped to [0, 1]).
    void setData(float current, float maximum);
    void setColor(const engine::Color4B& track, const engine::Color4B& fill);
    using engine::Layer::setColor;
    float getFillScale() const;

private:
    engine::RefPtr<engine::Sprite> frame_;
    engine::RefPtr<engine::LayerColor> track_;
    engine::RefPtr<engine::LayerGradient> fill_;
};
