#pragma once
// A layer shaded from a start colour to an end colour along a direction (default downwards:
// start at the top, end at the bottom).

#include "engine/scene/LayerColor.h"

namespace engine {

class LayerGradient : public LayerColor {
public:
    static RefPtr<LayerGradient> create(const Color4B& start, const Color4B& end);
    static RefPtr<LayerGradient> create(const Color4B& start, const Color4B& end, Vec2 direction);

    bool initWithColor(const Color4B& start, const Color4B& end, Vec2 direction);
    void setStartColor(const Color3B& color) { start_.r = color.r, start_.g = color.g, start_.b = color.b; }
    void setEndColor(const Color3B& color) { end_.r = color.r, end_.g = color.g, end_.b = color.b; }
    Color3B getStartColor() const { return {start_.r, start_.g, start_.b}; }
    Color3B getEndColor() const { return {end_.r, end_.g, end_.b}; }
    void setStartOpacity(std::uint8_t opacity) { start_.a = opacity; }
    void setEndOpacity(std::uint8_t opacity) { end_.a = opacity; }
    std::uint8_t getStartOpacity() const { return start_.a; }
    std::uint8_t getEndOpacity() const { return end_.a; }
    void setVector(Vec2 direction) { direction_ = direction; }
    Vec2 getVector() const { return direction_; }

    void draw(Renderer& renderer, const Transform& transform) override;

private:
    Color4B start_;
    Color4B end_;
    Vec2 direction_{0, -1};
};

} // namespace engine
