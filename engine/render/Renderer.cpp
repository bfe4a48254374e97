/*
 * Keeps a stack of clip rectangles in which each entry is already cut to the one below it. The top
 * entry alone is therefore the effective clip, and a pop restores the earlier one without
 * recomputing.
 */
#include "engine/render/Renderer.h"

namespace engine {

namespace {

Rect intersection(const Rect& a, const Rect& b) {
    float minX = std::max(a.getMinX(), b.getMinX());
    float minY = std::max(a.getMinY(), b.getMinY());
    float maxX = std::min(a.getMaxX(), b.getMaxX());
    float maxY = std::min(a.getMaxY(), b.getMaxY());
    // Rectangles that miss each other get size 0, not a negative one: x spans 0..10 and 20..30
    // give minX 20, maxX 10 and width 0.
    return {minX, minY, std::max(0.0f, maxX - minX), std::max(0.0f, maxY - minY)};
}

} // namespace

Rect Quad::bounds() const {
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& corner : corners) {
        minX = std::min(minX, corner.x);
        maxX = std::max(maxX, corner.x);
        minY = std::min(minY, corner.y);
        maxY = std::max(maxY, corner.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

void Renderer::pushClip(const Rect& pixels) {
    clips_.push_back(clips_.empty() ? pixels : intersection(clips_.back(), pixels));
    applyClip(&clips_.back());
}

void Renderer::popClip() {
    if (clips_.empty()) {
        return;
    }
    clips_.pop_back();
    applyClip(currentClip());
}

bool Renderer::isClippedAway(const Rect& pixels) const {
    const Rect* clip = currentClip();
    if (!clip) {
        return false;
    }
    // Rectangles that only touch the clip's edge share no area with it, so they count as outside.
    return pixels.getMaxX() <= clip->getMinX() || pixels.getMinX() >= clip->getMaxX() ||
           pixels.getMaxY() <= clip->getMinY() || pixels.getMinY() >= clip->getMaxY();
}

} // namespace engine
